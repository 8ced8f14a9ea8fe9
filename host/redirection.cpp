#include "host/redirection.h"

#include <termios.h>
#include <unistd.h>

namespace host {

bool is_controlling_terminal(int fd) {
    // tcgetsid answers only for the caller's controlling terminal.
    return isatty(fd) == 1 && tcgetsid(fd) == getsid(0);
}

runtime::Redirection standard_redirection(bool screen) {
    runtime::Redirection redirection;
    redirection.screen = screen;
    redirection.input = !is_controlling_terminal(0);
    redirection.output = !is_controlling_terminal(1);
    redirection.error = !is_controlling_terminal(2);
    return redirection;
}

}  // namespace host
