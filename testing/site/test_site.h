// The loopback test site: a small HTTP/1.1 server on 127.0.0.1 that serves fixture files from a
// root folder, records every raw request it receives, and has built-in routes that misbehave on
// request. Used in-process by tests (TestSite) and as the larkspur-test-site program.
//
// Built-in routes (every request, to any path, is recorded):
// clang-format off
//   /echo                an HTML page showing the method, query, body and headers, in UTF-8
//                        or labelled with the charset of a "charset" query parameter
//   /redirect?to=URL     302 (or &code=3xx) to URL, percent-decoded
//   /redirect-loop       302 to itself, forever
//   /set-cookie?n=v      sets cookie n=v (Path=/) for each pair, answers a small page
//   /show-cookies        a text/plain page holding the request's Cookie header
//   /stall               reads the request and never answers (until the site stops)
//   /truncated           promises a Content-Length of 1000, sends 10 bytes, then closes
//   /status?code=N       status N (200-599) with a small HTML body (none for 204 and 304)
//   /big?bytes=N         N bytes of 'x' (text/plain)
//   /login               GET: a login form; POST user=demo&password=<login_password>: a welcome
//                        page and the cookie "session=ok"; any other POST: 403 with the form again.
//                        /login?remember=1: the form posts there, and the cookie lasts a day
//   /members/PATH        the file PATH of the root, for a request with the cookie "session=ok";
//                        403 without it
//   /upload              GET: a form with a file input (multipart); POST multipart/form-data:
//                        a page listing each part received, in order: li.file (span.name,
//                        .filename, .type, .size, .hex: the bytes in lower-case hex) or li.text
//                        (span.name, .value)
// clang-format on
//
// Files: the content type comes from the extension (.html .htm .txt .css .js .json .png .gif
// .jpg .pdf .xml, else application/octet-stream). A charset is added to it by the query
// "?charset=NAME", or by a sidecar file "<file>.charset" holding the name. "?type=TYPE"
// replaces the content type entirely. Directory paths serve index.html.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsite {

struct RecordedRequest {
  std::string method;                                        // "GET"
  std::string target;                                        // "/echo?a=1" as sent
  std::string path;                                          // "/echo" (not decoded)
  std::string query;                                         // "a=1" (without '?'; "" when absent)
  std::string version;                                       // "HTTP/1.1"
  std::vector<std::pair<std::string, std::string>> headers;  // in order, as sent
  std::string body;                                          // the body bytes (after de-chunking)
  std::string raw;  // the request's bytes exactly as received (head and body)

  // The first header of that name (case-insensitive), or "".
  std::string Header(std::string_view name) const;
};

struct SiteOptions {
  std::string root;      // folder of fixture files ("" = no files)
  uint16_t port = 0;     // 0 = an ephemeral port
  std::string log_file;  // every raw request appended here ("" = none)
  std::string login_user = "demo";
  std::string login_password = "larkspur";
};

class TestSite {
 public:
  TestSite();
  ~TestSite();  // stops the site
  TestSite(const TestSite&) = delete;
  TestSite& operator=(const TestSite&) = delete;

  // Binds 127.0.0.1 and starts serving in background threads. False (with error()) when the
  // socket cannot be bound or the site already runs.
  bool start(const std::string& root);
  bool start(const SiteOptions& options);

  uint16_t port() const;
  // "http://127.0.0.1:PORT" + path ("/a.html"); path should begin with '/'.
  std::string url(std::string_view path) const;
  // A copy of every request received so far, in order of arrival.
  std::vector<RecordedRequest> requests() const;
  // Requests whose path equals `path`.
  std::vector<RecordedRequest> requests_for(std::string_view path) const;
  void clear_requests();
  const SiteOptions& options() const;
  std::string error() const;

  // Closes the listening socket and every open connection (stalled ones too) and joins the
  // threads. Safe to call twice.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace testsite
