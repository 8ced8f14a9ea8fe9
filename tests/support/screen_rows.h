#pragma once

#include <string>

#include "console/screen_types.h"
#include "console/text_console.h"

namespace testing_support {

// The glyphs of columns `first` to `last` of a console row, a byte each.
inline std::string glyphs(const console::TextConsole& console, int row, int first = 1,
                          int last = console::screen_columns) {
    std::string text;
    for (int column = first; column <= last; ++column) text += static_cast<char>(console.cell(row, column).glyph);
    return text;
}

// The first column in [first, last] of a row whose attribute is not `attribute`; 0 when there is none.
inline int other_attribute(const console::TextConsole& console, console::TextAttribute attribute, int row, int first,
                           int last) {
    for (int column = first; column <= last; ++column) {
        if (console.cell(row, column).attribute != attribute) return column;
    }
    return 0;
}

// Attributes as the stages set them: foreground on background.
constexpr console::TextAttribute on(int foreground, int background) {
    return console::text_attribute(foreground, background);
}

}  // namespace testing_support
