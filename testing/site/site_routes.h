// What the test site answers to a request: its built-in routes and the files under the root.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "testing/site/test_site.h"

namespace testsite {

struct Response {
  enum class Behaviour {
    kNormal,     // head and body
    kStall,      // never answer
    kTruncated,  // promise more than is sent, then close
    kStream,     // `stream_bytes` of 'x' written in chunks (body unused)
  };
  int code = 200;
  std::vector<std::pair<std::string, std::string>> headers;  // besides Content-Length
  std::string body;
  Behaviour behaviour = Behaviour::kNormal;
  uint64_t stream_bytes = 0;
};

Response Route(const RecordedRequest& request, const SiteOptions& options);

}  // namespace testsite
