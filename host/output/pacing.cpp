#include "host/output/pacing.h"

namespace host {

void Pacer::key_taken() {
    if (++keys_since_stand_ > 1) typed_ahead_ = true;
}

void Pacer::standard_input_ready(bool typed_ahead) { typed_ahead_ = typed_ahead; }

void Pacer::pass(const console::Frame& next, const console::CellSet& changed, bool keys_await_reads,
                 const DrawState& draw) {
    if ((unseen_ & changed).any()) show_unseen(keys_await_reads, draw);
    if (changed.count() >= bulk_cells) {
        unseen_.reset();
    } else {
        unseen_ |= changed;
    }
    // The cells not changed are those of the last state already.
    console::for_each_cell(changed, [this, &next](std::size_t i) { latest_.cells[i] = next.cells[i]; });
    latest_.cursor = next.cursor;
    latest_.cursor_visible = next.cursor_visible;
    latest_.cursor_shape = next.cursor_shape;
    latest_.colour = next.colour;
}

void Pacer::hold(bool keys_await_reads, const DrawState& draw) {
    if (unseen_.any()) show_unseen(keys_await_reads, draw);
}

void Pacer::show_unseen(bool keys_await_reads, const DrawState& draw) {
    if (unseen_.count() < bulk_cells && !keys_await_reads) draw(latest_, !typed_ahead_);
    unseen_.reset();
}

void Pacer::stand(const console::Frame& frame) {
    latest_ = frame;
    unseen_.reset();
    keys_since_stand_ = 0;
    typed_ahead_ = false;
}

}  // namespace host
