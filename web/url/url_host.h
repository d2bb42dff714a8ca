// Host parsing of https://url.spec.whatwg.org/#host-parsing: domains (ASCII lower case, labels
// beyond ASCII in punycode), IPv4 numbers in any of their forms, IPv6 in brackets, and opaque
// hosts of non-special URLs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace web::url {

// The serialized host, or nullopt for a failure.
std::optional<std::string> ParseHost(std::string_view input, bool is_opaque);

}  // namespace web::url
