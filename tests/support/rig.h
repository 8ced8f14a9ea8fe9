#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "console/pc_keys.h"
#include "console/text_console.h"
#include "console/wiring.h"
#include "support/fake_ports.h"
#include "support/fake_terminal.h"
#include "support/files.h"
#include "support/screen_rows.h"
#include "support/test_file_system.h"

namespace testing_support {

// A key script: characters stand for themselves; <Name> is a named key,
// <^X> Ctrl with a letter, <#n> the character code n, <@n> the extended key
// with scan code n; '|' ends a burst (empty bursts are left out).
inline std::vector<std::vector<console::KeyEvent>> parse_script(std::string_view script) {
    using namespace console;
    static const std::map<std::string, KeyEvent, std::less<>> named = {
        {"Enter", enter_key},
        {"Esc", {code::escape, scan::escape}},
        {"BS", {code::backspace, scan::backspace}},
        {"Tab", {code::tab, scan::tab}},
        {"Del", {0, scan::del}},
        {"Ins", {0, scan::insert}},
        {"Left", {0, scan::left}},
        {"Right", {0, scan::right}},
        {"Home", {0, scan::home}},
        {"End", {0, scan::end}},
        {"Up", {0, scan::up}},
        {"Down", {0, scan::down}},
        {"PgUp", {0, scan::page_up}},
        {"PgDn", {0, scan::page_down}},
        {"CLeft", {0, scan::ctrl_left}},
        {"CRight", {0, scan::ctrl_right}},
        {"CEnd", {0, scan::ctrl_end}},
        {"CHome", {0, scan::ctrl_home}},
        {"Brk", {0, scan::ctrl_break}},
        {"lt", {'<', 0}},
        {"bar", {'|', 0}},
    };
    std::vector<std::vector<KeyEvent>> bursts(1);
    for (std::size_t i = 0; i < script.size(); ++i) {
        const char c = script[i];
        if (c == '|') {
            bursts.emplace_back();
            continue;
        }
        if (c != '<') {
            bursts.back().push_back({static_cast<std::uint8_t>(c), 0});
            continue;
        }
        const std::size_t close = script.find('>', i);
        const std::string_view name = script.substr(i + 1, close - i - 1);
        i = close;
        if (name[0] == '^') {
            bursts.back().push_back({ctrl(name[1]), 0});
        } else if (name[0] == '#') {
            bursts.back().push_back({static_cast<std::uint8_t>(std::stoi(std::string(name.substr(1)))), 0});
        } else if (name[0] == '@') {
            bursts.back().push_back({0, static_cast<std::uint8_t>(std::stoi(std::string(name.substr(1))))});
        } else if (name[0] == 'F' && name.size() > 1 && std::isdigit(static_cast<unsigned char>(name[1]))) {
            const int n = std::stoi(std::string(name.substr(1)));
            bursts.back().push_back({0, static_cast<std::uint8_t>(n <= 10 ? scan::f1 + n - 1 : scan::f11 + n - 11)});
        } else {
            bursts.back().push_back(named.at(std::string(name)));
        }
    }
    std::erase_if(bursts, [](const auto& keys) { return keys.empty(); });
    return bursts;
}

// What a test supplies to a run: the terminal, the system services, a fresh
// working directory and the file system.
struct RigDevices {
    FakeTerminal terminal;
    FakeSystemPort system;
    TemporaryFolder folder;
    TestFileSystem file_system;
};

// The console, the run time and line input of one run, wired as the program
// wires them; the standard streams are not redirected unless the test says so.
struct Rig : RigDevices, console::Wiring {
    explicit Rig(runtime::Redirection redirection = {})
        : console::Wiring(terminal, system, redirection, file_system) {}

    // Typed later, in bursts: the keys of one burst together, each burst
    // once the console waits for a key.
    void type(std::string_view script) {
        for (auto& keys : parse_script(script)) terminal.bursts.push_back({std::move(keys), {}});
    }
    // A script typed one key at a time, each after a wait.
    void type_slowly(std::string_view script) {
        for (const auto& keys : parse_script(script)) {
            for (const console::KeyEvent key : keys) terminal.bursts.push_back({{key}, {}});
        }
    }
    // Runs when the next burst is typed: between keys, while the editor waits.
    void meanwhile(std::function<void()> action) { terminal.bursts.push_back({{}, std::move(action)}); }
    // Each line typed ahead and ended with Enter.
    void type_lines(std::initializer_list<std::string_view> lines) {
        for (const std::string_view line : lines) {
            terminal.type_text(line);
            terminal.type({console::enter_key});
        }
    }

    std::string glyphs(int row, int first = 1, int last = console::screen_columns) const {
        return testing_support::glyphs(console, row, first, last);
    }
    // Every cell of the range in this attribute; else the first that is not.
    ::testing::AssertionResult all_in(console::TextAttribute attribute, int row, int first, int last) const {
        const int other = other_attribute(console, attribute, row, first, last);
        if (other == 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "row " << row << ", column " << other << " has attribute "
                                             << int(console.cell(row, other).attribute);
    }
};

}  // namespace testing_support
