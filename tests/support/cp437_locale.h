#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace testing_support {

// A locale whose character set is code page 437, made by localedef in a
// folder of its own for as long as the object lives.
class Cp437Locale {
public:
    static constexpr const char* name = "C.IBM437";

    Cp437Locale() {
        std::string folder = "/tmp/aplocXXXXXX";
        if (::mkdtemp(folder.data()) == nullptr) return;
        folder_ = folder;
        const std::string command = "localedef -i C -f IBM437 " + (folder_ / name).string() + " >/dev/null 2>&1";
        made_ = std::system(command.c_str()) == 0 && std::filesystem::exists(folder_ / name);
    }
    ~Cp437Locale() {
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }
    Cp437Locale(const Cp437Locale&) = delete;
    Cp437Locale& operator=(const Cp437Locale&) = delete;

    // False where it cannot be made (no localedef, no locales data).
    bool made() const { return made_; }
    // The environment entry under which a program finds the locale.
    std::string environment() const { return "LOCPATH=" + folder_.string(); }

private:
    std::filesystem::path folder_;
    bool made_ = false;
};

}  // namespace testing_support
