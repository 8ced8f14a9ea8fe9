/*
 * Checks the Telnet layer on byte strings alone, with no socket. Input goes through receive(),
 * which sorts it into data, replies to send, the window size and a count of answered timing marks,
 * while the Telnet object keeps the option states and any half-read sequence between calls.
 * opening() is more than a string: it also records the options as asked for, which changes how
 * later requests are answered. Most tests are tables of input and expected result, run on a fresh
 * object per case so that no state carries over.
 */
#include "host/link/telnet.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {
namespace {

constexpr int WILL = 251;
constexpr int WONT = 252;
constexpr int DO = 253;
constexpr int DONT = 254;

// Some strings below spell these in hex: TTYPE is \x18 and NAWS is \x1f.
constexpr int BINARY = 0;
constexpr int ECHO = 1;
constexpr int SGA = 3;
constexpr int TIMING_MARK = 6;
constexpr int TTYPE = 24;
constexpr int NAWS = 31;
constexpr int COMPRESS2 = 86;

// The result is three bytes for any verb and option, which answers() relies on when it steps
// through a run of commands.
std::string command(int verb, int option) {
    return {'\xff', static_cast<char>(verb), static_cast<char>(option)};
}

// The body goes in as it is, so a caller that wants a 0xFF inside must pass it doubled already.
std::string subnegotiation(int option, std::string_view body) {
    return std::string{'\xff', '\xfa', static_cast<char>(option)} + std::string(body) + "\xff\xf0";
}

// Columns come first on the wire, whereas Telnet::WindowSize holds rows first. naws(255, 511) has
// the body 00 FF FF 01 FF FF: 255 is 00 FF, 511 is 01 FF, and each FF is doubled so that it does
// not start a command.
std::string naws(int columns, int rows) {
    std::string body;
    for (const int value : {columns >> 8, columns & 255, rows >> 8, rows & 255}) {
        body += static_cast<char>(value);
        if (value == 255) body += '\xff';
    }
    return subnegotiation(NAWS, body);
}

// Starts from an empty result on each call, so it shows what these bytes alone brought; the option
// states stay in `telnet`.
Telnet::Received receive(Telnet& telnet, std::string_view bytes) {
    Telnet::Received out;
    telnet.receive(bytes, out);
    return out;
}

TEST(Telnet, OpensWithEchoSgaNawsAndBinaryBothWays) {
    Telnet telnet;
    EXPECT_EQ(telnet.opening(),
              command(WILL, ECHO) + command(WILL, SGA) + command(DO, NAWS) + command(WILL, BINARY) + command(DO, BINARY));
}

// How each option stands before a request, reached from a fresh layer.
enum class Before { fresh, asked, agreed, refused };

// One request and the reply expected to it. The state before it belongs to the side the verb
// speaks of: ours for DO and DONT, the peer's for WILL and WONT.
struct NegotiationCase {
    Before before;
    int verb;
    int option;
    std::string reply;
    // A refusal of what stays off answers the same request again (a peer
    // that asks again is asking anew); anything else is answered once.
    bool refusal = false;
};

// The first request that brings `option` to `before` on the side `verb` is about.
std::string reach(Telnet& telnet, Before before, int verb, int option) {
    const bool theirs = verb == WILL || verb == WONT;
    // "Asked" means that the opening has been sent, not that it named this option on this side. It
    // offers our SGA but does not ask for the peer's, so WILL SGA after it is still news and gets
    // DO SGA.
    if (before != Before::fresh) telnet.opening();
    if (before == Before::agreed) return receive(telnet, command(theirs ? WILL : DO, option)).replies;
    if (before == Before::refused) return receive(telnet, command(theirs ? WONT : DONT, option)).replies;
    return {};
}

// A reply is due when a request changes an option's state or has to be refused; an agreement to
// what we asked for is met with silence, or two peers could confirm each other for ever. With ECHO
// agreed, DONT ECHO gets WONT ECHO, and a second DONT ECHO gets nothing.
TEST(Telnet, AnswersEachRequestByTheQMethod) {
    const NegotiationCase cases[] = {
        // Ours, offered: ECHO (BINARY and SGA alike).
        {Before::fresh, DO, ECHO, command(WILL, ECHO)},
        {Before::fresh, DONT, ECHO, ""},
        {Before::asked, DO, ECHO, ""},
        {Before::asked, DONT, ECHO, ""},
        {Before::agreed, DO, ECHO, ""},
        {Before::agreed, DONT, ECHO, command(WONT, ECHO)},
        {Before::refused, DO, ECHO, command(WILL, ECHO)},
        {Before::refused, DONT, ECHO, ""},
        {Before::asked, DO, BINARY, ""},
        {Before::agreed, DONT, SGA, command(WONT, SGA)},
        // Ours, not offered.
        {Before::fresh, DO, TTYPE, command(WONT, TTYPE), true},
        {Before::asked, DO, NAWS, command(WONT, NAWS), true},
        {Before::fresh, DONT, TTYPE, ""},
        // Theirs, taken: NAWS (BINARY and SGA alike).
        {Before::fresh, WILL, NAWS, command(DO, NAWS)},
        {Before::fresh, WONT, NAWS, ""},
        {Before::asked, WILL, NAWS, ""},
        {Before::asked, WONT, NAWS, ""},
        {Before::agreed, WILL, NAWS, ""},
        {Before::agreed, WONT, NAWS, command(DONT, NAWS)},
        {Before::refused, WILL, NAWS, command(DO, NAWS)},
        {Before::asked, WONT, BINARY, ""},
        {Before::asked, WILL, SGA, command(DO, SGA)},
        // Theirs, not taken: the caller echoing would echo twice.
        {Before::asked, WILL, ECHO, command(DONT, ECHO), true},
        {Before::fresh, WILL, TTYPE, command(DONT, TTYPE), true},
        {Before::fresh, WONT, TTYPE, ""},
    };
    const char* before_names[] = {"fresh", "asked", "agreed", "refused"};
    for (const NegotiationCase& c : cases) {
        Telnet telnet;
        // The replies on the way to the starting state are dropped; only the request under test is
        // judged.
        reach(telnet, c.before, c.verb, c.option);
        const Telnet::Received out = receive(telnet, command(c.verb, c.option));
        EXPECT_EQ(out.replies, c.reply) << before_names[static_cast<int>(c.before)] << ", verb " << c.verb
                                        << ", option " << c.option;
        EXPECT_EQ(out.data, "");
        // The request is repeated on the same object, whose state the first one may have changed.
        EXPECT_EQ(receive(telnet, command(c.verb, c.option)).replies, c.refusal ? c.reply : "") << "again";
    }
}

// A peer that answers each of our commands by the verb `answer` gives for it
// (0: not at all), as clients that echo, agree to or refuse everything do.
using Answer = int (*)(int verb);

std::string answers(std::string_view commands, Answer answer) {
    std::string out;
    for (std::size_t i = 0; i + 3 <= commands.size(); i += 3) {
        // Without the cast a verb such as 251 would be negative where char is signed, and would
        // match none of the constants.
        const int verb = answer(static_cast<unsigned char>(commands[i + 1]));
        if (verb != 0) out += command(verb, static_cast<unsigned char>(commands[i + 2]));
    }
    return out;
}

TEST(Telnet, NegotiationEndsWithPeersThatEchoAgreeToOrRefuseEverything) {
    const std::pair<const char*, Answer> peers[] = {
        {"echoes", [](int verb) { return verb; }},
        {"agrees", [](int verb) { return verb == WILL ? DO : verb == DO ? WILL : verb == WONT ? DONT : WONT; }},
        {"refuses", [](int verb) { return verb == WILL ? DONT : verb == DO ? WONT : 0; }},
        {"inverts", [](int verb) { return verb == WILL ? WONT : verb == DO ? DONT : verb == WONT ? WILL : DO; }},
    };
    // The peer that agrees is done in one round, since its five answers all confirm the opening.
    // The one that echoes takes two: its WILL ECHO, WILL SGA and DO NAWS draw DONT ECHO, DO SGA
    // and WONT NAWS, and those sent back draw nothing.
    for (const auto& [name, peer] : peers) {
        Telnet telnet;
        std::string ours = telnet.opening();
        int rounds = 0;
        // The cap turns an endless exchange into a failed check rather than a hung test.
        while (!ours.empty() && rounds < 10) {
            ours = receive(telnet, answers(ours, peer)).replies;
            ++rounds;
        }
        EXPECT_EQ(ours, "") << name << ": still negotiating after " << rounds << " rounds";
        EXPECT_LE(rounds, 3) << name;
    }
}

// After the caller switched its binary on and off, a peer that sends back
// what it gets would keep binary switching both ways for ever.
TEST(Telnet, NegotiationEndsWithAPeerThatSendsBackWhatItGetsWhateverCameBefore) {
    Telnet telnet;
    std::string ours = telnet.opening();
    // WILL agrees to the binary asked for, and WONT then takes it back, which calls for a reply.
    // That reply joins the opening in what the peer sends back.
    ours += receive(telnet, command(WILL, BINARY) + command(WONT, BINARY)).replies;
    int rounds = 0;
    while (!ours.empty() && rounds < 40) {
        ours = receive(telnet, ours).replies;
        ++rounds;
    }
    EXPECT_EQ(ours, "") << "still negotiating after " << rounds << " rounds";
}

TEST(Telnet, ATimingMarksAnswerIsCountedNotAnswered) {
    Telnet telnet;
    // Each call leaves one more answer to expect. Two are outstanding here, so the WILL and the
    // WONT below are both counted, and the third answer finds none left.
    EXPECT_EQ(telnet.timing_mark(), command(DO, TIMING_MARK));
    EXPECT_EQ(telnet.timing_mark(), command(DO, TIMING_MARK));
    const Telnet::Received both = receive(telnet, command(WILL, TIMING_MARK) + "a" + command(WONT, TIMING_MARK));
    EXPECT_EQ(both.marks, 2);
    EXPECT_EQ(both.replies, "");
    EXPECT_EQ(both.data, "a");
    // Unasked, it is an offer like any other, and refused.
    const Telnet::Received unasked = receive(telnet, command(WILL, TIMING_MARK));
    EXPECT_EQ(unasked.marks, 0);
    EXPECT_EQ(unasked.replies, command(DONT, TIMING_MARK));
}

TEST(Telnet, DataComesThroughWithCommandsRemovedAndIacIacAsOneByte) {
    // Strings that hold a NUL are given with their length, and literals are split where the next
    // letter would be read as part of the hex escape. A NUL that does not follow a CR is data and
    // stays.
    const std::pair<std::string, std::string> cases[] = {
        {"abc", "abc"},
        {"a\xff\xff" "b", "a\xff" "b"},
        {"\xff\xff\xff\xff", "\xff\xff"},
        {"a\xff\xf1" "b", "ab"},          // NOP
        {"a\xff\xf9" "b\xff\xf3", "ab"},  // GA, a break
        {"\x1b[A\x7f\x08", "\x1b[A\x7f\x08"},
        {std::string("a") + command(DO, TTYPE) + "b", "ab"},
        {std::string("a") + subnegotiation(TTYPE, std::string("\0xterm\xff\xff", 8)) + "b", "ab"},
        {std::string("\0x", 2), std::string("\0x", 2)},
    };
    for (const auto& [input, data] : cases) {
        Telnet telnet;
        EXPECT_EQ(receive(telnet, input).data, data) << testing::PrintToString(input);
    }
}

TEST(Telnet, SubnegotiationsAreSkippedWholeExceptNaws) {
    const std::string long_one = subnegotiation(TTYPE, std::string(20000, 'q'));
    // The x after each one shows where skipping stopped: a missing x means too much was swallowed,
    // anything before it that the body leaked. In the third case FF FF is a pair, so the F0 after
    // it does not end the subnegotiation.
    const std::pair<const char*, std::string> cases[] = {
        {"longer than any buffer", long_one + "x"},
        {"a compression start marker", subnegotiation(COMPRESS2, "") + "x"},
        {"one that holds IAC IAC and an SE byte", subnegotiation(TTYPE, "\xff\xff\xf0q") + "x"},
        // IAC and a command inside one breaks it off; the command counts.
        {"one broken off by a command", std::string("\xff\xfa\x18qq\xff\xf1") + "x"},
    };
    for (const auto& [what, input] : cases) {
        Telnet telnet;
        EXPECT_EQ(receive(telnet, input).data, "x") << what;
    }
    // The command that breaks off a subnegotiation is carried out in full: DO TTYPE gets its
    // refusal, and its option byte does not turn up in the data.
    Telnet telnet;
    const Telnet::Received broken = receive(telnet, std::string("\xff\xfa\x18q") + command(DO, TTYPE) + "x");
    EXPECT_EQ(broken.replies, command(WONT, TTYPE));
    EXPECT_EQ(broken.data, "x");
}

TEST(Telnet, NawsGivesTheLatestWindowSize) {
    struct Case {
        const char* what;
        std::string input;
        std::optional<Telnet::WindowSize> window;
    };
    // The expected sizes are rows first, so naws(80, 25) gives {25, 80}. A body of other than four
    // bytes, or one not closed by FF F0, gives no window at all, while zeros are passed on as a
    // size of zeros for the user of the layer to interpret.
    const Case cases[] = {
        {"80x25", naws(80, 25), Telnet::WindowSize{25, 80}},
        {"a byte 255 doubled", naws(255, 511), Telnet::WindowSize{511, 255}},
        {"the later of two", naws(80, 25) + "a" + naws(132, 50), Telnet::WindowSize{50, 132}},
        {"zeros: not given", naws(0, 0), Telnet::WindowSize{0, 0}},
        {"too short", subnegotiation(NAWS, std::string("\0\x50\0", 3)), std::nullopt},
        {"too long", subnegotiation(NAWS, std::string("\0\x50\0\x19\0", 5)), std::nullopt},
        {"broken off", std::string("\xff\xfa\x1f\0\x50\0\x19\xff\xf1", 9), std::nullopt},
        {"none", "abc", std::nullopt},
    };
    for (const Case& c : cases) {
        Telnet telnet;
        telnet.opening();
        EXPECT_EQ(receive(telnet, c.input).window, c.window) << c.what;
    }
}

TEST(Telnet, CrNulAndCrLfAreOneEnter) {
    // The byte dropped is the NUL or LF straight after a CR; an LF before one stays. A command in
    // between does not count as a byte of data: in CR, FF F1, LF the LF is still dropped.
    const std::pair<std::string, std::string> cases[] = {
        {std::string("a\r\0b", 4), "a\rb"},
        {"a\r\nb", "a\rb"},
        {std::string("\r\r\0\r\n", 5), "\r\r\r"},
        {"\r\xff\xf1\n", "\r"},
        {"\n\r", "\n\r"},
        {"\r\xff\xff", "\r\xff"},
        {std::string("\0\0", 2), std::string("\0\0", 2)},
    };
    for (const auto& [input, data] : cases) {
        Telnet telnet;
        EXPECT_EQ(receive(telnet, input).data, data) << testing::PrintToString(input);
    }
    Telnet telnet;
    // The CR is handed on at once rather than held back until the next byte is known, so an Enter
    // is not delayed. The layer remembers it, and drops the NUL that opens the next input.
    EXPECT_EQ(receive(telnet, "x\r").data, "x\r");
    EXPECT_EQ(receive(telnet, std::string("\0y", 2)).data, "y");
}

// In binary a NUL is a byte of its own: SyncTERM's doorway mode sends Enter
// as CR, Home as NUL and 47h.
TEST(Telnet, CrNulIsTwoBytesFromACallerInBinary) {
    Telnet telnet;
    telnet.opening();
    // The opening asked for the caller's binary, so this agreement switches it on.
    receive(telnet, command(WILL, BINARY));
    EXPECT_EQ(receive(telnet, std::string("\r\0G", 3)).data, std::string("\r\0G", 3));
    // Binary spares the NUL but not the LF: CR LF is still one Enter.
    EXPECT_EQ(receive(telnet, "\r\n").data, "\r");
    receive(telnet, command(WONT, BINARY));
    EXPECT_EQ(receive(telnet, std::string("\r\0G", 3)).data, "\rG");
}

TEST(Telnet, InputSplitAtAnyByteGivesTheSame) {
    // Holds a sequence of each kind that a split could break: commands, a doubled 0xFF in data and
    // in both subnegotiations, CR NUL, CR LF and a CR at the very end.
    const std::string input = command(WILL, NAWS) + "ab\xff\xff" + std::string("\r\0", 2) + "c\r\n" +
                              naws(255, 40) + subnegotiation(TTYPE, "x\xff\xffy") + command(DO, TTYPE) +
                              command(DO, ECHO) + "\xff\xf1" "d\r";
    Telnet whole_telnet;
    whole_telnet.opening();
    const Telnet::Received whole = receive(whole_telnet, input);
    EXPECT_EQ(whole.data, "ab\xff\rc\rd\r");
    // WILL NAWS and DO ECHO agree to what the opening asked, so the request for TTYPE is the one
    // that gets a reply.
    EXPECT_EQ(whole.replies, command(WONT, TTYPE));
    EXPECT_EQ(whole.window, (Telnet::WindowSize{40, 255}));
    // The first piece is `at` bytes, the rest comes in pieces of `chunk`. Pieces of one byte cut
    // everywhere; pieces of two, from each starting point, also try every neighbouring pair
    // together. `at` 0 begins with an empty piece, and `at` equal to the size gives the input
    // whole.
    for (std::size_t chunk = 1; chunk <= 2; ++chunk) {
        for (std::size_t at = 0; at <= input.size(); ++at) {
            Telnet telnet;
            telnet.opening();
            // One result serves all the pieces, so receive() has to add to the data and replies
            // already there, and leave a window size found earlier in place.
            Telnet::Received out;
            telnet.receive(std::string_view(input).substr(0, at), out);
            for (std::size_t i = at; i < input.size(); i += chunk) {
                telnet.receive(std::string_view(input).substr(i, chunk), out);
            }
            EXPECT_EQ(out.data, whole.data) << "split at " << at << ", then every " << chunk;
            EXPECT_EQ(out.replies, whole.replies) << "split at " << at << ", then every " << chunk;
            EXPECT_EQ(out.window, whole.window) << "split at " << at << ", then every " << chunk;
        }
    }
}

TEST(Telnet, SendDoublesIacAndAddsNothingElse) {
    const std::pair<std::string, std::string> cases[] = {
        {"abc", "abc"},
        {"\xff", "\xff\xff"},
        {"a\xff\xff" "b", "a\xff\xff\xff\xff" "b"},
        {"\r", "\r"},
        {"\r\n", "\r\n"},
        {"", ""},
    };
    for (const auto& [data, wire] : cases) {
        // The x already in `out` shows that send() appends and does not overwrite. CR goes out
        // bare, without the NUL or LF that receive() would fold away.
        std::string out = "x";
        Telnet::send(data, out);
        EXPECT_EQ(out, "x" + wire) << testing::PrintToString(data);
    }
}

}  // namespace
}  // namespace host
