// Text from outside (file names, words of a script line) as it is shown in a
// message: control bytes (0..31 and 127, the zero byte included) are written
// as \xHH, so that a message is never cut short or turned into terminal
// commands by what it quotes. Every other byte stays as it is.
#pragma once

#include <string>
#include <string_view>

namespace marevol {

std::string printableText(std::string_view text);

// The UTF-8 byte order mark some editors write at the start of a text file.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// `text` without a leading byte order mark (the first line of a file read as
// text: scripts, recordings, settings, course names).
std::string_view withoutByteOrderMark(std::string_view text);

}  // namespace marevol
