// DevTools messages as JSON values, and the page's UTF-16 text inside them.
//
// Chromium writes page text as \uXXXX escapes of UTF-16 units, lone surrogates included
// ("\ud800" from a string the page cut in half). nlohmann-json refuses such an escape, so the
// message is parsed with the lone units carried through in WTF-8 (UTF-8 that may also hold a
// surrogate's three-byte form, https://simonsapin.github.io/wtf-8/): every string value of a
// parsed message is WTF-8, and Utf16FromWtf8 gives back exactly the units the page had. Strings
// put into an outgoing message are WTF-8 as well (Wtf8FromUtf16), and a lone unit goes out as
// its \uXXXX escape.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace engines::chromium {

using Json = nlohmann::json;

// The message as a value; nullopt when it is no JSON text.
std::optional<Json> ParseMessage(std::string_view text);

// The value as the JSON text of one message.
std::string SerializeMessage(const Json& message);

// WTF-8 <-> UTF-16. A byte sequence that is no WTF-8 becomes U+FFFD, one per bad byte.
std::u16string Utf16FromWtf8(std::string_view text);
std::string Wtf8FromUtf16(std::u16string_view text);

}  // namespace engines::chromium
