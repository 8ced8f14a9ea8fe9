#pragma once

#include <string>
#include <string_view>

namespace host {

// Whether the host a utmp record names for a login is another machine: not
// when it is empty, an X display (":0", ":0.0", and GNU screen's ":S.0") or
// a local multiplexer's pane (tmux's "tmux(PID).%N"); mosh's "127.0.0.1 via
// mosh [PID]", a name or an address is.
bool remote_host(std::string_view host);

// Whether the utmp file `utmp_file` holds a login on terminal line `line`
// ("pts/3") from another host.
bool remote_login_on(const char* utmp_file, std::string_view line);

// The line of the terminal on `fd`, its path under /dev ("pts/3"); empty
// when `fd` is no terminal.
std::string terminal_line(int fd);

// Whether this process's user came from another host: SSH_CONNECTION or
// SSH_TTY is set (sshd sets them), or the system's utmp names a remote host
// for the terminal on standard input, output or error (telnet and rlogin
// logins, mosh, which set no variable).
bool remote_login();

}  // namespace host
