// Names that another user prepared, typed by the user the program runs as (a
// numeric user through setpriv; root plants what the other user would): a
// file or link planted in a shared folder. Each is refused at the prompt with
// 70 and nothing is written; a link of the user's own still works. And the
// descriptors' aliases without openat2.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/other_user.h"
#include "e2e/stage_helpers.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* strace = "/usr/bin/strace";
const std::string letter = read_file(fixture("letter.txt"));

// A shared folder (mode 1777) where another user made `board.app`, mode
// 0666: the victim who types BOARD.APP (matched without regard to case)
// would write the password into a file of theirs.
TEST(PlantedNames, AnotherUsersFileTakesNoLetter) {
    REQUIRE_OTHER_USERS();
    TemporaryFolder dir;
    own(dir.path(), 0, 01777);
    write_file(dir / "board.app", "planted");
    own(dir / "board.app", other_user, 0666);
    Session s(as_victim({APPLY_BINARY}));
    ASSERT_TRUE(reach_prompt(s)) << s.screen().text();
    expect_refused_at_the_prompt(s, "BOARD.APP", 70);
    struct stat status {};
    ASSERT_EQ(::stat((dir / "board.app").c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, other_user);
    EXPECT_EQ(status.st_mode & 07777, 0666u);
    EXPECT_EQ(read_file(dir / "board.app"), "planted");
    EXPECT_EQ(dir.entries(), std::set<std::string>{"board.app"});
}

struct PlantedLink {
    const char* case_name;
    const char* typed;
    // The link's name in the shared folder and its target in the victim's home.
    const char* link;
    const char* target;
    uid_t link_owner;
    int error;  // 0: the letter goes into the target
};

void PrintTo(const PlantedLink& c, std::ostream* out) { *out << c.case_name; }

class PlantedLinks : public ::testing::TestWithParam<PlantedLink> {};

// A group folder (mode 0777, no sticky bit: the kernel's own rule would not
// apply) where another user links a name into the victim's home.
TEST_P(PlantedLinks, AreFollowedOnlyWhenTheUsersOwn) {
    REQUIRE_OTHER_USERS();
    const PlantedLink& c = GetParam();
    TemporaryFolder dir;
    own(dir.path(), 0, 0777);
    const fs::path home = dir / "home";
    fs::create_directory(home);
    own(home, victim, 0755);
    write_file(home / ".profile", "the victim's profile");
    own(home / ".profile", victim, 0644);
    fs::create_symlink(home / c.target, dir / c.link);
    own(dir / c.link, c.link_owner, 0);
    Session s(as_victim({APPLY_BINARY}));
    ASSERT_TRUE(reach_prompt(s)) << s.screen().text();
    if (c.error != 0) {
        expect_refused_at_the_prompt(s, c.typed, c.error);
        EXPECT_EQ(read_file(home / ".profile"), "the victim's profile");
        EXPECT_EQ(dir.entries(), (std::set<std::string>{c.link, "home"}));
        EXPECT_TRUE(fs::exists(home / ".profile"));
        EXPECT_FALSE(fs::exists(home / c.target) && std::string(c.target) != ".profile") << "the link made its target";
        return;
    }
    s.send(std::string(c.typed) + "\r" + typed_answers());
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end) << "still running\n" << s.screen().text();
    EXPECT_TRUE(end->exited(0)) << end->describe() << "\n" << s.screen().text();
    EXPECT_EQ(read_file(home / c.target), letter);
    EXPECT_EQ(read_file(home / ".profile"), "the victim's profile");
}

INSTANTIATE_TEST_SUITE_P(Links, PlantedLinks,
                         ::testing::Values(PlantedLink{"IntoTheProfile", "board.app", "BOARD.APP", ".profile",
                                                       other_user, 70},
                                           PlantedLink{"ToAFileNotYetThere", "other.app", "OTHER.APP", "notyet.txt",
                                                       other_user, 70},
                                           PlantedLink{"OfTheUsersOwn", "mine.app", "MINE.APP", "mine.txt", victim, 0}),
                         [](const auto& info) { return std::string(info.param.case_name); });

struct WalkCase {
    const char* case_name;
    const char* typed;
    int error;  // 0: the letter is written
};

void PrintTo(const WalkCase& c, std::ostream* out) { *out << c.case_name; }

class WithoutOpenat2 : public ::testing::TestWithParam<WalkCase> {};

// A kernel without openat2 (strace makes it fail with ENOSYS): the walk of one
// component at a time finds the same, and refuses the same aliases.
TEST_P(WithoutOpenat2, TheWalkFindsTheSame) {
    if (!fs::exists(strace) ||
        std::system("strace -qq -o /dev/null -e inject=getpid:error=ENOSYS true >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "no strace fault injection here";
    }
    const WalkCase& c = GetParam();
    TemporaryFolder dir;
    fs::create_directory(dir / "REAL");
    fs::create_directory_symlink("REAL", dir / "SUB");
    fs::create_directory_symlink(dir.path(), dir / "REAL" / "UP");
    fs::create_symlink("LOOP", dir / "LOOP");
    Options options;
    options.binary = strace;
    options.arguments = {"-f", "-qq", "-o", "/dev/null", "-e", "inject=openat2:error=ENOSYS", APPLY_BINARY};
    options.environment = {"ASAN_OPTIONS=detect_leaks=0"};
    Session s(options);
    ASSERT_TRUE(reach_prompt(s));
    if (c.error != 0) {
        expect_refused_at_the_prompt(s, c.typed, c.error);
        EXPECT_EQ(dir.entries(), (std::set<std::string>{"LOOP", "REAL", "SUB"}));
        return;
    }
    s.send(std::string(c.typed) + "\r" + typed_answers());
    const std::optional<Ending> end = s.wait_exit();
    ASSERT_TRUE(end) << "still running\n" << s.screen().text();
    EXPECT_TRUE(end->exited(0)) << end->describe() << "\n" << s.screen().text();
    EXPECT_EQ(read_file(dir / "REAL" / "BOARD.APP"), letter);
}

INSTANTIATE_TEST_SUITE_P(
    Names, WithoutOpenat2,
    ::testing::Values(WalkCase{"StdoutAlias", "\\dev\\stdout", 70}, WalkCase{"DescriptorAlias", "\\dev\\fd\\0", 70},
                      WalkCase{"WorkingFolderAlias", "\\proc\\self\\cwd\\x.app", 70},
                      WalkCase{"LoopInThePath", "loop\\board.app", 75},
                      WalkCase{"ThroughLinks", "sub\\up\\sub\\board.app", 0}),
    [](const auto& info) { return std::string(info.param.case_name); });

}  // namespace
}  // namespace e2e
