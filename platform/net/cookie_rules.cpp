#include "platform/net/cookie_rules.h"

#include <algorithm>
#include <cctype>

namespace net {
namespace {

constexpr int64_t kMaxAgeCap = 400LL * 24 * 60 * 60;  // Chromium's cap on a cookie's life

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

std::string_view Trim(std::string_view text) {
  const size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  const size_t end = text.find_last_not_of(" \t");
  return text.substr(start, end - start + 1);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && Lower(text.substr(0, prefix.size())) == prefix;
}

// Control characters other than tab (RFC 6265bis section 5.7 step 2).
bool HasControl(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && byte != '\t') || byte == 0x7F;
  });
}

bool IsIpAddress(const std::string& host) {
  if (!host.empty() && host.front() == '[') return true;
  return !host.empty() && host.find_first_not_of("0123456789.") == std::string::npos;
}

// RFC 6265 section 5.1.4: the directory of the request's path.
std::string DefaultPath(const web::url::Url& url) {
  const std::string& path = url.path;
  if (path.empty() || path[0] != '/') return "/";
  const size_t last = path.rfind('/');
  return last == 0 ? "/" : path.substr(0, last);
}

bool DomainMatches(const std::string& host, const std::string& domain) {
  if (host == domain) return true;
  return !IsIpAddress(host) && host.size() > domain.size() &&
         host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
         host[host.size() - domain.size() - 1] == '.';
}

bool PathMatches(const std::string& request_path, const std::string& cookie_path) {
  if (request_path == cookie_path) return true;
  if (request_path.compare(0, cookie_path.size(), cookie_path) != 0) return false;
  return cookie_path.back() == '/' || request_path[cookie_path.size()] == '/';
}

// Secure cookies are set and sent only over https, and, as Chromium allows, to loopback.
bool IsSecureAddress(const web::url::Url& url) {
  return url.scheme == "https" || url.host == "localhost" || url.host == "[::1]" ||
         url.host.rfind("127.", 0) == 0;
}

int MonthOf(std::string_view token) {
  static constexpr const char* kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                            "jul", "aug", "sep", "oct", "nov", "dec"};
  if (token.size() < 3) return -1;
  const std::string start = Lower(token.substr(0, 3));
  for (int i = 0; i < 12; ++i)
    if (start == kMonths[i]) return i;
  return -1;
}

// Leading digits of `token` (at least `least`, at most `most`) as a number, or -1.
int LeadingDigits(std::string_view token, size_t least, size_t most, size_t* used) {
  size_t n = 0;
  while (n < token.size() && std::isdigit(static_cast<unsigned char>(token[n]))) ++n;
  if (n < least || n > most) return -1;
  *used = n;
  return std::stoi(std::string(token.substr(0, n)));
}

bool IsDelimiter(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte == 0x09 || (byte >= 0x20 && byte <= 0x2F) || (byte >= 0x3B && byte <= 0x40) ||
         (byte >= 0x5B && byte <= 0x60) || (byte >= 0x7B && byte <= 0x7E);
}

// "hh:mm:ss" with one or two digits each, anything after the seconds' digits ignored.
bool ParseTime(std::string_view token, int* h, int* m, int* s) {
  int* parts[3] = {h, m, s};
  size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    size_t used = 0;
    const int value = LeadingDigits(token.substr(at), 1, 2, &used);
    if (value < 0) return false;
    *parts[i] = value;
    at += used;
    if (i < 2) {
      if (at >= token.size() || token[at] != ':') return false;
      ++at;
    }
  }
  return true;
}

}  // namespace

std::optional<int64_t> ParseCookieDate(std::string_view text) {
  bool found_time = false, found_day = false, found_month = false, found_year = false;
  int hour = 0, minute = 0, second = 0, day = 0, month = 0, year = 0;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && IsDelimiter(text[at])) ++at;
    size_t end = at;
    while (end < text.size() && !IsDelimiter(text[end])) ++end;
    const std::string_view token = text.substr(at, end - at);
    at = end;
    if (token.empty()) continue;
    size_t used = 0;
    if (!found_time && ParseTime(token, &hour, &minute, &second)) {
      found_time = true;
    } else if (!found_day && LeadingDigits(token, 1, 2, &used) >= 0) {
      day = LeadingDigits(token, 1, 2, &used);
      found_day = true;
    } else if (!found_month && MonthOf(token) >= 0) {
      month = MonthOf(token);
      found_month = true;
    } else if (!found_year && LeadingDigits(token, 2, 4, &used) >= 0) {
      year = LeadingDigits(token, 2, 4, &used);
      found_year = true;
    }
  }
  if (found_year && year >= 70 && year <= 99) year += 1900;
  if (found_year && year >= 0 && year <= 69) year += 2000;
  if (!found_time || !found_day || !found_month || !found_year) return std::nullopt;
  if (day < 1 || day > 31 || year < 1601 || hour > 23 || minute > 59 || second > 59)
    return std::nullopt;
  std::tm parts{};
  parts.tm_year = year - 1900;
  parts.tm_mon = month;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  parts.tm_sec = second;
  const time_t seconds = timegm(&parts);
  // A day the month does not have (31 February) rolls over in timegm: refused instead.
  if (parts.tm_mday != day) return std::nullopt;
  return static_cast<int64_t>(seconds);
}

SetCookieOutcome ParseSetCookie(std::string_view set_cookie, const web::url::Url& url,
                                int64_t now) {
  SetCookieOutcome outcome;
  auto refuse = [&](std::string reason) {
    outcome.kind = SetCookieOutcome::kRefused;
    outcome.reason = std::move(reason);
    return outcome;
  };
  if (url.scheme != "http" && url.scheme != "https") return refuse("not an http or https address");
  if (HasControl(set_cookie)) return refuse("a control character");
  // 1. The name and value: before the first ';', split at the first '=' (none: a value alone).
  const size_t semicolon = set_cookie.find(';');
  const std::string_view pair = set_cookie.substr(0, semicolon);
  const size_t equals = pair.find('=');
  Cookie& cookie = outcome.cookie;
  if (equals == std::string_view::npos) {
    cookie.value = std::string(Trim(pair));
  } else {
    cookie.name = std::string(Trim(pair.substr(0, equals)));
    cookie.value = std::string(Trim(pair.substr(equals + 1)));
  }
  if (cookie.name.empty() && cookie.value.empty()) return refuse("no name and no value");
  if (cookie.name.size() + cookie.value.size() > 4096) return refuse("longer than 4096 bytes");

  // 2. The attributes, the last of each kind counting.
  std::optional<int64_t> max_age;
  std::optional<int64_t> expires;
  std::optional<std::string> domain;
  std::string path;
  std::string_view rest =
      semicolon == std::string_view::npos ? std::string_view() : set_cookie.substr(semicolon + 1);
  while (!rest.empty()) {
    const size_t next = rest.find(';');
    const std::string_view attribute = rest.substr(0, next);
    rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
    const size_t is = attribute.find('=');
    const std::string name = Lower(Trim(attribute.substr(0, is)));
    const std::string_view value =
        is == std::string_view::npos ? std::string_view() : Trim(attribute.substr(is + 1));
    if (value.size() > 1024) continue;  // an attribute value too long is ignored
    if (name == "expires") {
      if (std::optional<int64_t> date = ParseCookieDate(value)) expires = date;
    } else if (name == "max-age") {
      const bool negative = !value.empty() && value[0] == '-';
      const std::string_view digits = negative ? value.substr(1) : value;
      if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        continue;
      const int64_t seconds = digits.size() > 12 ? kMaxAgeCap + 1 : std::stoll(std::string(digits));
      max_age = negative ? -1 : seconds;
    } else if (name == "domain") {
      std::string given = Lower(value);
      if (!given.empty() && given[0] == '.') given.erase(0, 1);
      domain = given.empty() ? std::optional<std::string>() : std::optional<std::string>(given);
    } else if (name == "path") {
      path = std::string(value);
    } else if (name == "secure") {
      cookie.secure = true;
    } else if (name == "httponly") {
      cookie.http_only = true;
    } else if (name == "samesite") {
      const std::string kind = Lower(value);
      cookie.same_site = kind == "strict" ? SameSite::kStrict
                         : kind == "lax"  ? SameSite::kLax
                         : kind == "none" ? SameSite::kNone
                                          : SameSite::kUnspecified;
    }
  }

  // 3. Expiry: Max-Age before Expires, never more than 400 days ahead.
  bool expired = false;
  if (max_age) {
    expired = *max_age <= 0;
    cookie.expires = now + std::min(*max_age, kMaxAgeCap);
  } else if (expires) {
    expired = *expires <= now;
    cookie.expires = std::min(*expires, now + kMaxAgeCap);
  }

  // 4. The domain: the host alone, or a domain the host is in (not a bare top-level one).
  cookie.domain = url.host;
  if (domain && *domain != url.host) {
    if (!DomainMatches(url.host, *domain))
      return refuse("the domain " + *domain + " is not the host's " + url.host);
    if (domain->find('.') == std::string::npos)
      return refuse("the domain " + *domain + " is a top-level domain");
    cookie.domain = *domain;
    cookie.host_only = false;
  } else if (domain && !IsIpAddress(url.host) && domain->find('.') != std::string::npos) {
    cookie.host_only = false;  // Domain=host itself: its subdomains too
  }

  // 5. The path: the attribute when it is one, else the directory of the address.
  cookie.path = !path.empty() && path[0] == '/' ? path : DefaultPath(url);

  // 6. Chromium's rules.
  if (cookie.secure && !IsSecureAddress(url)) return refuse("Secure from an address that is not");
  if (cookie.same_site == SameSite::kNone && !cookie.secure)
    return refuse("SameSite=None without Secure");
  if (StartsWithNoCase(cookie.name, "__secure-") && !cookie.secure)
    return refuse("a __Secure- cookie without Secure");
  if (StartsWithNoCase(cookie.name, "__host-") &&
      (!cookie.secure || !cookie.host_only || cookie.path != "/"))
    return refuse("a __Host- cookie needs Secure, no Domain and Path=/");
  outcome.kind = expired ? SetCookieOutcome::kRemoved : SetCookieOutcome::kStored;
  return outcome;
}

bool CookieMatches(const Cookie& cookie, const web::url::Url& url, int64_t now) {
  if (url.scheme != "http" && url.scheme != "https") return false;
  if (cookie.expires != 0 && cookie.expires <= now) return false;
  if (cookie.host_only ? url.host != cookie.domain : !DomainMatches(url.host, cookie.domain))
    return false;
  if (!PathMatches(url.path.empty() ? "/" : url.path, cookie.path)) return false;
  return !cookie.secure || IsSecureAddress(url);
}

std::string CookieHeaderLines(const std::vector<Cookie>& cookies, const web::url::Url& url,
                              int64_t now, std::string_view separator) {
  std::vector<const Cookie*> sent;
  for (const Cookie& cookie : cookies)
    if (CookieMatches(cookie, url, now)) sent.push_back(&cookie);
  std::stable_sort(sent.begin(), sent.end(), [](const Cookie* a, const Cookie* b) {
    return a->path.size() > b->path.size();
  });
  std::string lines;
  for (const Cookie* cookie : sent) {
    if (!lines.empty()) lines += separator;
    // A cookie without a name is sent as its value alone, as browsers send it.
    lines += cookie->name.empty() ? cookie->value : cookie->name + "=" + cookie->value;
  }
  return lines;
}

void ApplyCookie(std::vector<Cookie>& jar, const SetCookieOutcome& outcome) {
  if (outcome.kind == SetCookieOutcome::kRefused) return;
  const Cookie& cookie = outcome.cookie;
  auto same = std::find_if(jar.begin(), jar.end(), [&](const Cookie& kept) {
    return kept.name == cookie.name && kept.domain == cookie.domain && kept.path == cookie.path &&
           kept.host_only == cookie.host_only;
  });
  // A new value makes the cookie a new one, last in the order; the same value again keeps its
  // place (Chromium keeps the creation time then).
  if (same != jar.end() && outcome.kind == SetCookieOutcome::kStored &&
      same->value == cookie.value) {
    *same = cookie;
    return;
  }
  if (same != jar.end()) jar.erase(same);
  if (outcome.kind == SetCookieOutcome::kStored) jar.push_back(cookie);
}

std::string CookieFileLine(const Cookie& cookie) {
  return std::string(cookie.http_only ? "#HttpOnly_" : "") + (cookie.host_only ? "" : ".") +
         cookie.domain + '\t' + (cookie.host_only ? "FALSE" : "TRUE") + '\t' + cookie.path + '\t' +
         (cookie.secure ? "TRUE" : "FALSE") + '\t' + std::to_string(cookie.expires) + '\t' +
         cookie.name + '\t' + cookie.value;
}

std::optional<Cookie> CookieOfFileLine(std::string_view line) {
  Cookie cookie;
  constexpr std::string_view kHttpOnly = "#HttpOnly_";
  if (line.substr(0, kHttpOnly.size()) == kHttpOnly) {
    cookie.http_only = true;
    line.remove_prefix(kHttpOnly.size());
  }
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t tab; (tab = line.find('\t', start)) != std::string_view::npos; start = tab + 1)
    fields.emplace_back(line.substr(start, tab - start));
  fields.emplace_back(line.substr(start));
  if (fields.size() != 7 || fields[0].empty()) return std::nullopt;
  cookie.domain = Lower(fields[0]);
  if (cookie.domain[0] == '.') cookie.domain.erase(0, 1);
  cookie.host_only = fields[1] != "TRUE";
  cookie.path = fields[2];
  cookie.secure = fields[3] == "TRUE";
  try {
    cookie.expires = std::stoll(fields[4]);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  cookie.name = fields[5];
  cookie.value = fields[6];
  return cookie;
}

}  // namespace net
