#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <string_view>

#include "apply/form_screen.h"
#include "stage_rig.h"

namespace {

using apply_test::on;
using apply_test::StageRig;

// The finished form, one character per cell. Legend for the drawing glyphs:
//   ~ 176 light shade (background)    * 177 medium shade (shadow)
//   | 186 double vertical             = 205 double horizontal
//   < 201 top left    > 187 top right    { 200 bottom left    } 188 bottom right
// Every other character is its own glyph.
constexpr std::array<const char*, 25> expected_glyphs{
        R"( Quorvane Application                                  By: Dana Wexler          )",
        R"(~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~)",
        R"(~~~<=======================================>~~<=============================>~~~)",
        R"(~~~| FIRST NAME   :                        |*~|         Quorvane!           |*~~)",
        R"(~~~| LAST NAME    :                        |*~|     Teen Conferences!!      |*~~)",
        R"(~~~| BBS NAME     :                        |*~|        Great Chat!          |*~~)",
        R"(~~~| BBS HOURS    :                        |*~|    Maybe You'll get lucky   |*~~)",
        R"(~~~| # OF USERS   :                        |*~|      And get Quorvane!      |*~~)",
        R"(~~~| DAILY CALLS  :                        |*~{=============================}*~~)",
        R"(~~~| BBS SOFTWARE :                        |*~~*******************************~~)",
        R"(~~~| LOGON NAME   :                        |*~<=============================>~~~)",
        R"(~~~| LOGON PW     :                        |*~| .QWK Packets Available from |*~~)",
        R"(~~~| BBS PHONE    :                        |*~|       Cedar Run BBS         |*~~)",
        R"(~~~| HOME PHONE   :                        |*~|   (555)  555-0142 14.4      |*~~)",
        R"(~~~| ADDRESS      :                        |*~|   (555)  555-0187 2400      |*~~)",
        R"(~~~| CITY, STATE  :                        |*~|         Bluejay!            |*~~)",
        R"(~~~| ZIP          :                        |*~|        HUBS WANTED          |*~~)",
        R"(~~~| Age          :                        |*~|       Become a HUB!         |*~~)",
        R"(~~~| HUB?         :                        |*~|    We want YOU for a HUB    |*~~)",
        R"(~~~{=======================================}*~{=============================}*~~)",
        R"(~~~~*****************************************~~*******************************~~)",
        R"( CTRL-BREAK EXIT                                                                )",
        R"(                                                                                )",
        R"(                                                                                )",
        R"(                                                                                )",
};

// Attribute of each cell. Legend:
//   h 11 on 4 (bars)      g 9 on 7 (background and shadows)   f 15 on 1 (form frame)
//   u 15 on 7 (upper advert frame)   l 15 on 6 (lower advert frame)   k 15 on 0 (untouched)
constexpr std::array<const char*, 25> expected_attributes{
        "hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh",
        "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
        "gggfffffffffffffffffffffffffffffffffffffffffgguuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuggg",
        "gggfffffffffffffffffffffffffffffffffffffffffgguuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuggg",
        "gggfffffffffffffffffffffffffffffffffffffffffgguuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuggg",
        "gggfffffffffffffffffffffffffffffffffffffffffgguuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuggg",
        "gggfffffffffffffffffffffffffffffffffffffffffgguuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuggg",
        "gggfffffffffffffffffffffffffffffffffffffffffgguuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuggg",
        "gggfffffffffffffffffffffffffffffffffffffffffgguuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuggg",
        "gggfffffffffffffffffffffffffffffffffffffffffgggggggggggggggggggggggggggggggggggg",
        "gggfffffffffffffffffffffffffffffffffffffffffgglllllllllllllllllllllllllllllllggg",
        "gggfffffffffffffffffffffffffffffffffffffffffgglllllllllllllllllllllllllllllllggg",
        "gggfffffffffffffffffffffffffffffffffffffffffgglllllllllllllllllllllllllllllllggg",
        "gggfffffffffffffffffffffffffffffffffffffffffgglllllllllllllllllllllllllllllllggg",
        "gggfffffffffffffffffffffffffffffffffffffffffgglllllllllllllllllllllllllllllllggg",
        "gggfffffffffffffffffffffffffffffffffffffffffgglllllllllllllllllllllllllllllllggg",
        "gggfffffffffffffffffffffffffffffffffffffffffgglllllllllllllllllllllllllllllllggg",
        "gggfffffffffffffffffffffffffffffffffffffffffgglllllllllllllllllllllllllllllllggg",
        "gggfffffffffffffffffffffffffffffffffffffffffgglllllllllllllllllllllllllllllllggg",
        "gggfffffffffffffffffffffffffffffffffffffffffgglllllllllllllllllllllllllllllllggg",
        "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
        "hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh",
        "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk",
        "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk",
        "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk",
};

// A cell's glyph and attribute in the legends above; '?' for a character that
// the legend uses for something else, or an attribute outside the legend.
char glyph_letter(std::uint8_t glyph) {
    static const std::map<std::uint8_t, char> legend{{176, '~'}, {177, '*'}, {186, '|'}, {205, '='},
                                                     {201, '<'}, {187, '>'}, {200, '{'}, {188, '}'}};
    if (const auto found = legend.find(glyph); found != legend.end()) return found->second;
    const auto c = static_cast<char>(glyph);
    return std::string_view("~*|=<>{}").find(c) == std::string_view::npos ? c : '?';
}

char attribute_letter(console::TextAttribute attribute) {
    static const std::map<console::TextAttribute, char> legend{{on(11, 4), 'h'}, {on(9, 7), 'g'}, {on(15, 1), 'f'},
                                                               {on(15, 7), 'u'}, {on(15, 6), 'l'}, {on(15, 0), 'k'}};
    const auto found = legend.find(attribute);
    return found != legend.end() ? found->second : '?';
}

// A form drawn after the file-name prompt, which leaves 15 on 0 and some text behind.
StageRig& drawn_form(StageRig& rig) {
    rig.console.set_color(15, 0);
    rig.console.write_line("What Should I call the application file (*.APP)");
    apply::form_screen(rig.services);
    return rig;
}

TEST(FormScreen, EveryCellMatchesThePicture) {
    StageRig rig;
    drawn_form(rig);
    for (int row = 1; row <= 25; ++row) {
        std::string glyphs;
        std::string attributes;
        for (int column = 1; column <= 80; ++column) {
            glyphs += glyph_letter(rig.console.cell(row, column).glyph);
            attributes += attribute_letter(rig.console.cell(row, column).attribute);
        }
        EXPECT_EQ(glyphs, expected_glyphs[row - 1]) << "glyphs of row " << row;
        EXPECT_EQ(attributes, expected_attributes[row - 1]) << "attributes of row " << row;
    }
}

TEST(FormScreen, LeavesBrownColoursAfterTheLastAdvertTextAndLine100) {
    StageRig rig;
    drawn_form(rig);
    EXPECT_EQ(rig.console.attribute(), on(15, 6));
    EXPECT_EQ(rig.console.get_cursor(), (console::CursorPosition{20, 1}));
    EXPECT_EQ(rig.rt.numbered_line(), 100);
    EXPECT_FALSE(rig.console.cursor_visible());
}

}  // namespace
