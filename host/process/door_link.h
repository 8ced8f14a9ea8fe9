#pragma once

#include <optional>
#include <string>

namespace host {

// How a door reaches its caller.
struct DoorLink {
    enum class Kind { terminal, socket };
    Kind kind = Kind::terminal;
    // The socket, or a terminal the board passed above 2 (kept open; the
    // screen goes to the terminal found as outside door mode, the
    // controlling one); -1: the terminal on standard input and output.
    int fd = -1;
};

// What a board's handle names, told by probing the descriptor (isatty,
// getsockopt SO_TYPE), never by what the drop file says it is: -1 and 0 to 2
// are the terminal on standard input and output; above 2, an open stream
// socket or a terminal. Otherwise no link and what is wrong with it.
struct DoorLinkProbe {
    std::optional<DoorLink> link;
    std::string problem;
};
DoorLinkProbe probe_door_link(int handle);

// Closes every descriptor but 0 to 2 and `keep` (-1: none): boards leak
// theirs into doors. Uses close_range, or walks /proc/self/fd without it.
void close_inherited_descriptors(int keep);

// A drop file's bytes, read whole; or the errno of why not (EINVAL: not a
// regular file; EFBIG: larger than a drop file can be).
struct FileBytes {
    std::string bytes;
    int error = 0;
};
FileBytes read_drop_file(const std::string& path);

}  // namespace host
