// data: URLs (https://fetch.spec.whatwg.org/#data-urls): the MIME type and the bytes.
#pragma once

#include <optional>
#include <string>

#include "web/url/url.h"

namespace web::url {

struct DataUrlResource {
  std::string mime_type;  // lower case, "text/plain" when the URL gives none
  std::string charset;
  std::string body;
};

// nullopt when the URL has no ',' or its base64 is invalid.
std::optional<DataUrlResource> DecodeDataUrl(const Url& url);

// The forgiving-base64 decoder of https://infra.spec.whatwg.org/#forgiving-base64-decode.
std::optional<std::string> ForgivingBase64Decode(std::string_view text);

}  // namespace web::url
