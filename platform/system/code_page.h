// Conversions between UTF-16 and the narrow code page named by LARKSPUR_CODEPAGE (UTF-8 by
// default), through iconv. Shared by the platform's ANSI calls and the host library's native
// encoding. Independent of the process locale.
#pragma once

#include <string>
#include <string_view>

#include "web/infra/utf.h"

namespace code_page {

// The code page in force: LARKSPUR_CODEPAGE, or "UTF-8". Read at every call.
std::string Current();

// Narrow bytes of `code_page` to UTF-16; bytes that are not valid there become U+FFFD.
// False only for a code page that iconv does not know.
bool ToUtf16(std::string_view bytes, const std::string& code_page, std::u16string& out);

// UTF-16 to narrow bytes of `code_page`; characters it lacks (and lone surrogates) become
// `replacement`. `used_replacement` (may be null) tells whether any did. False only for an
// unknown code page.
bool FromUtf16(std::u16string_view units, const std::string& code_page, std::string& out,
               std::string_view replacement = "?", bool* used_replacement = nullptr);

// The length of the longest prefix of `bytes` (at most `limit` bytes) that ends on a character
// boundary of `code_page`: so a cut never splits a character.
size_t CharacterBoundary(std::string_view bytes, const std::string& code_page, size_t limit);

// UTF-8 <-> UTF-16 without iconv: the system's one codec (utf.h).
using web::infra::Utf16ToUtf8;
using web::infra::Utf8ToUtf16;

}  // namespace code_page
