/*
 * Compares each frame with a record of what the terminal shows and returns the bytes that close
 * the difference. A render settles what stands on the last visible row, resets the screen if its
 * state is unknown, draws the cells that differ, then sets the pen and places the cursor. Drawing,
 * cursor moves and colour changes all read and update one model of the terminal: cells shown,
 * cursor position, pen, line-drawing mode and cursor visibility. That model is updated as bytes
 * are appended, so the returned string has to reach the terminal whole and in order. When the
 * model can't be relied on, a value is marked unknown and the next use sends it in full.
 */
#include "host/output/renderer.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include "console/pc_colours.h"
#include "host/output/pc_palette.h"

namespace host {
namespace {

using console::ansi_colour;
using console::blank_glyph;
using console::ScreenCell;
using console::TextAttribute;

constexpr int rows_max = console::screen_rows;
constexpr int columns_max = console::screen_columns;
// How many cursor moves are kept formatted.
constexpr std::size_t moves_kept = 4096;
// Frames at least this long are wrapped in synchronized-output marks.
constexpr std::size_t sync_threshold = 256;
constexpr std::string_view doorway_on = "\033[=255h";
constexpr std::string_view doorway_off = "\033[=255l";
constexpr TextAttribute notice_attribute = console::text_attribute(console::colour::white, console::colour::red);

// Unpacks red, green and blue from bits 16, 8 and 0 of the palette entry: 0xAA5500 becomes
// "170;85;0".
std::string rgb(int pc) {
    const std::uint32_t c = cga_palette[pc];
    return std::to_string(c >> 16) + ';' + std::to_string((c >> 8) & 0xFF) + ';' + std::to_string(c & 0xFF);
}

// The blank glyphs look alike. Their foreground still matters: terminals
// (and the PC) draw the cursor over a cell in its foreground colour.
ScreenCell visual(ScreenCell cell) {
    // Every blank is recorded as a space, so replacing one kind of blank with another in the same
    // attribute sends nothing.
    if (blank_glyph(cell.glyph)) cell.glyph = ' ';
    return cell;
}

// Whether a cell shown (in its visual form) looks like `cell`. Compared field
// by field: building visual(cell) to compare costs more than the rest of a scan.
bool looks_like(ScreenCell shown, ScreenCell cell) {
    return shown.attribute == cell.attribute && shown.glyph == (blank_glyph(cell.glyph) ? ' ' : cell.glyph);
}

// The shortest of several ways; empty candidates count as unavailable.
std::string shortest(std::initializer_list<std::string> candidates) {
    const std::string* best = nullptr;
    for (const std::string& c : candidates) {
        // The comparison is strict, so the earliest of equally short candidates wins. If all are
        // empty the result is empty too, which shortest_move takes as "no such move".
        if (!c.empty() && (best == nullptr || c.size() < best->size())) best = &c;
    }
    return best != nullptr ? *best : std::string();
}

// Columns come first in the text although rows come first in the parameters: 20 rows by 70 columns
// reads "now 70x20".
std::string notice_text(int rows, int columns) {
    return "Terminal too small: 80x25 needed, now " + std::to_string(columns) + "x" + std::to_string(rows);
}

// Out of line, so that the common case of target() stays small.
[[gnu::noinline]] ScreenCell notice_cell(const std::string& text, int column) {
    const auto i = static_cast<std::size_t>(column - 1);
    // Past the end of the text the row is filled with spaces in the notice's attribute, so nothing
    // of the frame shows through. Text longer than the row is cut, since only visible columns are
    // asked for.
    return {static_cast<std::uint8_t>(i < text.size() ? text[i] : ' '), notice_attribute};
}

}  // namespace

// With an unknown pen the list starts with 0, which clears bold and blink, so those are then added
// only when wanted. With a known pen, their "off" codes 22 and 25 are sent as needed.
std::string sgr_change(ColorDepth depth, std::optional<TextAttribute> from, TextAttribute to) {
    std::vector<std::string> params;
    const bool all = !from.has_value();
    const TextAttribute old = from.value_or(0);
    if (all) params.push_back("0");
    const int fg = console::foreground_of(to);
    const int bg = console::background_of(to);
    const bool blink = console::blinks(to);
    const int old_fg = console::foreground_of(old);
    const int old_bg = console::background_of(old);
    const bool old_blink = console::blinks(old);
    switch (depth) {
    case ColorDepth::truecolor:
        if (all || fg != old_fg) params.push_back("38;2;" + rgb(fg));
        if (all || bg != old_bg) params.push_back("48;2;" + rgb(bg));
        break;
    case ColorDepth::palette256:
        if (all || fg != old_fg) params.push_back("38;5;" + std::to_string(fixed_palette[fg]));
        if (all || bg != old_bg) params.push_back("48;5;" + std::to_string(fixed_palette[bg]));
        break;
    case ColorDepth::sixteen:
        // Here brightness is part of the colour code: foreground 12 gives 90 + ansi_colour(4), and
        // foreground 4 gives 30 + ansi_colour(4).
        if (all || fg != old_fg) params.push_back(std::to_string((fg < 8 ? 30 : 90) + ansi_colour(fg & 7)));
        if (all || bg != old_bg) params.push_back(std::to_string(40 + ansi_colour(bg)));
        break;
    case ColorDepth::eight:
        // With eight colours, brightness travels as bold, apart from the hue. Going from
        // foreground 7 to 15 sends just "1", because the low three bits on the next line are
        // equal.
        if (all ? fg >= 8 : (fg >= 8) != (old_fg >= 8)) params.push_back(fg >= 8 ? "1" : "22");
        if (all || (fg & 7) != (old_fg & 7)) params.push_back(std::to_string(30 + ansi_colour(fg & 7)));
        if (all || bg != old_bg) params.push_back(std::to_string(40 + ansi_colour(bg)));
        break;
    case ColorDepth::none:
        // Without colour, only brightness and blink reach the terminal; a change of hue or
        // background alone yields an empty string.
        if (all ? fg >= 8 : (fg >= 8) != (old_fg >= 8)) params.push_back(fg >= 8 ? "1" : "22");
        break;
    }
    if (all ? blink : blink != old_blink) params.push_back(blink ? "5" : "25");
    std::string joined;
    for (const std::string& p : params) {
        if (!joined.empty()) joined += ';';
        joined += p;
    }
    return joined;
}

// The glyph table is built once here, from the character set and line-drawing map. The screen
// starts as unknown, so the first frame drawn resets it.
Renderer::Renderer(const TerminalCaps& caps, int rows, int columns)
    : caps_(caps), glyphs_(make_glyph_table(caps.charset, caps.acs)), rows_(rows), columns_(columns) {}

void Renderer::resize(int rows, int columns) {
    if (rows == rows_ && columns == columns_) return;
    rows_ = rows;
    columns_ = columns;
    screen_known_ = false;
}

// The lower bound of 1 keeps a last row to draw on even if the reported size is zero.
int Renderer::visible_rows() const { return std::clamp(rows_, 1, rows_max); }
int Renderer::visible_columns() const { return std::clamp(columns_, 1, columns_max); }

ScreenCell Renderer::target(const console::Frame& frame, int row, int column) const {
    if (!last_row_.empty() && row == visible_rows()) return notice_cell(last_row_, column);
    return frame.at(row, column);
}

bool Renderer::hides_something(const console::Frame& frame) const {
    if (!too_small()) return false;
    // The cursor's column is capped at the last PC column first, so a cursor standing past it
    // doesn't count as hidden on a terminal that is wide enough.
    if (frame.cursor_visible &&
        (frame.cursor.row > rows_ || std::min(frame.cursor.column, columns_max) > columns_)) {
        return true;
    }
    for (int row = 1; row <= rows_max; ++row) {
        // Visits only the cells the terminal lacks. At 24 rows by 80 columns, rows 1 to 24 start
        // at column 81 and are skipped, while row 25 is checked from column 1.
        for (int column = row > rows_ ? 1 : columns_ + 1; column <= columns_max; ++column) {
            if (!blank_glyph(frame.at(row, column).glyph)) return true;
        }
    }
    return false;
}

std::string Renderer::render(const console::Frame& frame, const console::CellSet* changed) {
    std::string last_row = overlay_;
    if (last_row.empty() && hides_something(frame)) last_row = notice_text(rows_, columns_);
    // The list of changed cells describes the frame alone. While a line covers the last row, or
    // when it has just changed or gone, a full scan is needed; without it the frame's cells under
    // a removed line would not come back.
    if (!last_row.empty() || last_row != last_row_) changed = nullptr;
    last_row_ = std::move(last_row);
    std::string out;
    // This has to come before reset_screen, which marks the screen as known again. After a clear
    // every cell must be drawn, not only the changed ones.
    if (!screen_known_) changed = nullptr;
    if (!screen_known_) reset_screen(out);
    if (doorway_ && !doorway_on_) {
        out += doorway_on;
        doorway_on_ = true;
    }
    // Marks the spot after any reset and doorway bytes, where the hiding of the cursor may have to
    // be inserted once it is known what was drawn.
    const std::size_t cells_start = out.size();
    moved_ = false;
    draw_cells(frame, out, changed);
    const bool drew = out.size() > cells_start;
    // The pen is left at the colour the console writes in next, so that a
    // typed character echoes in one byte.
    set_pen(frame.colour, out);
    // A visible cursor that the cells drawn carry away from where it shows is
    // hidden meanwhile, unless the terminal shows the frame at once; one
    // that ends where they leave it (an echo) is not.
    bool synchronized = out.size() >= sync_threshold;
    // cursor_shown_ is optional: an unset value also differs from false, so a cursor of unknown
    // state is treated as visible.
    if (cursor_shown_ != false && drew && (moved_ || !cursor_rests_at(frame))) {
        if (caps_.synchronized) {
            synchronized = true;
        } else {
            // Recording the cursor as hidden makes place_cursor send cnorm again after the final
            // move, if the frame shows it.
            out.insert(cells_start, caps_.civis);
            cursor_shown_ = false;
        }
    }
    place_cursor(frame, out);
    if (synchronized && !caps_.sync_begin.empty()) out = caps_.sync_begin + out + caps_.sync_end;
    return out;
}

bool Renderer::cursor_rests_at(const console::Frame& frame) const {
    return frame.cursor_visible && cursor_known_ && cursor_row_ == frame.cursor.row &&
           cursor_column_ == std::min(frame.cursor.column, columns_max);
}

// Clearing last_row_ first makes target() return the frame's own cells for the last row, so an
// overlay or notice is painted over by the full scan.
std::string Renderer::release(const console::Frame& frame) {
    last_row_.clear();
    std::string out;
    if (!screen_known_) reset_screen(out);
    draw_cells(frame, out, nullptr);
    if (frame.cursor.row > rows_) {
        // Below the terminal's last row: a new line there, in its own colours.
        move_to(visible_rows(), 1, out);
        // The colours are reset before the newline, so that a row scrolled in isn't filled with
        // the pen's background.
        out += caps_.sgr0 + "\n";
        pen_.reset();
    } else {
        move_to(frame.cursor.row, std::min({frame.cursor.column, columns_max, visible_columns()}), out);
    }
    screen_known_ = false;
    return out;
}

std::string Renderer::restore_bytes() const {
    // The shape is put back while the cursor may still be hidden, and cnorm follows it.
    return caps_.sgr0 + caps_.rmacs + caps_.rmkx + caps_.smam + shape_reset() + caps_.cnorm +
           std::string(doorway_ ? doorway_off : "");
}

void Renderer::reset_screen(std::string& out) {
    // Colours are reset before the clear because terminals with bce fill the cleared screen with
    // the current background.
    out += caps_.sgr0;
    out += caps_.clear;
    out += caps_.rmam;
    out += caps_.smkx;
    screen_known_ = true;
    doorway_on_ = false;
    // Cleared cells are marked unknown rather than blank: the terminal's default colours need not
    // match any PC attribute, so blanks are drawn as well.
    for (Shown& s : shown_) s.known = false;
    // The clear capability also homes the cursor, so the first move can already be a relative one.
    cursor_row_ = 1;
    cursor_column_ = 1;
    cursor_known_ = true;
    pen_.reset();
    line_drawing_ = false;
    line_drawing_set_ = false;
    cursor_shown_.reset();
}

void Renderer::draw_cells(const console::Frame& frame, std::string& out, const console::CellSet* changed) {
    const int last_column = visible_columns();
    if (changed != nullptr) {
        // Only the cells changed can differ from what the terminal shows.
        int row = 0;
        int next = 0;
        console::for_each_cell(*changed, [&](std::size_t i) {
            // Cell indexes run row by row from 0: with 80 columns, index 85 is row 2, column 6.
            const int r = static_cast<int>(i) / columns_max + 1;
            const int c = static_cast<int>(i) % columns_max + 1;
            // Cells before `next` in the same row were already covered by an erased run. The test
            // relies on cells being visited in rising order.
            if (r > visible_rows() || c > last_column || (r == row && c < next)) return;
            row = r;
            next = draw_from(frame, r, c, out);
        });
        return;
    }
    for (int row = 1; row <= visible_rows(); ++row) {
        int column = 1;
        while (column <= last_column) column = draw_from(frame, row, column, out);
    }
}

// Returns the column to go on from, which is always beyond `column`, so the loop in draw_cells
// ends. A cell that already looks right costs no bytes and leaves the cursor and pen alone.
int Renderer::draw_from(const console::Frame& frame, int row, int column, std::string& out) {
    const ScreenCell wanted = target(frame, row, column);
    const Shown& s = shown(row, column);
    if (s.known && looks_like(s.cell, wanted)) return column + 1;
    const ScreenCell cell = visual(wanted);
    // Erasing in colour works only where erased cells take the current background (bce); elsewhere
    // blanks are written as spaces.
    if (blank_glyph(cell.glyph) && caps_.bce && !caps_.ech.empty()) {
        // A run of blanks in one background is erased in one go.
        const int last_column = visible_columns();
        int end = column;
        while (end <= last_column && visual(target(frame, row, end)) == cell) ++end;
        const std::string& erase = formatted(caps_.ech, end - column);
        // Spaces cost one byte each, so the erase must be strictly shorter than the run.
        // "\033[10X" is 5 bytes and replaces ten spaces, whereas a run of four is written out.
        if (end - column > static_cast<int>(erase.size())) {
            move_to(row, column, out);
            set_pen(cell.attribute, out);
            out += erase;
            // ech leaves the cursor where it is, so only the cells are recorded here and the
            // cursor's position stays as move_to set it.
            for (int c = column; c < end; ++c) shown(row, c) = {cell, true};
            return end;
        }
    }
    move_to(row, column, out);
    set_pen(cell.attribute, out);
    put_glyph(row, column, cell, out);
    return column + 1;
}

// The key holds the address of the capability, not its text, so `cap` must be a string that lives
// as long as the renderer and doesn't change, as the fields of caps_ used here. References to map
// entries survive later insertions, so callers may hold one while asking for another.
const std::string& Renderer::formatted(const std::string& cap, int a, int b) const {
    const auto key = std::tuple(&cap, a, b);
    auto found = formatted_.find(key);
    if (found == formatted_.end()) {
        found = formatted_.emplace(key, b < 0 ? format_cap(cap, a) : format_cap(cap, a, b)).first;
    }
    return found->second;
}

void Renderer::place_cursor(const console::Frame& frame, std::string& out) {
    const int row = frame.cursor.row;
    const int column = std::min(frame.cursor.column, columns_max);
    // The last visible row doesn't count while an overlay or notice stands on it, so the cursor is
    // hidden rather than shown on that line.
    const bool on_screen = row <= visible_rows() - (last_row_.empty() ? 0 : 1) && column <= visible_columns();
    if (!frame.cursor_visible || !on_screen) {
        if (cursor_shown_ != false) out += caps_.civis;
        cursor_shown_ = false;
        return;
    }
    // The move precedes cnorm, so that a hidden cursor reappears at its final place.
    move_to(row, column, out);
    if (cursor_shown_ != true) {
        out += caps_.cnorm;
        cursor_shown_ = true;
        // The Linux console's cnorm also resets the shape.
        if (caps_.linux_cursor) shape_.reset();
    }
    if (shape_ != frame.cursor_shape) {
        const std::string control = shape_control(frame.cursor_shape);
        out += control;
        shape_ = frame.cursor_shape;
    }
}

// Every cursor move goes through here, and nothing is sent when the cursor is already in place.
// Setting moved_ tells render that drawing took the cursor off its natural path.
void Renderer::move_to(int row, int column, std::string& out) {
    if (cursor_known_ && row == cursor_row_ && column == cursor_column_) return;
    moved_ = true;
    if (!rewrite_gap(row, column, out)) out += cheapest_move(row, column);
    cursor_row_ = row;
    cursor_column_ = column;
    cursor_known_ = true;
}

const std::string& Renderer::cheapest_move(int row, int column) const {
    // Rows and columns fit in 7 bits each; 0 stands for an unknown cursor.
    const int from = cursor_known_ ? (cursor_row_ << 7 | cursor_column_) + 1 : 0;
    const auto key = static_cast<std::uint32_t>(from << 16 | row << 7 | column);
    auto found = moves_.find(key);
    if (found == moves_.end()) {
        // Dropping the whole cache invalidates references returned earlier, so a result must be
        // used before the next call.
        if (moves_.size() >= moves_kept) moves_.clear();
        found = moves_.emplace(key, shortest_move(row, column)).first;
    }
    return found->second;
}

// Builds a vertical and a horizontal part separately and compares their sum with the absolute
// move. If a needed part has no capability, only the absolute move is left. Terminfo counts rows
// and columns from 0, hence the - 1 in the absolute forms.
std::string Renderer::shortest_move(int row, int column) const {
    const std::string& absolute = formatted(caps_.cup, row - 1, column - 1);
    if (!cursor_known_) return absolute;
    std::string vertical;
    if (row > cursor_row_) {
        vertical = shortest({formatted(caps_.cud, row - cursor_row_), formatted(caps_.vpa, row - 1)});
    } else if (row < cursor_row_) {
        vertical = shortest({formatted(caps_.cuu, cursor_row_ - row), formatted(caps_.vpa, row - 1)});
    }
    if (row != cursor_row_ && vertical.empty()) return absolute;
    std::string horizontal;
    // From the left edge: CR, then a move right where the terminal has one.
    std::string from_left;
    if (column == 1) {
        from_left = caps_.cr;
    } else if (!caps_.cuf.empty()) {
        from_left = caps_.cr + formatted(caps_.cuf, column - 1);
    }
    if (column > cursor_column_) {
        const int n = column - cursor_column_;
        horizontal = shortest({n == 1 ? caps_.cuf1 : std::string(), formatted(caps_.cuf, n),
                               formatted(caps_.hpa, column - 1), from_left});
    } else if (column < cursor_column_) {
        const int n = cursor_column_ - column;
        std::string back;
        // With a one-byte backspace, three steps left cost 3 bytes against 4 for "\033[3D"; at
        // five steps the parameter form is already shorter, so longer repeats aren't built.
        if (!caps_.cub1.empty() && n <= 4) {
            for (int i = 0; i < n; ++i) back += caps_.cub1;
        }
        horizontal = shortest({back, formatted(caps_.cub, n), formatted(caps_.hpa, column - 1), from_left});
    }
    if (column != cursor_column_ && horizontal.empty()) return absolute;
    return shortest({absolute, vertical + horizontal});
}

// Moving right along a row can be cheaper by writing again the cells in
// between, when they are known and already in the current pen.
bool Renderer::rewrite_gap(int row, int column, std::string& out) {
    // Only a gap to the right on the same row can be rewritten, and the pen must be known to
    // compare it with the cells.
    if (!cursor_known_ || row != cursor_row_ || column <= cursor_column_ || !pen_) return false;
    std::string bytes;
    for (int c = cursor_column_; c < column; ++c) {
        const Shown& s = shown(row, c);
        if (!s.known) return false;
        const GlyphBytes& glyph = glyphs_[s.cell.glyph];
        // A cell in another attribute or character set would need mode changes, or would alter
        // what is shown, so the whole gap is refused.
        if (s.cell.attribute != *pen_ || glyph.line_drawing != line_drawing_) return false;
        bytes += glyph.bytes;
    }
    // Two one-byte glyphs beat the 4 bytes of "\033[2C". A tie goes to the plain move.
    if (bytes.size() >= cheapest_move(row, column).size()) return false;
    out += bytes;
    return true;
}

// An unchanged pen sends nothing. An unknown one can't give an empty list, as sgr_change then
// starts with 0.
void Renderer::set_pen(TextAttribute attribute, std::string& out) {
    const std::string params = sgr_change(caps_.colors, pen_, attribute);
    if (!params.empty()) out += "\033[" + params + "m";
    pen_ = attribute;
}

void Renderer::put_glyph(int row, int column, ScreenCell cell, std::string& out) {
    const GlyphBytes& glyph = glyphs_[cell.glyph];
    if (glyph.line_drawing != line_drawing_) {
        // enacs is sent before the first switch to line drawing after a reset, and not again until
        // the next one.
        if (glyph.line_drawing && !line_drawing_set_) {
            out += caps_.enacs;
            line_drawing_set_ = true;
        }
        out += glyph.line_drawing ? caps_.smacs : caps_.rmacs;
        line_drawing_ = glyph.line_drawing;
    }
    out += glyph.bytes;
    // `cell` must be in its visual form, since looks_like compares later cells with what is stored
    // here.
    shown(row, column) = {cell, true};
    // With autowrap off the cursor stays in the terminal's last column, but
    // terminals differ in what they remember there: move absolutely next time.
    if (column >= columns_) {
        cursor_known_ = false;
    } else {
        // On a terminal wider than the PC screen this can become 81, a real position there from
        // which relative moves still work.
        cursor_column_ = column + 1;
    }
}

std::string Renderer::shape_control(console::CursorShape shape) const {
    const bool underline = shape == console::CursorShape::underline;
    // These are DECSCUSR's steady shapes: 4 is an underline, 2 a block.
    if (!caps_.cursor_shape.empty()) return format_cap(caps_.cursor_shape, underline ? 4 : 2);
    if (caps_.linux_cursor) return underline ? "\033[?2c" : "\033[?4c";
    return {};
}

std::string Renderer::shape_reset() const {
    // DECSCUSR 0 is the user's own shape; some entries' Se forces a block.
    if (caps_.cursor_shape == "\033[%p1%d q") return "\033[0 q";
    if (!caps_.cursor_shape_reset.empty()) return caps_.cursor_shape_reset;
    if (caps_.linux_cursor) return "\033[?0c";
    return {};
}

}  // namespace host
