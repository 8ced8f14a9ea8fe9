#include "host/pacing.h"

namespace host {
namespace {

int changed_cells(const console::Frame& a, const console::Frame& b) {
    int changed = 0;
    for (std::size_t i = 0; i < a.cells.size(); ++i) changed += a.cells[i] != b.cells[i] ? 1 : 0;
    return changed;
}

// Whether `next` changes a cell that `latest` changed since `before`.
bool changes_again(const console::Frame& before, const console::Frame& latest, const console::Frame& next) {
    for (std::size_t i = 0; i < latest.cells.size(); ++i) {
        if (latest.cells[i] != before.cells[i] && next.cells[i] != latest.cells[i]) return true;
    }
    return false;
}

}  // namespace

void Pacer::key_taken() {
    if (++keys_since_stand_ > 1) typed_ahead_ = true;
}

void Pacer::standard_input_ready(bool typed_ahead) { typed_ahead_ = typed_ahead; }

std::optional<Pacer::Draw> Pacer::pass(const console::Frame& next, const std::function<bool()>& keys_waiting) {
    std::optional<Draw> draw;
    if (changes_again(before_, latest_, next)) {
        if (changed_cells(before_, latest_) < bulk_cells && !keys_waiting()) draw = Draw{latest_, !typed_ahead_};
        before_ = latest_;
    }
    if (changed_cells(latest_, next) >= bulk_cells) before_ = next;
    latest_ = next;
    return draw;
}

void Pacer::stand(const console::Frame& frame) {
    latest_ = frame;
    before_ = frame;
    keys_since_stand_ = 0;
    typed_ahead_ = false;
}

}  // namespace host
