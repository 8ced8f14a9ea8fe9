#include "host/terminal_questions.h"

#include <variant>

namespace host {
namespace {

constexpr const char* identity_question = "\033[c";

}  // namespace

std::string TerminalQuestions::ask(KeyDecoder& decoder) {
    if (asked_) return {};
    asked_ = true;
    open_ = identity_;
    std::string questions;
    if (identity_) {
        decoder.expect(Question::device_attributes);
        questions += identity_question;
    }
    return questions;
}

TerminalQuestions::Answers TerminalQuestions::take_answers(KeyDecoder& decoder) {
    Answers answers;
    if (!open_) return answers;
    while (const std::optional<TerminalReply> reply = decoder.take_reply()) {
        if (const auto* attributes = std::get_if<DeviceAttributes>(&*reply)) {
            answers.cterm = answers.cterm || attributes->cterm;
        }
    }
    return answers;
}

void TerminalQuestions::close(KeyDecoder& decoder) {
    if (!open_) return;
    open_ = false;
    decoder.stop_expecting(Question::device_attributes);
}

}  // namespace host
