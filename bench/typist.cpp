#include "bench/typist.h"

#include <chrono>
#include <string_view>

namespace bench {

bool Typist::type(char ch) {
    using Clock = std::chrono::steady_clock;
    close_key();
    const e2e::VtScreen& v = session_.screen();
    const int row = v.cursor_row();
    const int column = v.cursor_column();
    const char32_t want = static_cast<unsigned char>(ch);
    open_at_ = session_.output().size();
    open_ = true;
    const auto start = Clock::now();
    session_.send(std::string_view(&ch, 1));
    const bool shown = session_.wait_until([&] {
        if (!v.cursor_visible() || v.cursor_row() != row || v.cursor_column() != column + 1) return false;
        const char32_t got = v.cell(row, column).ch;
        return got == want || got == U'*';
    });
    typing_.latency_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    return shown;
}

bool Typist::press(const std::function<void()>& send, const std::function<bool()>& ready) {
    close_key();
    send();
    return session_.wait_until(ready);
}

const Typing& Typist::typing() {
    close_key();
    return typing_;
}

void Typist::close_key() {
    if (!open_) return;
    typing_.bytes.push_back(static_cast<double>(session_.output().size() - open_at_));
    open_ = false;
}

}  // namespace bench
