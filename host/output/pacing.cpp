/*
 * Draws a passing state late, when the next one is about to change a cell that has not been seen.
 * Changes gather in `unseen_` from pass to pass until a state is drawn, held or stood in. Only a
 * pointer to the console's frame is kept, so that frame must stay alive between calls.
 */
#include "host/output/pacing.h"

namespace host {

Pacer::Cursor Pacer::Cursor::of(const console::Frame& frame) {
    return {frame.cursor, frame.colour, frame.cursor_visible, frame.cursor_shape};
}

void Pacer::Cursor::put_on(console::Frame& frame) const {
    frame.cursor = position;
    frame.colour = colour;
    frame.cursor_visible = visible;
    frame.cursor_shape = shape;
}

void Pacer::key_taken() {
    // The first key after a stand is the one waited for; the second means typing ahead.
    if (++keys_since_stand_ > 1) typed_ahead_ = true;
}

void Pacer::standard_input_ready(bool typed_ahead) { typed_ahead_ = typed_ahead; }

void Pacer::pass(const console::Frame& next, const console::CellSet& changed,
                 std::span<const console::CellBefore> overwritten, bool keys_await_reads, const DrawState& draw) {
    if ((unseen_ & changed).any()) {
        if (drawn_when_seen(keys_await_reads)) {
            // The cells not changed are those of the last state already.
            console::Frame last = next;
            for (const console::CellBefore& cell : overwritten) last.cells[cell.index] = cell.value;
            cursor_.put_on(last);
            // Lets latest() give this state during the draw. The copy is local, so take(next) must
            // replace the pointer before it is read again.
            cells_ = &last;
            show(last, draw);
        }
        unseen_.reset();
    }
    if (changed.count() >= bulk_cells) {
        unseen_.reset();
    } else {
        // Small changes add up: 250 cells and then 200 others make 450, which drawn_when_seen()
        // refuses as a screen being built.
        unseen_ |= changed;
    }
    take(next);
}

void Pacer::hold(bool keys_await_reads, const DrawState& draw) {
    // This also keeps a hold before the first state from reading a null `cells_`.
    if (unseen_.none()) return;
    // The frame last passed, as the console left it.
    if (drawn_when_seen(keys_await_reads)) show(*cells_, draw);
    unseen_.reset();
}

bool Pacer::drawn_when_seen(bool keys_await_reads) const {
    return unseen_.count() < bulk_cells && !keys_await_reads;
}

void Pacer::stand(const console::Frame& frame) {
    take(frame);
    unseen_.reset();
    keys_since_stand_ = 0;
    typed_ahead_ = false;
}

void Pacer::take(const console::Frame& state) {
    cells_ = &state;
    cursor_ = Cursor::of(state);
}

console::Frame Pacer::latest() const {
    console::Frame state = cells_ != nullptr ? *cells_ : console::Frame{};
    cursor_.put_on(state);
    return state;
}

}  // namespace host
