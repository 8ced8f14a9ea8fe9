#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "console/key_source.h"
#include "console/text_console.h"
#include "runtime/run_time.h"

namespace console {

// Redirected standard input, one byte a key: a key is waiting while bytes
// are, so bytes from a file come typed ahead and those from a pipe that
// stalls are shown as they arrive. Lines may end with CR, CR LF or LF alone.
// A break (Ctrl-C or Ctrl-Break at the keyboard) while it waits for bytes
// breaks the line; other keys typed meanwhile are dropped.
//
// With `input_utf8`, a line whose bytes from its first one above 127 to its
// line end are UTF-8 (at most `max_spelled` of them) spells characters:
// each is entered as if typed, and one that cannot be typed is left out.
// Those bytes are read before the first of them is a key.
//
// It counts the lines, so that what the screen alone shows of them (a line
// refused, a character left out, the input's end, lines no read took) is
// noted for standard error.
class StandardInputKeys final : public KeySource {
public:
    static constexpr std::size_t max_spelled = 4096;

    StandardInputKeys(TextConsole& console, runtime::RunTime& rt);
    std::optional<EditKey> waiting_key() override;
    std::optional<EditKey> next_key() override;

    // What the lines read from now on answer, as the notes name it; a
    // `secret` answer's characters are never named.
    void ask(std::string question, bool secret) {
        question_ = std::move(question);
        secret_ = secret;
    }
    // The line just read, `text`, was refused; the next line answers in its place.
    void note_refused(std::string_view text);
    // The lines that no read takes, when the input is a regular file (read to
    // its end for them); any other input is left alone, since it may never end.
    void note_unread_lines();

private:
    // A byte taken as the key with its code, or a character a line spelled.
    struct Unit {
        unsigned char code;
        bool spelled = false;
    };
    // The next byte, waiting for it; or a break typed meanwhile; or neither
    // at the end of the input.
    struct Fetched {
        std::optional<unsigned char> byte;
        bool broke = false;
    };

    std::optional<EditKey> read();
    Fetched fetch();
    // The rest of the line after `ahead_`'s byte, read; its characters when
    // it is UTF-8. False when a break came meanwhile.
    bool spell_line();
    // The key of one unit, none for the LF of a CR LF; counts the lines.
    std::optional<EditKey> key_of(Unit unit);

    TextConsole& console_;
    runtime::RunTime& rt_;
    runtime::StandardInput& input_;
    const bool utf8_;
    std::deque<Unit> ahead_;
    std::string question_ = "the line asked for";
    bool secret_ = false;
    std::size_t lines_ended_ = 0;
    // The last byte read was a CR; it outlives the line it ended.
    bool after_cr_ = false;
    // A byte other than a line end has been read since the last line end.
    bool within_line_ = false;
};

}  // namespace console
