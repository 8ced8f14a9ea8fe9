#include "host/link/telnet.h"

namespace host {
namespace {

constexpr unsigned char iac = 255;
constexpr unsigned char dont = 254;
constexpr unsigned char do_ = 253;
constexpr unsigned char wont = 252;
constexpr unsigned char will = 251;
constexpr unsigned char sb = 250;
constexpr unsigned char se = 240;

constexpr unsigned char binary = 0;
constexpr unsigned char echo = 1;
constexpr unsigned char sga = 3;
constexpr unsigned char timing = 6;
constexpr unsigned char naws = 31;

// More than a caller that means it ever asks about one side of an option.
constexpr std::uint8_t answers_per_side = 8;

bool we_offer(unsigned char option) { return option == echo || option == sga || option == binary; }
bool we_take(unsigned char option) { return option == sga || option == naws || option == binary; }

void append_command(std::string& out, unsigned char verb, unsigned char option) {
    out += static_cast<char>(iac);
    out += static_cast<char>(verb);
    out += static_cast<char>(option);
}

}  // namespace

std::string Telnet::opening() {
    std::string out;
    const auto ask = [&out](std::array<Side, 256>& sides, unsigned char verb, unsigned char option) {
        if (sides[option].state != Option::off) return;
        sides[option].state = Option::asked;
        append_command(out, verb, option);
    };
    ask(ours_, will, echo);
    ask(ours_, will, sga);
    ask(theirs_, do_, naws);
    ask(ours_, will, binary);
    ask(theirs_, do_, binary);
    return out;
}

std::string Telnet::timing_mark() {
    ++marks_asked_;
    std::string out;
    append_command(out, do_, timing);
    return out;
}

void Telnet::receive(std::string_view bytes, Received& out) {
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        switch (state_) {
        case State::data:
            if (byte == iac) {
                state_ = State::command;
            } else {
                data(byte, out);
            }
            break;
        case State::command:
            command(byte, out);
            break;
        case State::negotiation:
            negotiate(verb_, byte, out);
            state_ = State::data;
            break;
        case State::sub_option:
            sub_option_ = byte;
            sub_length_ = 0;
            state_ = State::sub;
            break;
        case State::sub:
            if (byte == iac) {
                state_ = State::sub_command;
            } else {
                keep_sub_byte(byte);
            }
            break;
        case State::sub_command:
            if (byte == iac) {
                keep_sub_byte(byte);
                state_ = State::sub;
            } else if (byte == se) {
                end_subnegotiation(out);
                state_ = State::data;
            } else {
                // IAC and a command inside a subnegotiation: the caller broke
                // it off; the command counts.
                command(byte, out);
            }
            break;
        }
    }
}

void Telnet::command(unsigned char byte, Received& out) {
    if (byte == iac) {
        data(byte, out);
        state_ = State::data;
    } else if (byte >= will && byte <= dont) {
        verb_ = byte;
        state_ = State::negotiation;
    } else if (byte == sb) {
        state_ = State::sub_option;
    } else {
        // NOP, GA, a break, AYT and the rest mean nothing to a form.
        state_ = State::data;
    }
}

// RFC 1143's rules for the states that arise here: the answer to our own
// request is taken silently; a request that changes nothing is ignored; a
// request to switch on what is off is agreed, or refused when not offered or
// taken, and answered; a request to switch off what is on is obeyed and
// confirmed.
void Telnet::negotiate(unsigned char verb, unsigned char option, Received& out) {
    const bool theirs = verb == will || verb == wont;
    const bool on = verb == will || verb == do_;
    if (theirs && option == timing && marks_asked_ > 0) {
        --marks_asked_;
        ++out.marks;
        return;
    }
    Side& side = theirs ? theirs_[option] : ours_[option];
    if (side.state == Option::asked) {
        side.state = on ? Option::on : Option::off;
        return;
    }
    if (on == (side.state == Option::on) || side.answers == answers_per_side) return;
    ++side.answers;
    if (!on || (theirs ? we_take(option) : we_offer(option))) side.state = on ? Option::on : Option::off;
    const bool now_on = side.state == Option::on;
    append_command(out.replies, theirs ? (now_on ? do_ : dont) : (now_on ? will : wont), option);
}

void Telnet::keep_sub_byte(unsigned char byte) {
    if (sub_length_ < sub_bytes_.size()) sub_bytes_[sub_length_++] = byte;
}

void Telnet::end_subnegotiation(Received& out) {
    if (sub_option_ != naws || sub_length_ != 4) return;
    out.window = WindowSize{sub_bytes_[2] << 8 | sub_bytes_[3], sub_bytes_[0] << 8 | sub_bytes_[1]};
}

void Telnet::data(unsigned char byte, Received& out) {
    const bool rest_of_enter = after_cr_ && (byte == '\n' || (byte == '\0' && theirs_[binary].state != Option::on));
    after_cr_ = byte == '\r';
    if (!rest_of_enter) out.data += static_cast<char>(byte);
}

void Telnet::send(std::string_view bytes, std::string& out) {
    out.reserve(out.size() + bytes.size());
    for (const char c : bytes) {
        out += c;
        if (static_cast<unsigned char>(c) == iac) out += c;
    }
}

}  // namespace host
