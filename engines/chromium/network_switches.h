// The network settings of both engines (platform/system/settings.h) as Chromium takes them: the
// user agent, the proxy and its bypass list, certificate checks, and the authorities of
// LARKSPUR_CA_FILE put into the certificate database Chromium on Linux reads
// ($HOME/.pki/nssdb), which then lives in the browser's profile.
#pragma once

#include <string>
#include <vector>

namespace engines::chromium {

// The switches of a launched browser for LARKSPUR_USER_AGENT, LARKSPUR_PROXY (without its
// credentials, which answer the proxy's challenge instead), no_proxy and LARKSPUR_INSECURE.
// Without LARKSPUR_PROXY the browser reads the *_proxy variables itself, as curl does.
std::vector<std::string> NetworkSwitches();

// A proxy address without its user:password@ part ("http://u:p@h:3128" -> "http://h:3128").
std::string ProxyWithoutCredentials(const std::string& proxy);

// no_proxy's hosts as Chromium's bypass list: "example.com" and ".example.com" stand for the
// host and its subdomains, as curl reads them; "*" bypasses every host.
std::string BypassList(const std::string& no_proxy);

// The folder the browser is given as HOME when LARKSPUR_CA_FILE names a file: `profile`/home,
// holding .pki/nssdb with each certificate of the file trusted as an authority (certutil, of
// Debian's libnss3-tools). "" when no file is named. False, with `error` set, when the file
// holds no certificate or the database cannot be made.
bool PrepareAuthorities(const std::string& profile, std::string* home, std::string* error);

}  // namespace engines::chromium
