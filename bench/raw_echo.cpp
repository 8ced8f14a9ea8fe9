// The least a terminal program can do for a typed key: the tty in raw mode,
// every byte read written straight back. Says "ready" once raw; Ctrl-D ends it.

#include <termios.h>
#include <unistd.h>

int main() {
    termios found{};
    if (tcgetattr(0, &found) != 0) return 1;
    termios raw = found;
    cfmakeraw(&raw);
    tcsetattr(0, TCSANOW, &raw);
    constexpr char ready[] = "ready\r\n";
    if (write(1, ready, sizeof ready - 1) < 0) return 1;
    char buffer[256];
    for (;;) {
        const ssize_t n = read(0, buffer, sizeof buffer);
        if (n <= 0 || buffer[n - 1] == 4) break;
        if (write(1, buffer, static_cast<size_t>(n)) < 0) break;
    }
    tcsetattr(0, TCSANOW, &found);
    return 0;
}
