#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// The telnet protocol on the caller's connection, as a filter of bytes (no
// system calls): what arrives becomes the caller's data, the answers to its
// requests and its window size; what is sent has its 0xFF bytes doubled.
//
// Options follow RFC 1143 (the Q method): a request is answered only when it
// would change the option's state, so that two sides that both follow it
// never loop. We offer ECHO, SGA and BINARY, and take SGA, NAWS and BINARY
// from the caller; every other request is refused. Since we never ask to
// switch an option off, the Q method's WANTNO states and its queue never
// arise. A peer that sends back what it gets (its own loop) would still keep
// an option that both sides use switching for ever: each side of an option
// is answered a few times at most, then the caller's requests about it are
// ignored.
//
// A timing mark (RFC 860, DO TIMING-MARK) asks the caller to answer once it
// has taken all that came before it; its answer, WILL or WONT, is counted,
// not answered.
//
// Subnegotiations are skipped whole, however long, except NAWS, which gives
// the window size. CR LF is one CR, the Enter key; so is CR NUL, unless the
// caller sends in binary (RFC 856), where a NUL is a byte of its own (a PC
// key's lead in SyncTERM's doorway mode). Nothing sent holds a NUL byte that
// the data did not: a CR goes as it is.
class Telnet {
public:
    // Rows and columns as the caller's NAWS gave them; 0 for either: not given.
    struct WindowSize {
        int rows = 0;
        int columns = 0;
        bool operator==(const WindowSize&) const = default;
    };

    // What a receive brought.
    struct Received {
        std::string data;     // the caller's bytes, commands removed
        std::string replies;  // to be sent to the caller
        std::optional<WindowSize> window;  // the latest NAWS, when one came
        int marks = 0;  // answers to our timing marks
    };

    // What we send at the start, when nobody has negotiated yet: WILL ECHO,
    // WILL SGA, DO NAWS, WILL BINARY, DO BINARY.
    std::string opening();

    // Takes `bytes` from the caller, split anywhere, appending to `out`.
    void receive(std::string_view bytes, Received& out);

    // A timing mark to send.
    std::string timing_mark();

    // Appends `bytes` to `out` as telnet data.
    static void send(std::string_view bytes, std::string& out);

private:
    enum class Option : std::uint8_t { off, asked, on };
    struct Side {
        Option state = Option::off;
        std::uint8_t answers = 0;
    };
    enum class State : std::uint8_t { data, command, negotiation, sub_option, sub, sub_command };

    void command(unsigned char byte, Received& out);
    void negotiate(unsigned char verb, unsigned char option, Received& out);
    void keep_sub_byte(unsigned char byte);
    void end_subnegotiation(Received& out);
    void data(unsigned char byte, Received& out);

    // Our side of each option (WILL/WONT) and the caller's (DO/DONT).
    std::array<Side, 256> ours_{};
    std::array<Side, 256> theirs_{};
    State state_ = State::data;
    unsigned char verb_ = 0;
    unsigned char sub_option_ = 0;
    // A subnegotiation's first bytes: as many as NAWS has, and one more to
    // tell one too long to be NAWS.
    std::array<unsigned char, 5> sub_bytes_{};
    std::size_t sub_length_ = 0;
    bool after_cr_ = false;
    // Timing marks sent and not answered yet.
    int marks_asked_ = 0;
};

}  // namespace host
