#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/link/tty_link.h"

namespace host {
namespace {

// Runs `body` in a child process of its own session: with `tty` as its
// controlling terminal when it is not -1, with none otherwise, and standard
// input, output and error on /dev/null. The child's exit status.
template <typename Body>
int in_session(int tty, Body body) {
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        if (tty >= 0 && ioctl(tty, TIOCSCTTY, 0) != 0) _exit(90);
        const int null = open("/dev/null", O_RDWR);
        for (const int standard : {0, 1, 2}) dup2(null, standard);
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

// On the controlling terminal, a pseudo-terminal: its window's size, and no
// count of bytes unsent, which a pseudo-terminal cannot tell.
TEST(TtyLink, OnAPseudoTerminalKnowsTheSizeButNotWhatIsUnsent) {
    int master = -1;
    int tty = -1;
    winsize size{};
    size.ws_row = 30;
    size.ws_col = 100;
    ASSERT_EQ(openpty(&master, &tty, nullptr, nullptr, &size), 0);
    const int status = in_session(tty, [] {
        TtyLink::Opening opening = TtyLink::open();
        if (!opening.link || opening.error != 0) return 1;
        const Link::WindowSize window = opening.link->size();
        if (window.rows != 30 || window.columns != 100) return 2;
        if (opening.link->unsent()) return 3;
        // Non-blocking: nothing typed is a read of 0.
        char byte = 0;
        if (opening.link->read_some(&byte, 1) != 0) return 4;
        return 0;
    });
    EXPECT_EQ(status, 0);
    close(master);
    close(tty);
}

// Without a controlling terminal and with no standard stream a terminal:
// no link, and no error.
TEST(TtyLink, WithoutATerminalIsNone) {
    const int status = in_session(-1, [] {
        const TtyLink::Opening opening = TtyLink::open();
        return opening.link == nullptr && opening.error == 0 ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace host
