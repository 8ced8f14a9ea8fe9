/*
 * Plays the telnet side of a caller as a state machine fed one byte at a time, so a command split
 * between two calls of receive is still understood. Plain bytes go to the data, negotiations to
 * negotiate, which records each agreed option and appends the answers, and subnegotiations are
 * dropped. The recorded options in turn decide what keys sends for Enter. Sending the answers is
 * left to the calling code.
 */
#include "e2e/telnet_caller.h"


namespace e2e {
namespace {

// WILL, WONT, DO and DONT are consecutive, 251 to 254, which the range test in receive relies on.
constexpr unsigned char iac = 255, dont = 254, do_ = 253, wont = 252, will = 251, sb = 250, se = 240;
constexpr unsigned char binary = 0, echo = 1, sga = 3, naws_option = 31;

std::string command(unsigned char verb, unsigned char option) {
    return {static_cast<char>(iac), static_cast<char>(verb), static_cast<char>(option)};
}

}  // namespace

void TelnetCaller::receive(std::string_view wire, std::string& data, std::string& answers) {
    for (const char c : wire) {
        const auto byte = static_cast<unsigned char>(c);
        if (!options_.telnet) {
            take(byte, data);
            continue;
        }
        switch (state_) {
        case State::data:
            if (byte == iac) {
                state_ = State::command;
            } else {
                take(byte, data);
            }
            break;
        case State::command:
            // Back to data unless a branch below says otherwise, so a two-byte command is
            // swallowed whole.
            state_ = State::data;
            // A doubled 255 stands for one data byte of that value.
            if (byte == iac) {
                take(byte, data);
            } else if (byte >= will && byte <= dont) {
                verb_ = byte;
                state_ = State::negotiation;
            } else if (byte == sb) {
                state_ = State::sub;
            }
            break;
        case State::negotiation:
            negotiate(verb_, byte, answers);
            state_ = State::data;
            break;
        case State::sub:
            if (byte == iac) state_ = State::sub_command;
            break;
        case State::sub_command:
            // Only 255 followed by 240 ends a subnegotiation; a doubled 255 is part of its
            // content.
            state_ = byte == se ? State::data : State::sub;
            break;
        }
    }
}

void TelnetCaller::negotiate(unsigned char verb, unsigned char option, std::string& answers) {
    // WILL and WONT speak of the door's options, DO and DONT of the caller's own, so each pair has
    // its own table.
    const bool about_door = verb == will || verb == wont;
    const bool on = verb == will || verb == do_;
    bool& state = about_door ? door_[option] : ours_[option];
    const bool wanted = about_door ? (option == echo || option == sga || option == binary)
                                   : (option == binary || (option == naws_option && options_.rows > 0));
    if (on && !wanted) {
        answers += command(about_door ? dont : wont, option);
        return;
    }
    // A request for the state already held gets no answer, or two ends could confirm each other
    // forever.
    if (on == state) return;
    state = on;
    answers += command(about_door ? (on ? do_ : dont) : (on ? will : wont), option);
    if (!about_door && on && option == naws_option) answers += naws(options_.rows, options_.columns);
}

void TelnetCaller::take(unsigned char byte, std::string& data) {
    if (byte == 0) nul_seen_ = true;
    data += static_cast<char>(byte);
}

std::string TelnetCaller::keys(std::string_view bytes) const {
    std::string wire;
    for (const char c : bytes) {
        if (c == '\r') {
            // The length 2 is given because a plain literal would stop at the NUL.
            wire += !options_.enter.empty() ? options_.enter : ours_[binary] ? "\r" : std::string("\r\0", 2);
        } else {
            wire += c;
            if (options_.telnet && static_cast<unsigned char>(c) == iac) wire += c;
        }
    }
    return wire;
}

std::string TelnetCaller::naws(int rows, int columns) const {
    std::string body;
    // High byte first, columns before rows: 80 by 25 gives 0 80 0 25. A 255 is doubled, so 255
    // columns give 0 255 255.
    for (const int value : {columns >> 8, columns & 255, rows >> 8, rows & 255}) {
        body += static_cast<char>(value);
        if (value == iac) body += static_cast<char>(iac);
    }
    return std::string{static_cast<char>(iac), static_cast<char>(sb), static_cast<char>(naws_option)} + body +
           std::string{static_cast<char>(iac), static_cast<char>(se)};
}

}  // namespace e2e
