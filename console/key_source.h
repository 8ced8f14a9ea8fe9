#pragma once

#include <optional>

#include "console/key_table.h"
#include "console/text_console.h"
#include "runtime/standard_io.h"

namespace console {

// Where the line editor's keys come from.
class KeySource {
public:
    virtual ~KeySource() = default;
    // The next key when one is already waiting; none otherwise.
    virtual std::optional<EditKey> waiting_key() = 0;
    // Waits for the next key; none when the input has ended.
    virtual std::optional<EditKey> next_key() = 0;
};

// The console's keyboard queue.
class KeyboardKeys final : public KeySource {
public:
    explicit KeyboardKeys(TextConsole& console) : console_(console) {}
    std::optional<EditKey> waiting_key() override;
    std::optional<EditKey> next_key() override;

private:
    TextConsole& console_;
};

// Redirected standard input, one byte a key: a key is waiting while bytes
// are, so bytes from a file come typed ahead and those from a pipe that
// stalls are shown as they arrive. Lines may end with CR, CR LF or LF alone.
// A break (Ctrl-C or Ctrl-Break at the keyboard) while it waits for bytes
// breaks the line; other keys typed meanwhile are dropped.
class StandardInputKeys final : public KeySource {
public:
    StandardInputKeys(TextConsole& console, runtime::StandardInput& input) : console_(console), input_(input) {}
    std::optional<EditKey> waiting_key() override;
    std::optional<EditKey> next_key() override;

private:
    std::optional<EditKey> read();

    TextConsole& console_;
    runtime::StandardInput& input_;
    // The last byte read was a CR; it outlives the line it ended.
    bool after_cr_ = false;
};

}  // namespace console
