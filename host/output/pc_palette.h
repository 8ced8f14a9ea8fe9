#pragma once

#include <array>
#include <cstdint>

namespace host {

// The PC's sixteen text colours as 0xRRGGBB, in PC colour order.
constexpr std::array<std::uint32_t, 16> cga_palette{0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                                    0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                                    0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// Entry n (16 to 255) of the 256-colour palette as 0xRRGGBB: the 6 x 6 x 6
// cube, then the grey ramp. Themes redefine entries 0 to 15, not these.
constexpr std::uint32_t fixed_palette_colour(int n) {
    if (n >= 232) {
        const std::uint32_t grey = 8 + 10 * static_cast<std::uint32_t>(n - 232);
        return grey << 16 | grey << 8 | grey;
    }
    constexpr std::uint32_t levels[] = {0, 95, 135, 175, 215, 255};
    const int cube = n - 16;
    return levels[cube / 36] << 16 | levels[cube / 6 % 6] << 8 | levels[cube % 6];
}

// The entry of 16 to 255 nearest to `rgb` (the least squared distance; the
// first of equals).
constexpr int nearest_fixed_colour(std::uint32_t rgb) {
    int best = 16;
    long best_distance = -1;
    for (int n = 16; n <= 255; ++n) {
        const std::uint32_t c = fixed_palette_colour(n);
        long distance = 0;
        for (const int shift : {16, 8, 0}) {
            const long d = static_cast<long>(rgb >> shift & 0xFF) - static_cast<long>(c >> shift & 0xFF);
            distance += d * d;
        }
        if (best_distance < 0 || distance < best_distance) {
            best = n;
            best_distance = distance;
        }
    }
    return best;
}

// The PC's sixteen colours as the nearest fixed entries of the 256-colour
// palette, in PC colour order.
constexpr std::array<std::uint8_t, 16> fixed_palette = [] {
    std::array<std::uint8_t, 16> entries{};
    for (std::size_t pc = 0; pc < entries.size(); ++pc) {
        entries[pc] = static_cast<std::uint8_t>(nearest_fixed_colour(cga_palette[pc]));
    }
    return entries;
}();

}  // namespace host
