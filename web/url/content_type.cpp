/*
 * Tells the type of a resource in three independent ways: from a Content-Type value, from the
 * extension in a path, and from the first bytes of a body. None of them reports an error: what
 * cannot be told comes back as an empty string, or as plain text in the case of a body. Names are
 * compared in lower case, while a charset value keeps the case it was written in.
 */
#include "web/url/content_type.h"

#include <cstring>

namespace web::url {
namespace {

bool IsHttpSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsHttpSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsHttpSpace(s.back())) s.remove_suffix(1);
  return s;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return out;
}

}  // namespace

ContentType ParseContentType(std::string_view value) {
  ContentType result;
  size_t semicolon = value.find(';');
  std::string mime = Lower(Trim(value.substr(0, semicolon)));
  if (mime.find('/') != std::string::npos) result.mime_type = mime;
  while (semicolon != std::string_view::npos) {
    // Steps past the semicolon found before and looks for the next one ahead of the checks, so
    // that a continue goes on with the following parameter and the loop still ends.
    value.remove_prefix(semicolon + 1);
    semicolon = value.find(';');
    std::string_view parameter = Trim(value.substr(0, semicolon));
    size_t equals = parameter.find('=');
    if (equals == std::string_view::npos) continue;
    if (Lower(Trim(parameter.substr(0, equals))) != "charset") continue;
    std::string_view charset = Trim(parameter.substr(equals + 1));
    if (charset.size() >= 2 && charset.front() == '"') {
      size_t close = charset.find('"', 1);
      // For "Shift_JIS" in quotes the closing quote is at 10, which leaves the 9 characters
      // between; without a closing quote the rest is taken.
      charset = charset.substr(1, close == std::string_view::npos ? close : close - 1);
    }
    // The first charset that is not empty wins.
    if (result.charset.empty()) result.charset = std::string(charset);
  }
  return result;
}

std::string MimeTypeForPath(std::string_view path) {
  size_t slash = path.rfind('/');
  // The directories go first, or the dot in "a.b/file" would seem to start an extension.
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return "";
  std::string ext = Lower(path.substr(dot + 1));
  static constexpr std::pair<const char*, const char*> kTypes[] = {
      {"html", "text/html"},      {"htm", "text/html"},
      {"shtml", "text/html"},     {"xhtml", "application/xhtml+xml"},
      {"txt", "text/plain"},      {"text", "text/plain"},
      {"csv", "text/csv"},        {"css", "text/css"},
      {"js", "text/javascript"},  {"json", "application/json"},
      {"xml", "text/xml"},        {"svg", "image/svg+xml"},
      {"png", "image/png"},       {"gif", "image/gif"},
      {"jpg", "image/jpeg"},      {"jpeg", "image/jpeg"},
      {"webp", "image/webp"},     {"ico", "image/x-icon"},
      {"bmp", "image/bmp"},       {"pdf", "application/pdf"},
      {"zip", "application/zip"}, {"gz", "application/gzip"},
  };
  for (const auto& [e, type] : kTypes) {
    if (ext == e) return type;
  }
  return "";
}

std::string SniffMimeType(std::string_view body) {
  std::string_view head = body.substr(0, 512);
  if (head.find('\0') != std::string_view::npos) return "application/octet-stream";
  size_t start = 0;
  while (start < head.size() && (IsHttpSpace(head[start]) || head[start] == '\f')) ++start;
  std::string lower = Lower(head.substr(start));
  for (const char* tag :
       {"<!doctype html", "<html", "<head", "<body", "<script", "<iframe", "<h1", "<div", "<font",
        "<table", "<a", "<style", "<title", "<b", "<br", "<p", "<!--"}) {
    size_t n = std::strlen(tag);
    // The tag name has to end after the match, so that the entry for b does not accept a longer
    // name; entries with "!" after the bracket match as bare prefixes.
    if (lower.compare(0, n, tag) == 0 &&
        (lower.size() == n || lower[n] == ' ' || lower[n] == '>' || tag[1] == '!')) {
      return "text/html";
    }
  }
  return "text/plain";
}

}  // namespace web::url
