// The character encoding of a fetched style sheet:
// https://www.w3.org/TR/css-syntax-3/#input-byte-stream
#pragma once

#include <string>
#include <string_view>

namespace web::css {

// The sheet's text: decoded by its byte order mark, else by the transport's charset, else by
// its @charset rule, else by `environment_encoding` (the referring document's), else as UTF-8.
std::string DecodeStyleSheet(std::string_view bytes, std::string_view transport_charset,
                             std::string_view environment_encoding);

}  // namespace web::css
