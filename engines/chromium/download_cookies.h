// Downloads on the Chromium engine carry the browser's session: Lksp_URLDownloadToFile goes
// through the network layer's fetcher of this engine, whose cookie jar is filled from the
// browser's cookie store just before each download (Storage.getCookies), and the cookies the
// download's answer set or removed go back to that store after it (Storage.setCookies), as a
// download the browser made itself would leave them.
// https://chromedevtools.github.io/devtools-protocol/tot/Storage/#method-getCookies
#pragma once

#include <string>

#include "engines/chromium/json_text.h"

namespace engines::chromium {

class Browser;

// Names this engine's download fetcher to the network layer while `browser` lives; null stops
// naming it (the browser is gone) and drops the fetcher.
void ShareCookiesWithDownloads(Browser* browser);

// A cookie as the protocol gives it (Network.Cookie) as a line of a Netscape cookie file, the
// form libcurl takes; "" for one that has no such line (a partitioned cookie, which belongs to
// one top-level site only, or a field holding a tab or a line end).
std::string CookieFileLine(const Json& cookie);

// The protocol's Network.CookieParam for a line of a cookie file (as libcurl writes them); null
// for a line that is none. `removed`: the cookie is to go (it is set as expired long ago).
Json CookieParamOfLine(const std::string& line, bool removed = false);

}  // namespace engines::chromium
