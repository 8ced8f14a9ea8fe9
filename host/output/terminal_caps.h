#pragma once

#include <map>
#include <string>
#include <string_view>

#include "host/output/charset.h"
#include "host/input/key_strings.h"

namespace host {

// How the terminal shows the sixteen PC colours: not at all, as eight
// colours made bright by bold, as its sixteen standard colours, as the nearest
// fixed entries of its 256-colour palette, or exactly.
enum class ColorDepth { none, eight, sixteen, palette256, truecolor };

// xterm's line drawing: every VT100 line-drawing character as itself.
std::map<char, char> xterm_line_drawing();

// What the terminal is asked while the title shows (terminal_questions).
struct Questions {
    bool identity = false;
    bool palette = false;
};

// The control strings and facts of one terminal. Strings are terminfo
// templates for tiparm; an empty string means the terminal lacks it.
struct TerminalCaps {
    std::string cup = "\033[%i%p1%d;%p2%dH";
    std::string cr = "\r";
    std::string cuf = "\033[%p1%dC";
    std::string cuf1 = "\033[C";
    std::string cub = "\033[%p1%dD";
    std::string cub1 = "\b";
    std::string cuu = "\033[%p1%dA";
    std::string cud = "\033[%p1%dB";
    std::string hpa = "\033[%i%p1%dG";
    std::string vpa = "\033[%i%p1%dd";
    std::string ech = "\033[%p1%dX";
    std::string clear = "\033[H\033[2J";
    std::string sgr0 = "\033[m";
    std::string civis = "\033[?25l";
    std::string cnorm = "\033[?25h";
    std::string rmam = "\033[?7l";
    std::string smam = "\033[?7h";
    std::string smkx = "\033[?1h\033=";
    std::string rmkx = "\033[?1l\033>";
    std::string smacs = "\033(0";
    std::string rmacs = "\033(B";
    // Puts the line-drawing set where smacs finds it (for SO/SI entries, into G1).
    std::string enacs;
    std::string bel = "\a";
    // Cursor shape: Ss takes a DECSCUSR number; Se resets.
    std::string cursor_shape = "\033[%p1%d q";
    std::string cursor_shape_reset;
    // The Linux console's own cursor-shape control (CSI ? n c) instead of Ss.
    bool linux_cursor = false;
    std::string sync_begin = "\033[?2026h";
    std::string sync_end = "\033[?2026l";
    // The terminal says it holds what the marks enclose (terminfo Sync).
    bool synchronized = false;
    // VT100 line-drawing character -> the terminal's character (terminfo acsc).
    std::map<char, char> acs = xterm_line_drawing();
    ColorDepth colors = ColorDepth::sixteen;
    bool bce = true;
    Charset charset = Charset::utf8;
    // The key strings the terminal sends, by capability name.
    KeyStrings keys;
    Questions questions;
};

// Which questions a terminal of type `term` is asked, while the title shows
// and without waiting for a reply. `identity`: what it is (ESC [ c), on an
// ANSI-BBS type, since CTerm has a doorway mode. `palette`: whether it has
// the 256-colour palette (an OSC 4 query of an entry above 15), where
// terminfo has an entry for the type (`described`) giving it 8 or 16
// colours (`depth`, after COLORTERM and NO_COLOR), except an ANSI-BBS type
// (a 16-colour terminal) and the Linux console (whose palette is the PC's,
// and whose older kernels print an OSC they do not know).
Questions terminal_questions(std::string_view term, ColorDepth depth, bool described);

// The ANSI-BBS terminal (the PC's ANSI.SYS and the BBS terminal programs
// after it), for when terminfo has no entry: cursor addressing, eight colours
// made sixteen by bold, erase in the current colours, autowrap that can be
// turned off so that the last cell can be written without a scroll, and the
// cursor's shape by DECSCUSR, which SyncTERM's CTerm documents.
TerminalCaps ansi_bbs_caps();

// The caller's terminal in door mode, whatever TERM says: the ANSI-BBS
// terminal with its Delete key sending DEL (SyncTERM's, IcyTerm's), glyphs
// in code page 437 or, for a board that wants it, UTF-8; asked what it is.
TerminalCaps door_terminal_caps(Charset charset);

// Whether TERM names a terminal of the ANSI-BBS family, which speaks code
// page 437 whatever the host's locale.
bool ansi_bbs_terminal(std::string_view term);

// Whether TERM names SyncTERM or its kin, whose Backspace key sends Ctrl-H
// and Delete key DEL. Every other terminal's Backspace key sends DEL or
// Ctrl-H (PuTTY, xterm, VTE, tmux and GNU screen send DEL under ansi, pcansi,
// ansi.sys and vt100 too, whose entries say Ctrl-H), so there DEL is
// Backspace, unless the terminfo entry says its Delete key sends DEL.
bool syncterm_terminal(std::string_view term);

// Whether the terminals that go by TERM take DECSCUSR (CSI Ps SP q, the
// cursor's shape) though its entry has no Ss: they honour it (PuTTY, SyncTERM,
// xterm.js, VTE, tmux, most current emulators) or drop it as the well-formed
// control it is (GNU screen, a VT100). The ANSI-BBS types and the vt100,
// vt220, xterm, putty, screen and tmux families; no type whose terminals may
// print it.
bool takes_cursor_shape(std::string_view term);

// How glyphs reach the terminal: code page 437 for an ANSI-BBS TERM, for
// MM_CHARSET naming it, or for a locale name (`locale_name`: the first
// non-empty of LC_ALL, LC_CTYPE, LANG) whose code set is it, generated or
// not; otherwise the charset of the locale in effect (`locale_codeset`).
Charset terminal_charset(std::string_view term, std::string_view mm_charset, std::string_view locale_name,
                         Charset locale_codeset);

// The terminal's capabilities from terminfo for TERM on `fd`, with xterm's
// strings where the entry lacks an essential one (or all of them when TERM is
// unknown, and the ANSI-BBS terminal's for an ANSI-BBS TERM terminfo lacks);
// the colour depth from terminfo (colors, RGB) and COLORTERM, none when NO_COLOR is set and
// not empty; the charset from terminal_charset; DECSCUSR for the cursor's
// shape where the entry lacks Ss and takes_cursor_shape; DEL as the Delete key's
// (kdch1) for the SyncTERM family only, besides where terminfo says so; the
// questions from terminal_questions.
TerminalCaps load_terminal_caps(int fd);

// A terminfo template with its parameters filled in; empty for an empty one
// and for one that wants other parameters than these numbers.
std::string format_cap(const std::string& cap, int a);
std::string format_cap(const std::string& cap, int a, int b);

}  // namespace host
