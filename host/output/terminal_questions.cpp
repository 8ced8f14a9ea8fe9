/*
 * Sends the terminal's questions once and turns the replies the decoder has kept into two flags.
 * ask must come first: it registers each question with the decoder and opens the exchange.
 * take_answers and close do nothing while that exchange is not open, so replies still held when
 * close runs are lost to the caller.
 */
#include "host/output/terminal_questions.h"

#include <variant>

namespace host {
namespace {

// Must stay the entry number spelled out in palette_question, since take_answers knows the reply
// by it.
constexpr int palette_entry = 196;
constexpr const char* identity_question = "\033[c";
constexpr const char* palette_question = "\033]4;196;?\033\\";

}  // namespace

std::string TerminalQuestions::ask(KeyDecoder& decoder) {
    if (asked_) return {};
    asked_ = true;
    open_ = identity_ || palette_;
    std::string questions;
    if (identity_) {
        decoder.expect(Question::device_attributes);
        questions += identity_question;
    }
    if (palette_) {
        decoder.expect(Question::palette_colour);
        questions += palette_question;
    }
    return questions;
}

TerminalQuestions::Answers TerminalQuestions::take_answers(KeyDecoder& decoder) {
    Answers answers;
    if (!open_) return answers;
    while (const std::optional<TerminalReply> reply = decoder.take_reply()) {
        if (const auto* attributes = std::get_if<DeviceAttributes>(&*reply)) {
            // Or-ed, so that a later reply of the same kind cannot undo an earlier one.
            answers.cterm = answers.cterm || attributes->cterm;
        } else if (const auto* colour = std::get_if<PaletteColour>(&*reply)) {
            answers.palette256 = answers.palette256 || colour->index == palette_entry;
        }
    }
    return answers;
}

void TerminalQuestions::close(KeyDecoder& decoder) {
    if (!open_) return;
    open_ = false;
    decoder.stop_expecting(Question::device_attributes);
    decoder.stop_expecting(Question::palette_colour);
}

}  // namespace host
