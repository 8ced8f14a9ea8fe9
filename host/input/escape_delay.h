#pragma once

#include <chrono>

namespace host {

// How long an Esc, or a key sequence begun, waits for the rest before it
// counts as typed (or cut off): ESCDELAY in milliseconds where it is a
// number, else 25 ms, or 150 ms over a remote login, whose packets can split
// a key's bytes.
std::chrono::milliseconds escape_delay(const char* escdelay, bool remote);

// The delay for this process: ESCDELAY, and whether its user logged in from
// another host (remote_login).
std::chrono::milliseconds escape_delay();

}  // namespace host
