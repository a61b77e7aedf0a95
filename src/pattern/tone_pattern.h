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

// What Start reads from the window and the sequencers play from.
struct TonePattern {
    QString PatternText;               // copy of the pattern entry at the last Start
    SlotArray<std::int32_t> SlotFreq;  // Hz; 0 = rest; UnsetSlot = no valid character
    std::int32_t RepeatCount = 0;      // passes of one second each
    std::int32_t SlotCounter = 0;      // slots of the current pass begun, 0..7 between ticks
    std::int32_t CycleCounter = 0;     // passes whose eighth slot has begun
};

} // namespace tonkel
