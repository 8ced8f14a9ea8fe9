#pragma once

#include <functional>

#include "console/frame.h"

namespace host {

// Which of the console's states the display shows, and which stay on it for
// a display refresh before the next replaces them.
//
// A standing state (the console waits for a key or for input next, or has
// written standard output) is always drawn at once. A passing state that the
// next would change again in a cell it changed is drawn first and shown for
// one refresh (or, in a read, until a key is typed), so that every state of
// a cell is seen while nothing is typed. A state presented as held
// (Moment::held: each of the title's spinner frames) is drawn and held then,
// by the same rules. Except:
// - While keys are waiting (typed ahead or pasted) and the program is in a
//   read that takes them, the states they lead through are not drawn: they
//   flash by unseen, as on the PC, and the state the console next waits in
//   is what is drawn. Outside a read (the writer) keys waiting change nothing.
// - Input that was waiting is never held up: after keys typed ahead (more than
//   one since the console last stood) or standard input that was there before
//   the console looked for it or came several bytes at once, a state is drawn
//   but not held. (The states that standard input leads through are drawn:
//   its bytes wait in the run time's buffer, out of the terminal's sight.)
// - A screen being drawn (bulk_cells changed cells or more) is not drawn half
//   built. A change of that size in one step (a clear, a scroll) is such a
//   screen of its own, so a small change after it is a state again.
//
// The decisions come from the cells each state changed, as the console
// hands them over; the pacer keeps the last state, to draw it when the next
// one shows it is to be seen.
class Pacer {
public:
    static constexpr int bulk_cells = 400;

    // Draws a state; `hold`: shown for a refresh before the console goes on.
    using DrawState = std::function<void(const console::Frame& frame, bool hold)>;

    // A key taken from the keyboard.
    void key_taken();
    // Standard input can be read; `typed_ahead` when its bytes did not come
    // one at a time as the console waited for them.
    void standard_input_ready(bool typed_ahead);

    // The console passed through `next`, changing the cells `changed` of the
    // state it presented before; that state is drawn first when it is to be
    // seen. `keys_await_reads`: keys wait that a read to come takes.
    void pass(const console::Frame& next, const console::CellSet& changed, bool keys_await_reads,
              const DrawState& draw);
    // The state last passed is to be seen (Moment::held): drawn now and
    // held, by the same rules as a state that the next changes again.
    void hold(bool keys_await_reads, const DrawState& draw);

    // A standing state, drawn now.
    void stand(const console::Frame& frame);
    // The last state drawn again (a repaint): its changes have been seen.
    void redrawn() { unseen_.reset(); }

    // The last state the console passed or stood in.
    const console::Frame& latest() const { return latest_; }

private:
    // Draws the last state, held unless input was waiting, when it is to be
    // seen: neither a screen being drawn nor passed while keys await reads.
    void show_unseen(bool keys_await_reads, const DrawState& draw);

    console::Frame latest_;
    // The cells changed since the last state drawn or taken as a screen of its own.
    console::CellSet unseen_;
    int keys_since_stand_ = 0;
    bool typed_ahead_ = false;
};

}  // namespace host
