#include "support/vt_screen.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include <vterm.h>

#include "console/utf8.h"

namespace testing_support {
namespace {

Color color_of(const VTermColor& c) {
    Color color;
    color.is_default = VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c);
    if (VTERM_COLOR_IS_INDEXED(&c)) {
        color.indexed = true;
        color.index = c.indexed.idx;
    } else {
        color.red = c.rgb.red;
        color.green = c.rgb.green;
        color.blue = c.rgb.blue;
    }
    return color;
}

const std::map<std::string_view, VTermKey>& named_keys() {
    static const std::map<std::string_view, VTermKey> keys = {
        {"Enter", VTERM_KEY_ENTER}, {"Tab", VTERM_KEY_TAB},       {"Backspace", VTERM_KEY_BACKSPACE},
        {"Esc", VTERM_KEY_ESCAPE},  {"Up", VTERM_KEY_UP},         {"Down", VTERM_KEY_DOWN},
        {"Left", VTERM_KEY_LEFT},   {"Right", VTERM_KEY_RIGHT},   {"Ins", VTERM_KEY_INS},
        {"Del", VTERM_KEY_DEL},     {"Home", VTERM_KEY_HOME},     {"End", VTERM_KEY_END},
        {"PgUp", VTERM_KEY_PAGEUP}, {"PgDn", VTERM_KEY_PAGEDOWN},
    };
    return keys;
}

}  // namespace

Color indexed(int index) {
    Color c;
    c.indexed = true;
    c.index = index;
    return c;
}

Color rgb(std::uint32_t value) {
    Color c;
    c.red = static_cast<std::uint8_t>(value >> 16);
    c.green = static_cast<std::uint8_t>(value >> 8);
    c.blue = static_cast<std::uint8_t>(value);
    return c;
}

std::string describe(const Color& c) {
    char text[64];
    if (c.indexed) {
        std::snprintf(text, sizeof text, "index %d%s", c.index, c.is_default ? " (default)" : "");
    } else {
        std::snprintf(text, sizeof text, "rgb %02X%02X%02X%s", c.red, c.green, c.blue,
                      c.is_default ? " (default)" : "");
    }
    return text;
}

void PrintTo(const Color& color, std::ostream* out) { *out << describe(color); }

struct VtScreen::Impl {
    VTerm* vt = nullptr;
    VTermScreen* screen = nullptr;
    VTermState* state = nullptr;

    static int settermprop(VTermProp prop, VTermValue* value, void* user) {
        auto* self = static_cast<VtScreen*>(user);
        switch (prop) {
        case VTERM_PROP_ALTSCREEN:
            if (value->boolean) self->altscreen_entered_ = true;
            break;
        case VTERM_PROP_CURSORVISIBLE:
            self->cursor_visible_ = value->boolean;
            break;
        case VTERM_PROP_CURSORSHAPE:
            self->cursor_shape_ = value->number;
            break;
        case VTERM_PROP_CURSORBLINK:
            self->cursor_blink_ = value->boolean;
            break;
        default:
            break;
        }
        return 1;
    }
    static int bell(void* user) {
        ++static_cast<VtScreen*>(user)->bells_;
        return 1;
    }
    static int pushline(int, const VTermScreenCell*, void* user) {
        ++static_cast<VtScreen*>(user)->scrolled_lines_;
        return 1;
    }
    static void output(const char* bytes, size_t length, void* user) {
        auto* self = static_cast<VtScreen*>(user);
        if (self->sink_) self->sink_(std::string_view(bytes, length));
    }
};

VtScreen::VtScreen(int rows, int columns) : impl_(std::make_unique<Impl>()), rows_(rows), columns_(columns) {
    static const VTermScreenCallbacks callbacks = [] {
        VTermScreenCallbacks c{};
        c.settermprop = Impl::settermprop;
        c.bell = Impl::bell;
        c.sb_pushline = Impl::pushline;
        return c;
    }();
    impl_->vt = vterm_new(rows, columns);
    vterm_set_utf8(impl_->vt, 1);
    impl_->screen = vterm_obtain_screen(impl_->vt);
    impl_->state = vterm_obtain_state(impl_->vt);
    vterm_screen_enable_altscreen(impl_->screen, 1);
    vterm_screen_set_callbacks(impl_->screen, &callbacks, this);
    vterm_output_set_callback(impl_->vt, Impl::output, this);
    vterm_screen_reset(impl_->screen, 1);
}

VtScreen::~VtScreen() { vterm_free(impl_->vt); }

void VtScreen::write(std::string_view bytes) {
    if (bytes.empty()) return;
    vterm_input_write(impl_->vt, bytes.data(), bytes.size());
    vterm_screen_flush_damage(impl_->screen);
}

void VtScreen::resize(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    vterm_set_size(impl_->vt, rows, columns);
    vterm_screen_flush_damage(impl_->screen);
}

Cell VtScreen::cell(int row, int column) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(impl_->screen, VTermPos{row - 1, column - 1}, &c);
    Cell cell;
    cell.ch = c.chars[0] == 0 ? U' ' : c.chars[0];
    cell.fg = color_of(c.fg);
    cell.bg = color_of(c.bg);
    cell.bold = c.attrs.bold != 0;
    cell.blink = c.attrs.blink != 0;
    cell.reverse = c.attrs.reverse != 0;
    return cell;
}

std::string VtScreen::span(int row, int from, int to) const {
    std::string text;
    for (int column = from; column <= to; ++column) console::append_utf8(text, cell(row, column).ch);
    return text;
}

std::string VtScreen::row_text(int row) const {
    std::string text = span(row, 1, columns_);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::string VtScreen::text() const {
    std::string all;
    for (int row = 1; row <= rows_; ++row) all += row_text(row) + "\n";
    return all;
}

int VtScreen::cursor_row() const {
    VTermPos pos;
    vterm_state_get_cursorpos(impl_->state, &pos);
    return pos.row + 1;
}

int VtScreen::cursor_column() const {
    VTermPos pos;
    vterm_state_get_cursorpos(impl_->state, &pos);
    return pos.col + 1;
}

void VtScreen::key(std::string_view name) {
    int mod = VTERM_MOD_NONE;
    for (;;) {
        if (name.size() > 6 && name.starts_with("Shift-")) {
            mod |= VTERM_MOD_SHIFT;
            name.remove_prefix(6);
        } else if (name.size() > 5 && name.starts_with("Ctrl-")) {
            mod |= VTERM_MOD_CTRL;
            name.remove_prefix(5);
        } else if (name.size() > 4 && name.starts_with("Alt-")) {
            mod |= VTERM_MOD_ALT;
            name.remove_prefix(4);
        } else {
            break;
        }
    }
    const auto modifier = static_cast<VTermModifier>(mod);
    if (const auto it = named_keys().find(name); it != named_keys().end()) {
        vterm_keyboard_key(impl_->vt, it->second, modifier);
    } else if (name.size() >= 2 && name[0] == 'F') {
        vterm_keyboard_key(impl_->vt, static_cast<VTermKey>(VTERM_KEY_FUNCTION(std::atoi(name.data() + 1))), modifier);
    } else if (name.size() == 1) {
        vterm_keyboard_unichar(impl_->vt, static_cast<unsigned char>(name[0]), modifier);
    } else {
        std::fprintf(stderr, "harness: unknown key name %.*s\n", static_cast<int>(name.size()), name.data());
        std::abort();
    }
}

}  // namespace testing_support
