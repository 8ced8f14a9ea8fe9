#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/text_console.h"
#include "console/wiring.h"
#include "host/posix_file_system.h"
#include "support/fake_ports.h"
#include "support/fake_terminal.h"
#include "support/screen_rows.h"

namespace line_test {

using console::CursorPosition;
using console::CursorShape;
using console::KeyEvent;
using testing_support::on;

// A key script: characters stand for themselves; <Name> is a named key,
// <^X> Ctrl with a letter, <#n> the character code n, <@n> the extended key
// with scan code n; '|' ends a burst (empty bursts are left out).
inline std::vector<std::vector<KeyEvent>> parse_script(std::string_view script) {
    static const std::map<std::string, KeyEvent, std::less<>> named = {
        {"Enter", {13, 28}}, {"Esc", {27, 1}},   {"BS", {8, 14}},      {"Tab", {9, 15}},
        {"Del", {0, 83}},    {"Ins", {0, 82}},   {"Left", {0, 75}},    {"Right", {0, 77}},
        {"Home", {0, 71}},   {"End", {0, 79}},   {"Up", {0, 72}},      {"Down", {0, 80}},
        {"PgUp", {0, 73}},   {"PgDn", {0, 81}},  {"CLeft", {0, 115}},  {"CRight", {0, 116}},
        {"CEnd", {0, 117}},  {"CHome", {0, 119}}, {"Brk", {0, 0}},     {"lt", {'<', 0}},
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
            bursts.back().push_back({static_cast<std::uint8_t>(name[1] - '@'), 0});
        } else if (name[0] == '#') {
            bursts.back().push_back({static_cast<std::uint8_t>(std::stoi(std::string(name.substr(1)))), 0});
        } else if (name[0] == '@') {
            bursts.back().push_back({0, static_cast<std::uint8_t>(std::stoi(std::string(name.substr(1))))});
        } else if (name[0] == 'F' && name.size() > 1 && std::isdigit(static_cast<unsigned char>(name[1]))) {
            const int n = std::stoi(std::string(name.substr(1)));
            bursts.back().push_back({0, static_cast<std::uint8_t>(n <= 10 ? 58 + n : 122 + n)});
        } else {
            bursts.back().push_back(named.at(std::string(name)));
        }
    }
    std::erase_if(bursts, [](const auto& keys) { return keys.empty(); });
    return bursts;
}

// A pipe standing in for redirected standard input or output.
class Pipe {
public:
    Pipe() {
        if (::pipe(fds_) != 0) throw std::runtime_error("pipe");
    }
    ~Pipe() {
        for (const int fd : fds_) {
            if (fd >= 0) ::close(fd);
        }
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    int read_end() const { return fds_[0]; }
    int write_end() const { return fds_[1]; }

    // The whole input: written, then its end.
    void feed(std::string_view bytes) {
        if (::write(fds_[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            throw std::runtime_error("pipe write");
        }
        ::close(fds_[1]);
        fds_[1] = -1;
    }
    // What has been written so far.
    std::string drain() {
        ::fcntl(fds_[0], F_SETFL, O_NONBLOCK);
        std::string text;
        char buffer[256];
        for (ssize_t n; (n = ::read(fds_[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
        return text;
    }

private:
    int fds_[2] = {-1, -1};
};

// What a test supplies to a run: the terminal, the system services and the file system.
struct LineDevices {
    // Keys arrive in bursts: the keys of one burst were typed ahead together,
    // the next burst only once the console waits for a key.
    testing_support::FakeTerminal terminal;
    testing_support::FakeSystemPort system;
    host::PosixFileSystem file_system;
};

// The console, the run time and line input of one run, wired as the program wires them.
struct LineRig : LineDevices, console::Wiring {
    explicit LineRig(runtime::Redirection redirection = {})
        : console::Wiring(terminal, system, redirection, file_system) {}

    void type(std::string_view script) {
        for (auto& keys : parse_script(script)) terminal.bursts.push_back({std::move(keys), {}});
    }
    // A script typed one key at a time, each after a wait.
    void type_slowly(std::string_view script) {
        for (const auto& keys : parse_script(script)) {
            for (const KeyEvent key : keys) terminal.bursts.push_back({{key}, {}});
        }
    }
    // Runs when the next burst is typed: between keys, while the editor waits.
    void meanwhile(std::function<void()> action) { terminal.bursts.push_back({{}, std::move(action)}); }

    std::string glyphs(int row, int first, int last) const { return testing_support::glyphs(console, row, first, last); }
    int other_attribute(console::TextAttribute attribute, int row, int first, int last) const {
        return testing_support::other_attribute(console, attribute, row, first, last);
    }
};

}  // namespace line_test
