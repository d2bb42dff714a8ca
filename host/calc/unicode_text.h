// Text helpers of the calculation language: UTF-8 ⇄ UTF-16 (the system's codec) and simple case
// mapping. Texts of
// the language are UTF-16, as host texts are; positions count UTF-16 units.
#pragma once

#include <string>
#include <string_view>

#include "web/infra/utf.h"

namespace larkspur_calc {

// The system's one codec (web/infra/utf.h): invalid UTF-8 and unpaired surrogates become
// U+FFFD.
using web::infra::Utf16ToUtf8;
using web::infra::Utf8ToUtf16;
std::u16string Ascii(std::string_view text);

// Upper and lower case for Latin (ASCII, Latin-1, Latin Extended-A), Greek and Cyrillic letters;
// other characters are kept.
char16_t UpperCase(char16_t c);
char16_t LowerCase(char16_t c);
bool IsLetterOrDigit(char16_t c);
std::u16string ToUpper(std::u16string_view text);
std::u16string ToLower(std::u16string_view text);

}  // namespace larkspur_calc
