#include "console/key_source.h"

namespace console {

std::optional<EditKey> KeyboardKeys::waiting_key() {
    const std::optional<KeyEvent> key = console_.read_key(false);
    if (!key) return std::nullopt;
    return classify_key(*key);
}

std::optional<EditKey> KeyboardKeys::next_key() { return classify_key(*console_.read_key(true)); }

}  // namespace console
