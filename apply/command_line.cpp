#include "apply/command_line.h"

#include <cstdio>
#include <string_view>

namespace apply {
namespace {

constexpr std::string_view usage =
    "Usage: apply [-h | --help | --version]\n"
    "\n"
    "Fills in the Quorvane network's application form on this terminal (80x25,\n"
    "PC colours) and writes the answers as a letter to the network's coordinator\n"
    "into the file that it asks for.\n"
    "\n"
    "Keys: any key leaves the title screen; type the file name and each of the\n"
    "sixteen answers, each ended by Enter. Left, Right, Home, End, Ctrl-Left and\n"
    "Ctrl-Right move; Backspace and Del delete; Ctrl-End erases to the end, Esc\n"
    "the whole line; Insert switches insert mode; Ctrl-C or Ctrl-Break while a\n"
    "line is typed ends the run without a letter (on the title screen Ctrl-C is a\n"
    "key like any other). An empty file name ends it at once.\n"
    "\n"
    "The file name and the answers may instead come on standard input, one a line.\n"
    "Other arguments have no effect.\n"
    "\n"
    "The manual: man apply (in the source tree: man -l doc/apply.1).\n";

constexpr std::string_view version =
    "apply " APPLY_VERSION "\n"
    "Copyright (C) " APPLY_COPYRIGHT ".\n"
    "License MIT: <https://opensource.org/licenses/MIT>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

}  // namespace

std::optional<int> answer_command_line(int argc, const char* const argv[]) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const bool help = argument == "-h" || argument == "--help";
        if (!help && argument != "--version") continue;
        const std::string_view reply = help ? usage : version;
        if (std::fwrite(reply.data(), 1, reply.size(), stdout) == reply.size() && std::fflush(stdout) == 0) return 0;
        std::perror("apply: standard output");
        return 2;
    }
    return std::nullopt;
}

}  // namespace apply
