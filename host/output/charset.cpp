/*
 * Finds the character set the environment asks for by switching LC_CTYPE to it for a moment and
 * asking nl_langinfo.
 */
#include "host/output/charset.h"

#include <clocale>
#include <string>
#include <string_view>

#include <langinfo.h>

namespace host {

Charset locale_charset() {
    const char* old = std::setlocale(LC_CTYPE, nullptr);
    // Copied, because a later setlocale call may overwrite the string `old` points to.
    const std::string saved = old != nullptr ? old : "C";
    std::setlocale(LC_CTYPE, "");
    const std::string_view codeset = nl_langinfo(CODESET);
    Charset charset = Charset::other;
    if (codeset == "UTF-8") {
        charset = Charset::utf8;
    } else if (codeset == "IBM437" || codeset == "CP437") {
        charset = Charset::cp437;
    }
    std::setlocale(LC_CTYPE, saved.c_str());
    return charset;
}

}  // namespace host
