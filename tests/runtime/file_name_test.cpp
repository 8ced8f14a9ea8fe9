#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <string_view>

#include "file_rig.h"
#include "support/files.h"

namespace {

using file_test::error_of;
using file_test::FileRig;
using testing_support::TemporaryFolder;

constexpr std::uint16_t opened = 0;

// A typed name, what open_output makes of it, and the one file it leaves
// below the working directory (which holds an empty directory "sub").
struct NameCase {
    std::string typed;
    std::uint16_t error;
    std::string created;
};

std::string repeated(std::string_view piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// "<here>" in a typed name stands for the working directory, upper-cased and
// with backslashes.
std::string typed_name(std::string typed, const TemporaryFolder& directory) {
    const std::size_t here = typed.find("<here>");
    if (here == std::string::npos) return typed;
    std::string path = directory.path().string();
    for (char& c : path) c = c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return typed.replace(here, 6, path);
}

void check_name(const NameCase& c) {
    TemporaryFolder directory;
    std::filesystem::create_directory("sub");
    FileRig rig;
    const std::string typed = typed_name(c.typed, directory);
    const auto error = error_of([&] {
        rig.files.open_output(typed, 1);
        rig.files.file_write_line(1, "Dear Coordinator:");
        rig.files.close_all_files();
    });
    EXPECT_EQ(error.value_or(opened), c.error) << typed;
    const std::vector<std::string> expected =
        c.created.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.created};
    EXPECT_EQ(directory.files(), expected) << typed;
    if (!c.created.empty()) {
        EXPECT_EQ(testing_support::read_file(c.created), "Dear Coordinator:\r\n") << typed;
    }
}

TEST(FileNames, NormalisedOrRefused) {
    using namespace runtime::err;
    const NameCase cases[] = {
        {"board.app", opened, "BOARD.APP"},
        {"ABCDEFGHIJ", opened, "ABCDEFGH.IJ"},
        {"BOARD.APPL", opened, "BOARD.APP"},
        {"abcdefghijklmnop", opened, "ABCDEFGH.IJK"},
        {"c:letter", opened, "LETTER"},
        {"Sub\\New.Txt", opened, "sub/NEW.TXT"},
        {"sub/x/../.\\y.z", opened, "sub/Y.Z"},
        {"<here>\\abs.txt", opened, "ABS.TXT"},
        {"c:<here>/SUB/ABS", opened, "sub/ABS"},
        {"..\\..\\..\\X", bad_file_name, ""},
        {"\\", path_file_access_error, ""},
        // Bytes from 128 up keep their case, and are spelled in UTF-8 on disk.
        {"\xe9t\xe9.app", opened, "\xce\x98T\xce\x98.APP"},
        {"b\x81.app", opened, "B\xc3\xbc.APP"},
        {"MYAPPLICATION.APP", bad_file_name, ""},
        {"MY.BOARD.APP", bad_file_name, ""},
        {"ABCDEFGHI.TXT", bad_file_name, ""},
        {"*.APP", bad_file_name, ""},
        {"BOARD.AP?", bad_file_name, ""},
        {"BOARD;1", bad_file_name, ""},
        {"A+B", bad_file_name, ""},
        {"TAB\tNAME", bad_file_name, ""},
        {"CON:", bad_file_name, ""},
        {".hidden", bad_file_name, ""},
        {"sub\\...", bad_file_name, ""},
        {"\\..\\X", bad_file_name, ""},
        {"", bad_file_name_or_number, ""},
        {"D:board.app", device_unavailable, ""},
        {"d:;", device_unavailable, ""},
        {"NOSUCH\\BOARD.APP", path_not_found, ""},
        {"sub", path_file_access_error, ""},
        {"C:", path_file_access_error, ""},
        {"NUL", opened, ""},
        {"nul.app", opened, ""},
        {"sub\\NUL", opened, ""},
        {"PRN", device_timeout, ""},
        {"aux.txt", device_timeout, ""},
        {"COM3", device_timeout, ""},
        {"SCRN:", opened, ""},
        {"kybd:", bad_file_mode, ""},
        {"pipe:", device_unavailable, ""},
        {"LPT1:", device_unavailable, ""},
        {"lpt2: BiN ", device_unavailable, ""},
        {"LPT1:TEXT", bad_file_name, ""},
        {"COM1:", device_unavailable, ""},
        {"COM2:9600,Q,8,1", bad_file_name, ""},
        // The limit counts "C:" and the typed components, not the working directory.
        {repeated("ABCDEFGH\\", 13) + "ABCDEFGH", path_not_found, ""},
        {repeated("ABCDEFGH\\", 13) + "ABCDEFG.X", bad_file_name, ""},
    };
    for (const NameCase& c : cases) check_name(c);
}

// A name beyond ASCII finds its file under another case of its letters a to z.
TEST(FileNames, MatchedInTheLocalesEncoding) {
    const struct {
        std::string existing;
        std::string typed;
    } cases[] = {
        {"b\xc3\xbc.app", "B\x81.APP"},
        {"B\xc3\xbc.APP", "b\x81.app"},
        {"\xc3\xa9t\xc3\xa9.App", "\x82T\x82.aPP"},
    };
    for (const auto& c : cases) {
        TemporaryFolder directory;
        testing_support::write_file(c.existing, "old");
        FileRig rig;
        rig.files.open_output(c.typed, 1);
        rig.files.file_write_line(1, "new");
        rig.files.close_all_files();
        EXPECT_EQ(directory.files(), std::vector<std::string>{c.existing}) << c.typed;
        EXPECT_EQ(testing_support::read_file(c.existing), "new\r\n") << c.typed;
    }
}

// The working folder is taken as the system reports it: split at "/" alone,
// so a backslash, dots or a reserved device name in a folder's name are
// characters of that name, never a path of the typed name's rules.
TEST(FileNames, WorkingFolderIsTheSystemsOwn) {
    using namespace runtime::err;
    const struct {
        std::string working;  // below a fresh folder, made with its parents
        std::string present;  // another folder made beside it, or none
        std::string typed;
        std::uint16_t error;
        std::string created;  // below the fresh folder
    } cases[] = {
        {"x/a\\b", "x/a/b", "board.app", opened, "x/a\\b/BOARD.APP"},
        {"x/a\\b", "", "board.app", opened, "x/a\\b/BOARD.APP"},
        {"x/a\\b", "x/a/b", "..\\board.app", opened, "x/BOARD.APP"},
        {"x/a\\b", "x/a/b", "b\\board.app", path_not_found, ""},
        {"x/..\\..", "", "board.app", opened, "x/..\\../BOARD.APP"},
        {"x/..\\..", "", "..\\board.app", opened, "x/BOARD.APP"},
        {"x/\\", "", "board.app", opened, "x/\\/BOARD.APP"},
        {"x/.\\.", "", "board.app", opened, "x/.\\./BOARD.APP"},
        {"x/c:\\dos", "", "board.app", opened, "x/c:\\dos/BOARD.APP"},
        {"x/a..b", "", "board.app", opened, "x/a..b/BOARD.APP"},
        {"x/nul", "", "board.app", opened, "x/nul/BOARD.APP"},
        {"x/CON.APP", "", "board.app", opened, "x/CON.APP/BOARD.APP"},
        {"x/lpt1", "", "..\\lpt1\\board.app", opened, "x/lpt1/BOARD.APP"},
        {"x/a;b[1]", "", "board.app", opened, "x/a;b[1]/BOARD.APP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.working + " + " + c.typed);
        TemporaryFolder directory;
        std::filesystem::create_directories(c.working);
        if (!c.present.empty()) std::filesystem::create_directories(c.present);
        std::filesystem::current_path(c.working);
        FileRig rig;
        const auto error = error_of([&] {
            rig.files.open_output(c.typed, 1);
            rig.files.close_all_files();
        });
        EXPECT_EQ(error.value_or(opened), c.error);
        const std::vector<std::string> expected =
            c.created.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.created};
        EXPECT_EQ(directory.files(), expected);
    }
}

// A name is checked before anything is opened with the writer's own rules:
// what they tell without opening or creating anything is refused with the
// number the writer's open gives it, and nothing is made; the rest passes,
// for the open to tell.
TEST(FileNames, CheckedBeforeOpeningAsTheWriterWould) {
    using namespace runtime::err;
    const struct {
        std::string typed;
        std::uint16_t error;
        bool screen;
        bool ports = false;
    } cases[] = {
        {"board.app", opened, true},
        {"Sub\\board.app", opened, true},
        {"MY.BOARD.APP", bad_file_name, true},
        {"*.APP", bad_file_name, true},
        {"sub\\...", bad_file_name, true},
        {"\\..\\X", bad_file_name, true},
        {"CON:", bad_file_name, true},
        {"D:board.app", device_unavailable, true},
        {"kybd:", bad_file_mode, true},
        {"pipe:", device_unavailable, true},
        {"LPT1:TEXT", bad_file_name, true},
        {"COM2:9600,Q,8,1", bad_file_name, true},
        {"NOSUCH\\BOARD.APP", path_not_found, true},
        {"sub\\nosuch\\x", path_not_found, true},
        {"FILE\\BOARD.APP", path_not_found, true},
        {"SCRN:", opened, true},
        {"CON", opened, true},
        {"SCRN:", device_unavailable, false},
        {"scrn:anything", device_unavailable, false},
        {"CON", device_unavailable, false},
        {"con.app", device_unavailable, false},
        {"sub\\CON", device_unavailable, false},
        {"cons:", opened, false},
        {"NUL", opened, false},
        // Ports and printers that are not there.
        {"LPT1:", device_unavailable, true},
        {"COM1:", device_unavailable, true},
        {"PRN", device_timeout, true},
        {"aux.txt", device_timeout, true},
        // Only opening tells whether one that is there works.
        {"LPT1:", opened, true, true},
        {"COM1:", opened, true, true},
        {"PRN", opened, true, true},
        // A folder is no file to write.
        {"sub", path_file_access_error, true},
        {"\\", path_file_access_error, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed + (c.screen ? "" : " (no screen)"));
        TemporaryFolder directory;
        std::filesystem::create_directory("sub");
        testing_support::write_file("FILE", "");
        FileRig rig;
        rig.file_system.ports_present = c.ports;
        runtime::FileTable files{rig.file_system, rig.console, rig.output, c.screen};
        EXPECT_EQ(error_of([&] { files.check_name(c.typed); }).value_or(opened), c.error);
        EXPECT_EQ(directory.files(), std::vector<std::string>{"FILE"});
        EXPECT_TRUE(rig.file_system.calls.empty());
        if (c.error != opened) {
            EXPECT_EQ(error_of([&] { files.open_output(c.typed, 1); }), c.error) << "the writer's open";
        }
    }
}

}  // namespace
