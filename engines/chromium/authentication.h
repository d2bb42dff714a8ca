// HTTP authentication on the Chromium engine: each session of a page has the Fetch domain answer
// challenges (Fetch.enable with handleAuthRequests): a Basic or Digest challenge of a server gets
// the credentials set for its scheme, host and port, a proxy's challenge those of the proxy
// (LARKSPUR_PROXY), and any other is cancelled, so the page shows the server's own answer to it
// (headless Chromium would show an error page). Until credentials are known only documents are
// paused for it; from then on every request. The requests paused go on at once, when the engine
// next reads the browser's messages (while a function runs). Passwords are withheld from the
// DevTools trace.
// https://chromedevtools.github.io/devtools-protocol/tot/Fetch/
#pragma once

#include <string>

#include "engines/chromium/devtools_client.h"

namespace engines::chromium {

// Enables answering on `session` (again, with every request paused, once credentials are known).
void PostAuthenticationSetUp(DevToolsClient& client, const std::string& session);

// Answers a Fetch.* event of a session.
void OnFetchEvent(DevToolsClient& client, const Event& event);

}  // namespace engines::chromium
