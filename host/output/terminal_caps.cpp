#include "host/output/terminal_caps.h"

#include <cctype>
#include <cstdlib>

#include <curses.h>
#include <term.h>

namespace host {
namespace {

bool present(const char* s) { return s != nullptr && s != reinterpret_cast<const char*>(-1); }

// Whether a terminfo template takes `count` numbers and nothing else: it
// names no parameter beyond them and uses none as a string (%s, %l), which
// tiparm would read as a pointer.
bool takes_numbers(std::string_view cap, int count) {
    for (std::size_t i = 0; i < cap.size(); ++i) {
        if (cap[i] != '%' || ++i == cap.size()) continue;
        const char c = cap[i];
        if (c == 's' || c == 'l') return false;
        if (c == 'p') {
            if (++i == cap.size() || cap[i] < '1' || cap[i] > '0' + count) return false;
        } else if (c == 'P' || c == 'g') {
            ++i;  // a variable's name
        } else if (c == '\'') {
            i += 2;  // a character constant
        } else if (c == '{') {
            i = cap.find('}', i);  // an integer constant
            if (i == std::string_view::npos) return false;
        } else if (c == ':' || c == '#' || c == ' ' || c == '.' || (c >= '0' && c <= '9')) {
            // A printf-style conversion: flags, width and precision, then its letter.
            i = cap.find_first_not_of(":-+# .0123456789", i);
            if (i == std::string_view::npos || cap[i] == 's') return false;
        }
    }
    return true;
}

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
    if (colors >= 256) return ColorDepth::palette256;
    if (colors >= 16) return ColorDepth::sixteen;
    if (colors >= 8) return ColorDepth::eight;
    return ColorDepth::none;
}

std::string_view environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string lower(std::string_view text) {
    std::string folded;
    for (const char c : text) folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return folded;
}

// A code-set name as locale names and MM_CHARSET write it: "IBM437", "cp-437".
bool names_cp437(std::string_view name) {
    std::string folded = lower(name);
    std::erase_if(folded, [](char c) { return c == '-' || c == '_'; });
    return folded == "cp437" || folded == "ibm437" || folded == "437";
}

// The code set of a locale name ("en_US.CP437@euro"): after the dot, before the modifier.
std::string_view codeset_of(std::string_view locale) {
    const std::size_t dot = locale.find('.');
    if (dot == std::string_view::npos) return {};
    const std::string_view set = locale.substr(dot + 1);
    return set.substr(0, set.find('@'));
}

std::string_view locale_name() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        if (const std::string_view value = environment(name); !value.empty()) return value;
    }
    return {};
}

TerminalCaps terminfo_caps() {
    TerminalCaps caps;
    for (auto [field, name] : {std::pair{&caps.cup, "cup"}, {&caps.cr, "cr"}, {&caps.clear, "clear"},
                               {&caps.sgr0, "sgr0"}, {&caps.civis, "civis"}, {&caps.cnorm, "cnorm"},
                               {&caps.rmam, "rmam"}, {&caps.smam, "smam"}, {&caps.bel, "bel"}}) {
        essential(*field, name);
    }
    for (auto [field, name] : {std::pair{&caps.cuf, "cuf"}, {&caps.cuf1, "cuf1"}, {&caps.cub, "cub"},
                               {&caps.cub1, "cub1"}, {&caps.cuu, "cuu"}, {&caps.cud, "cud"},
                               {&caps.hpa, "hpa"}, {&caps.vpa, "vpa"}, {&caps.ech, "ech"},
                               {&caps.smkx, "smkx"}, {&caps.rmkx, "rmkx"}, {&caps.smacs, "smacs"},
                               {&caps.rmacs, "rmacs"}, {&caps.enacs, "enacs"}, {&caps.cursor_shape, "Ss"},
                               {&caps.cursor_shape_reset, "Se"}}) {
        optional(*field, name);
    }
    // A template that wants other parameters than the numbers it is given counts as missing.
    if (!takes_numbers(caps.cup, 2)) caps.cup = TerminalCaps{}.cup;
    for (std::string* field : {&caps.cuf, &caps.cub, &caps.cuu, &caps.cud, &caps.hpa, &caps.vpa, &caps.ech,
                               &caps.cursor_shape}) {
        if (!takes_numbers(*field, 1)) field->clear();
    }
    caps.acs = parse_acsc(string_cap("acsc"));
    if (caps.smacs.empty()) caps.acs.clear();
    // The Linux console sets its cursor shape with CSI ? n c, which its cnorm resets.
    caps.linux_cursor = caps.cursor_shape.empty() && caps.cnorm.ends_with("\033[?0c");
    std::string sync_begin = string_cap("Sync");
    if (!takes_numbers(sync_begin, 1)) sync_begin.clear();
    if (!sync_begin.empty()) {
        caps.sync_begin = format_cap(sync_begin, 1);
        caps.sync_end = format_cap(sync_begin, 2);
        caps.synchronized = true;
    } else if (!caps.cup.starts_with("\033[")) {
        caps.sync_begin.clear();
        caps.sync_end.clear();
    }
    caps.bce = tigetflag("bce") > 0;
    caps.colors = depth_of(tigetnum("colors"));
    if (colorterm_truecolor() || tigetflag("RGB") > 0) caps.colors = ColorDepth::truecolor;
    caps.keys = load_key_strings();
    return caps;
}

}  // namespace

std::string format_cap(const std::string& cap, int a) {
    return cap.empty() || !takes_numbers(cap, 1) ? std::string() : tiparm(cap.c_str(), a);
}

std::string format_cap(const std::string& cap, int a, int b) {
    return cap.empty() || !takes_numbers(cap, 2) ? std::string() : tiparm(cap.c_str(), a, b);
}

std::map<char, char> xterm_line_drawing() {
    return parse_acsc("``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~");
}

bool ansi_bbs_terminal(std::string_view term) {
    const std::string name = lower(term);
    // The names BBS terminal programs send (syncterm, ansi-bbs, pcansi, and
    // cp437 as a last offer), and the terminfo names of the PC's ANSI console.
    for (const std::string_view known : {"syncterm", "ansi-bbs", "cp437", "ansi", "pc-ansi"}) {
        if (name == known) return true;
    }
    for (const std::string_view family : {"pcansi", "ansi.sys"}) {
        if (name.starts_with(family)) return true;
    }
    return false;
}

bool takes_cursor_shape(std::string_view term) {
    const std::string name = lower(term);
    if (ansi_bbs_terminal(name)) return true;
    for (const std::string_view family : {"vt100", "vt102", "vt220", "vt320", "vt420", "vt520", "xterm", "putty",
                                          "screen", "tmux"}) {
        if (name.starts_with(family)) return true;
    }
    return false;
}

bool syncterm_terminal(std::string_view term) {
    const std::string name = lower(term);
    return name == "syncterm" || name == "ansi-bbs";
}

Charset terminal_charset(std::string_view term, std::string_view mm_charset, std::string_view locale_name,
                         Charset locale_codeset) {
    if (ansi_bbs_terminal(term) || names_cp437(mm_charset) || names_cp437(codeset_of(locale_name))) {
        return Charset::cp437;
    }
    return locale_codeset;
}

TerminalCaps ansi_bbs_caps() {
    TerminalCaps caps;
    caps.sgr0 = "\033[0m";
    for (std::string* absent : {&caps.vpa, &caps.smkx, &caps.rmkx, &caps.smacs, &caps.rmacs, &caps.sync_begin,
                                &caps.sync_end}) {
        absent->clear();
    }
    caps.acs.clear();
    caps.colors = ColorDepth::eight;
    // Delete sends DEL, taken as Delete for the SyncTERM family alone (see syncterm_terminal).
    caps.keys = {
        {"kcuu1", "\033[A"},  {"kcud1", "\033[B"},  {"kcuf1", "\033[C"},  {"kcub1", "\033[D"},
        {"khome", "\033[H"},  {"kend", "\033[K"},   {"kich1", "\033[@"},  {"kpp", "\033[V"},
        {"knp", "\033[U"},    {"kbs", "\b"},        {"kf1", "\033OP"},    {"kf2", "\033OQ"},
        {"kf3", "\033OR"},    {"kf4", "\033OS"},    {"kf5", "\033Ot"},    {"kf6", "\033[17~"},
        {"kf7", "\033[18~"},  {"kf8", "\033[19~"},  {"kf9", "\033[20~"},  {"kf10", "\033[21~"},
        {"kf11", "\033[23~"}, {"kf12", "\033[24~"},
    };
    return caps;
}

TerminalCaps door_terminal_caps(Charset charset) {
    TerminalCaps caps = ansi_bbs_caps();
    caps.keys["kdch1"] = std::string(1, '\177');
    caps.charset = charset;
    // A door's caller may be on SyncTERM, whose doorway mode is asked for.
    caps.questions.identity = true;
    return caps;
}

Questions terminal_questions(std::string_view term, ColorDepth depth, bool described) {
    const bool bbs = ansi_bbs_terminal(term);
    const bool few_colours = depth == ColorDepth::eight || depth == ColorDepth::sixteen;
    return {bbs, described && few_colours && !bbs && !lower(term).starts_with("linux")};
}

TerminalCaps load_terminal_caps(int fd) {
    const std::string_view term = environment("TERM");
    TerminalCaps caps;
    int err = 0;
    const bool described = setupterm(nullptr, fd, &err) == OK;
    if (described) {
        caps = terminfo_caps();
        if (caps.cursor_shape.empty() && !caps.linux_cursor && takes_cursor_shape(term)) {
            caps.cursor_shape = TerminalCaps{}.cursor_shape;
        }
    } else if (ansi_bbs_terminal(term)) {
        caps = ansi_bbs_caps();
    } else if (colorterm_truecolor()) {
        caps.colors = ColorDepth::truecolor;
    }
    if (syncterm_terminal(term)) caps.keys["kdch1"] = std::string(1, '\177');
    caps.charset = terminal_charset(term, environment("MM_CHARSET"), locale_name(), locale_charset());
    if (!environment("NO_COLOR").empty()) caps.colors = ColorDepth::none;
    caps.questions = terminal_questions(term, caps.colors, described);
    return caps;
}

}  // namespace host
