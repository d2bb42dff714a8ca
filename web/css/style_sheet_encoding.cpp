#include "web/css/style_sheet_encoding.h"

#include <optional>

#include "web/encoding/encoding.h"

namespace web::css {
namespace {

// https://www.w3.org/TR/css-syntax-3/#determine-the-fallback-encoding, step 3: the label of an
// @charset "...": at the very start of the bytes, within the first 1024.
std::optional<std::string> CharsetRuleLabel(std::string_view bytes) {
  constexpr std::string_view kStart = "@charset \"";
  if (bytes.substr(0, kStart.size()) != kStart) return std::nullopt;
  std::string_view head = bytes.substr(0, 1024);
  size_t end = head.find('"', kStart.size());
  if (end == std::string_view::npos || end + 1 >= head.size() || head[end + 1] != ';')
    return std::nullopt;
  return std::string(head.substr(kStart.size(), end - kStart.size()));
}

}  // namespace

std::string DecodeStyleSheet(std::string_view bytes, std::string_view transport_charset,
                             std::string_view environment_encoding) {
  // A byte order mark decides first (https://encoding.spec.whatwg.org/#decode).
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return encoding::DecodeToUtf8(bytes.substr(3), "UTF-8");
  if (bytes.substr(0, 2) == "\xFE\xFF") return encoding::DecodeToUtf8(bytes.substr(2), "UTF-16BE");
  if (bytes.substr(0, 2) == "\xFF\xFE") return encoding::DecodeToUtf8(bytes.substr(2), "UTF-16LE");
  // 1. The transport's charset, when it names an encoding.
  std::optional<std::string> encoding;
  if (!transport_charset.empty()) encoding = encoding::CanonicalEncoding(transport_charset);
  // 2. An @charset rule; one that names UTF-16 means UTF-8.
  if (!encoding) {
    if (std::optional<std::string> label = CharsetRuleLabel(bytes)) {
      encoding = encoding::CanonicalEncoding(*label);
      if (encoding && (*encoding == "UTF-16BE" || *encoding == "UTF-16LE")) encoding = "UTF-8";
    }
  }
  // 3. The environment encoding, 4. UTF-8.
  if (!encoding && !environment_encoding.empty())
    encoding = encoding::CanonicalEncoding(environment_encoding);
  return encoding::DecodeToUtf8(bytes, encoding.value_or("UTF-8"));
}

}  // namespace web::css
