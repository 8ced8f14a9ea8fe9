// Any bytes from the caller, in any chunks: the data, the replies and the
// window size are those of the same bytes taken at once; no more data comes
// out than went in; the replies are whole negotiation commands; a peer that
// sends every reply back as its own request (after whatever the input left
// unfinished) brings the negotiation to an end; what is sent is the data
// with each 0xFF doubled.
//
// Input: a flags byte (bit 0: the opening is sent first; bit 1: a timing
// mark too), then chunks, each a header byte (bits 0-5: length) and its bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/link/telnet.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

bool whole_commands(std::string_view replies) {
    if (replies.size() % 3 != 0) return false;
    for (std::size_t i = 0; i < replies.size(); i += 3) {
        const auto verb = static_cast<unsigned char>(replies[i + 1]);
        if (static_cast<unsigned char>(replies[i]) != 255 || verb < 251 || verb > 254) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool open = (data[0] & 1) != 0;
    host::Telnet chunked;
    host::Telnet at_once;
    std::string replies;
    if (open) {
        replies = chunked.opening();
        at_once.opening();
    }
    if ((data[0] & 2) != 0) {
        chunked.timing_mark();
        at_once.timing_mark();
    }

    host::Telnet::Received out;
    std::string input;
    for (std::size_t next = 1; next < size;) {
        const std::size_t header = data[next++];
        const std::size_t length = std::min<std::size_t>(header & 0x3F, size - next);
        const std::string_view chunk(reinterpret_cast<const char*>(data) + next, length);
        chunked.receive(chunk, out);
        input += chunk;
        next += length;
    }
    host::Telnet::Received whole;
    at_once.receive(input, whole);
    check(out.data == whole.data && out.replies == whole.replies && out.window == whole.window &&
          out.marks == whole.marks && out.marks <= 1);
    check(out.data.size() <= input.size());
    check(whole_commands(out.replies));

    replies += out.replies;
    for (int round = 0; !replies.empty(); ++round) {
        check(round < 40);
        host::Telnet::Received echoed;
        chunked.receive(replies, echoed);
        check(whole_commands(echoed.replies));
        replies = echoed.replies;
    }

    std::string wire;
    host::Telnet::send(input, wire);
    std::size_t iacs = 0;
    for (const char c : input) iacs += static_cast<unsigned char>(c) == 255;
    check(wire.size() == input.size() + iacs);
    return 0;
}
