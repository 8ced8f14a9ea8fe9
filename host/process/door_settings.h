#pragma once

#include <optional>
#include <string>

#include "host/process/door_link.h"

namespace host {

// What a door run works with, from the command line and the drop file.
struct DoorSettings {
    DoorLink link;
    // The telnet protocol spoken on the socket link (never on a terminal).
    bool telnet = false;
    // The screen in UTF-8; otherwise code page 437.
    bool utf8 = false;
    // Seconds without a key before the run ends; 0: no limit.
    int idle_seconds = 300;
    // Seconds the board leaves the caller; none: no limit known.
    std::optional<int> time_left_seconds;
    // The caller's screen rows (for a terminal without a size); 0: not said.
    int rows = 0;
    // Bits per second of the caller's line; 0: not said, or local.
    long long line_rate = 0;
    std::optional<int> node;
    // The caller's alias, as the board wrote it (not made printable); empty: none given.
    std::string alias;
};

}  // namespace host
