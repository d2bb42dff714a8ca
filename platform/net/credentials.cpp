/*
 * Keeps HTTP logins in one process-wide map keyed by origin, and reads the proxy's login out of
 * the proxy setting. Setting and looking up build the key with the same helper, so an address
 * matches whether or not it spells out its scheme's default port. The proxy's login is not kept in
 * the map but parsed afresh on each call.
 */
#include "platform/net/credentials.h"

#include <map>

#include "platform/system/settings.h"

namespace net {
namespace {

// "https://host:443": the origin with its port always written.
std::optional<std::string> OriginKey(const web::url::Url& url) {
  if (url.scheme != "http" && url.scheme != "https") return std::nullopt;
  if (url.host.empty()) return std::nullopt;
  const std::string port = url.port.empty() ? (url.scheme == "https" ? "443" : "80") : url.port;
  return url.scheme + "://" + url.host + ":" + port;
}

// Only this process's, only in its memory.
std::map<std::string, Credential>& Stored() {
  static std::map<std::string, Credential> stored;
  return stored;
}

}  // namespace

bool SetCredentials(const web::url::Url& address, const std::string& user,
                    const std::string& password) {
  const std::optional<std::string> key = OriginKey(address);
  if (!key) return false;
  if (user.empty())
    Stored().erase(*key);
  else
    Stored()[*key] = Credential{user, password};
  return true;
}

std::optional<Credential> CredentialsFor(const web::url::Url& url) {
  const std::optional<std::string> key = OriginKey(url);
  if (!key) return std::nullopt;
  auto found = Stored().find(*key);
  if (found == Stored().end()) return std::nullopt;
  return found->second;
}

std::optional<Credential> ProxyCredentials() {
  const std::string proxy = settings::Proxy();
  const size_t scheme_end = proxy.find("://");
  const size_t start = scheme_end == std::string::npos ? 0 : scheme_end + 3;
  const size_t at = proxy.rfind('@');
  if (at == std::string::npos || at < start) return std::nullopt;
  const std::string user_info = proxy.substr(start, at - start);
  // Split before decoding, so an encoded colon stays in the user name: "a%3Ab:c" gives user "a:b"
  // and password "c".
  const size_t colon = user_info.find(':');
  Credential credential;
  credential.user = web::url::PercentDecode(user_info.substr(0, colon));
  if (colon != std::string::npos)
    credential.password = web::url::PercentDecode(user_info.substr(colon + 1));
  if (credential.user.empty()) return std::nullopt;
  return credential;
}

bool AnyCredentials() { return !Stored().empty() || ProxyCredentials().has_value(); }

}  // namespace net
