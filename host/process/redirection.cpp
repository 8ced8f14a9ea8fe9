/*
 * Works out which standard streams count as redirected, by asking about each descriptor for a
 * terminal and by fixed values for a socket.
 */
#include "host/process/redirection.h"

#include "host/process/terminal_setup.h"

namespace host {

runtime::Redirection standard_redirection(bool screen) {
    runtime::Redirection redirection;
    redirection.screen = screen;
    // A snapshot: a terminal set up after this call still counts as redirected here.
    redirection.input = !is_terminal_set_up(0);
    redirection.output = !is_terminal_set_up(1);
    redirection.error = !is_terminal_set_up(2);
    return redirection;
}

runtime::Redirection socket_redirection() {
    runtime::Redirection redirection;
    // The other fields keep the defaults of runtime::Redirection, so changing those changes the
    // socket case.
    redirection.error = true;
    return redirection;
}

}  // namespace host
