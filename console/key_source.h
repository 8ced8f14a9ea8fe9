#pragma once

#include <optional>

#include "console/key_table.h"
#include "console/text_console.h"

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

}  // namespace console
