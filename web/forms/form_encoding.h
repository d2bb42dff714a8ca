// The byte forms of a form's entry list (https://html.spec.whatwg.org/#form-submission-algorithm):
// application/x-www-form-urlencoded, multipart/form-data and text/plain, each in the
// document's encoding.
#pragma once

#include <string>
#include <vector>

namespace web::forms {

struct FormEntry {
  std::string name;   // UTF-8
  std::string value;  // UTF-8 (for a file: its contents, raw bytes)
  bool is_file = false;
  std::string file_name;
  std::string file_type;  // e.g. "application/octet-stream"
};

// name=value&... with the urlencoded serializer, names and values first encoded into
// `encoding` with numeric character references for what it lacks.
std::string UrlEncodeEntries(const std::vector<FormEntry>& entries, const std::string& encoding);

struct MultipartBody {
  std::string content_type;  // "multipart/form-data; boundary=..."
  std::string body;
};
MultipartBody MultipartEncodeEntries(const std::vector<FormEntry>& entries,
                                     const std::string& encoding);

// name=value lines ending in CRLF.
std::string TextPlainEncodeEntries(const std::vector<FormEntry>& entries,
                                   const std::string& encoding);

}  // namespace web::forms
