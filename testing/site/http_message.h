// The HTTP/1.1 pieces of the test site: reading one request from a socket, and the small
// helpers its routes share (queries, escaping, reason phrases).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "testing/site/test_site.h"

namespace testsite {

// Reads one whole request (head and body, Content-Length or chunked) from the socket. `pending`
// holds bytes already read past the previous request and keeps those past this one. nullopt
// when the peer closed or sent something that is not HTTP.
std::optional<RecordedRequest> ReadRequest(int fd, std::string& pending);

// Query parameters, '+' and percent escapes decoded, in order.
std::vector<std::pair<std::string, std::string>> ParseQuery(std::string_view query);
std::string QueryValue(std::string_view query, std::string_view name);

std::string UrlDecode(std::string_view text);
std::string HtmlEscape(std::string_view text);
const char* ReasonPhrase(int code);

// Writes all bytes (MSG_NOSIGNAL); false when the peer went away.
bool SendAll(int fd, std::string_view bytes);

}  // namespace testsite
