/*
 * Looks up a sine by its phase in cycles, dropping the whole cycles and drawing a straight line
 * between neighbouring table entries.
 */
#include "Oscillators.h"

#include <array>

namespace {

constexpr int kTableSize = 4096;

// Built on first use. The extra last entry closes the cycle, giving interval 4095 an end point.
const std::array<float, kTableSize + 1>& SineTable()
{
    static const std::array<float, kTableSize + 1> table = [] {
        std::array<float, kTableSize + 1> t{};
        for (int i = 0; i <= kTableSize; ++i)
            t[static_cast<size_t>(i)] = static_cast<float>(std::sin(2.0 * kPi * i / kTableSize));
        return t;
    }();
    return table;
}

} // namespace

float SineOfCycles(double cycles)
{
    const auto& table = SineTable();
    double x = (cycles - std::floor(cycles)) * kTableSize;
    auto i = static_cast<int>(x);
    auto frac = static_cast<float>(x - i);
    float a = table[static_cast<size_t>(i)];
    float b = table[static_cast<size_t>(i + 1)];
    return a + (b - a) * frac;
}
