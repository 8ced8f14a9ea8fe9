// Any bytes from the terminal, in any chunks, with the wait for more running
// out anywhere: only keystrokes the PC keyboard table has come out, never more
// than bytes went in (replies kept counted with them), and as many timeouts
// as a reply waits for always leave the decoder ready for a new key.
//
// Input: a flags byte (bit 0: UTF-8 locale; bits 1-2: the terminal's key
// strings: xterm, the Linux console, none, or strings taken from the input;
// bit 3: replies to both questions expected; bit 4: doorway mode), then
// chunks, each a header byte (bits 0-4: length; bit 5: doorway mode switched
// after it; bit 6: the wait runs out once after it, bit 7: as often as a
// reply waits) and its bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>

#include "host/input/key_decoder.h"
#include "support/terminal_key_strings.h"

namespace {

using console::KeyEvent;

using testing_support::key_strings::linux_console;
using testing_support::key_strings::xterm;

// An ordinary key (any code, scan 0), an extended key of the table, or Ctrl-Break.
bool is_pc_key(const KeyEvent& key) { return key.scan == 0 || (key.code == 0 && console::known_scan(key.scan)); }

void check(bool ok) {
    if (!ok) std::abort();
}

// The wait for more runs out as often as a reply begun waits for its end.
void wait_out(host::KeyDecoder& decoder, std::deque<KeyEvent>& keys) {
    for (int i = 0; i < host::KeyDecoder::report_patience; ++i) decoder.timeout(keys);
}

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return next_ == size_; }
    std::uint8_t byte() { return empty() ? 0 : data_[next_++]; }
    std::string bytes(std::size_t count) {
        std::string text;
        while (count-- > 0 && !empty()) text += static_cast<char>(byte());
        return text;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t next_ = 0;
};

host::KeyStrings strings_from(Input& input) {
    const auto& caps = host::key_capabilities();
    host::KeyStrings strings;
    for (int count = input.byte() % 8; count > 0; --count) {
        const std::string& name = caps[input.byte() % caps.size()].name;
        strings[name] = input.bytes(input.byte() % 8);
    }
    return strings;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input input(data, size);
    const std::uint8_t flags = input.byte();
    host::KeyStrings strings;
    switch (flags >> 1 & 3) {
        case 0: strings = xterm; break;
        case 1: strings = linux_console; break;
        case 2: break;
        default: strings = strings_from(input); break;
    }
    host::KeyDecoder decoder(strings, flags & 1);
    if (flags & 8) {
        decoder.expect(host::Question::device_attributes);
        decoder.expect(host::Question::palette_colour);
    }
    bool doorway = flags & 16;
    decoder.set_doorway(doorway);

    std::deque<KeyEvent> keys;
    std::size_t fed = 0;
    while (!input.empty()) {
        const std::uint8_t header = input.byte();
        const std::string chunk = input.bytes(header & 0x1F);
        decoder.feed(chunk, keys);
        fed += chunk.size();
        if (header & 0x20) decoder.set_doorway(doorway = !doorway);
        if (header & 0x40) decoder.timeout(keys);
        if (header & 0x80) {
            wait_out(decoder, keys);
            check(!decoder.has_partial());
            const std::size_t before = keys.size();
            decoder.timeout(keys);
            check(keys.size() == before);
        }
        check(keys.size() <= fed);
    }
    wait_out(decoder, keys);
    check(!decoder.has_partial());
    std::size_t replies = 0;
    while (decoder.take_reply()) ++replies;
    check(replies == 0 || (flags & 8));
    check(keys.size() + replies <= fed);
    for (const KeyEvent& key : keys) check(is_pc_key(key));
    return 0;
}
