// libcurl at the edge: the one mapping from CURLcode to the status the engine and the download
// service report.
#pragma once

#include <curl/curl.h>

#include "platform/com/com_base.h"

namespace net {

// The status of a finished transfer. `over_limit` tells that our write callback stopped the
// transfer because it passed the size limit.
HRESULT StatusFromCurl(CURLcode code, bool over_limit);

}  // namespace net
