#pragma once

// Runs of the real binary as a user other than the tests' own (a numeric user
// through setpriv), among files root plants for another user still.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/harness.h"

namespace e2e {

constexpr uid_t victim = 4242;
constexpr uid_t other_user = 4343;

// Why the run as another user cannot be made here; empty when it can.
inline std::string cannot_switch_users() {
    if (::geteuid() != 0) return "needs root to run as another user and plant files of a third";
    if (!std::filesystem::exists("/usr/bin/setpriv")) return "no setpriv";
    return {};
}

// Skips the test where it cannot run; on CI, which runs as root, fails it.
#define REQUIRE_OTHER_USERS()                                                  \
    do {                                                                       \
        const std::string why = ::e2e::cannot_switch_users();                  \
        if (why.empty()) break;                                                \
        if (std::getenv("CI") != nullptr) FAIL() << why << ": CI runs as root"; \
        GTEST_SKIP() << why;                                                   \
    } while (false)

// Gives `path` to `user` (a link itself, not its target) and, unless it is a link, `mode`.
inline void own(const std::filesystem::path& path, uid_t user, mode_t mode) {
    ASSERT_EQ(::lchown(path.c_str(), user, user), 0) << path;
    if (!std::filesystem::is_symlink(path)) {
        ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
    }
}

// `command` run as the victim, with none of root's groups kept.
inline Options as_victim(const std::vector<std::string>& command) {
    Options options;
    options.binary = "/usr/bin/setpriv";
    options.arguments = {"--reuid=" + std::to_string(victim), "--regid=" + std::to_string(victim), "--clear-groups"};
    options.arguments.insert(options.arguments.end(), command.begin(), command.end());
    return options;
}

}  // namespace e2e
