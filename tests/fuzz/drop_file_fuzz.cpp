// Any bytes under any of the names boards give drop files: either the file
// is refused with the number of a line at most one past its last and a
// message that shows no control byte, or every value read is in its range:
// a handle of -1 or more, a time left within a day, no line end in a name.
//
// Input: a byte choosing the file's name, then the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "apply/drop_file.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

bool shows_no_control_byte(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    constexpr std::string_view names[] = {"door32.sys", "DOOR.SYS", "Door.Sys", "dorinfo1.def", "DORINFOA.DEF",
                                          "DORINFO.DEF", "chain.txt", "drop.txt"};
    const std::string_view name = names[data[0] % std::size(names)];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto result = apply::parse_drop_file(bytes, name);
    if (const apply::DropFileError* error = std::get_if<apply::DropFileError>(&result)) {
        std::size_t line_ends = 0;
        for (const char c : bytes) line_ends += c == '\n';
        check(error->line >= 1 && static_cast<std::size_t>(error->line) <= line_ends + 2);
        check(!error->what.empty() && shows_no_control_byte(error->what));
        return 0;
    }
    const apply::DropFile& file = std::get<apply::DropFile>(result);
    check(file.handle >= -1);
    check(!file.node || *file.node >= 0);
    check(!file.time_left_seconds || (*file.time_left_seconds > 0 && *file.time_left_seconds <= 86400));
    check(file.rows >= 0 && file.line_rate >= 0);
    check(file.real_name.find('\n') == std::string::npos && file.alias.find('\n') == std::string::npos);
    check(shows_no_control_byte(apply::printable(file.alias)));
    return 0;
}
