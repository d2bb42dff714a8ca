// The one UTF-8 / UTF-16 codec of the system: the platform's code pages, the network layer's
// encodings and URLs, and the host's calculation language all convert through it.
//
// Decoding follows the UTF-8 decoder of https://encoding.spec.whatwg.org/#utf-8-decoder: an
// invalid or truncated sequence reads as one U+FFFD for its maximal invalid prefix (the way
// browsers and the Unicode standard's recommended practice count them). Encoding turns a lone
// surrogate into U+FFFD, or into a replacement of the caller's.
#pragma once

#include <string>
#include <string_view>

namespace web::infra {

// Appends the UTF-8 form of a scalar value.
void AppendUtf8(char32_t code_point, std::string& out);

// Reads one code point at `at` and advances it (see above for invalid input).
char32_t NextUtf8(std::string_view text, size_t& at);

// Where the run of ASCII bytes that starts at `at` ends (the first byte with its high bit set,
// or the text's size), read eight bytes at a time: markup is mostly ASCII.
size_t AsciiRunEnd(std::string_view text, size_t at);

// Whether every byte sequence is valid UTF-8.
bool IsValidUtf8(std::string_view text);

// The text with every invalid sequence replaced by U+FFFD.
std::string SanitizeUtf8(std::string_view text);

std::u16string Utf8ToUtf16(std::string_view utf8);
// The same into `out` (emptied first), for a caller that reuses its memory.
void Utf8ToUtf16(std::string_view utf8, std::u16string& out);

std::string Utf16ToUtf8(std::u16string_view utf16);
// The same into `out`, a lone surrogate written as `lone_surrogate` (UTF-8 bytes); tells
// whether any was.
bool Utf16ToUtf8(std::u16string_view utf16, std::string& out, std::string_view lone_surrogate);

}  // namespace web::infra
