#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "e2e/harness.h"

namespace bench {

// Keys typed one at a time: how long each took to show, and how many bytes
// the program wrote for it (until the next key was sent).
struct Typing {
    std::vector<double> latency_us;
    std::vector<double> bytes;
};

class Typist {
public:
    explicit Typist(e2e::Session& session) : session_(session) {}

    // Types one character at the cursor and waits until the screen shows it
    // there (or the mask '*') with the cursor, shown, in the next cell.
    bool type(char ch);
    // Any other key, untimed: sent, then `ready` waited for.
    bool press(const std::function<void()>& send, const std::function<bool()>& ready);
    const Typing& typing();

private:
    void close_key();

    e2e::Session& session_;
    Typing typing_;
    std::size_t open_at_ = 0;
    bool open_ = false;
};

}  // namespace bench
