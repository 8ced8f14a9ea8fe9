#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace apply {

// What a board says about its caller in the file it writes for a door.
struct DropFile {
    enum class Format { door32_sys, door_sys, dorinfo_def, chain_txt };
    enum class Emulation { unknown, ascii, ansi, avatar, rip };

    Format format = Format::door32_sys;
    // The caller's connection (DOOR32.SYS alone names one); -1 and 0 to 2 are
    // the terminal on standard input and output.
    int handle = -1;
    std::string real_name;
    std::string alias;  // empty where the file has none
    std::optional<int> node;
    // None where no limit is known: absent, 0 or less, or over a day (boards
    // write such values whatever is left).
    std::optional<int> time_left_seconds;
    Emulation emulation = Emulation::unknown;
    int rows = 0;            // 0: not said
    long long line_rate = 0;  // bits per second; 0: not said, or local
    // The board has decoded telnet on the socket already (Synchronet's
    // passthru socket, told by its DOOR32.SYS BBS line).
    bool telnet_decoded = false;
};

// A line that does not parse, or one missing (counted from 1).
struct DropFileError {
    int line = 1;
    std::string what;
};

// The four formats are told apart by content (DOOR.SYS's "COMn:" first line,
// DORINFO's "COMn" and "BAUD" lines) and by the file's name in any case, its
// folders left out. Lines end in LF or CR LF; an end-of-file byte (Ctrl-Z) at
// the end is dropped. Pure: nothing is read.
std::variant<DropFile, DropFileError> parse_drop_file(std::string_view bytes, std::string_view path);

// The text with each byte outside printable ASCII as \ooo and a backslash
// doubled, as `ls -b` shows names: one line, safe on any terminal.
std::string printable(std::string_view text);

const char* format_name(DropFile::Format format);
const char* emulation_name(DropFile::Emulation emulation);

}  // namespace apply
