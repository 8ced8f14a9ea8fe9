// The real binary in an 80x25 pty (xterm-256color, C.UTF-8), read through
// the terminal emulator; each figure beside its bound and beside a peer doing
// the same job (dialog --form with the same sixteen labels and answers).
// Prints one table in Markdown.
//
// Usage: bench_apply [runs]   (whole runs typed ahead, each program; default 20)

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sched.h>
#include <unistd.h>

#include "bench/dialog_peer.h"
#include "bench/job.h"
#include "bench/least_bytes.h"
#include "bench/slow_line.h"
#include "bench/system_calls.h"
#include "bench/typist.h"
#include "bench/whole_run.h"
#include "e2e/harness.h"
#include "support/files.h"

namespace {

using namespace std::chrono;
using Clock = steady_clock;
namespace fs = std::filesystem;
using bench::answers;

constexpr int first_answer_row = 4;
constexpr int answer_column = 21;

struct Spread {
    double median = 0, p99 = 0, mean = 0;
};

Spread spread(std::vector<double> values) {
    Spread s;
    if (values.empty()) return s;
    std::sort(values.begin(), values.end());
    // Nearest rank.
    const auto rank = [&](double p) {
        const auto i = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size())));
        return values[std::clamp<std::size_t>(i, 1, values.size()) - 1];
    };
    s.median = rank(0.5);
    s.p99 = rank(0.99);
    for (const double v : values) s.mean += v;
    s.mean /= static_cast<double>(values.size());
    return s;
}

bool cursor_at(const e2e::VtScreen& v, int row, int column) {
    return v.cursor_visible() && v.cursor_row() == row && v.cursor_column() == column;
}

// Says what went wrong; `return fail(...)` from a function with an optional result.
std::nullopt_t fail(const char* what) {
    std::fprintf(stderr, "bench_apply: %s\n", what);
    return std::nullopt;
}

// CPU time of a process so far, in seconds: the scheduler's count, in ns.
double cpu_seconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    double ns = 0;
    in >> ns;
    return ns / 1e9;
}

// ---- Typing one key at a time, into all three programs in turn ------------------

struct FormDraw {
    std::size_t bytes = 0;
    std::size_t least = 0;
};

struct Typed {
    bench::Typing echo, apply;
    std::optional<bench::Typing> peer;
    FormDraw apply_form;
    std::optional<FormDraw> peer_form;
    double echo_cpu_us = 0, apply_cpu_us = 0;  // CPU time per key
    std::optional<double> peer_cpu_us;
};

// Title, file name, form: returns at the first field ready, with the bytes
// from the file name's Enter to then.
std::optional<FormDraw> apply_to_form(e2e::Session& s, std::string_view file_name) {
    if (!s.wait_for_text("Quorvane Application")) return fail("apply: no title screen");
    s.send("x");
    if (!s.wait_until([&] { return cursor_at(s.screen(), 2, 2); })) return fail("apply: no file-name prompt");
    s.send(file_name);
    const int after_name = 2 + static_cast<int>(file_name.size());
    if (!s.wait_until([&] { return cursor_at(s.screen(), 2, after_name); })) return fail("apply: no file name");
    const std::size_t mark = s.output().size();
    s.send("\r");
    if (!s.wait_until([&] { return cursor_at(s.screen(), first_answer_row, answer_column); })) {
        return fail("apply: no form");
    }
    return FormDraw{s.output().size() - mark, bench::least_bytes(s.screen())};
}

// The raw echo, started and ready for keys; none when it did not start.
std::unique_ptr<e2e::Session> raw_echo() {
    e2e::Options options;
    options.binary = RAW_ECHO_BINARY;
    auto echo = std::make_unique<e2e::Session>(options);
    if (echo->wait_for_text("ready")) return echo;
    fail("raw echo did not start");
    return nullptr;
}

// The same 500 characters typed into a trivial raw echo, apply and dialog,
// one key into each in turn, so that all three meet the same machine.
std::optional<Typed> type_in_turn(const std::optional<std::string>& dialog_script) {
    Typed typed;
    const std::unique_ptr<e2e::Session> echo_session = raw_echo();
    if (!echo_session) return std::nullopt;
    e2e::Session& echo = *echo_session;
    e2e::Session app;
    const std::optional<FormDraw> form = apply_to_form(app, "TYPED.APP");
    if (!form) return std::nullopt;
    typed.apply_form = *form;
    std::unique_ptr<e2e::Session> peer;
    if (dialog_script) {
        e2e::Options options;
        options.binary = *dialog_script;
        peer = std::make_unique<e2e::Session>(options);
        if (!peer->wait_until([&] { return bench::dialog_form_ready(peer->screen()); })) {
            return fail("dialog: no form");
        }
        typed.peer_form = FormDraw{peer->output().size(), bench::least_bytes(peer->screen())};
    }

    bench::Typist echo_typist(echo), app_typist(app);
    std::optional<bench::Typist> peer_typist;
    if (peer) peer_typist.emplace(*peer);
    // CPU time per key, of each program, counted up to the last Enter.
    const auto cpu_now = [&] {
        return std::array<double, 3>{cpu_seconds(echo.pid()), cpu_seconds(app.pid()),
                                     peer ? cpu_seconds(peer->pid()) : 0.0};
    };
    const std::array<double, 3> cpu_before = cpu_now();
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const int peer_row = peer ? peer->screen().cursor_row() : 0;
        for (const char ch : answers[i]) {
            if (!echo_typist.type(ch)) return fail("raw echo: no echo");
            if (!app_typist.type(ch)) return fail("apply: no echo");
            if (peer_typist && !peer_typist->type(ch)) return fail("dialog: no echo");
        }
        const bool last = i + 1 == answers.size();
        if (last) {
            const std::array<double, 3> cpu_after = cpu_now();
            const double keys = static_cast<double>(bench::typed_total);
            typed.echo_cpu_us = (cpu_after[0] - cpu_before[0]) * 1e6 / keys;
            typed.apply_cpu_us = (cpu_after[1] - cpu_before[1]) * 1e6 / keys;
            if (peer) typed.peer_cpu_us = (cpu_after[2] - cpu_before[2]) * 1e6 / keys;
        }
        echo_typist.press([&] { echo.send("\r"); }, [&] { return echo.screen().cursor_column() == 1; });
        const int next_row = first_answer_row + static_cast<int>(i) + 1;
        if (!app_typist.press([&] { app.send("\r"); },
                              [&] { return last ? !app.running() : cursor_at(app.screen(), next_row, answer_column); })) {
            return fail("apply: Enter did not go to the next field");
        }
        if (peer_typist) {
            // The next field by its own key; Enter at the last ends the form.
            const bool moved = last ? peer_typist->press([&] { peer->send("\r"); }, [&] { return !peer->running(); })
                                    : peer_typist->press([&] { peer->key("Down"); },
                                                         [&] { return peer->screen().cursor_row() == peer_row + 1; });
            if (!moved) return fail("dialog: no next field");
        }
    }
    typed.echo = echo_typist.typing();
    typed.apply = app_typist.typing();
    if (peer_typist) typed.peer = peer_typist->typing();
    echo.send("\x04");
    echo.wait_exit();
    app.wait_exit();
    if (peer) peer->wait_exit();
    return typed;
}

// ---- Title screen at rest ----------------------------------------------------------

struct Rest {
    double cpu_share = 0;  // CPU seconds per second
    double bytes_per_second = 0;
    double least_cpu_share = 0;  // the raw spinner's, at the same rate and size of frames
};

// An empty file name ends the run.
void end_at_the_prompt(e2e::Session& s) {
    s.send("x");
    s.wait_until([&] { return cursor_at(s.screen(), 2, 2); });
    s.send("\r");
    s.wait_exit();
}

// The title spinning for `seconds` beside the raw spinner writing frames of
// the same size at the same rate, both measured over the same time.
std::optional<Rest> title_at_rest(double seconds) {
    e2e::Session s;
    if (!s.wait_for_text("Quorvane Application")) return fail("apply: no title screen");
    s.pump(500ms);
    const std::size_t settled = s.output().size();
    const auto second_start = Clock::now();
    s.pump(1s);
    const double rate = static_cast<double>(s.output().size() - settled) /
                        duration<double>(Clock::now() - second_start).count();
    e2e::Options options;
    options.binary = RAW_SPINNER_BINARY;
    options.arguments = {std::to_string(static_cast<long>(rate / 60 + 0.5))};
    e2e::Session least(options);
    // Both read in turns, so that neither waits on a full terminal.
    const auto pump_both = [&](Clock::duration length) {
        const auto end = Clock::now() + length;
        while (Clock::now() < end) {
            s.pump(10ms);
            least.pump(10ms);
        }
    };
    if (!least.wait_for_text("ready")) return fail("raw spinner did not start");
    pump_both(500ms);

    const double cpu_before = cpu_seconds(s.pid());
    const double least_before = cpu_seconds(least.pid());
    const std::size_t bytes_before = s.output().size();
    const auto start = Clock::now();
    pump_both(duration_cast<milliseconds>(duration<double>(seconds)));
    const double elapsed = duration<double>(Clock::now() - start).count();
    Rest rest;
    rest.cpu_share = (cpu_seconds(s.pid()) - cpu_before) / elapsed;
    rest.least_cpu_share = (cpu_seconds(least.pid()) - least_before) / elapsed;
    rest.bytes_per_second = static_cast<double>(s.output().size() - bytes_before) / elapsed;
    least.send("x");
    least.wait_exit();
    end_at_the_prompt(s);
    return rest;
}

struct Frames {
    double bytes = 0;  // per spinner frame, mean
    double least = 0;  // the least that draws it, mean
};

// Each spinner frame as it reaches the screen (the output grows, a refresh
// after the last frame): the bytes written for it beside the least that takes
// the screen before it to the screen after it (bench::least_change_bytes).
std::optional<Frames> title_frames(Clock::duration length) {
    e2e::Session s;
    if (!s.wait_for_text("Quorvane Application")) return fail("apply: no title screen");
    s.pump(500ms);
    bench::Shown before = bench::shown(s.screen());
    std::size_t seen = s.output().size();
    std::size_t bytes = 0;
    std::size_t least = 0;
    int frames = 0;
    for (const auto end = Clock::now() + length; Clock::now() < end;) {
        s.pump(1ms);
        if (s.output().size() == seen) continue;
        bench::Shown after = bench::shown(s.screen());
        bytes += s.output().size() - seen;
        least += bench::least_change_bytes(before, after);
        ++frames;
        seen = s.output().size();
        before = std::move(after);
    }
    end_at_the_prompt(s);
    if (frames == 0 || least == 0) return fail("apply: no spinner frames");
    return Frames{static_cast<double>(bytes) / frames, static_cast<double>(least) / frames};
}

// ---- Whole runs typed ahead ----------------------------------------------------------

struct Costs {
    Spread wall_ms, cpu_ms, maxrss_kb;
    int done = 0;
    int failed = 0;
};

Costs repeat(int runs, const std::function<bench::Cost()>& run) {
    std::vector<double> wall, cpu, rss;
    Costs costs;
    for (int i = 0; i < runs; ++i) {
        const bench::Cost c = run();
        if (!c.ok) {
            ++costs.failed;
            continue;
        }
        ++costs.done;
        wall.push_back(c.wall_ms);
        cpu.push_back(c.cpu_ms);
        rss.push_back(c.maxrss_kb);
    }
    costs.wall_ms = spread(wall);
    costs.cpu_ms = spread(cpu);
    costs.maxrss_kb = spread(rss);
    return costs;
}

Costs apply_whole_runs(int runs) {
    std::string keys = "xAHEAD.APP\r";
    for (const std::string& answer : answers) keys += answer + "\r";
    return repeat(runs, [&] {
        fs::remove("AHEAD.APP");
        return bench::whole_run({}, keys, bench::terminal_taken, [](e2e::Session&) {
            const std::string letter = testing_support::read_file("AHEAD.APP");
            return std::count(letter.begin(), letter.end(), '\n') == 20 &&
                   letter.find("Hub?               : " + answers.back() + "\r\n") != std::string::npos;
        });
    });
}

Costs dialog_whole_runs(int runs, const std::string& script) {
    std::string keys;
    for (const std::string& answer : answers) keys += answer + "\033OB";  // Down, as the keypad sends it
    keys.replace(keys.size() - 3, 3, "\r");
    e2e::Options options;
    options.binary = script;
    return repeat(runs, [&] {
        // Keys typed while dialog starts are lost now and then (a quarter of
        // the runs here), so they go once its form is drawn. It writes the
        // answers to standard error, the terminal, as it ends.
        const auto form_up = [](e2e::Session& s) { return bench::dialog_form_ready(s.screen()); };
        return bench::whole_run(options, keys, form_up, [](e2e::Session& s) {
            return s.output().find(answers.back()) != std::string::npos;
        });
    });
}

// ---- Input already waiting ---------------------------------------------------------

constexpr int settle_runs = 5;

// Milliseconds from sending `keys` at once until `settled` holds.
std::optional<double> settle_ms(e2e::Session& s, const std::string& keys, const std::function<bool()>& settled) {
    const auto start = Clock::now();
    s.send(keys);
    if (!s.wait_until(settled, 30s)) return std::nullopt;
    return duration<double, std::milli>(Clock::now() - start).count();
}

// 20 KB pasted into the first field (letters, a Backspace after every 31),
// then Enter: until the cursor waits in the second. Once the line is full,
// each Backspace and the letters after it change the same cell again. The
// slowest of the runs.
std::optional<double> paste_into_field() {
    std::string keys;
    while (keys.size() < 20 * 1024) keys += keys.size() % 32 == 31 ? '\x7f' : static_cast<char>('a' + keys.size() % 26);
    keys += '\r';
    std::vector<double> ms;
    for (int i = 0; i < settle_runs; ++i) {
        e2e::Session s;
        if (!apply_to_form(s, "PASTE.APP")) return std::nullopt;
        const std::optional<double> t =
            settle_ms(s, keys, [&] { return cursor_at(s.screen(), first_answer_row + 1, answer_column); });
        if (!t) return fail("apply: the paste did not settle");
        ms.push_back(*t);
    }
    return *std::max_element(ms.begin(), ms.end());
}

// 300 names refused at the prompt (two items each), then an empty one: until
// the parting message shows. The slowest of the runs.
std::optional<double> malformed_names() {
    std::string keys;
    for (int i = 0; i < 300; ++i) keys += "a,b\r";
    keys += '\r';
    std::vector<double> ms;
    for (int i = 0; i < settle_runs; ++i) {
        e2e::Session s;
        if (!s.wait_for_text("Quorvane Application")) return fail("apply: no title screen");
        s.send("x");
        if (!s.wait_until([&] { return cursor_at(s.screen(), 2, 2); })) return fail("apply: no file-name prompt");
        const std::optional<double> t =
            settle_ms(s, keys, [&] { return s.screen().text().find("Your loss.") != std::string::npos; });
        if (!t) return fail("apply: the names did not settle");
        ms.push_back(*t);
        s.wait_exit();
    }
    return *std::max_element(ms.begin(), ms.end());
}

// ---- System calls, counted by strace attached to the program --------------------

struct Calls {
    double per_key = 0, echo_per_key = 0;  // medians over the keys
    double per_frame = 0;                  // mean over the spinner's frames
};

// Keys typed one at a time into a session already waiting for them, traced;
// the calls from each read of a key to the next, median.
std::optional<double> calls_per_key(e2e::Session& s, int keys) {
    bench::Typist typist(s);
    const std::optional<std::vector<std::string>> calls = bench::traced_calls(s.pid(), [&] {
        for (int i = 0; i < keys; ++i) {
            if (!typist.type(answers[0][static_cast<std::size_t>(i) % answers[0].size()])) return false;
        }
        return true;
    });
    if (!calls) return fail("strace could not count the calls of typed keys");
    return spread(bench::calls_per(*calls, "read")).median;
}

std::optional<Calls> system_calls() {
    constexpr int keys = 40;
    Calls counted;
    const std::unique_ptr<e2e::Session> echo_session = raw_echo();
    if (!echo_session) return std::nullopt;
    e2e::Session& echo = *echo_session;
    e2e::Session app;
    if (!apply_to_form(app, "CALLS.APP")) return std::nullopt;
    const std::optional<double> echo_calls = calls_per_key(echo, keys);
    const std::optional<double> app_calls = calls_per_key(app, keys);
    if (!echo_calls || !app_calls) return std::nullopt;
    counted.echo_per_key = *echo_calls;
    counted.per_key = *app_calls;
    echo.send("\x04");

    e2e::Session title;
    if (!title.wait_for_text("Quorvane Application")) return fail("apply: no title screen");
    title.pump(300ms);
    const std::optional<std::vector<std::string>> calls = bench::traced_calls(title.pid(), [&] {
        title.pump(2s);
        return true;
    });
    if (!calls) return fail("strace could not count the calls of the title screen");
    counted.per_frame = spread(bench::calls_per(*calls, "write")).mean;
    return counted;
}

struct Waiting {
    double paste_ms = 0;
    double names_ms = 0;
};

// ---- The table ------------------------------------------------------------------------

// One row: apply's figure, its bound, its goal and the peer's figure.
struct Row {
    std::string figure;
    const char* unit;  // printf pattern of the figures
    double apply = 0;
    std::optional<double> bound;
    std::string bound_note;
    std::string goal;
    std::optional<bool> met;
    std::optional<double> peer;
    std::string peer_note;
    bool shared = false;  // a row on which apply is to be ahead of the peer
};

std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

void print(const Row& r) {
    const auto mark = [](std::optional<bool> b) { return b ? (*b ? "yes" : "**no**") : "-"; };
    const std::string bound = r.bound ? format(r.unit, *r.bound) + r.bound_note : "-";
    const std::string ratio = r.bound && *r.bound > 0 ? format("%.2fx", r.apply / *r.bound) : "-";
    const std::string peer = r.peer ? format(r.unit, *r.peer) + r.peer_note : r.shared ? "n/a" : "-";
    const std::optional<bool> ahead = r.shared && r.peer ? std::optional(r.apply < *r.peer) : std::nullopt;
    std::printf("| %s | %s | %s | %s | %s | %s | %s | %s |\n", r.figure.c_str(), format(r.unit, r.apply).c_str(),
                bound.c_str(), ratio.c_str(), r.goal.c_str(), mark(r.met), peer.c_str(), mark(ahead));
}

// Seconds from a key after ten seconds of the title to the prompt's text, on
// a 2400 bps line.
struct SlowLine {
    double socket = 0;
    double door_pty = 0;
    double plain_pty = 0;
};

std::optional<SlowLine> slow_line(const fs::path& dir) {
    const fs::path drop_file = dir / "door32.sys";
    testing_support::write_file(drop_file, "0\n-1\n2400\nBench\n1\nAnn Example\nann\n50\n59\n1\n3\n");
    const std::optional<double> socket = bench::key_to_prompt_on_slow_line(bench::slow_socket());
    const std::optional<double> door_pty = bench::key_to_prompt_on_slow_line(bench::slow_door_pty(drop_file));
    const std::optional<double> plain_pty = bench::key_to_prompt_on_slow_line(bench::slow_plain_pty());
    if (!socket || !door_pty || !plain_pty) return std::nullopt;
    return SlowLine{*socket, *door_pty, *plain_pty};
}

std::vector<Row> table(const Typed& typed, const Rest& rest, const Frames& frames, const Costs& app_runs,
                       const Costs& peer_runs, const Waiting& waiting, const Calls& calls, const SlowLine& slow) {
    const Spread echo_us = spread(typed.echo.latency_us);
    const Spread app_us = spread(typed.apply.latency_us);
    const Spread app_bytes = spread(typed.apply.bytes);
    std::optional<Spread> peer_us, peer_bytes;
    if (typed.peer) {
        peer_us = spread(typed.peer->latency_us);
        peer_bytes = spread(typed.peer->bytes);
    }
    const auto of = [](const std::optional<Spread>& s, double Spread::*figure) {
        return s ? std::optional(*s.*figure) : std::nullopt;
    };
    const auto of_runs = [&](const Spread& s, double Spread::*figure, double scale = 1) {
        return peer_runs.done > 0 ? std::optional(s.*figure * scale) : std::nullopt;
    };
    const double form = static_cast<double>(typed.apply_form.bytes);
    const double least = static_cast<double>(typed.apply_form.least);
    std::optional<double> peer_form;
    std::string peer_form_note;
    if (typed.peer_form) {
        peer_form = static_cast<double>(typed.peer_form->bytes);
        const double peer_least = static_cast<double>(typed.peer_form->least);
        peer_form_note = format(" (%.2fx", *peer_form / peer_least) + format(" its least %.0f)", peer_least);
    }
    const double mib = 1.0 / 1024;
    return {
        {"echo latency of one typed key, median", "%.0f us", app_us.median, echo_us.median, " (raw echo)",
         "<= 1.05x", app_us.median <= 1.05 * echo_us.median, of(peer_us, &Spread::median), "", true},
        {"echo latency of one typed key, 99th percentile", "%.0f us", app_us.p99, echo_us.p99, " (raw echo)",
         "<= 3x", app_us.p99 <= 3 * echo_us.p99, of(peer_us, &Spread::p99), "", true},
        {"CPU time per typed key", "%.0f us", typed.apply_cpu_us, typed.echo_cpu_us, " (raw echo)", "<= 1.2x",
         typed.apply_cpu_us <= 1.2 * typed.echo_cpu_us, typed.peer_cpu_us, "", false},
        {"system calls per typed key, median", "%.0f", calls.per_key, calls.echo_per_key, " (raw echo)", "<= 3",
         calls.per_key <= 3, std::nullopt, "", false},
        {"terminal bytes per typed character, mean", "%.2f", app_bytes.mean, 1.0, "", "<= 2", app_bytes.mean <= 2,
         of(peer_bytes, &Spread::mean), "", true},
        {"terminal bytes per typed character, 99th percentile", "%.0f", app_bytes.p99, 1.0, "", "-", std::nullopt,
         of(peer_bytes, &Spread::p99), "", false},
        {"terminal bytes to draw the form screen", "%.0f", form, least, " (least)", "<= 1.3x", form <= 1.3 * least,
         peer_form, peer_form_note, true},
        {"title screen at rest, CPU (of one core)", "%.2f%%", 100 * rest.cpu_share, 100 * rest.least_cpu_share,
         " (raw spinner)", "<= 0.25%", rest.cpu_share <= 0.0025, std::nullopt, "", false},
        {"title screen at rest, system calls per spinner frame", "%.2f", calls.per_frame, std::nullopt, "", "<= 2",
         calls.per_frame <= 2, std::nullopt, "", false},
        {"title screen at rest, terminal bytes per spinner frame, mean", "%.2f", frames.bytes, frames.least,
         " (least)", "<= 1.1x", frames.bytes <= 1.1 * frames.least, std::nullopt, "", false},
        {"title screen at rest, terminal output", "%.0f B/s", rest.bytes_per_second, 0.0, "", "< 2048 B/s",
         rest.bytes_per_second < 2048, std::nullopt, "", false},
        {"whole run typed ahead, wall, median", "%.1f ms", app_runs.wall_ms.median, 2 * app_runs.cpu_ms.median,
         " (2x its CPU)", "<= 2x its CPU", app_runs.wall_ms.median <= 2 * app_runs.cpu_ms.median,
         of_runs(peer_runs.wall_ms, &Spread::median), "", true},
        {"whole run typed ahead, wall, 99th percentile", "%.1f ms", app_runs.wall_ms.p99, 2 * app_runs.cpu_ms.p99,
         " (2x its CPU)", "<= 2x its CPU", app_runs.wall_ms.p99 <= 2 * app_runs.cpu_ms.p99,
         of_runs(peer_runs.wall_ms, &Spread::p99), "", true},
        {"whole run typed ahead, CPU, median", "%.1f ms", app_runs.cpu_ms.median, std::nullopt, "", "< 50 ms",
         app_runs.cpu_ms.median < 50, of_runs(peer_runs.cpu_ms, &Spread::median), "", true},
        {"whole run typed ahead, CPU, 99th percentile", "%.1f ms", app_runs.cpu_ms.p99, std::nullopt, "", "< 50 ms",
         app_runs.cpu_ms.p99 < 50, of_runs(peer_runs.cpu_ms, &Spread::p99), "", true},
        {"whole run typed ahead, peak resident memory, median", "%.2f MiB", app_runs.maxrss_kb.median * mib,
         std::nullopt, "", "< 8 MiB", app_runs.maxrss_kb.median < 8192,
         of_runs(peer_runs.maxrss_kb, &Spread::median, mib), "", true},
        {"whole run typed ahead, peak resident memory, 99th percentile", "%.2f MiB", app_runs.maxrss_kb.p99 * mib,
         std::nullopt, "", "< 8 MiB", app_runs.maxrss_kb.p99 < 8192, of_runs(peer_runs.maxrss_kb, &Spread::p99, mib),
         "", true},
        {"20 KB pasted into a field and Enter, until settled, slowest of 5 runs", "%.1f ms", waiting.paste_ms,
         std::nullopt, "", "< 500 ms", waiting.paste_ms < 500, std::nullopt, "", false},
        {"300 malformed names at the prompt, until settled, slowest of 5 runs", "%.1f ms", waiting.names_ms,
         std::nullopt, "", "< 1000 ms", waiting.names_ms < 1000, std::nullopt, "", false},
        {"2400 bps line (read at 240 B/s), key after 10 s of title to the prompt's text: the caller's socket, "
         "4 KiB receive buffer",
         "%.2f s", slow.socket, std::nullopt, "", "< 1 s", slow.socket < 1, std::nullopt, "", false},
        {"the same through a door's pty, the drop file at 2400 bps", "%.2f s", slow.door_pty, std::nullopt, "",
         "< 1 s", slow.door_pty < 1, std::nullopt, "", false},
        {"the same through a pty outside door mode (no rate known: not paced)", "%.2f s", slow.plain_pty,
         std::nullopt, "", "-", std::nullopt, std::nullopt, "", false},
    };
}

}  // namespace

// The bench and every program it starts on the CPU it started on: each
// program meets the same core, and no wake-up crosses to another core, which
// on a virtual machine costs more or less from one run to the next.
int pin_to_one_cpu() {
    const int cpu = sched_getcpu();
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    return sched_setaffinity(0, sizeof set, &set) == 0 ? cpu : -1;
}

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const int cpu = pin_to_one_cpu();
    // The runs write their letters into a scratch working directory.
    const testing_support::TemporaryFolder dir;
    const std::optional<std::string> dialog = bench::write_dialog_script(dir.path());
    if (!dialog) std::fprintf(stderr, "dialog is not installed: no peer figures\n");
    std::fprintf(stderr, "typing %zu keys one at a time...\n", bench::typed_total);
    const std::optional<Typed> typed = type_in_turn(dialog);
    std::fprintf(stderr, "title screen at rest...\n");
    const std::optional<Rest> rest = title_at_rest(3.0);
    const std::optional<Frames> frames = title_frames(2s);
    std::fprintf(stderr, "whole runs typed ahead...\n");
    const Costs app_runs = apply_whole_runs(runs);
    std::fprintf(stderr, "a paste and malformed names...\n");
    const std::optional<double> paste_ms = paste_into_field();
    const std::optional<double> names_ms = malformed_names();
    const Costs peer_runs = dialog ? dialog_whole_runs(runs, *dialog) : Costs{};
    std::fprintf(stderr, "system calls...\n");
    const std::optional<Calls> calls = system_calls();
    std::fprintf(stderr, "a 2400 bps line...\n");
    const std::optional<SlowLine> slow = slow_line(dir.path());
    if (!typed || !rest || !frames || app_runs.done == 0 || !paste_ms || !names_ms || !calls || !slow) return 1;

    std::printf("%zu keys typed one at a time into the sixteen fields; %d whole runs typed ahead; %ld cores",
                typed->apply.latency_us.size(), runs, sysconf(_SC_NPROCESSORS_ONLN));
    if (cpu >= 0) std::printf(", all programs on CPU %d", cpu);
    std::printf("\n\n");
    std::printf("| figure | apply | bound | apply / bound | goal | met | dialog --form | apply ahead |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    for (const Row& r : table(*typed, *rest, *frames, app_runs, peer_runs, {*paste_ms, *names_ms}, *calls, *slow)) {
        print(r);
    }
    if (app_runs.failed > 0 || peer_runs.failed > 0) {
        std::printf("\n%d runs of apply and %d of dialog did not end as expected and are left out\n", app_runs.failed,
                    peer_runs.failed);
    }
    return 0;
}
