#pragma once

// What the commands share: reading their entry texts as numbers.

#include "conversions.h"

#include <QStringView>

#include <array>
#include <cmath>
#include <cstddef>
#include <optional>

namespace dimvaro {

// The entries as numbers, or nothing when one of them is not a number or
// reads beyond the range of a double: such an entry is no size and no
// resolution, whatever the arithmetic would make of it (1 pixel at 1e400 dpi
// would show 0 cm). The numeric tests come first, in the entries' order.
template<std::size_t N>
std::optional<std::array<double, N>> readEntries(std::array<QStringView, N> entries,
                                                 Separators separators)
{
    for (QStringView entry : entries) {
        if (!isNumeric(entry, separators))
            return std::nullopt;
    }
    std::array<double, N> values{};
    for (std::size_t i = 0; i < N; ++i) {
        values[i] = readNumber(entries[i], separators);
        if (!std::isfinite(values[i]))
            return std::nullopt;
    }
    return values;
}

} // namespace dimvaro
