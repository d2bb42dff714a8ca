/*
 * Turns a parsed data: URL into its type, charset and bytes. DecodeDataUrl splits the serialized
 * URL at the first comma: the part before it is checked for a final base64 marker and then goes
 * through ParseContentType, the part after it is percent-decoded and, with the marker, goes on
 * through ForgivingBase64Decode. A missing comma or bad base64 gives nullopt, while a type that
 * does not parse falls back to a default.
 */
#include "web/url/data_url.h"

#include "web/url/content_type.h"

namespace web::url {
namespace {

bool IsAsciiWhitespace(char c) {
  return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::optional<std::string> ForgivingBase64Decode(std::string_view text) {
  std::string data;
  for (char c : text) {
    if (!IsAsciiWhitespace(c)) data += c;
  }
  // Padding is dropped from text whose length is a multiple of four, two signs at most; a "=" left
  // over is refused below, since Base64Value has no value for it.
  if (data.size() % 4 == 0 && !data.empty()) {
    if (data.back() == '=') data.pop_back();
    if (data.back() == '=') data.pop_back();
  }
  // One character beyond a multiple of four holds 6 bits, too few for a byte.
  if (data.size() % 4 == 1) return std::nullopt;
  std::string out;
  uint32_t buffer = 0;
  int bits = 0;
  for (char c : data) {
    int v = Base64Value(c);
    if (v < 0) return std::nullopt;
    buffer = (buffer << 6) | static_cast<uint32_t>(v);
    bits += 6;
    // "YQ" gives 24 and 16, so the buffer is 1552 with 12 bits; shifted right by 4 it is 97, the
    // letter a, and the 4 bits left over are dropped.
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((buffer >> bits) & 0xFF);
    }
  }
  return out;
}

// https://fetch.spec.whatwg.org/#data-url-processor
std::optional<DataUrlResource> DecodeDataUrl(const Url& url) {
  // The URL without "data:" and without its fragment.
  std::string input = url.Serialize(Url::Fragment::kExclude).substr(5);
  size_t comma = input.find(',');
  if (comma == std::string::npos) return std::nullopt;
  std::string_view type(input.data(), comma);
  while (!type.empty() && IsAsciiWhitespace(type.front())) type.remove_prefix(1);
  while (!type.empty() && IsAsciiWhitespace(type.back())) type.remove_suffix(1);
  // Escapes are decoded before the base64, so "%2B" counts as "+" there.
  std::string body = PercentDecode(std::string_view(input).substr(comma + 1));

  // A type ending in ";base64" (spaces allowed before "base64") holds base64 data.
  std::string mime(type);
  size_t semicolon = mime.rfind(';');
  bool base64 = false;
  if (semicolon != std::string::npos) {
    std::string_view tail = std::string_view(mime).substr(semicolon + 1);
    while (!tail.empty() && tail.front() == ' ') tail.remove_prefix(1);
    while (!tail.empty() && tail.back() == ' ') tail.remove_suffix(1);
    std::string lower(tail);
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (lower == "base64") {
      base64 = true;
      mime.resize(semicolon);
    }
  }
  if (base64) {
    std::optional<std::string> decoded = ForgivingBase64Decode(body);
    if (!decoded) return std::nullopt;
    body = std::move(*decoded);
  }
  // ";charset=utf-8" becomes "text/plain;charset=utf-8"; an empty type is left to the fallback
  // below.
  if (!mime.empty() && mime.front() == ';') mime = "text/plain" + mime;

  DataUrlResource resource;
  ContentType parsed = ParseContentType(mime);
  if (parsed.mime_type.empty()) {
    // No type, or one that does not parse: text/plain;charset=US-ASCII.
    resource.mime_type = "text/plain";
    resource.charset = "US-ASCII";
  } else {
    resource.mime_type = parsed.mime_type;
    resource.charset = parsed.charset;
  }
  resource.body = std::move(body);
  return resource;
}

}  // namespace web::url
