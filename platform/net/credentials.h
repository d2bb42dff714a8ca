// The user names and passwords that answer HTTP authentication challenges (Basic and Digest), for
// both engines: those Lksp_SetCredentials gave for one scheme, host and port, and the proxy's
// from LARKSPUR_PROXY. A password is given only to the origin it was set for, and only when that
// origin asks (a 401 or 407), never sent ahead.
#pragma once

#include <optional>
#include <string>

#include "web/url/url.h"

namespace net {

struct Credential {
  std::string user;
  std::string password;
};

// The credentials of `address`'s origin (scheme, host and port; the port its scheme's default
// when it names none) from now on; an empty `user` forgets them. False for an address that has
// no such origin (not http or https).
bool SetCredentials(const web::url::Url& address, const std::string& user,
                    const std::string& password);
// The credentials set for the origin of `url`, if any.
std::optional<Credential> CredentialsFor(const web::url::Url& url);
// The credentials of the proxy named by LARKSPUR_PROXY (its user:password@, percent-decoded).
std::optional<Credential> ProxyCredentials();
// True when any challenge could be answered: credentials set for some origin, or the proxy's.
bool AnyCredentials();

}  // namespace net
