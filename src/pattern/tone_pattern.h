#pragma once

#include <QString>

#include <array>
#include <cstdint>

namespace tonkel {

// A slot that no valid pattern character has set. Not 0, which is a rest.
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
    QString text;                          // the pattern entry at the last Start
    SlotArray<std::int32_t> slotFrequency; // Hz; 0 = rest; UnsetSlot = no valid character
    std::int32_t passes = 0;               // passes of one second each
    std::int32_t slotInPass = 0;           // slots of the current pass begun, 0..7 between ticks
    std::int32_t passesCounted = 0;        // passes whose eighth slot has begun
    std::int32_t soundingFrequency = 0;    // the tone the sound card's stream plays now
};

} // namespace tonkel
