// libFuzzer target for the network side's parsers: URLs (with the invariant that a serialized
// URL parses back to itself), encoding detection, decoding and encoding in every encoding, and
// data: URLs. Build with clang:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I. \
//     web/url/net_fuzz.cpp platform/net/{url,url_host,url_percent,utf8,\
//     encoding,encoding_labels,encoding_prescan,encoding_tables,data_url,content_type}.cpp \
//     -o net_fuzz
//   ./net_fuzz -max_total_time=300 -max_len=4096
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "web/encoding/encoding.h"
#include "web/url/data_url.h"
#include "web/url/url.h"

namespace {

constexpr const char* kEncodings[] = {
    "UTF-8",        "UTF-16LE",     "UTF-16BE",   "windows-1252", "windows-1251",
    "windows-1255", "windows-1258", "ISO-8859-2", "ISO-8859-8-I", "KOI8-U",
    "macintosh",    "IBM866",       "GBK",        "gb18030",      "Big5",
    "EUC-JP",       "ISO-2022-JP",  "Shift_JIS",  "EUC-KR",       "x-user-defined",
    "replacement"};
constexpr size_t kEncodingCount = sizeof kEncodings / sizeof kEncodings[0];

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t selector = data[0];
  std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  const char* encoding = kEncodings[selector % kEncodingCount];

  switch ((selector >> 5) & 3) {
    case 0: {
      static const std::optional<web::url::Url> base =
          web::url::ParseUrl("http://user:pw@example.org:8080/a/b/c?q#f");
      for (const web::url::Url* against : {static_cast<const web::url::Url*>(nullptr), &*base}) {
        std::optional<web::url::Url> url = web::url::ParseUrl(input, against, encoding);
        if (!url) continue;
        std::string href = url->Serialize();
        std::optional<web::url::Url> again = web::url::ParseUrl(href);
        Check(again.has_value());
        Check(again->Serialize() == href);
        if (url->scheme == "data") web::url::DecodeDataUrl(*url);
        web::url::LastPathSegment(*url);
      }
      break;
    }
    case 1: {
      web::encoding::DetectedEncoding detected = web::encoding::DetectEncoding(input, "");
      Check(web::encoding::CanonicalEncoding(detected.name).has_value());
      web::encoding::ExtractCharsetFromContent(input);
      break;
    }
    default: {
      std::string decoded = web::encoding::DecodeToUtf8(input, encoding);
      Check(web::encoding::DecodeToUtf8(decoded, "UTF-8") == decoded);  // valid UTF-8
      web::encoding::EncodeFromUtf8(decoded, encoding, true);
      web::encoding::EncodeFromUtf8(input, encoding, false);
      break;
    }
  }
  return 0;
}
