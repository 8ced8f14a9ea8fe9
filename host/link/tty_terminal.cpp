#include "host/link/tty_terminal.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <sys/ioctl.h>

#include "console/pc_keys.h"
#include "host/input/escape_delay.h"
#include "host/process/signals.h"
#include "host/process/terminal_setup.h"

namespace host {
namespace {

using std::chrono::steady_clock;

constexpr auto refresh = std::chrono::microseconds(16667);
// How long the hand-back may wait for a terminal that does not read.
constexpr int release_timeout_ms = 200;

// An unknown size counts as the full 80 x 25.
Link::WindowSize size_of(const Link& link) {
    const Link::WindowSize size = link.size();
    if (size.rows <= 0 || size.columns <= 0) return {console::screen_rows, console::screen_columns};
    return {size.rows, size.columns};
}

// Marks the console as waiting for the caller while it lives.
class Awaiting {
public:
    explicit Awaiting(bool& flag) : flag_(flag) { flag_ = true; }
    ~Awaiting() { flag_ = false; }
    Awaiting(const Awaiting&) = delete;
    Awaiting& operator=(const Awaiting&) = delete;

private:
    bool& flag_;
};

// The bytes `fd` holds for reading now; 0 where it cannot tell.
int bytes_ready(int fd) {
    int count = 0;
    return ::ioctl(fd, FIONREAD, &count) == 0 ? count : 0;
}

}  // namespace

TtyTerminal::Speech TtyTerminal::own_terminal(const Link& link) {
    return {load_terminal_caps(link.fd()), escape_delay(), std::nullopt};
}

TtyTerminal::Speech TtyTerminal::in_door(Charset charset, LinePace pace) {
    return {door_terminal_caps(charset), escape_delay(std::getenv("ESCDELAY"), true), pace};
}

TtyTerminal::Opening TtyTerminal::open(std::unique_ptr<Link> link, Speech speech) {
    std::unique_ptr<TtyTerminal> terminal(new TtyTerminal(std::move(link), std::move(speech)));
    const runtime::OsResult set_up = terminal->link_->set_up(terminal->renderer_.restore_bytes());
    if (set_up.failed()) return {nullptr, set_up.error};
    terminal->loop_takes_signals_.emplace();
    return {std::move(terminal), 0};
}

TtyTerminal::TtyTerminal(std::unique_ptr<Link> link, Speech speech)
    : link_(std::move(link)),
      caps_(std::move(speech.caps)),
      pace_(speech.pace),
      renderer_(caps_, size_of(*link_).rows, size_of(*link_).columns),
      decoder_(caps_.keys, caps_.charset == Charset::utf8),
      questions_(caps_.questions),
      loop_(link_.get(), &decoder_, speech.escape_delay, *this) {}

TtyTerminal::~TtyTerminal() { link_->give_back(); }

void TtyTerminal::present(const console::Frame& frame, const console::Presentation& presentation) {
    if (released_) return;
    take_answers();
    const bool keys_await_reads = presentation.read_takes_keys && loop_.keys_waiting();
    const auto draw_state = [this, &presentation](const console::Frame& state, bool held) {
        // The title's frame, held in its poll for keys, waits for a slow line:
        // this one is not drawn, its cells go with the next.
        const bool title_frame = held && presentation.read_takes_keys;
        if (!title_frame || !pace_ || pace_->frame_may_go(link_->unsent(), steady_clock::now())) {
            draw(state, title_frame);
        }
        if (held) hold_for_a_refresh(presentation.read_takes_keys);
    };
    // A standing state may bring the changes of the last operation with it
    // (an echo shown with the wait): they pass first.
    pacer_.pass(frame, presentation.changed, presentation.overwritten, keys_await_reads, draw_state);
    undrawn_ |= presentation.changed;
    switch (presentation.moment) {
    case console::Moment::standing:
        pacer_.stand(frame);
        draw(frame);
        break;
    case console::Moment::held:
        pacer_.hold(keys_await_reads, draw_state);
        break;
    case console::Moment::passing:
        break;
    }
}

void TtyTerminal::enter_door(const DoorLimits::Settings& limits) {
    limits_.emplace(limits, steady_clock::now());
}

console::Terminal::Wake TtyTerminal::wait(Deadline deadline, int input) {
    if (released_) return {std::nullopt, input >= 0};
    const Awaiting awaiting(awaiting_caller_);
    if (!loop_.keys_waiting()) {
        if (input >= 0) {
            if (loop_.wait(now, input, true) == EventLoop::Woken::input) {
                // Bytes there before the console looked were typed ahead.
                pacer_.standard_input_ready(true);
                return {std::nullopt, true};
            }
            if (deadline != now && loop_.wait(deadline, input, true) == EventLoop::Woken::input) {
                // And so were bytes that came more than one at once.
                pacer_.standard_input_ready(bytes_ready(input) > 1);
                return {std::nullopt, true};
            }
        } else if (deadline != now || loop_.count_look()) {
            loop_.wait(deadline, -1, true);
        }
    }
    const std::optional<console::KeyEvent> key = loop_.take_key();
    if (key) {
        pacer_.key_taken();
        // Ctrl-L asks for the whole screen again, as dtach's re-attach sends
        // it; the key still goes to the console.
        if (key->code == console::ctrl('L')) repaint_due_ = true;
        end_questions();
        // The key clears a warning and acts as usual.
        if (limits_ && limits_->key(steady_clock::now())) show_overlay({});
    }
    return {key, false};
}

void TtyTerminal::drop_keys() {
    if (!released_) loop_.drop_keys();
}

void TtyTerminal::bell() {
    if (!released_) write(caps_.bel);
}

void TtyTerminal::release(const console::Frame& frame) {
    if (released_) return;
    loop_.act_on_endings();
    drawn_ = true;
    hand_back(frame);
    loop_takes_signals_.reset();
    released_ = true;
}

void TtyTerminal::hand_back(const console::Frame& last) {
    write_last_frame(last);
    link_->give_back();
}

void TtyTerminal::write_last_frame(const console::Frame& last) {
    if (!drawn_) return;
    const std::string bytes = renderer_.release(last);
    std::string_view rest(bytes);
    link_->write_all(rest, -1, release_timeout_ms);
}

void TtyTerminal::draw(const console::Frame& frame, bool title_frame) {
    // A repaint that is due is drawn as this frame, not after it.
    if (repaint_due_ && repaint_at() <= steady_clock::now()) start_repaint();
    drawn_ = true;
    std::string bytes = renderer_.render(frame, &undrawn_);
    // The questions go out with the first frame.
    if (questions_) bytes += questions_->ask(decoder_);
    write(bytes);
    if (pace_) pace_->wrote(bytes.size(), title_frame, steady_clock::now());
    undrawn_.reset();
}

void TtyTerminal::write(std::string_view bytes) {
    while (!bytes.empty()) {
        switch (link_->write_all(bytes, loop_.signal_pipe())) {
        case Link::WriteResult::done:
            return;
        case Link::WriteResult::interrupted:
            loop_.act_on_endings();
            break;
        case Link::WriteResult::gone:
            end_run(SIGHUP);
        }
    }
}

void TtyTerminal::hold_for_a_refresh(bool until_a_key) {
    // A hold until a key stands for the wait for one (the title's spinner).
    std::optional<Awaiting> awaiting;
    if (until_a_key) awaiting.emplace(awaiting_caller_);
    loop_.wait(steady_clock::now() + refresh, -1, until_a_key);
}

void TtyTerminal::signal(int sig) {
    switch (sig) {
    case SIGCONT:
        // Stopped by someone else (SIGSTOP): the modes may have been changed,
        // and the screen drawn over.
        link_->set_up_again();
        resized();
        break;
    case SIGTSTP:
        suspend();
        break;
    default:
        end_run(sig);
    }
}

// Also at an unchanged size: the screen may have been drawn over (a re-attach,
// a message); a storm costs one repaint a refresh.
void TtyTerminal::resized() { repaint_due_ = true; }

EventLoop::Deadline TtyTerminal::repaint_at() const {
    return repaint_due_ ? last_repaint_ + refresh : EventLoop::Deadline::max();
}

EventLoop::Deadline TtyTerminal::due() const {
    return std::min(repaint_at(), limits_ && awaiting_caller_ ? limits_->due() : EventLoop::Deadline::max());
}

void TtyTerminal::on_due() {
    if (repaint_at() <= steady_clock::now()) repaint();
    if (limits_ && awaiting_caller_ && limits_->due() <= steady_clock::now()) act_on_limits();
}

void TtyTerminal::act_on_limits() {
    const DoorLimits::Step step = limits_->step(steady_clock::now());
    if (step.ended) close_door(*step.ended);
    if (!step.warning) return;
    show_overlay(*step.warning);
    bell();
}

void TtyTerminal::take_answers() {
    if (!questions_) return;
    const TerminalQuestions::Answers answers = questions_->take_answers(decoder_);
    if (answers.cterm) {
        renderer_.set_doorway();
        decoder_.set_doorway(true);
        // Every link registers its restore bytes there (host/link/link.h).
        const signals::AllSignalsHeld held;
        keep_restore_bytes(renderer_.restore_bytes());
    }
    if (answers.palette256) renderer_.set_color_depth(ColorDepth::palette256);
}

void TtyTerminal::end_questions() {
    // A key taken before the first frame leaves them to be asked with it.
    if (!questions_ || !questions_->asked()) return;
    take_answers();
    questions_->close(decoder_);
    questions_.reset();
}

void TtyTerminal::show_overlay(std::string text) {
    renderer_.set_overlay(std::move(text));
    if (!drawn_) return;
    draw(pacer_.latest());
    pacer_.redrawn();
}

void TtyTerminal::close_door(DoorLimits::Limit limit) {
    // The screen as the console left it, the cursor on a new line below it
    // for standard error's line.
    renderer_.set_overlay({});
    console::Frame last = pacer_.latest();
    last.cursor = {console::screen_rows + 1, 1};
    hand_back(last);
    loop_takes_signals_.reset();
    released_ = true;
    throw DoorClosed{limits_->ending_line(limit)};
}

void TtyTerminal::start_repaint() {
    repaint_due_ = false;
    last_repaint_ = steady_clock::now();
    const Link::WindowSize size = size_of(*link_);
    renderer_.resize(size.rows, size.columns);
    renderer_.invalidate();
}

void TtyTerminal::repaint() {
    start_repaint();
    if (!drawn_) return;
    draw(pacer_.latest());
    pacer_.redrawn();
}

void TtyTerminal::suspend() {
    hand_back(pacer_.latest());
    signals::stop_process();
    link_->take_again();
    repaint();
}

// The ending the handlers and the headless terminal share gives the link back.
void TtyTerminal::end_run(int sig) {
    write_last_frame(pacer_.latest());
    released_ = true;
    signals::end_by(sig);
}

}  // namespace host
