// Cookies as a Set-Cookie header sets them and as a browser then sends them (RFC 6265 and its
// revision draft-ietf-httpbis-rfc6265bis, with Chromium's choices where they differ: SameSite=None
// only with Secure, Secure only from a secure address, the __Secure- and __Host- prefixes,
// expiry capped at 400 days, cookies with control characters refused). Both engines use these
// rules for Lksp_SetCookie, and the embedded engine for Lksp_GetCookies; the lines of a Netscape
// cookie file (libcurl's form) carry them in the embedded engine's jar.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "web/url/url.h"

namespace net {

enum class SameSite { kUnspecified, kStrict, kLax, kNone };

struct Cookie {
  std::string name;
  std::string value;
  std::string domain;  // lower case, without a leading dot
  bool host_only = true;
  std::string path = "/";
  bool secure = false;
  bool http_only = false;
  SameSite same_site = SameSite::kUnspecified;
  int64_t expires = 0;  // seconds since 1970; 0: a session cookie, gone with the process
};

struct SetCookieOutcome {
  enum Kind { kStored, kRemoved, kRefused } kind = kRefused;
  Cookie cookie;       // what is stored (kStored) or whose namesake goes (kRemoved)
  std::string reason;  // why it was refused
};

// The cookie that `set_cookie` (a Set-Cookie header's value) sets for an answer from `url` at
// time `now`: stored, removed (it has expired: the cookie of the same name, domain and path
// goes), or refused with the reason.
SetCookieOutcome ParseSetCookie(std::string_view set_cookie, const web::url::Url& url, int64_t now);

// A cookie date (RFC 6265 section 5.1.1) as seconds since 1970; nullopt when it is none.
std::optional<int64_t> ParseCookieDate(std::string_view text);

// True when a browser sends `cookie` with a request for `url` at `now`: domain, path, Secure and
// expiry.
bool CookieMatches(const Cookie& cookie, const web::url::Url& url, int64_t now);

// "name=value" of the cookies sent to `url`, longer paths first, otherwise in the order given
// (the order they were first set), each on a line of its own ending in `separator` but the last.
std::string CookieHeaderLines(const std::vector<Cookie>& cookies, const web::url::Url& url,
                              int64_t now, std::string_view separator);

// `jar` after `outcome`: a stored cookie replaces the one of its name, domain and path (in its
// place when the value is the same, else as the newest, last) or comes last; a removed one goes.
void ApplyCookie(std::vector<Cookie>& jar, const SetCookieOutcome& outcome);

// A line of a Netscape cookie file as libcurl writes and reads it ("#HttpOnly_" before the
// domain of an HttpOnly cookie), and back; nullopt for a line that is none. SameSite has no
// field there and reads back as unspecified.
std::string CookieFileLine(const Cookie& cookie);
std::optional<Cookie> CookieOfFileLine(std::string_view line);

}  // namespace net
