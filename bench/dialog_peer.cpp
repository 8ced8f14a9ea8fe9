#include "bench/dialog_peer.h"

#include <cstdlib>
#include <fstream>
#include <string_view>
#include <utility>

#include <unistd.h>

#include "bench/job.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

std::string shell_quoted(std::string_view text) {
    std::string out = "'";
    for (const char ch : text) out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return out + "'";
}

std::optional<fs::path> find_in_path(std::string_view name) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path != nullptr ? path : "/usr/bin:/bin";
    for (;;) {
        const std::size_t colon = rest.find(':');
        const fs::path candidate = fs::path(rest.substr(0, colon)) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        if (colon == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(colon + 1);
    }
}

// Where an ASCII text stands on the screen, rows and columns from 1.
std::optional<std::pair<int, int>> find_text(const e2e::VtScreen& v, std::string_view text) {
    const int width = static_cast<int>(text.size());
    for (int row = 1; row <= v.rows(); ++row) {
        for (int column = 1; column + width - 1 <= v.columns(); ++column) {
            bool match = true;
            for (int i = 0; i < width && match; ++i) {
                match = v.cell(row, column + i).ch == static_cast<unsigned char>(text[static_cast<std::size_t>(i)]);
            }
            if (match) return std::pair{row, column};
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> write_dialog_script(const fs::path& dir) {
    const std::optional<fs::path> dialog = find_in_path("dialog");
    if (!dialog) return std::nullopt;
    // Sizes 0: dialog fits the box to the sixteen rows itself.
    std::string command = "exec " + shell_quoted(dialog->string()) + " --form 'Quorvane Application' 0 60 0";
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const std::string y = std::to_string(i + 1);
        command += ' ';
        command += shell_quoted(labels[i]);
        command += " " + y + " 1 '' " + y + " 16 40 255";
    }
    const fs::path script = dir / "dialog-form.sh";
    std::ofstream(script) << "#!/bin/sh\n" << command << "\n";
    fs::permissions(script, fs::perms::owner_all);
    return script.string();
}

bool dialog_form_ready(const e2e::VtScreen& v) {
    const auto first = find_text(v, labels.front());
    if (!first || !find_text(v, labels.back())) return false;
    const int field_column = first->second + static_cast<int>(labels.front().size()) + 1;
    return v.cursor_visible() && v.cursor_row() == first->first && v.cursor_column() == field_column;
}

}  // namespace bench
