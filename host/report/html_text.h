// Text made safe for the report's page: escaped for HTML text and attributes, for a JSON string
// inside a script element, base64 for data: URLs, and markup with its password values blanked.
#pragma once

#include <string>
#include <string_view>

namespace larkspur_report {

// &, <, > and " as character references: safe in text and in a quoted attribute. Bytes that are
// no UTF-8 become U+FFFD, so the page always decodes.
void AppendEscaped(std::string& out, std::string_view text);
std::string Escaped(std::string_view text);

// A JSON string literal of `text` that may stand inside a <script> element: "<" is written
// \u003c, so no "</script" or "<!--" can end or bend the element.
std::string ScriptJsonString(std::string_view text);

std::string Base64(std::string_view bytes);

// Serialized markup with the value attribute of every password input removed, so that a
// snapshot never holds what a page put into one. Comments and raw text (script, style, textarea,
// title) are passed over as the HTML serializer writes them.
std::string WithoutPasswordValues(std::string_view markup);

}  // namespace larkspur_report
