// Content types of responses: the MIME type and charset of a Content-Type value, and a guess
// for resources that come without one (files, bare servers).
#pragma once

#include <string>
#include <string_view>

namespace web::url {

struct ContentType {
  std::string mime_type;  // lower case, without parameters; "" when the value has none
  std::string charset;    // the charset parameter as written (unquoted), or ""
};

// "text/html; charset=\"Shift_JIS\"" -> {"text/html", "Shift_JIS"}.
ContentType ParseContentType(std::string_view value);

// The type of a file by its name's extension; "" when the extension says nothing.
std::string MimeTypeForPath(std::string_view path);

// A type for bytes that came without one: text/html when they look like markup, text/plain for
// other text, application/octet-stream for binary data.
std::string SniffMimeType(std::string_view body);

}  // namespace web::url
