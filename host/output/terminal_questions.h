#pragma once

#include <string>

#include "host/input/key_decoder.h"
#include "host/output/terminal_caps.h"

namespace host {

// The questions put to the terminal while the title shows (which ones,
// terminal_questions in host/output/terminal_caps.h says), and what the replies
// change. They go out with the first frame and nothing waits for them: a
// reply counts until the first key is taken (the title's end), and one that
// comes later is dropped by the decoder, as every reply is that no question
// waits for.
class TerminalQuestions {
public:
    explicit TerminalQuestions(const Questions& questions)
        : identity_(questions.identity), palette_(questions.palette) {}

    // The questions, the decoder told to keep their replies; empty after the
    // first call, or when there is none to ask.
    std::string ask(KeyDecoder& decoder);
    bool asked() const { return asked_; }

    // What the replies kept so far bring: CTerm, whose doorway mode can be
    // switched on; the 256-colour palette.
    struct Answers {
        bool cterm = false;
        bool palette256 = false;
    };
    Answers take_answers(KeyDecoder& decoder);

    // The first key, after the replies kept so far are taken: later ones
    // are dropped.
    void close(KeyDecoder& decoder);

private:
    bool identity_;
    bool palette_;
    bool asked_ = false;
    bool open_ = false;
};

}  // namespace host
