#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/key_source.h"
#include "console/text_console.h"
#include "runtime/run_time.h"

namespace console {

// One line typed on the console, edited in place from the cursor on. Lives for
// one call of edit_line.
class LineEditor {
public:
    static constexpr std::size_t max_length = 255;
    static constexpr std::size_t max_pending = 16;

    // With `masked`, every character of the text is shown as '*'.
    LineEditor(TextConsole& console, KeySource& keys, runtime::RunTime& rt, bool masked);

    // Returns the text at Enter, with the cursor back on the cell where Enter
    // was pressed. Ctrl-C and Ctrl-Break end the run; the end of the input
    // raises RunError 62.
    std::string edit_line();

private:
    EditKey next_key();
    void enter_pending();
    void enter_batch(std::string_view bytes);
    void delete_at(std::size_t index);
    void cut_to(std::size_t length);
    void show_change(std::size_t first, std::size_t old_position, std::size_t old_length);
    void write_text_from(std::size_t index);
    void move_to_end_of_text();
    void step_left(std::size_t count = 1);
    void step_right();
    void apply_right_edge();
    void word_left();
    void word_right();
    std::uint8_t shown(std::size_t index) const;

    TextConsole& console_;
    KeySource& keys_;
    runtime::RunTime& rt_;
    const bool masked_;

    std::string text_;
    std::size_t position_ = 0;
    bool insert_mode_ = false;
    std::string pending_;
};

}  // namespace console
