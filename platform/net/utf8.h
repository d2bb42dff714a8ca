// UTF-8 helpers shared by the URL parser and the encodings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace net {

// Appends the UTF-8 form of a scalar value.
void AppendUtf8(char32_t code_point, std::string& out);

// Reads one code point at `at`, advancing it; an invalid or truncated sequence reads as
// U+FFFD and advances by the bytes of its maximal invalid prefix (as the Encoding standard's
// UTF-8 decoder does).
char32_t NextUtf8(std::string_view text, size_t& at);

// The text with every invalid sequence replaced by U+FFFD.
std::string SanitizeUtf8(std::string_view text);

}  // namespace net
