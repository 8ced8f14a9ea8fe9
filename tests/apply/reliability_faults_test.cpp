// Faults of the file system while the letter is written: what the user sees
// (the program's report under the status box, no exit pause) and what is on
// the disk afterwards, on the real file system of the host.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <string>

#include "apply/application_writer.h"
#include "apply/form_screen.h"
#include "letter_fixture.h"
#include "stage_rig.h"
#include "support/lock_holder.h"
#include "support/non_regular_files.h"

namespace {

using apply_test::letter_with;
using apply_test::on;
using apply_test::StageRig;
using testing_support::read_file;
using testing_support::write_file;
namespace fs = std::filesystem;

// Sixteen answers of 60 characters: a letter of 1388 bytes, three buffers.
apply::ApplicationAnswers long_answers() {
    apply::ApplicationAnswers answers;
    for (std::size_t i = 0; i < answers.size(); ++i) answers[i] = std::string(60, static_cast<char>('a' + i));
    return answers;
}

// The largest file the process may write, for as long as the object lives. A
// write that would cross it is cut short, as on a full disk; one that starts
// at it fails (and SIGXFSZ, which would end the process, is ignored here).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, previous_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previous_handler_);
    }

private:
    rlimit previous_{};
    void (*previous_handler_)(int) = nullptr;
};

// As an ordinary user while the object lives, when the tests run as root
// (whom no file's permissions stop).
class OrdinaryUser {
public:
    OrdinaryUser() : was_root_(::geteuid() == 0) {
        if (was_root_) {
            EXPECT_EQ(::seteuid(65534), 0);
        }
    }
    ~OrdinaryUser() {
        if (was_root_) {
            EXPECT_EQ(::seteuid(0), 0);
        }
    }

private:
    bool was_root_;
};

struct Fault {
    const char* name;
    std::string file_name;
    int error;
    // Makes the fault, around the writer.
    std::function<void(StageRig&, const std::function<void()>& write)> around;
    // Checks what the disk holds afterwards.
    std::function<void(const StageRig&)> on_disk;
    // The status box's text: the fault met the close when it shows "Finished Application".
    std::string status = "Thanks for applying ";
};

void plain(StageRig&, const std::function<void()>& write) { write(); }

void nothing_written(const StageRig& rig) { EXPECT_TRUE(rig.folder.entries().empty()); }

void old_letter_kept(const StageRig& rig) {
    EXPECT_EQ(rig.folder.entries(), std::set<std::string>{"BOARD.APP"});
    EXPECT_EQ(read_file(rig.folder / "BOARD.APP"), "old letter");
}

const Fault faults[] = {
    // The disk takes 1000 of the letter's bytes: one full buffer and part of the next.
    {"DiskFull", "board.app", 61,
     [](StageRig&, const std::function<void()>& write) {
         const FileSizeLimit limit(1000);
         write();
     },
     [](const StageRig& rig) {
         EXPECT_EQ(read_file(rig.folder / "BOARD.APP"), letter_with(long_answers()).substr(0, 1000));
     }},
    // A limit at the end of the second buffer: the last, written at close, takes nothing.
    {"DiskFullAtABufferEnd", "board.app", 61,
     [](StageRig&, const std::function<void()>& write) {
         const FileSizeLimit limit(1024);
         write();
     },
     [](const StageRig& rig) {
         EXPECT_EQ(read_file(rig.folder / "BOARD.APP"), letter_with(long_answers()).substr(0, 1024));
     },
     "Finished Application"},
    {"FullDevice", "\\DEV\\FULL", 57, plain, nothing_written},
    {"ReadOnlyFile", "board.app", 75,
     [](StageRig& rig, const std::function<void()>& write) {
         write_file(rig.folder / "BOARD.APP", "old letter");
         fs::permissions(rig.folder.path(), fs::perms(0755));
         fs::permissions(rig.folder / "BOARD.APP", fs::perms(0444));
         // The user's own file: another's is refused before its mode counts.
         if (::geteuid() == 0) {
             EXPECT_EQ(::chown((rig.folder / "BOARD.APP").c_str(), 65534, 65534), 0);
         }
         const OrdinaryUser user;
         write();
     },
     old_letter_kept},
    {"DirectoryAsTheName", "board.app", 75,
     [](StageRig& rig, const std::function<void()>& write) {
         fs::create_directory(rig.folder / "BOARD.APP");
         write();
     },
     [](const StageRig& rig) {
         EXPECT_TRUE(fs::is_empty(rig.folder / "BOARD.APP"));
     }},
    {"NoSuchDrive", "D:board.app", 68, plain, nothing_written},
    // The cut before the first buffer fails: the old file stays whole.
    {"FailedTruncation", "board.app", 57,
     [](StageRig& rig, const std::function<void()>& write) {
         write_file(rig.folder / "BOARD.APP", std::string(2000, 'o'));
         rig.file_system.truncate_error = EIO;
         write();
     },
     [](const StageRig& rig) {
         EXPECT_EQ(read_file(rig.folder / "BOARD.APP"), std::string(2000, 'o'));
     }},
    // A pipe is no disk file, whether someone reads it or not.
    {"PipeWithAReader", "board.app", 75,
     [](StageRig& rig, const std::function<void()>& write) {
         testing_support::Fifo pipe(rig.folder / "BOARD.APP");
         write();
         EXPECT_EQ(pipe.drain(), "");
     },
     [](const StageRig& rig) { EXPECT_TRUE(fs::is_fifo(rig.folder / "BOARD.APP")); }},
    {"PipeWithoutAReader", "board.app", 75,
     [](StageRig& rig, const std::function<void()>& write) {
         const testing_support::Fifo pipe(rig.folder / "BOARD.APP", false);
         write();
     },
     [](const StageRig& rig) { EXPECT_TRUE(fs::is_fifo(rig.folder / "BOARD.APP")); }},
    {"LockedByAnotherRun", "board.app", 70,
     [](StageRig& rig, const std::function<void()>& write) {
         write_file(rig.folder / "BOARD.APP", "old letter");
         const testing_support::LockHolder holder(rig.folder / "BOARD.APP");
         write();
     },
     old_letter_kept},
};

void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.name; }

class WriterFault : public testing::TestWithParam<Fault> {};

TEST_P(WriterFault, ReportsItsNumberUnderTheStatusBoxAndLosesNothingElse) {
    const Fault& fault = GetParam();
    StageRig rig;
    fault.around(rig, [&] {
        EXPECT_EQ(rig.run_with_trap([&] {
            apply::form_screen(rig.services);
            apply::application_writer(rig.services, fault.file_name, long_answers());
        }), runtime::Outcome::failed);
    });

    EXPECT_EQ(rig.glyphs(9, 25, 53), "\xBA " + fault.status + "      \xBA");
    EXPECT_EQ(rig.glyphs(10, 1, 51), "An error has occured, Abnormal program termination.");
    EXPECT_TRUE(rig.all_in(on(14, 0), 10, 1, 51));
    EXPECT_EQ(rig.glyphs(11, 1, 42), "Please give this number to the author: " + std::to_string(fault.error) + " ");
    EXPECT_TRUE(rig.all_in(on(12, 0), 11, 39, 42));
    EXPECT_EQ(rig.console.get_cursor(), (console::CursorPosition{12, 1}));
    EXPECT_EQ(rig.terminal.unscripted_waits, 0) << "no exit pause after the program's own report";
    EXPECT_TRUE(rig.terminal.released);
    fault.on_disk(rig);
}

INSTANTIATE_TEST_SUITE_P(Faults, WriterFault, testing::ValuesIn(faults),
                         [](const auto& info) { return std::string(info.param.name); });

// A block device named as the file (here a loop device over a file of the
// test's own) is refused before anything is written to it.
TEST(WriterFaults, BlockDeviceIsRefusedUntouched) {
    StageRig rig;
    const std::string old_content(4096, 'o');
    {
        const std::optional<testing_support::LoopDevice> device =
            testing_support::LoopDevice::make(rig.folder / "backing", old_content);
        if (!device) GTEST_SKIP() << "no loop device can be made here (root and losetup)";
        std::string name = device->path();
        std::replace(name.begin(), name.end(), '/', '\\');
        EXPECT_EQ(rig.run_with_trap([&] {
            apply::form_screen(rig.services);
            apply::application_writer(rig.services, name, long_answers());
        }), runtime::Outcome::failed);
    }
    EXPECT_EQ(rig.glyphs(11, 1, 42), "Please give this number to the author: 75 ");
    EXPECT_TRUE(read_file(rig.folder / "backing") == old_content) << "the device was written";
}

}  // namespace
