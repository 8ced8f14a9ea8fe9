// The least a program can do for a spinner at rest: a frame of the given
// number of bytes written every display refresh (1/60 s), with a poll of the
// terminal and a pipe waiting between. Says "ready" first; a key ends it.

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const std::size_t frame_bytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 18;
    termios found{};
    if (tcgetattr(0, &found) != 0) return 1;
    termios raw = found;
    cfmakeraw(&raw);
    tcsetattr(0, TCSANOW, &raw);
    int ends[2];
    if (pipe(ends) != 0) return 1;
    constexpr char ready[] = "ready\r\n";
    if (write(1, ready, sizeof ready - 1) < 0) return 1;
    // A frame rewrites row 4 from its first column, in place.
    std::string frame(frame_bytes > 2 ? frame_bytes : 2, '-');
    frame.front() = '\r';
    for (int turn = 0;; ++turn) {
        frame.back() = "|/-\\"[turn % 4];
        if (write(1, frame.data(), frame.size()) < 0) break;
        pollfd fds[2] = {{0, POLLIN, 0}, {ends[0], POLLIN, 0}};
        if (poll(fds, 2, 17) > 0) break;
    }
    tcsetattr(0, TCSANOW, &found);
    return 0;
}
