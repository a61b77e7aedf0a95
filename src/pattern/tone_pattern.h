#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tonkel {

// A slot that no valid pattern character has set; the run table marks an
// empty entry with it too. Not 0, which is a rest. 123 lies below the lowest
// tone, 150 Hz, so no tone that may play is taken for it. A tone entered as
// exactly 123 Hz is refused by the range check anyway, and the slots that use
// it are then also reported as invalid characters: that collision is kept on
// purpose, as the program has always reported it so.
inline constexpr std::int32_t UnsetSlot = 123;

// Eight values indexed 1 to 8, as slots and runs are counted.
template <typename T>
class SlotArray {
public:
    T& operator[](int i) { return values_.at(static_cast<std::size_t>(i - 1)); }
    const T& operator[](int i) const { return values_.at(static_cast<std::size_t>(i - 1)); }
    void fill(T value) { values_.fill(value); }
    bool operator==(const SlotArray&) const = default;

private:
    std::array<T, 8> values_{};
};

// The pattern a Start has read, and where the players are in it. The Start
// command writes it; the sound-card and timer-chip players step through it.
struct TonePattern {
    std::string text;                      // the pattern entry at the last Start (UTF-8)
    SlotArray<std::int32_t> slotFrequency; // Hz; 0 = rest; UnsetSlot = no valid character
    std::int32_t passes = 0;               // passes of one second each
    std::int32_t slotInPass = 0;           // slots of the current pass begun, 0..7 between ticks
    std::int32_t passesCounted = 0;        // passes whose eighth slot has begun
    std::int32_t soundingFrequency = 0;    // the tone the sound card's stream plays now

    // One tick of a slot sequencer: begins the next slot and returns its
    // number, 1 to 8. Beginning the eighth completes a pass: it is counted
    // and the next tick begins slot 1 again.
    int beginNextSlot()
    {
        const int slot = ++slotInPass;
        if (slot == 8) {
            // A negative number of passes is never reached, so the count
            // may run on for ever: it wraps rather than overflow.
            passesCounted = static_cast<std::int32_t>(static_cast<std::uint32_t>(passesCounted) + 1u);
            slotInPass = 0;
        }
        return slot;
    }

    // A sequencer stops in the tick after which this holds: the test is an
    // equality, so 0 stops at the first tick and a negative count never.
    bool lastPassBegun() const { return passesCounted == passes; }
};

} // namespace tonkel
