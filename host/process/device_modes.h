#pragma once

#include <termios.h>

namespace host {

// The settings of the terminal devices set up for the letter, as found: each
// gets them back when it is closed, and every one when the run ends by a
// signal before that.

// Keeps `found` for `fd`, unless settings are kept for it already. False
// when the table is full: the device must not be changed then.
bool keep_device_modes(int fd, const termios& found);
// The settings kept for `fd`; null when there are none.
const termios* kept_device_modes(int fd);
void forget_device_modes(int fd);

// Every device its kept settings back at once. Async-signal-safe: the
// signal handlers call it as they end the run.
void give_back_device_modes();

}  // namespace host
