// libcurl at the edge: its one-time global set-up and the one mapping from CURLcode to the
// status the engine and the download service report.
#pragma once

#include <curl/curl.h>

#include "../com/com_base.h"

namespace net {

// curl_global_init, once per process (thread-safe).
void EnsureCurlInitialized();

// The status of a finished transfer. `over_limit` tells that our write callback stopped the
// transfer because it passed the size limit.
HRESULT StatusFromCurl(CURLcode code, bool over_limit);

}  // namespace net
