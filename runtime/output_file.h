#pragma once

#include <string_view>

#include "runtime/ports.h"
#include "runtime/standard_io.h"

namespace runtime {

class FileSystem;

// The open output files, one per file number.
// (Interface fixed; the implementation is being written.)
class FileTable {
public:
    FileTable(FileSystem& file_system, ConsolePort& console, StandardOutput& output);

    void open_output(std::string_view name, int file_number);
    void file_write_text(int file_number, std::string_view text);
    void file_write_line(int file_number, std::string_view text);
    void close_all_files();
};

}  // namespace runtime
