#pragma once

#include <array>
#include <string>
#include <string_view>

namespace e2e {

// The caller's end of a door's connection, as a BBS terminal program speaks
// telnet: it agrees to ECHO, SGA, BINARY and NAWS, refuses every other
// option, answers only what changes an option (so that it never loops), and
// sends its window size once NAWS is agreed. Its methods only turn bytes into
// bytes.
class TelnetCaller {
public:
    struct Options {
        bool telnet = true;
        // The window size sent once NAWS is agreed; 0 rows: none, NAWS refused.
        int rows = 25;
        int columns = 80;
        // What the Enter key sends; by default CR NUL, as telnet clients send
        // it, or CR once the caller sends in binary.
        std::string enter;
    };

    explicit TelnetCaller(Options options) : options_(std::move(options)) {}

    // The door's bytes: its data (telnet's commands removed) goes to `data`,
    // the answers to `answers`.
    void receive(std::string_view wire, std::string& data, std::string& answers);
    // Keys typed, as the wire carries them.
    std::string keys(std::string_view bytes) const;
    // A new window size as NAWS sends it.
    std::string naws(int rows, int columns) const;
    // Whether the door's data held a NUL byte (doorway mode forbids them).
    bool nul_seen() const { return nul_seen_; }
    // Whether the door agreed to echo (so that the caller's terminal does not).
    bool door_echoes() const { return options_.telnet && door_[1]; }

private:
    void negotiate(unsigned char verb, unsigned char option, std::string& answers);
    void take(unsigned char byte, std::string& data);

    Options options_;
    enum class State { data, command, negotiation, sub, sub_command } state_ = State::data;
    unsigned char verb_ = 0;
    std::array<bool, 256> door_{};  // options the door has on (WILL agreed)
    std::array<bool, 256> ours_{};  // options we have on (DO agreed)
    bool nul_seen_ = false;
};

}  // namespace e2e
