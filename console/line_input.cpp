#include "console/line_input.h"

#include "console/line_editor.h"
#include "runtime/message_table.h"

namespace console {

ParsedItem parse_text_item(std::string_view line) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos) return {};
    if (line[start] == '"') {
        const std::size_t close = line.find('"', start + 1);
        if (close == std::string_view::npos) return {std::string(line.substr(start + 1))};
        const bool only_blanks_after = line.find_first_not_of(' ', close + 1) == std::string_view::npos;
        return {std::string(line.substr(start + 1, close - start - 1)), only_blanks_after};
    }
    const std::size_t comma = line.find(',', start);
    std::string_view item = line.substr(start, comma == std::string_view::npos ? line.size() - start : comma - start);
    item.remove_suffix(item.size() - (item.find_last_not_of(' ') + 1));
    return {std::string(item), comma == std::string_view::npos};
}

LineInput::LineInput(TextConsole& console, runtime::RunTime& rt)
    : console_(console), rt_(rt), keyboard_(console), standard_input_(console, rt) {}

void LineInput::write_bytes(std::string_view bytes) {
    for (const char byte : bytes) console_.write_char(static_cast<std::uint8_t>(byte));
}

// One edit and its line end. With standard output redirected and standard
// input the console, the finished line (as shown) and its line end also go
// to standard output.
std::string LineInput::edit(bool masked, bool line_end) {
    const runtime::Redirection& redirection = rt_.redirection();
    KeySource& keys = redirection.input ? static_cast<KeySource&>(standard_input_) : keyboard_;
    std::string text = LineEditor(console_, keys, rt_, masked).edit_line();
    const bool copy_to_output = redirection.output && !redirection.input;
    if (copy_to_output) rt_.standard_output().write(masked ? std::string(text.size(), '*') : text);
    if (line_end) {
        console_.line_end();
        if (copy_to_output) rt_.standard_output().write("\r\n");
    }
    return text;
}

std::string LineInput::read_line(std::string_view prompt, bool line_end, bool masked) {
    write_bytes(prompt);
    return edit(masked, line_end);
}

std::string LineInput::read_item(std::string_view prompt, bool question_mark, bool line_end) {
    for (;;) {
        write_bytes(prompt);
        if (question_mark) write_bytes("? ");
        const std::string line = edit(false, line_end);
        ParsedItem parsed = parse_text_item(line);
        if (parsed.well_formed) return std::move(parsed.item);
        if (rt_.redirection().input) standard_input_.note_refused(line);
        // The rejected line stays on the screen; a new edit begins below.
        console_.line_end();
        write_bytes(runtime::message_text(runtime::make_code(runtime::message_class::report, 0)));
        console_.line_end();
    }
}

void LineInput::note_unread_lines() {
    if (rt_.redirection().input) standard_input_.note_unread_lines();
}

}  // namespace console
