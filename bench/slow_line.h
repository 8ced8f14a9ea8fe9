#pragma once

#include <optional>

#include "e2e/harness.h"

namespace bench {

// A caller on a 2400 bps line (read at 240 B/s) who presses a key after ten
// seconds of the title: the seconds until the prompt's text has arrived.
// `options` say how the program reaches the caller.
std::optional<double> key_to_prompt_on_slow_line(e2e::Options options);

// The three ways it is measured: the caller's socket, its receive buffer a
// few KiB as a modem's is; a door's pty, the drop file saying 2400 bps; and
// the pty outside door mode, as before the line was paced.
e2e::Options slow_socket();
e2e::Options slow_door_pty(const std::string& drop_file);
e2e::Options slow_plain_pty();

}  // namespace bench
