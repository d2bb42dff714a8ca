// Escaping text for the pages the engine writes itself (error pages, folder listings).
#pragma once

#include <string>
#include <string_view>

namespace net {

// `&`, `<`, `>` and `"` as character references; safe in text and in quoted attribute values.
std::string EscapeHtml(std::string_view text);

}  // namespace net
