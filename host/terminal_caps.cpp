#include "host/terminal_caps.h"

#include <clocale>
#include <cstdlib>
#include <langinfo.h>
#include <string_view>

#include <curses.h>
#include <term.h>

namespace host {
namespace {

bool present(const char* s) { return s != nullptr && s != reinterpret_cast<const char*>(-1); }

// A capability string without its padding marks ("$<5>", "$<2*/>"): terminals
// this draws on need no delays, and a mark left in would show as text.
std::string string_cap(const char* name) {
    const char* s = tigetstr(name);
    if (!present(s)) return {};
    std::string text(s);
    for (std::size_t at = text.find("$<"); at != std::string::npos; at = text.find("$<", at)) {
        const std::size_t end = text.find('>', at);
        if (end == std::string::npos) break;
        text.erase(at, end - at + 1);
    }
    return text;
}

// An essential string keeps xterm's default when the entry lacks it.
void essential(std::string& field, const char* name) {
    std::string s = string_cap(name);
    if (!s.empty()) field = std::move(s);
}

// An optional string is the entry's or nothing.
void optional(std::string& field, const char* name) { field = string_cap(name); }

std::map<char, char> parse_acsc(const std::string& acsc) {
    std::map<char, char> map;
    for (std::size_t i = 0; i + 1 < acsc.size(); i += 2) map[acsc[i]] = acsc[i + 1];
    return map;
}

bool colorterm_truecolor() {
    const char* v = std::getenv("COLORTERM");
    if (v == nullptr) return false;
    const std::string_view s(v);
    return s == "truecolor" || s == "24bit";
}

ColorDepth depth_of(int colors) {
    if (colors >= 16) return ColorDepth::sixteen;
    if (colors >= 8) return ColorDepth::eight;
    return ColorDepth::none;
}

}  // namespace

std::string format_cap(const std::string& cap, int a) { return cap.empty() ? std::string() : tiparm(cap.c_str(), a); }

std::string format_cap(const std::string& cap, int a, int b) {
    return cap.empty() ? std::string() : tiparm(cap.c_str(), a, b);
}

std::map<char, char> xterm_line_drawing() {
    return parse_acsc("``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~");
}

Charset locale_charset() {
    const char* old = std::setlocale(LC_CTYPE, nullptr);
    const std::string saved = old != nullptr ? old : "C";
    std::setlocale(LC_CTYPE, "");
    const std::string_view codeset = nl_langinfo(CODESET);
    Charset charset = Charset::other;
    if (codeset == "UTF-8") {
        charset = Charset::utf8;
    } else if (codeset == "IBM437" || codeset == "CP437") {
        charset = Charset::cp437;
    }
    std::setlocale(LC_CTYPE, saved.c_str());
    return charset;
}

TerminalCaps load_terminal_caps(int fd) {
    TerminalCaps caps;
    caps.charset = locale_charset();
    int err = 0;
    if (setupterm(nullptr, fd, &err) != OK) {
        if (colorterm_truecolor()) caps.colors = ColorDepth::truecolor;
        return caps;
    }
    for (auto [field, name] : {std::pair{&caps.cup, "cup"}, {&caps.cr, "cr"}, {&caps.clear, "clear"},
                               {&caps.sgr0, "sgr0"}, {&caps.civis, "civis"}, {&caps.cnorm, "cnorm"},
                               {&caps.rmam, "rmam"}, {&caps.smam, "smam"}, {&caps.bel, "bel"}}) {
        essential(*field, name);
    }
    for (auto [field, name] : {std::pair{&caps.cuf, "cuf"}, {&caps.cuf1, "cuf1"}, {&caps.cub, "cub"},
                               {&caps.cub1, "cub1"}, {&caps.cuu, "cuu"}, {&caps.cud, "cud"},
                               {&caps.hpa, "hpa"}, {&caps.vpa, "vpa"}, {&caps.ech, "ech"},
                               {&caps.smkx, "smkx"}, {&caps.rmkx, "rmkx"}, {&caps.smacs, "smacs"},
                               {&caps.rmacs, "rmacs"}, {&caps.cursor_shape, "Ss"},
                               {&caps.cursor_shape_reset, "Se"}}) {
        optional(*field, name);
    }
    caps.acs = parse_acsc(string_cap("acsc"));
    if (caps.smacs.empty()) caps.acs.clear();
    // The Linux console sets its cursor shape with CSI ? n c, which its cnorm resets.
    caps.linux_cursor = caps.cursor_shape.empty() && caps.cnorm.ends_with("\033[?0c");
    const std::string sync_begin = string_cap("Sync");
    if (!sync_begin.empty()) {
        caps.sync_begin = format_cap(sync_begin, 1);
        caps.sync_end = format_cap(sync_begin, 2);
    } else if (!caps.cup.starts_with("\033[")) {
        caps.sync_begin.clear();
        caps.sync_end.clear();
    }
    caps.bce = tigetflag("bce") > 0;
    caps.colors = depth_of(tigetnum("colors"));
    if (colorterm_truecolor() || tigetflag("RGB") > 0) caps.colors = ColorDepth::truecolor;
    return caps;
}

}  // namespace host
