#pragma once

#include <functional>
#include <span>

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
// hands them over. The pacer keeps no copy of the screen: the last state is
// the console's frame, with the cursor and colour it was presented with; the
// state before the next, when the next shows it is to be seen, is built for
// its draw from the next and the cells' old values the console hands over.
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
    // state it presented before, which held `overwritten` in them; that state
    // is drawn first when it is to be seen. `keys_await_reads`: keys wait that
    // a read to come takes. `next` is the console's own frame: the pacer
    // reads it until the next pass or stand.
    void pass(const console::Frame& next, const console::CellSet& changed,
              std::span<const console::CellBefore> overwritten, bool keys_await_reads, const DrawState& draw);
    // The state last passed is to be seen (Moment::held): drawn now and
    // held, by the same rules as a state that the next changes again.
    void hold(bool keys_await_reads, const DrawState& draw);

    // A standing state, drawn now; read as `next` is.
    void stand(const console::Frame& frame);
    // The last state drawn again (a repaint): its changes have been seen.
    void redrawn() { unseen_.reset(); }

    // The last state the console passed or stood in (while the state before
    // a pass is drawn, that state); a blank screen before the first.
    console::Frame latest() const;

private:
    // The cursor and colour of a state, which the console's frame may have
    // left before it presents again.
    struct Cursor {
        console::CursorPosition position;
        console::TextAttribute colour = console::default_attribute;
        bool visible = false;
        console::CursorShape shape = console::CursorShape::underline;

        static Cursor of(const console::Frame& frame);
        void put_on(console::Frame& frame) const;
    };
    void take(const console::Frame& state);
    // Whether the last state, now that it is to be seen, is drawn: neither a
    // screen being drawn nor passed while keys await reads.
    bool drawn_when_seen(bool keys_await_reads) const;
    // Draws `state`, held unless input was waiting.
    void show(const console::Frame& state, const DrawState& draw) const { draw(state, !typed_ahead_); }

    // The frame holding the last state's cells, and that state's cursor.
    const console::Frame* cells_ = nullptr;
    Cursor cursor_;
    // The cells changed since the last state drawn or taken as a screen of its own.
    console::CellSet unseen_;
    int keys_since_stand_ = 0;
    bool typed_ahead_ = false;
};

}  // namespace host
