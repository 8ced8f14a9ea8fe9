#pragma once

#include "console/pc_colours.h"
#include "console/text_console.h"

namespace apply {

// Colours as the stages set them: foreground on background.
struct ColourPair {
    int foreground;
    int background;
};

inline void set_color(console::TextConsole& c, ColourPair pair) { c.set_color(pair.foreground, pair.background); }

// The colour pairs the screens are drawn in.
namespace colours {
using namespace console::colour;

// The console's own, which the prompt starts in and the run ends in.
constexpr ColourPair plain{light_grey, black};

constexpr ColourPair banner_rule{light_blue, black};
constexpr ColourPair banner_title{yellow, black};
constexpr ColourPair spinner_text{red, black};

constexpr ColourPair file_name_brackets{yellow, black};
constexpr ColourPair file_name{white, black};

constexpr ColourPair bars{light_cyan, red};             // the header and the footer
constexpr ColourPair background{light_blue, light_grey};  // and the shadows
constexpr ColourPair form{white, blue};                 // the frame, its labels and the finished answers
constexpr ColourPair upper_advert{white, light_grey};
constexpr ColourPair lower_advert{white, brown};

constexpr ColourPair answer_typed{light_grey, blue};
constexpr ColourPair status_box{white, green};

constexpr ColourPair error_report{yellow, black};
constexpr ColourPair error_number{light_red, black};

}  // namespace colours
}  // namespace apply
