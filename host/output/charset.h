#pragma once

namespace host {

// How glyphs reach the terminal: as UTF-8, as raw code-page-437 bytes, or
// through the terminal's line drawing and plain ASCII; also what the locale's
// character set is, of the three.
enum class Charset { utf8, cp437, other };

// The charset of the user's locale (LC_CTYPE from the environment). The
// process's own locale is left as it was.
Charset locale_charset();

}  // namespace host
