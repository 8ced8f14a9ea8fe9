#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "runtime/run_time.h"

namespace console {

// The lines standard error is told of a redirected standard input, one a
// fact, each naming the input's line ("apply: standard input line 3: ...").
// `question` is what the line answers ("the file name"); `text` is code
// page 437, spelled for standard error as the file system spells names.

// Line `line`, `text`, was not one item; the next line answers in its place.
void note_refused_item(runtime::RunTime& rt, std::size_t line, std::string_view text, std::string_view question);
// The input ended at line `line`: inside it, before its line end, or before it.
void note_input_end(runtime::RunTime& rt, std::size_t line, bool inside_line, std::string_view question);
// A character of line `line` that cannot be typed was left out; none when
// the line is a secret, whose characters are not named.
void note_untypable(runtime::RunTime& rt, std::size_t line, std::optional<char32_t> ch);
// `count` lines from line `first` on were left over after the last read.
void note_unread_lines(runtime::RunTime& rt, std::size_t first, std::size_t count);

}  // namespace console
