#include "console/line_editor.h"

#include <algorithm>

#include "console/pc_keys.h"
#include "runtime/reports.h"
#include "runtime/run_error.h"

namespace console {
namespace {

// Word moves know the ASCII letters and digits only.
bool is_word_char(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

}  // namespace

LineEditor::LineEditor(TextConsole& console, KeySource& keys, runtime::RunTime& rt, bool masked)
    : console_(console), keys_(keys), rt_(rt), masked_(masked) {}

std::string LineEditor::edit_line() {
    console_.hide_cursor();
    apply_right_edge();
    for (;;) {
        const EditKey key = next_key();
        if (key.action == KeyAction::character) {
            if (pending_.size() == max_pending) enter_pending();
            pending_ += static_cast<char>(key.byte);
            continue;
        }
        enter_pending();
        switch (key.action) {
            case KeyAction::enter: {
                insert_mode_ = false;
                const std::size_t pressed_at = position_;
                move_to_end_of_text();
                apply_right_edge();
                // Back onto the cell where Enter was pressed; stepping keeps to
                // the text even when the right edge above scrolled it.
                step_left(text_.size() - pressed_at);
                return text_;
            }
            case KeyAction::ctrl_enter:
                insert_mode_ = false;
                break;
            case KeyAction::backspace:
                if (text_.empty()) break;
                delete_at(position_ == 0 ? 0 : position_ - 1);
                break;
            case KeyAction::delete_char:
                if (position_ < text_.size()) delete_at(position_);
                break;
            case KeyAction::left:
                insert_mode_ = false;
                if (position_ > 0) {
                    step_left();
                    --position_;
                }
                break;
            case KeyAction::right:
                insert_mode_ = false;
                if (position_ < text_.size()) {
                    step_right();
                } else {
                    pending_ += ' ';
                }
                break;
            case KeyAction::word_left:
                insert_mode_ = false;
                word_left();
                break;
            case KeyAction::word_right:
                insert_mode_ = false;
                word_right();
                break;
            case KeyAction::home:
                insert_mode_ = false;
                step_left(position_);
                position_ = 0;
                break;
            case KeyAction::end:
                insert_mode_ = false;
                while (position_ < text_.size()) step_right();
                break;
            case KeyAction::erase_to_end:
                insert_mode_ = false;
                cut_to(position_);
                break;
            case KeyAction::erase_line:
                insert_mode_ = false;
                cut_to(0);
                break;
            case KeyAction::toggle_insert:
                insert_mode_ = !insert_mode_;
                break;
            case KeyAction::tab:
                enter_batch(std::string(8 - position_ % 8, ' '));
                break;
            case KeyAction::key_line:
                console_.switch_key_line(!console_.key_line_on());
                break;
            case KeyAction::bell:
                console_.write_char(control::bell);
                break;
            case KeyAction::character:
            case KeyAction::ignore:
                break;
            case KeyAction::break_input:
                move_to_end_of_text();
                runtime::report_break(rt_);
        }
    }
}

// A key already waiting goes before the pending batch; the cursor is shown
// only while the editor waits.
EditKey LineEditor::next_key() {
    std::optional<EditKey> key;
    if (!pending_.empty()) {
        key = keys_.waiting_key();
        if (!key) {
            // No key behind it: the wait for the next draws the echo.
            console_.show_with_the_next_wait();
            enter_pending();
        }
    }
    if (!key) {
        console_.show_cursor(insert_mode_ ? CursorShape::half_block : CursorShape::underline);
        key = keys_.next_key();
        console_.hide_cursor();
    }
    if (!key) {
        move_to_end_of_text();
        runtime::raise_error(runtime::err::input_past_end);
    }
    return *key;
}

void LineEditor::enter_pending() {
    if (pending_.empty()) return;
    enter_batch(pending_);
    pending_.clear();
}

// A batch that does not fit is refused whole.
void LineEditor::enter_batch(std::string_view bytes) {
    const std::size_t old_length = text_.size();
    const std::size_t old_position = position_;
    if (insert_mode_) {
        if (old_length + bytes.size() > max_length) {
            console_.write_char(control::bell);
            return;
        }
        text_.insert(position_, bytes);
    } else {
        if (std::max(old_length, position_ + bytes.size()) > max_length) {
            console_.write_char(control::bell);
            return;
        }
        text_.replace(position_, bytes.size(), bytes);
    }
    position_ += bytes.size();
    show_change(old_position, old_position, old_length);
}

void LineEditor::delete_at(std::size_t index) {
    const std::size_t old_length = text_.size();
    const std::size_t old_position = position_;
    text_.erase(index, 1);
    position_ = index;
    show_change(index, old_position, old_length);
}

void LineEditor::cut_to(std::size_t length) {
    const std::size_t old_length = text_.size();
    const std::size_t old_position = position_;
    text_.resize(length);
    position_ = length;
    show_change(length, old_position, old_length);
}

// Rewrites the text from the first changed index on, blanks what was lost,
// and puts the cursor on the cell of `position_`.
void LineEditor::show_change(std::size_t first, std::size_t old_position, std::size_t old_length) {
    step_left(old_position - first);
    write_text_from(first);
    if (text_.size() < old_length) {
        const std::size_t lost = old_length - text_.size();
        for (std::size_t i = 0; i < lost; ++i) console_.write_char(' ');
        step_left(lost);
    }
    if (position_ == text_.size()) {
        apply_right_edge();
    } else {
        step_left(text_.size() - position_);
    }
}

void LineEditor::write_text_from(std::size_t index) {
    for (std::size_t i = index; i < text_.size(); ++i) console_.write_char(shown(i));
}

// Ctrl-C, Ctrl-Break, Enter and the end of the input: the rest of the text
// written again, the cursor behind it.
void LineEditor::move_to_end_of_text() {
    write_text_from(position_);
    position_ = text_.size();
}

// One column left, or from column 1 to column 80 of the row above.
void LineEditor::step_left(std::size_t count) {
    for (; count > 0; --count) {
        CursorPosition cursor = console_.get_cursor();
        if (cursor.column > 1) {
            --cursor.column;
        } else if (cursor.row > 1) {
            cursor = {cursor.row - 1, screen_columns};
        }
        console_.set_cursor(cursor);
    }
}

// Writing the character under the cursor again moves the cursor on.
void LineEditor::step_right() {
    console_.write_char(shown(position_));
    ++position_;
    apply_right_edge();
}

// The cursor never rests past the right edge: the character at `position_`
// (a blank at the end) is written at the start of the next row, scrolling
// the text window when needed, and the cursor steps back onto it.
void LineEditor::apply_right_edge() {
    if (console_.get_cursor().column <= screen_columns) return;
    console_.write_char(position_ < text_.size() ? shown(position_) : ' ');
    step_left();
}

void LineEditor::word_left() {
    std::size_t target = position_;
    while (target > 0 && !is_word_char(text_[target - 1])) --target;
    while (target > 0 && is_word_char(text_[target - 1])) --target;
    step_left(position_ - target);
    position_ = target;
}

void LineEditor::word_right() {
    std::size_t target = position_;
    while (target < text_.size() && is_word_char(text_[target])) ++target;
    while (target < text_.size() && !is_word_char(text_[target])) ++target;
    while (position_ < target) step_right();
}

std::uint8_t LineEditor::shown(std::size_t index) const {
    return masked_ ? '*' : static_cast<std::uint8_t>(text_[index]);
}

}  // namespace console
