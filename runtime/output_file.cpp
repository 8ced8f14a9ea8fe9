#include "runtime/output_file.h"

namespace runtime {

// Placeholder until the file service lands.
FileTable::FileTable(FileSystem&, ConsolePort&, StandardOutput&) {}
void FileTable::open_output(std::string_view, int) {}
void FileTable::file_write_text(int, std::string_view) {}
void FileTable::file_write_line(int, std::string_view) {}
void FileTable::close_all_files() {}

}  // namespace runtime
