#pragma once

#include "apply/services.h"
#include "console/text_console.h"
#include "runtime/run_time.h"

namespace apply {

// A double-line frame with a blank interior, in the current colours. The
// cursor ends in column 1 of the row below the frame.
void draw_box(console::TextConsole& console, int top_row, int left_column, int interior_width, int interior_rows);

// One full row of the background glyph in 9 on 7, from the cursor in column 1.
void fill_row(console::TextConsole& console, runtime::RunTime& rt);

// The whole form: bars, background, the three frames with their shadows, the
// labels and the advert texts. Leaves 15 on 6 with the cursor at row 20, column 1.
void form_screen(Services& services);

}  // namespace apply
