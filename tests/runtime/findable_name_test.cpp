#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "runtime/findable_name.h"
#include "support/files.h"
#include "support/test_file_system.h"

namespace {

using testing_support::TemporaryFolder;

// Where a name that opened is found, from a working directory that holds the
// folder "sub": below it relative, elsewhere whole, a device by its name.
TEST(FindableName, RelativeBelowTheWorkingDirectoryWholeElsewhereDevicesByName) {
    TemporaryFolder directory;
    std::filesystem::create_directory("sub");
    const std::string here = directory.path().string();
    const std::string parent = directory.path().parent_path().string();
    std::string typed_here = here;
    for (char& c : typed_here) c = c == '/' ? '\\' : c;
    const struct {
        std::string typed;
        std::string found;
    } cases[] = {
        {"board.app", "BOARD.APP"},
        {"c:board", "BOARD"},
        {"SUB\\New.Txt", "sub/NEW.TXT"},
        {"sub/x/../y.z", "sub/Y.Z"},
        {typed_here + "\\abs.txt", "ABS.TXT"},
        {"..\\up.app", parent + "/UP.APP"},
        {"\\x.app", "/X.APP"},
        {"\xe9t\xe9.app", "\xce\x98T\xce\x98.APP"},
        {"nul", "NUL"},
        {"sub\\con.txt", "CON"},
        {"lpt1:", "LPT1:"},
        {"scrn:", "SCRN:"},
        {"Com2:9600,N,8,1", "COM2:"},
    };
    testing_support::TestFileSystem file_system;
    for (const auto& c : cases) EXPECT_EQ(runtime::findable_name(c.typed, file_system), c.found) << c.typed;
}

}  // namespace
