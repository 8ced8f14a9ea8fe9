/*
 * Decides whether the user sits at another machine, first from the environment and otherwise from
 * the utmp record of the terminal line in use. The line name comes from a standard descriptor's
 * path under /dev, and the host in its record is then judged by its form.
 */
#include "host/input/remote_login.h"

#include <cstdlib>
#include <cstring>
#include <paths.h>
#include <unistd.h>
#include <utmp.h>

namespace host {
namespace {

bool set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

bool remote_host(std::string_view host) {
    return !host.empty() && !host.starts_with(':') && !host.starts_with("tmux(");
}

bool remote_login_on(const char* utmp_file, std::string_view line) {
    utmp wanted{};
    // A name as long as the field is refused as well, so the zeroed record keeps a null after the
    // copied name.
    if (line.empty() || line.size() >= sizeof wanted.ut_line) return false;
    line.copy(wanted.ut_line, line.size());
    if (utmpname(utmp_file) != 0) return false;
    setutent();
    // The line's login (or getty) record; that of a login that has ended is passed over.
    const utmp* found = getutline(&wanted);
    // ut_host has no closing null when the host fills it, hence the bounded length.
    const bool remote = found != nullptr && remote_host({found->ut_host, strnlen(found->ut_host, sizeof found->ut_host)});
    endutent();
    return remote;
}

std::string terminal_line(int fd) {
    const char* name = ::ttyname(fd);
    if (name == nullptr) return {};
    const std::string_view path(name);
    if (!path.starts_with("/dev/")) return {};
    return std::string(path.substr(5));
}

bool remote_login() {
    if (set("SSH_CONNECTION") || set("SSH_TTY")) return true;
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        const std::string line = terminal_line(fd);
        // The first descriptor that is a terminal under /dev settles the answer; the later ones
        // are then not asked.
        if (!line.empty()) return remote_login_on(_PATH_UTMP, line);
    }
    return false;
}

}  // namespace host
