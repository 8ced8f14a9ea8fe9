#include "host/input/key_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "host/output/terminal_caps.h"
#include "support/terminal_key_strings.h"

namespace {

using console::KeyEvent;
using namespace testing_support::key_strings;

// PuTTY set to send Ctrl-H for Backspace.
host::KeyStrings with_backspace_ctrl_h(host::KeyStrings strings) {
    strings["kbs"] = "\b";
    return strings;
}
const host::KeyStrings putty_ctrl_h = with_backspace_ctrl_h(putty);
const host::KeyStrings ansi_bbs = host::ansi_bbs_caps().keys;
// SyncTERM: the ANSI-BBS keys, its Delete key sending DEL.
host::KeyStrings with_delete_del(host::KeyStrings strings) {
    strings["kdch1"] = "\177";
    return strings;
}
const host::KeyStrings syncterm = with_delete_del(ansi_bbs);
// A terminal whose F1 sends ESC [ M, as the SCO console's does.
const host::KeyStrings f1_is_csi_m = {{"kf1", "\033[M"}};

KeyEvent ext(int scan) { return {0, static_cast<std::uint8_t>(scan)}; }
KeyEvent ch(int code) { return {static_cast<std::uint8_t>(code), 0}; }

// In an input, the wait for more bytes runs out here.
constexpr std::string_view pause = "<pause>";
// Here it runs out as often as a terminal's reply begun waits for its end.
constexpr std::string_view reply_gone = "<reply gone>";

struct Case {
    const char* what;
    const host::KeyStrings* terminal;
    std::vector<std::string_view> input;  // the reads, in order
    std::vector<KeyEvent> keys;
    bool utf8 = true;
    bool doorway = false;
};

const Case cases[] = {
    // Function keys, plain and with Shift, Ctrl and Alt.
    {"F1 (SS3 P)", &xterm, {"\033OP"}, {ext(59)}},
    {"F2 to F4 (SS3 Q-S)", &xterm, {"\033OQ\033OR\033OS"}, {ext(60), ext(61), ext(62)}},
    {"F5, F10", &xterm, {"\033[15~\033[21~"}, {ext(63), ext(68)}},
    {"F11, F12", &xterm, {"\033[23~\033[24~"}, {ext(133), ext(134)}},
    {"Shift-F1, Shift-F10", &xterm, {"\033[1;2P\033[21;2~"}, {ext(84), ext(93)}},
    {"Ctrl-F1, Ctrl-F10", &xterm, {"\033[1;5P\033[21;5~"}, {ext(94), ext(103)}},
    {"Alt-F1, Alt-F10", &xterm, {"\033[1;3P\033[21;3~"}, {ext(104), ext(113)}},
    {"Shift-F11, Shift-F12", &xterm, {"\033[23;2~\033[24;2~"}, {ext(135), ext(136)}},
    {"Ctrl-F11, Ctrl-F12", &xterm, {"\033[23;5~\033[24;5~"}, {ext(137), ext(138)}},
    {"Alt-F11, Alt-F12", &xterm, {"\033[23;3~\033[24;3~"}, {ext(139), ext(140)}},
    {"Ctrl-Shift-F5 is Ctrl-F5, Alt-Ctrl-F4 is Alt-F4", &xterm, {"\033[15;6~\033[1;7S"}, {ext(98), ext(107)}},
    {"Meta-F2 counts as Alt", &xterm, {"\033[1;9Q"}, {ext(105)}},
    {"F1-F4 as CSI 11~-14~", &putty, {"\033[11~\033[14~"}, {ext(59), ext(62)}},
    {"Linux F1-F5 as CSI [A-[E", &linux_console, {"\033[[A\033[[E"}, {ext(59), ext(63)}},
    {"Linux Shift-F3, Shift-F10 as F13, F20", &linux_console, {"\033[25~\033[34~"}, {ext(86), ext(93)}},
    {"rxvt F1, Shift-F4", &rxvt, {"\033[11~\033[26~"}, {ext(59), ext(87)}},
    {"rxvt Ctrl-F1, Ctrl-F12", &rxvt, {"\033[11^\033[24^"}, {ext(94), ext(138)}},
    {"rxvt Shift-F11, Ctrl-Shift-F11", &rxvt, {"\033[23$\033[23@"}, {ext(135), ext(137)}},
    {"rxvt Alt-F1 by Esc prefix", &rxvt, {"\033\033[11~"}, {ext(104)}},
    {"PuTTY Alt-F12 by Esc prefix", &putty, {"\033\033[24~"}, {ext(140)}},
    {"SS3 with a modifier: Shift-F1", &xterm, {"\033O2P\033O1;2P"}, {ext(84), ext(84)}},

    // Alt with letters, digits, minus and equals.
    {"Alt-Q to Alt-P", &xterm, {"\033q\033P", pause}, {ext(16), ext(25)}},
    {"Alt-P and Alt-X before a letter, Esc or Enter", &xterm, {"\033Pa\033X\033P\r"},
     {ext(25), ch('a'), ext(45), ext(25), ch(13)}},
    {"Alt-A to Alt-L", &xterm, {"\033a\033L"}, {ext(30), ext(38)}},
    {"Alt-Z to Alt-M", &xterm, {"\033Z\033m"}, {ext(44), ext(50)}},
    {"Alt-1, Alt-0, Alt-minus, Alt-equals", &xterm, {"\0331\0330\033-\033="}, {ext(120), ext(129), ext(130), ext(131)}},
    {"Alt-O alone (Esc O, then the wait runs out)", &xterm, {"\033O", pause}, {ext(24)}},
    {"Alt with punctuation, Enter, Backspace is dropped", &xterm, {"\033,\033\r\033\177x"}, {ch('x')}},
    {"Alt with a typed character is dropped", &xterm, {"\033\xc3\xa9x"}, {ch('x')}},

    // Editing keys and their variants.
    {"Home as SS3 H, CSI H, CSI 1~, CSI 7~", &xterm, {"\033OH\033[H\033[1~\033[7~"},
     {ext(71), ext(71), ext(71), ext(71)}},
    {"End as SS3 F, CSI F, CSI 4~, CSI 8~", &xterm, {"\033OF\033[F\033[4~\033[8~"},
     {ext(79), ext(79), ext(79), ext(79)}},
    {"arrows in both cursor modes", &xterm, {"\033OA\033[B\033OD\033[C"}, {ext(72), ext(80), ext(75), ext(77)}},
    {"PgUp, PgDn, Ins, Del", &xterm, {"\033[5~\033[6~\033[2~\033[3~"}, {ext(73), ext(81), ext(82), ext(83)}},
    {"Ctrl-Left, Ctrl-Right, Ctrl-End", &xterm, {"\033[1;5D\033[1;5C\033[1;5F"}, {ext(115), ext(116), ext(117)}},
    {"Ctrl-PgDn, Ctrl-Home, Ctrl-PgUp", &xterm, {"\033[6;5~\033[1;5H\033[5;5~"}, {ext(118), ext(119), ext(132)}},
    {"Shift with editing keys is the plain key", &xterm, {"\033[1;2D\033[1;2H\033[6;2~\033[3;2~"},
     {ext(75), ext(71), ext(81), ext(83)}},
    {"Ctrl-Shift-Left is Ctrl-Left", &xterm, {"\033[1;6D"}, {ext(115)}},
    {"Shift-Tab", &xterm, {"\033[Z"}, {ext(15)}},
    {"Linux Shift-Tab as Esc Tab", &linux_console, {"\033\t"}, {ext(15)}},
    {"Linux Home, End", &linux_console, {"\033[1~\033[4~"}, {ext(71), ext(79)}},
    {"rxvt Home, End, Shift-End", &rxvt, {"\033[7~\033[8~\033[8$"}, {ext(71), ext(79), ext(79)}},
    {"rxvt Ctrl-Home, Ctrl-End, Ctrl-PgUp, Ctrl-PgDn", &rxvt, {"\033[7^\033[8^\033[5^\033[6^"},
     {ext(119), ext(117), ext(132), ext(118)}},
    {"rxvt Ctrl-Left, Ctrl-Right (SS3 d, c)", &rxvt, {"\033Od\033Oc"}, {ext(115), ext(116)}},
    {"rxvt Shift-Left, Shift-Up (CSI d, a)", &rxvt, {"\033[d\033[a"}, {ext(75), ext(72)}},
    {"PuTTY arrows", &putty, {"\033OA\033[D"}, {ext(72), ext(75)}},
    {"keys the table lacks are dropped", &xterm, {"\033[1;5A\033[1;3D\033[2;5~\033[3;5~\033\033[Ax"}, {ch('x')}},
    {"rxvt Ctrl-Up and Alt-Left are dropped", &rxvt, {"\033Oa\033\033ODx"}, {ch('x')}},
    {"keypad in application mode", &xterm, {"\033OM\033Op\033Oy\033Ok\033Om"},
     {ch(13), ch('0'), ch('9'), ch('+'), ch('-')}},

    // Control characters and Backspace.
    {"Enter, Tab, Ctrl-J, Esc-free controls", &xterm, {"\r\t\n\003\023\021\034\035"},
     {ch(13), ch(9), ch(10), ch(3), ch(19), ch(17), ch(28), ch(29)}},
    {"Enter as CR NUL and as CR LF (telnet)", &xterm, {std::string_view("\r\0\r\nx", 5)}, {ch(13), ch(13), ch('x')}},
    {"CR and its NUL in two reads", &xterm, {"\r", std::string_view("\0", 1)}, {ch(13)}},
    {"NUL and LF after anything but a CR are keys", &xterm, {std::string_view("\0\na\n\r\r\n\n", 8)},
     {ext(3), ch(10), ch('a'), ch(10), ch(13), ch(13), ch(10)}},
    {"a CR cut off a sequence still takes its LF", &xterm, {"\033[1\r\n"}, {ch(13)}},
    {"Ctrl-2 is the extended key 3", &xterm, {std::string_view("\0", 1)}, {ext(3)}},
    {"Backspace 127 and Ctrl-Backspace 8 are both code 8", &xterm, {"\177\b"}, {ch(8), ch(8)}},
    {"Backspace 8: 127 (Ctrl-Backspace) is Backspace too", &putty_ctrl_h, {"\b\177"}, {ch(8), ch(8)}},
    {"typed text", &xterm, {"Az 9~"}, {ch('A'), ch('z'), ch(' '), ch('9'), ch('~')}},

    // The ANSI-BBS terminal's keys.
    {"ANSI-BBS End, Ins, PgUp, PgDn", &ansi_bbs, {"\033[K\033[@\033[V\033[U"}, {ext(79), ext(82), ext(73), ext(81)}},
    {"SyncTERM Delete is 127, Backspace 8", &syncterm, {"\177\b"}, {ext(83), ch(8)}},
    {"other ANSI-BBS types: 127 and 8 are Backspace", &ansi_bbs, {"\177\b"}, {ch(8), ch(8)}},
    {"ANSI-BBS Home, arrows, F1, F5, F12", &ansi_bbs, {"\033[H\033[D\033OP\033Ot\033[24~"},
     {ext(71), ext(75), ext(59), ext(63), ext(134)}},

    // Typed characters.
    {"UTF-8 to code page 437", &xterm, {"\xc3\xa9\xe2\x96\x91\xc2\xa0\xe2\x8c\x82"},
     {ch(130), ch(176), ch(255), ch(127)}},
    {"a CJK character is dropped", &xterm, {"a\xe4\xb8\xad" "b"}, {ch('a'), ch('b')}},
    {"pictures of control codes are dropped (heart, note)", &xterm, {"\xe2\x99\xa5\xe2\x99\xaax"}, {ch('x')}},
    {"invalid UTF-8 is dropped", &xterm, {"\x80\xc0\xaf\xe0\x80\xaf\xed\xa0\x80\xf5\xff" "a\xc3" "b\xe2\x96" "c"},
     {ch('a'), ch('b'), ch('c')}},
    {"a character cut off by the wait is dropped", &xterm, {"\xe2\x96", pause, "x"}, {ch('x')}},
    {"without UTF-8, bytes are code-page-437 codes", &xterm, {"\x82\xb0"}, {ch(130), ch(176)}, false},

    // The lone Esc and sequences arriving in pieces.
    {"lone Esc after the wait", &xterm, {"\033", pause}, {ch(27)}},
    {"Esc, the wait, then a letter", &xterm, {"\033", pause, "a"}, {ch(27), ch('a')}},
    {"two Escs after the wait", &xterm, {"\033\033", pause}, {ch(27), ch(27)}},
    {"Esc then Alt-x", &xterm, {"\033\033x"}, {ch(27), ext(45)}},
    {"Esc then Alt-O after the wait", &xterm, {"\033\033O", pause}, {ch(27), ext(24)}},
    {"Esc [ alone is Alt-[, dropped", &xterm, {"\033[", pause, "x"}, {ch('x')}},
    {"sequence split in two reads", &xterm, {"\033[1;", "5D"}, {ext(115)}},
    {"Esc split from its sequence", &xterm, {"\033", "[A"}, {ext(72)}},
    {"a read per byte", &rxvt, {"\033", "\033", "[", "1", "1", "~"}, {ext(104)}},
    {"UTF-8 split in two reads", &xterm, {"\xc3", "\xa9"}, {ch(130)}},
    {"a cut-off sequence after the wait is dropped", &xterm, {"\033[1;5", pause, "x"}, {ch('x')}},

    // Unknown sequences are dropped whole; the next key survives.
    {"device attributes reply", &xterm, {"\033[?1;2cx"}, {ch('x')}},
    {"mouse report", &xterm, {"\033[<0;10;5Mx"}, {ch('x')}},
    {"intermediate byte, unknown number, too many parameters", &xterm, {"\033[1 q\033[99~\033[1;5;7Ax"}, {ch('x')}},
    {"focus report", &xterm, {"\033[I\033[Ox"}, {ch('x')}},
    {"unknown SS3 and Linux final", &xterm, {"\033OE\033[[Zx"}, {ch('x')}},
    {"overlong sequence", &xterm, {"\033[1111111111111111111111111111111111111111;5Dx"}, {ch('x')}},
    {"sequence cut off by a new one", &xterm, {"\033[1;\033[B"}, {ext(80)}},
    {"sequence cut off by Enter", &xterm, {"\033[1\r"}, {ch(13)}},
    {"bracketed paste", &xterm, {"\033[200~hi\r\033[201~"}, {ch('h'), ch('i'), ch(13)}},
    {"ESC [ M is the key a terminal names so", &f1_is_csi_m, {"\033[Mxy"}, {ext(59), ch('x'), ch('y')}},
    {"a string control waits through the wait for keys", &xterm, {"\033]11;rgb", pause, pause, ":0/0/0\ax"},
     {ch('x')}},
    {"a reply's control sequence waits too", &xterm, {"\033[?1;", pause, pause, pause, "2cx"}, {ch('x')}},
    {"an unended string is dropped when its wait runs out", &xterm, {"\033]0;title", reply_gone, "x"},
     {ch('x')}},
    {"what comes after that is typed", &xterm, {"\033]0;ti", reply_gone, "tle\a"},
     {ch('t'), ch('l'), ch('e'), ch(7)}},
    {"a mouse report cut off by its wait", &xterm, {"\033[M !", reply_gone, "x"}, {ch('x')}},

    // Doorway mode: NUL and the PC's scan code.
    {"doorway: Ctrl-Left, Ctrl-Right, Ctrl-End", &syncterm, {std::string_view("\0\x73\0\x74\0\x75", 6)},
     {ext(115), ext(116), ext(117)}, true, true},
    {"doorway: Insert, Del, Home, End, PgUp, PgDn", &syncterm,
     {std::string_view("\0\x52\0\x53\0\x47\0\x4f\0\x49\0\x51", 12)},
     {ext(82), ext(83), ext(71), ext(79), ext(73), ext(81)}, true, true},
    {"doorway: arrows, Shift-Tab, Ctrl-2", &syncterm,
     {std::string_view("\0\x48\0\x50\0\x4b\0\x4d\0\x0f\0\x03", 12)},
     {ext(72), ext(80), ext(75), ext(77), ext(15), ext(3)}, true, true},
    {"doorway: F1, F10, F11, F12, Shift-F1, Alt-F12", &syncterm,
     {std::string_view("\0\x3b\0\x44\0\x85\0\x86\0\x54\0\x8c", 12)},
     {ext(59), ext(68), ext(133), ext(134), ext(84), ext(140)}, true, true},
    {"doorway: Alt-Q, Alt-M, Alt-1, Alt-equals", &syncterm, {std::string_view("\0\x10\0\x32\0\x78\0\x83", 8)},
     {ext(16), ext(50), ext(120), ext(131)}, true, true},
    {"doorway: CR NUL is Enter, then the key", &syncterm, {std::string_view("\r\0\x47", 3)}, {ch(13), ext(71)},
     true, true},
    {"outside doorway mode CR NUL is one Enter", &syncterm, {std::string_view("\r\0\x47", 3)}, {ch(13), ch('G')}},
    {"doorway: CR LF is still one Enter", &syncterm, {"\r\na"}, {ch(13), ch('a')}, true, true},
    {"doorway: scan codes the table lacks are dropped", &syncterm,
     {std::string_view("\0\x01\0\0\0\x1b\0\xffx", 9)}, {ch('x')}, true, true},
    {"doorway: the pair split over reads", &syncterm, {std::string_view("\0", 1), "\x47"}, {ext(71)}, true, true},
    {"doorway: a NUL cut off by the wait is dropped", &syncterm, {std::string_view("\0", 1), pause, "G"},
     {ch('G')}, true, true},
    {"doorway: typed keys and sequences as before", &syncterm, {"a\033[A\177\b"},
     {ch('a'), ext(72), ext(83), ch(8)}, true, true},
};

std::string show(const std::vector<KeyEvent>& keys) {
    std::string text;
    for (const KeyEvent& key : keys) {
        text += '{';
        text += std::to_string(key.code);
        text += ',';
        text += std::to_string(key.scan);
        text += "} ";
    }
    return text;
}

TEST(KeyDecoder, TerminalBytesBecomePcKeys) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host::KeyDecoder decoder(*c.terminal, c.utf8);
        decoder.set_doorway(c.doorway);
        std::deque<KeyEvent> out;
        for (const std::string_view read : c.input) {
            if (read == pause) {
                EXPECT_TRUE(decoder.has_partial());
                decoder.timeout(out);
            } else if (read == reply_gone) {
                for (int i = 0; i < host::KeyDecoder::report_patience; ++i) decoder.timeout(out);
            } else {
                decoder.feed(read, out);
            }
        }
        EXPECT_FALSE(decoder.has_partial());
        const std::vector<KeyEvent> keys(out.begin(), out.end());
        EXPECT_EQ(keys, c.keys) << "got " << show(keys) << "wanted " << show(c.keys);
    }
}

// What terminals send of their own, between two typed letters.
struct Interjection {
    const char* what;
    std::string bytes;
    // A wait for keys that runs out anywhere after its first three bytes cuts
    // nothing: it is one string control, mouse report or private reply.
    bool outwaits_keys = true;
    std::vector<KeyEvent> keys = {ch('A'), ch('B')};  // what the letters and it give
};

const Interjection interjections[] = {
    {"OSC 11 colour reply, ended by ST", "\033]11;rgb:0000/0000/0000\033\\"},
    {"OSC 11 colour reply, ended by BEL", "\033]11;rgb:ffff/ffff/ffff\a"},
    {"DECRQSS reply (DCS)", "\033P1$r0m\033\\"},
    {"XTVERSION reply (DCS)", "\033P>|xterm(390)\033\\"},
    {"APC", "\033_Gi=31;OK\033\\"},
    {"PM", "\033^private\033\\"},
    {"SOS", "\033X1 text\033\\"},
    {"OSC 52 clipboard", "\033]52;c;aGVsbG8gd29ybGQ=\a"},
    {"X10 mouse press", "\033[M !!"},
    {"X10 mouse press and release", "\033[M !!\033[M#!!", false},
    {"X10 mouse far right (bytes past 127)", "\033[M \xff\xc0"},
    {"DECRPM of a private mode", "\033[?2026;2$y"},
    {"DECRPM of an ANSI mode", "\033[4;2$y", false},
    {"primary device attributes", "\033[?64;1;2;6;9;15;18;21;22c"},
    {"secondary device attributes", "\033[>41;390;0c"},
    {"CTerm's device attributes", "\033[=67;84;101;114;109;32;49;46;51;49;56c"},
    {"cursor position reports", "\033[24;80R\033[1;80R", false},
    {"SGR mouse press", "\033[<0;10;5M"},
    {"a string ended by CAN", "\033]0;title\x18"},
    {"a string ended by SUB", "\033P1$r0m\x1a"},
    {"a string ended by an Esc that begins a key", "\033]0;title\033[A", false, {ch('A'), ext(72), ch('B')}},
    {"a string holding a CR and an LF", "\033]0;a\r\nb\a"},
};

std::vector<KeyEvent> decoded(const std::vector<std::string>& reads, bool pause_between) {
    host::KeyDecoder decoder(xterm, true);
    std::deque<KeyEvent> out;
    for (const std::string& read : reads) {
        decoder.feed(read, out);
        if (pause_between) decoder.timeout(out);
    }
    return {out.begin(), out.end()};
}

// Split anywhere, even with the wait for keys running out at the split, a
// reply gives no key.
TEST(KeyDecoder, TerminalRepliesAndReportsAreNeverKeys) {
    for (const Interjection& i : interjections) {
        SCOPED_TRACE(i.what);
        const std::string bytes = "A" + i.bytes + "B";
        EXPECT_EQ(decoded({bytes}, false), i.keys);
        std::vector<std::string> one_a_read;
        for (const char c : bytes) one_a_read.emplace_back(1, c);
        EXPECT_EQ(decoded(one_a_read, false), i.keys);
        for (std::size_t at = 1; at < bytes.size(); ++at) {
            SCOPED_TRACE(at);
            const std::vector<std::string> reads{bytes.substr(0, at), bytes.substr(at)};
            EXPECT_EQ(decoded(reads, false), i.keys) << "got " << show(decoded(reads, false));
            // After "A", Esc and the byte that tells what follows, the wait
            // may run out anywhere.
            if (i.outwaits_keys && at >= 4) {
                EXPECT_EQ(decoded(reads, true), i.keys) << "got " << show(decoded(reads, true));
            }
        }
    }
}

TEST(KeyDecoder, AStringOfAHundredKilobytesIsDroppedWhole) {
    const std::string bytes = "A\033]0;" + std::string(100 * 1024, 'x') + "\aB";
    std::vector<std::string> reads;
    for (std::size_t at = 0; at < bytes.size(); at += 4096) reads.push_back(bytes.substr(at, 4096));
    EXPECT_EQ(decoded(reads, false), (std::vector<KeyEvent>{ch('A'), ch('B')}));
}

// The replies kept, in order, as the kinds of question they answer.
std::vector<host::Question> kept_replies(host::KeyDecoder& decoder) {
    std::vector<host::Question> questions;
    while (const auto reply = decoder.take_reply()) questions.push_back(host::answered(*reply));
    return questions;
}

// A reply to a question asked is kept once, however it was split; the letters
// around it are typed.
TEST(KeyDecoder, AReplyToAQuestionAskedIsKeptForTheOwner) {
    using host::Question;
    const struct {
        std::string bytes;
        std::vector<Question> expected;  // the questions asked
        std::vector<Question> kept;
    } cases[] = {
        {"\033[?1;2c", {Question::device_attributes}, {Question::device_attributes}},
        {"\033[=67;84;101;114;109;32;49;46;51;49;56c", {Question::device_attributes}, {Question::device_attributes}},
        {"\033]4;7;rgb:a8a8/a8a8/a8a8\033\\", {Question::palette_colour}, {Question::palette_colour}},
        {"\033]4;7;rgb:a8a8/a8a8/a8a8\a", {Question::palette_colour}, {Question::palette_colour}},
        // Replies to questions not asked are dropped as every other.
        {"\033[?1;2c", {Question::palette_colour}, {}},
        {"\033]4;7;rgb:a8a8/a8a8/a8a8\a", {Question::device_attributes}, {}},
        {"\033[?1;2c\033]4;7;rgb:0/0/0\a\033[?6c", {Question::device_attributes, Question::palette_colour},
         {Question::device_attributes, Question::palette_colour, Question::device_attributes}},
        // One cut off by CAN, or past 4 KiB, is no reply.
        {"\033]4;7;rgb:a8a8/a8a8/a8a8\x18", {Question::palette_colour}, {}},
        {"\033]4;" + std::string(4000, '0') + "7;rgb:a8a8/a8a8/a8a8\a", {Question::palette_colour},
         {Question::palette_colour}},
        {"\033]4;" + std::string(4096, '0') + "7;rgb:a8a8/a8a8/a8a8\a", {Question::palette_colour}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.substr(1, 40));
        const std::string bytes = "A" + c.bytes + "B";
        for (std::size_t at = 1; at < bytes.size(); ++at) {
            host::KeyDecoder decoder(xterm, true);
            for (const host::Question question : c.expected) decoder.expect(question);
            std::deque<KeyEvent> out;
            decoder.feed(bytes.substr(0, at), out);
            decoder.feed(bytes.substr(at), out);
            ASSERT_EQ(std::vector<KeyEvent>(out.begin(), out.end()), (std::vector<KeyEvent>{ch('A'), ch('B')})) << at;
            ASSERT_EQ(kept_replies(decoder), c.kept) << at;
        }
    }
}

TEST(KeyDecoder, AReplyAfterTheOwnerStopsExpectingItIsDropped) {
    host::KeyDecoder decoder(xterm, true);
    std::deque<KeyEvent> out;
    decoder.expect(host::Question::device_attributes);
    decoder.feed("\033[?1;2c", out);
    decoder.stop_expecting(host::Question::device_attributes);
    decoder.feed("\033[?1;2c", out);
    EXPECT_EQ(kept_replies(decoder), std::vector<host::Question>{host::Question::device_attributes});
    EXPECT_TRUE(out.empty());
}

// Whatever arrives, the decoder never sticks, gives only keys of the PC
// keyboard table, and after the wait takes the next key plainly.
TEST(KeyDecoder, AnyBytesEndInKeysOrDrops) {
    const std::string alphabet =
        "\033\033\033[[OO;;0123456789~$^@ABCDHFPQRSZabcd\r\x7f\x80\xc3\xe2\xa9\x96]PX_M?\\\a\x18";
    std::mt19937 random(7);
    for (const host::KeyStrings* terminal : {&xterm, &linux_console, &rxvt, &putty}) {
        host::KeyDecoder decoder(*terminal, true);
        for (int round = 0; round < 2000; ++round) {
            std::deque<KeyEvent> out;
            std::string bytes;
            const int length = 1 + static_cast<int>(random() % 12);
            for (int i = 0; i < length; ++i) bytes += alphabet[random() % alphabet.size()];
            decoder.feed(bytes, out);
            for (int i = 0; i < host::KeyDecoder::report_patience; ++i) decoder.timeout(out);
            ASSERT_FALSE(decoder.has_partial()) << bytes;
            for (const KeyEvent& key : out) {
                if (key.code == 0) EXPECT_TRUE(console::known_scan(key.scan)) << int(key.scan) << " from " << bytes;
                else EXPECT_EQ(key.scan, 0);
            }
            out.clear();
            decoder.feed("\033[A", out);
            ASSERT_EQ(std::vector<KeyEvent>(out.begin(), out.end()), std::vector<KeyEvent>{ext(72)}) << bytes;
        }
    }
}

}  // namespace
