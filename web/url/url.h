// URLs parsed and resolved the way browsers do (the WHATWG URL standard,
// https://url.spec.whatwg.org/), for the special schemes http, https, ftp, file, ws, wss, and
// opaque paths for the others (data:, about:, javascript:, mailto:).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace web::url {

struct Url {
  std::string scheme;    // lower case, without ':'
  std::string username;  // percent-encoded
  std::string password;
  std::string host;                     // serialized host ("" for none); IPv6 in brackets
  std::string port;                     // "" when default or absent
  std::string path;                     // serialized path ("/a/b" or an opaque path)
  std::optional<std::string> query;     // without '?'
  std::optional<std::string> fragment;  // without '#'
  bool opaque_path = false;
  // A host that is present but empty ("sc://" or "sc:///x"); a URL whose host is "" and this
  // false has no host at all ("sc:/x"). file: URLs always have a host.
  bool empty_host = false;

  // The href: the standard serialization, with its fragment or without it.
  enum class Fragment { kInclude, kExclude };
  std::string Serialize(Fragment fragment_part = Fragment::kInclude) const;
  bool IsSpecial() const;
};

// Parses `input` against an optional base (the basic URL parser). Leading and trailing C0
// controls and spaces are stripped, tabs and newlines removed, backslashes treated as slashes
// in special URLs. nullopt for a failure.
std::optional<Url> ParseUrl(std::string_view input, const Url* base = nullptr);

// The same, for an address written in a document of `query_encoding` (a canonical name or a
// label): the query of a special URL is encoded into that encoding before percent-encoding,
// as browsers do for links and form actions of legacy-encoded pages.
std::optional<Url> ParseUrl(std::string_view input, const Url* base,
                            std::string_view query_encoding);

// The last path segment, percent-decoded (what an image's nameProp reports).
std::string LastPathSegment(const Url& url);

// Percent-decodes bytes (for file: paths).
std::string PercentDecode(std::string_view text);

}  // namespace web::url
