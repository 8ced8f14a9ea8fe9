// The key's way: the program's source files that a typed key passes through,
// from the poll that reports it to the write of its echo. The real binary
// runs twice under valgrind's callgrind in an 80x25 pty, from the title to the
// form's first field, where N characters are typed one at a time in the first
// run and N + K in the second, each awaited on screen; then Ctrl-C ends it.
// A function is on the way when it was called at least K times more in the
// second run (once a key at least); the files are those of the program's own
// folders (apply/, console/, runtime/, host/), a header and its .cpp as one.
//
// Usage: bench_key_path [N K]   (default 4 24; N + K up to 31, a field's width)

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <string_view>

#include <unistd.h>

#include "bench/typist.h"
#include "e2e/harness.h"
#include "support/files.h"

namespace {

using namespace std::chrono_literals;

bool cursor_at(const e2e::VtScreen& v, int row, int column) {
    return v.cursor_visible() && v.cursor_row() == row && v.cursor_column() == column;
}

// Says what went wrong; `return fail(...)` from a function with a bool result.
bool fail(const char* what) {
    std::fprintf(stderr, "bench_key_path: %s\n", what);
    return false;
}

// The run under callgrind, `typed` characters into the first field.
bool run(const std::string& out_file, int typed) {
    e2e::Options options;
    options.binary = VALGRIND_BINARY;
    options.arguments = {"--tool=callgrind", "--log-file=" + out_file + ".log", "--callgrind-out-file=" + out_file,
                         APPLY_BINARY};
    e2e::Session s(options);
    if (!s.wait_for_text("Quorvane Application", 60s)) return fail("no title screen");
    s.send("x");
    if (!s.wait_until([&] { return cursor_at(s.screen(), 2, 2); }, 60s)) return fail("no file-name prompt");
    s.send("KEYS.APP\r");
    if (!s.wait_until([&] { return cursor_at(s.screen(), 4, 21); }, 60s)) return fail("no form");
    bench::Typist typist(s);
    for (int i = 0; i < typed; ++i) {
        if (!typist.type(static_cast<char>('a' + i % 26))) return fail("no echo");
    }
    s.send("\x03");
    // The break's exit pause drops the keys typed before it waits for one.
    if (!s.wait_for_text("Hit any key", 60s) || !s.wait_until([&] { return s.waiting_for_input(); }, 60s)) {
        return fail("no exit pause after the break");
    }
    s.send("x");
    return s.wait_exit(60s) ? true : fail("no end");
}

struct Function {
    std::string file;
    std::string name;
    long long calls = 0;
};

// "(id) name" or "(id)": the name is given the first time only.
std::string named(std::map<std::string, std::string>& names, std::string_view text) {
    const std::size_t close = text.find(')');
    const std::string id(text.substr(0, close + 1));
    if (close + 1 < text.size()) names[id] = std::string(text.substr(close + 2));
    return names[id];
}

// "ns::f<...>" of "ns::f<T (int)>(char) const": the name without its
// template's arguments and its parameters.
std::string short_name(const std::string& name) {
    std::string shown;
    int depth = 0;
    for (const char c : name) {
        if (c == '(' && depth == 0) break;
        if (c == '<' && depth++ == 0) shown += "<...>";
        if (c == '>') --depth;
        else if (depth == 0) shown += c;
    }
    return shown;
}

// Each function of callgrind's output by its name: its file, how often it
// was called.
std::map<std::string, Function> functions(const std::string& out_file) {
    std::map<std::string, std::string> files, names;
    std::map<std::string, Function> found;
    std::string file, callee;
    std::ifstream in(out_file);
    for (std::string line; std::getline(in, line);) {
        const std::string_view text(line);
        if (text.starts_with("fl=")) {
            file = named(files, text.substr(3));
        } else if (text.starts_with("fi=") || text.starts_with("fe=") || text.starts_with("cfi=") ||
                   text.starts_with("cfl=")) {
            named(files, text.substr(text.find('=') + 1));
        } else if (text.starts_with("fn=")) {
            Function& function = found[named(names, text.substr(3))];
            if (function.file.empty()) function.file = file;
        } else if (text.starts_with("cfn=")) {
            callee = named(names, text.substr(4));
        } else if (text.starts_with("calls=")) {
            found[callee].calls += std::atoll(line.c_str() + 6);
        }
    }
    for (auto& [name, function] : found) function.name = short_name(name);
    return found;
}

// "host/link/event_loop" for a file of the program's own folders, as the
// debugging information names it (from the build folder, a header through the
// include folder of its layer: ./layers/console/console/frame.h); empty for
// another.
std::string source_of(std::string path) {
    while (path.starts_with("./")) path.erase(0, 2);
    if (path.starts_with("layers/")) path.erase(0, path.find('/', 7) + 1);
    for (const std::string_view folder : {"apply/", "console/", "runtime/", "host/"}) {
        if (path.starts_with(folder)) return path.substr(0, path.rfind('.'));
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    const int typed = argc > 2 ? std::atoi(argv[1]) : 4;
    const int more = argc > 2 ? std::atoi(argv[2]) : 24;
    if (::access(VALGRIND_BINARY, X_OK) != 0) {
        std::fprintf(stderr, "bench_key_path: no %s (scripts/deps.sh valgrind installs it)\n", VALGRIND_BINARY);
        return 1;
    }
    const testing_support::TemporaryFolder folder;
    const std::string fewer_out = (folder / "fewer.out").string();
    const std::string more_out = (folder / "more.out").string();
    if (!run(fewer_out, typed) || !run(more_out, typed + more)) return 1;
    const std::map<std::string, Function> before = functions(fewer_out);
    // Each file on the way, with the function of it called most often a key.
    std::map<std::string, std::pair<std::string, double>> way;
    for (const auto& [key, function] : functions(more_out)) {
        const std::string source = source_of(function.file);
        const auto was = before.find(key);
        const long long grown = function.calls - (was == before.end() ? 0 : was->second.calls);
        if (source.empty() || grown < more) continue;
        const double per_key = static_cast<double>(grown) / more;
        auto& [most, most_per_key] = way[source];
        if (per_key > most_per_key) most = function.name, most_per_key = per_key;
    }
    std::printf("%zu files on the way of a typed key (%d and %d characters typed):\n", way.size(), typed,
                typed + more);
    for (const auto& [source, most] : way) {
        std::printf("  %-34s %5.1f calls a key  %s\n", source.c_str(), most.second, most.first.c_str());
    }
    return 0;
}
