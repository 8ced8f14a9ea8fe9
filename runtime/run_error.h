#pragma once

#include <cstdint>

namespace runtime {

// A place in the program text (evaluated at the caller when used as a default argument).
struct SourcePlace {
    const char* file;
    unsigned line;
    static constexpr SourcePlace here(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
        return {file, line};
    }
};

// A failure raised by a service. The low byte of `code` is the error number,
// the high byte its class (0 for the numbered errors the trap receives).
// `where` is the place that raised it, shown by the untrapped-error report.
struct RunError {
    std::uint16_t code;
    SourcePlace where;
};

// Raises a RunError; the raising operation never returns to its caller.
[[noreturn]] void raise_error(std::uint16_t code,
                              SourcePlace where = SourcePlace::here());

// Classes of the message table that the code looks texts up in.
namespace message_class {
constexpr std::uint8_t numbered = 0x10;
constexpr std::uint8_t report = 0x80;
constexpr std::uint8_t no_line = 0x94;
}  // namespace message_class

constexpr std::uint16_t make_code(std::uint8_t cls, std::uint8_t number) {
    return static_cast<std::uint16_t>(cls << 8 | number);
}
constexpr std::uint8_t code_class(std::uint16_t code) { return static_cast<std::uint8_t>(code >> 8); }
constexpr std::uint8_t code_number(std::uint16_t code) { return static_cast<std::uint8_t>(code & 0xFF); }

// The numbered errors this system raises (class 0).
namespace err {
constexpr std::uint16_t illegal_function_call = 5;
constexpr std::uint16_t out_of_memory = 7;
constexpr std::uint16_t device_timeout = 24;
constexpr std::uint16_t bad_file_name_or_number = 52;
constexpr std::uint16_t file_not_found = 53;
constexpr std::uint16_t bad_file_mode = 54;
constexpr std::uint16_t file_already_open = 55;
constexpr std::uint16_t device_io_error = 57;
constexpr std::uint16_t disk_full = 61;
constexpr std::uint16_t input_past_end = 62;
constexpr std::uint16_t bad_file_name = 64;
constexpr std::uint16_t too_many_files = 67;
constexpr std::uint16_t device_unavailable = 68;
constexpr std::uint16_t permission_denied = 70;
constexpr std::uint16_t disk_not_ready = 71;
constexpr std::uint16_t disk_media_error = 72;
constexpr std::uint16_t path_file_access_error = 75;
constexpr std::uint16_t path_not_found = 76;
}  // namespace err

// The code the current error number takes after a break: the "*Break*" piece.
constexpr std::uint16_t break_code = make_code(message_class::report, 13);

}  // namespace runtime
