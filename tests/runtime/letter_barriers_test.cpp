// Names that would lead the letter where its writer did not mean it to go:
// through a descriptor's alias in /proc, into another user's file, along
// another user's symbolic link. Each is refused as a write-protected disk
// (70), at the prompt's check and at the writer's open alike, and nothing is
// written, made or changed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "runtime/file_rig.h"

namespace {

namespace fs = std::filesystem;
using file_test::error_of;
using file_test::FileRig;
using runtime::err::permission_denied;
using testing_support::read_file;
using testing_support::TemporaryFolder;
using testing_support::write_file;

constexpr uid_t other_user = 4343;

// Both ways to the letter's file refuse the name with 70.
void expect_refused(const std::string& typed) {
    SCOPED_TRACE(typed);
    FileRig rig;
    EXPECT_EQ(error_of([&] { rig.files.check_name(typed); }), permission_denied);
    EXPECT_EQ(error_of([&] { rig.files.open_output(typed, 1); }), permission_denied);
    EXPECT_TRUE(rig.file_system.calls.empty()) << "written to";
}

// Files of another user can be planted by root alone.
bool can_plant() {
    if (::geteuid() == 0) return true;
    if (std::getenv("CI") != nullptr) ADD_FAILURE() << "CI runs as root";
    return false;
}

TEST(LetterBarriers, DescriptorAliasesAreRefused) {
    TemporaryFolder dir;
    write_file(dir / "DOOR.SYS", "the drop file");
    // A descriptor the process got read-only: its alias would reopen the file for writing.
    const int door = ::open((dir / "DOOR.SYS").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(door, 0);
    const std::string fd = std::to_string(door);
    const std::string pid = std::to_string(::getpid());
    for (const std::string& typed :
         {"\\dev\\fd\\" + fd, "\\proc\\self\\fd\\" + fd, "/proc/" + pid + "/fd/" + fd, "C:\\DEV\\FD\\" + fd,
          std::string("\\dev\\stdout"), std::string("\\dev\\stderr"), std::string("\\dev\\stdin"),
          std::string("\\proc\\self\\cwd\\x.app"), std::string("\\proc\\self\\root\\x.app"),
          std::string("\\proc\\self\\fd"), std::string("\\proc\\x.app")}) {
        expect_refused(typed);
    }
    ::close(door);
    EXPECT_EQ(read_file(dir / "DOOR.SYS"), "the drop file");
    EXPECT_EQ(dir.entries(), std::set<std::string>{"DOOR.SYS"});
    EXPECT_FALSE(fs::exists("/X.APP"));
}

// Planted under the name, in either case: the letter never goes into it.
TEST(LetterBarriers, AnotherUsersFileIsRefused) {
    if (!can_plant()) GTEST_SKIP() << "needs root to plant another user's file";
    TemporaryFolder dir;
    for (const char* planted : {"BOARD.APP", "board.app"}) {
        SCOPED_TRACE(planted);
        write_file(dir / planted, "planted");
        ASSERT_EQ(::chmod((dir / planted).c_str(), 0666), 0);
        ASSERT_EQ(::chown((dir / planted).c_str(), other_user, other_user), 0);
        expect_refused("board.app");
        struct stat status {};
        ASSERT_EQ(::stat((dir / planted).c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, other_user);
        EXPECT_EQ(status.st_mode & 07777, 0666u);
        EXPECT_EQ(read_file(dir / planted), "planted");
        fs::remove(dir / planted);
    }
}

// A link of the user's own, or of its folder's owner, is followed; one of
// anybody else is not, whether its target is there or not.
TEST(LetterBarriers, OnlyLinksOfTheUserOrTheFoldersOwnerAreFollowed) {
    if (!can_plant()) GTEST_SKIP() << "needs root to plant another user's link";
    TemporaryFolder dir;
    write_file(dir / "victim.txt", "the victim's own");
    const auto link = [&](const fs::path& at, const char* target, uid_t owner) {
        fs::create_symlink(target, at);
        ASSERT_EQ(::lchown(at.c_str(), owner, owner), 0);
    };
    link(dir / "BOARD.APP", "victim.txt", other_user);
    link(dir / "OTHER.APP", "notyet.txt", other_user);
    expect_refused("board.app");
    expect_refused("other.app");
    EXPECT_EQ(read_file(dir / "victim.txt"), "the victim's own");
    EXPECT_FALSE(fs::exists(dir / "notyet.txt"));

    link(dir / "MINE.APP", "mine.txt", ::geteuid());
    fs::create_directory(dir / "SHARED");
    ASSERT_EQ(::chown((dir / "SHARED").c_str(), other_user, other_user), 0);
    link(dir / "SHARED" / "ITS.APP", "../its.txt", other_user);
    for (const char* typed : {"mine.app", "shared\\its.app"}) {
        SCOPED_TRACE(typed);
        FileRig rig;
        rig.files.check_name(typed);
        rig.files.open_output(typed, 1);
        rig.files.file_write_line(1, "Dear Coordinator:");
        rig.files.close_all_files();
    }
    EXPECT_EQ(read_file(dir / "mine.txt"), "Dear Coordinator:\r\n");
    EXPECT_EQ(read_file(dir / "its.txt"), "Dear Coordinator:\r\n");
}

}  // namespace
