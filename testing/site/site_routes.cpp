/*
 * Turns one recorded request into the Response that the server sends. Route compares the undecoded
 * path with the built-in routes in order, and what none of them takes is looked up as a file under
 * the root. The handlers work only from the request and the options and keep nothing between
 * requests, so a login lives entirely in the cookie that the client sends back. No socket is
 * touched here: a route that must stall, stream or cut its answer short only marks the Response,
 * and the sender acts on the mark.
 */
#include "testing/site/site_routes.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "testing/site/http_message.h"

namespace testsite {
namespace {

namespace fs = std::filesystem;

Response Html(int code, std::string body) {
  Response response;
  response.code = code;
  response.headers.emplace_back("Content-Type", "text/html; charset=utf-8");
  response.body = std::move(body);
  return response;
}

std::string Page(const std::string& title, const std::string& content) {
  return "<!DOCTYPE html>\n<html><head><title>" + title + "</title></head><body>\n" + content +
         "\n</body></html>\n";
}

// The charset parameter changes only the label in the header. The page itself is put together in
// the same way whatever charset is named, so a test can see how a client treats a label that does
// not fit the bytes.
Response Echo(const RecordedRequest& request) {
  std::string charset = QueryValue(request.query, "charset");
  Response response;
  response.headers.emplace_back("Content-Type",
                                "text/html; charset=" + (charset.empty() ? "utf-8" : charset));
  std::string headers;
  for (const auto& [name, value] : request.headers) headers += name + ": " + value + "\n";
  response.body =
      Page("Echo",
           "<pre id=\"method\">" + HtmlEscape(request.method) + "</pre>\n<pre id=\"query\">" +
               HtmlEscape(request.query) + "</pre>\n<pre id=\"body\">" + HtmlEscape(request.body) +
               "</pre>\n<pre id=\"content-type\">" + HtmlEscape(request.Header("Content-Type")) +
               "</pre>\n<pre id=\"headers\">" + HtmlEscape(headers) + "</pre>");
  return response;
}

Response Redirect(int code, const std::string& location) {
  Response response =
      Html(code, Page("Moved", "<a href=\"" + HtmlEscape(location) + "\">here</a>"));
  response.headers.emplace_back("Location", location);
  return response;
}

const char* kLoginForm =
    "<form id=\"login\" method=\"post\" action=\"/login\">\n"
    "<input type=\"text\" name=\"user\" id=\"user\">\n"
    "<input type=\"password\" name=\"password\" id=\"password\">\n"
    "<input type=\"submit\" name=\"go\" value=\"Log in\" id=\"go\">\n"
    "</form>";

// The login form; "?remember=1" on the address is kept in its action, so that its login lasts.
std::string LoginForm(const RecordedRequest& request) {
  std::string form = kLoginForm;
  // The 15 characters replaced are action="/login" with both quotes. The search must find them,
  // since replace throws when given npos, so this text has to change together with kLoginForm.
  if (QueryValue(request.query, "remember") == "1")
    form.replace(form.find("action=\"/login\""), 15, "action=\"/login?remember=1\"");
  return form;
}

Response Login(const RecordedRequest& request, const SiteOptions& options) {
  if (request.method != "POST") return Html(200, Page("Log in", LoginForm(request)));
  // A form sent as URL-encoded text has the same name=value&name=value syntax as a query, so the
  // body goes through the same function.
  std::string user = QueryValue(request.body, "user");
  std::string password = QueryValue(request.body, "password");
  if (user == options.login_user && password == options.login_password) {
    Response response =
        Html(200, Page("Welcome", "<h1 id=\"welcome\">Welcome, " + HtmlEscape(user) + "</h1>"));
    // A session's cookie, or with "remember me" one that lasts a day.
    const bool remember = QueryValue(request.query, "remember") == "1";
    // The choice is read from the address of the POST, where LoginForm put it, and not from the
    // body. Max-Age counts seconds: 24 * 60 * 60 = 86400.
    response.headers.emplace_back(
        "Set-Cookie", remember ? "session=ok; Path=/; Max-Age=86400" : "session=ok; Path=/");
    return response;
  }
  // Building the form from the request again keeps "?remember=1" in its action after a failed
  // attempt.
  return Html(403,
              Page("Log in", "<p id=\"error\">Wrong user or password</p>\n" + LoginForm(request)));
}

const char* kOrderForm =
    "<form id=\"order\" method=\"post\" action=\"/order\">\n"
    "<input type=\"text\" name=\"name\">\n"
    "<input type=\"text\" name=\"city\">\n"
    "<input type=\"text\" name=\"amount\">\n"
    "<input type=\"submit\" name=\"place\" value=\"Place order\">\n"
    "</form>";

// An order form whose answer carries a confirmation number made from what was sent (FNV-1a of
// the body), so that a script can be checked against the number each order must get.
Response Order(const RecordedRequest& request) {
  if (request.method != "POST") return Html(200, Page("Order", kOrderForm));
  if (QueryValue(request.body, "name").empty()) {
    return Html(400, Page("Order", "<p id=\"error\">A name is needed</p>"));
  }
  // The unsigned 32-bit type matters: the products are meant to wrap modulo 2^32. The number
  // depends on the exact bytes sent, so the same values in another field order or encoding
  // generally give another number, while repeating a body repeats its number.
  uint32_t hash = 2166136261u;
  for (unsigned char c : request.body) hash = (hash ^ c) * 16777619u;
  // The remainder lies in 0 to 899999, so the result always has six digits, 100000 to 999999. A
  // hash of 1800005, for example, leaves 5 and gives 100005.
  std::string number = std::to_string(100000 + hash % 900000);
  return Html(200, Page("Ordered", "<p>Thank you, " + HtmlEscape(QueryValue(request.body, "name")) +
                                       ".</p>\n<p id=\"confirmation\">" + number + "</p>"));
}

const char* kUploadForm =
    "<form id=\"upload\" name=\"upload\" method=\"post\" action=\"/upload\" "
    "enctype=\"multipart/form-data\">\n"
    "<input type=\"text\" name=\"note\" value=\"a note\">\n"
    "<input type=\"file\" name=\"document\">\n"
    "<input type=\"submit\" name=\"send\" value=\"Send\">\n"
    "</form>";

// The value of a parameter (name="value" or name=value) in a header line, or "".
std::string HeaderParameter(std::string_view header, std::string_view name) {
  const std::string key = std::string(name) + "=";
  for (size_t at = header.find(key); at != std::string_view::npos; at = header.find(key, at + 1)) {
    // A match counts only at the start of the line or after a space or ';'. Otherwise a search for
    // "name" in form-data; filename="a"; name="b" would stop at the tail of filename= and return a
    // instead of b.
    if (at > 0 && header[at - 1] != ' ' && header[at - 1] != ';') continue;
    std::string_view value = header.substr(at + key.size());
    // A quoted value ends at the next quote, and backslashes get no special treatment. If the
    // closing quote is absent, the length becomes huge and substr cuts it to the rest of the line.
    if (!value.empty() && value[0] == '"')
      return std::string(value.substr(1, value.find('"', 1) - 1));
    return std::string(value.substr(0, value.find(';')));
  }
  return "";
}

std::string Hex(std::string_view bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  // Reading each byte as unsigned keeps the table index within 0 to 15; a negative char would
  // index before the table. The byte 0x4a gives "4a".
  for (unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

// https://www.rfc-editor.org/rfc/rfc7578: each part between the boundaries, described as it came.
Response Upload(const RecordedRequest& request) {
  if (request.method != "POST") return Html(200, Page("Upload", kUploadForm));
  const std::string boundary = HeaderParameter(request.Header("Content-Type"), "boundary");
  if (boundary.empty()) return Html(400, Page("Upload", "<p id=\"error\">not multipart</p>"));
  const std::string delimiter = "--" + boundary;
  std::string items;
  std::string_view body = request.body;
  // At the top of each round, at is the position of a delimiter's first dash. With the boundary X
  // and the body --X CRLF head CRLF CRLF hi CRLF --X--, the first part starts at 5, next is 15,
  // and the second round starts at 17, where the two dashes after the delimiter end the loop.
  size_t at = body.find(delimiter);
  while (at != std::string_view::npos) {
    size_t start = at + delimiter.size();
    if (body.substr(start, 2) == "--") break;  // the closing delimiter
    start += 2;                                // CRLF
    // The CRLF before a delimiter belongs to the delimiter, not to the content. Searching for both
    // together keeps a file's own final newline and leaves this one out of its size and hex.
    const size_t next = body.find("\r\n" + delimiter, start);
    // A part with no delimiter after it is left out of the list; the parts already read are still
    // reported.
    if (next == std::string_view::npos) break;
    std::string_view part = body.substr(start, next - start);
    const size_t head_end = part.find("\r\n\r\n");
    std::string_view head = part.substr(0, head_end);
    // Without a blank line the whole part counts as head and the content is empty. Otherwise the 4
    // skips the two CRLFs.
    std::string_view content = head_end == std::string_view::npos ? "" : part.substr(head_end + 4);
    std::string disposition, type;
    for (size_t line = 0; line < head.size();) {
      size_t end = head.find("\r\n", line);
      std::string_view header = head.substr(line, end == std::string_view::npos ? end : end - line);
      if (header.rfind("Content-Disposition:", 0) == 0) disposition = std::string(header);
      if (header.rfind("Content-Type:", 0) == 0) type = std::string(header.substr(14));
      if (end == std::string_view::npos) break;
      line = end + 2;
    }
    const std::string name = HtmlEscape(HeaderParameter(disposition, "name"));
    // The presence of filename= decides, not its value. A browser sends an empty filename for a
    // file input left blank, and that part is still listed as a file, of size 0.
    if (disposition.find("filename=") != std::string::npos) {
      items +=
          "<li class=\"file\"><span class=\"name\">" + name + "</span><span class=\"filename\">" +
          HtmlEscape(HeaderParameter(disposition, "filename")) + "</span><span class=\"type\">" +
          HtmlEscape(type) + "</span><span class=\"size\">" + std::to_string(content.size()) +
          "</span><span class=\"hex\">" + Hex(content) + "</span></li>\n";
    } else {
      items += "<li class=\"text\"><span class=\"name\">" + name + "</span><span class=\"value\">" +
               HtmlEscape(content) + "</span></li>\n";
    }
    // Steps over the CRLF only, so that at lands on the dashes of the delimiter just found, which
    // opens the next part or closes the body.
    at = next + 2;
  }
  return Html(200, Page("Received", "<ul id=\"parts\">\n" + items + "</ul>"));
}

std::string ContentTypeForFile(const fs::path& file) {
  std::string ext = file.extension().string();
  // Lower-casing first lets .PNG match .png. The cast to unsigned char is needed because tolower
  // is undefined for negative values other than EOF.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static const std::pair<const char*, const char*> kTypes[] = {
      {".html", "text/html"},    {".htm", "text/html"},       {".txt", "text/plain"},
      {".css", "text/css"},      {".js", "text/javascript"},  {".json", "application/json"},
      {".png", "image/png"},     {".gif", "image/gif"},       {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},   {".pdf", "application/pdf"}, {".xml", "text/xml"},
      {".svg", "image/svg+xml"},
  };
  for (const auto& [e, type] : kTypes) {
    if (ext == e) return type;
  }
  return "application/octet-stream";
}

Response ServeFile(const RecordedRequest& request, const SiteOptions& options) {
  Response not_found =
      Html(404, Page("Not found", "<p>Not found: " + HtmlEscape(request.path) + "</p>"));
  if (options.root.empty()) return not_found;
  // Decoding comes before the check below, so a percent-encoded ".." is compared in its decoded
  // form.
  std::string relative = UrlDecode(request.path);
  // No way out of the root.
  for (const fs::path& part : fs::path(relative)) {
    // Whole path components are compared, so a name such as a..b is still served.
    if (part == "..") return not_found;
  }
  // relative_path drops the leading slash. Joining an absolute path would replace the root instead
  // of extending it: with the root /srv, /a.html must become /srv/a.html.
  fs::path file = fs::path(options.root) / fs::path(relative).relative_path();
  std::error_code error;
  if (fs::is_directory(file, error)) file /= "index.html";
  std::ifstream in(file, std::ios::binary);
  // Opening a directory for reading can succeed on Linux, so a good stream is not enough, for
  // instance when index.html is itself a folder. The error_code form keeps a failed lookup from
  // throwing.
  if (!in || !fs::is_regular_file(file, error)) return not_found;
  std::stringstream bytes;
  // An empty file sets the fail bit on bytes, as nothing was inserted, but str() still gives the
  // empty body that is wanted.
  bytes << in.rdbuf();

  // A type in the query is used as it stands: neither the charset parameter nor the sidecar is
  // then looked at. Without it, the charset parameter wins over the sidecar.
  std::string type = QueryValue(request.query, "type");
  if (type.empty()) {
    type = ContentTypeForFile(file);
    std::string charset = QueryValue(request.query, "charset");
    if (charset.empty()) {
      std::ifstream sidecar(file.string() + ".charset");
      std::getline(sidecar, charset);
      // getline removes only the newline, so this takes off the carriage return of a CRLF file and
      // any trailing blanks. A missing sidecar leaves charset empty and nothing is appended.
      while (!charset.empty() && std::isspace(static_cast<unsigned char>(charset.back()))) {
        charset.pop_back();
      }
    }
    if (!charset.empty()) type += "; charset=" + charset;
  }
  Response response;
  response.headers.emplace_back("Content-Type", type);
  response.body = bytes.str();
  return response;
}

// The request carries the cookie the login sets.
bool LoggedIn(const RecordedRequest& request) {
  // Adding a separator at both ends lets one search find the cookie in first, middle or last
  // place. It also keeps xsession=ok and session=okay from matching.
  const std::string cookies = "; " + request.Header("Cookie") + ";";
  return cookies.find("; session=ok;") != std::string::npos;
}

}  // namespace

Response Route(const RecordedRequest& request, const SiteOptions& options) {
  const std::string& path = request.path;
  if (path == "/echo") return Echo(request);
  if (path == "/redirect") {
    std::string code = QueryValue(request.query, "code");
    // atoi gives 0 for text that is not a number, which the range check turns into 302 as well.
    int status = code.empty() ? 302 : std::atoi(code.c_str());
    if (status < 300 || status > 399) status = 302;
    return Redirect(status, QueryValue(request.query, "to"));
  }
  if (path == "/redirect-loop") return Redirect(302, "/redirect-loop");
  if (path == "/set-cookie") {
    Response response = Html(200, Page("Cookies set", "<p>Cookies set</p>"));
    // Each cookie gets a header of its own, since Set-Cookie values cannot be joined into one
    // comma-separated line.
    for (const auto& [name, value] : ParseQuery(request.query)) {
      response.headers.emplace_back("Set-Cookie", name + "=" + value + "; Path=/");
    }
    return response;
  }
  if (path == "/show-cookies") {
    Response response;
    response.headers.emplace_back("Content-Type", "text/plain; charset=utf-8");
    response.body = request.Header("Cookie");
    return response;
  }
  if (path == "/stall") {
    Response response;
    response.behaviour = Response::Behaviour::kStall;
    return response;
  }
  if (path == "/truncated") {
    Response response;
    response.behaviour = Response::Behaviour::kTruncated;
    response.headers.emplace_back("Content-Type", "text/html");
    // Eight bytes, far fewer than the 1000 that the server's Answer announces for this behaviour.
    response.body = "<p>trunc";
    return response;
  }
  if (path == "/status") {
    int code = std::atoi(QueryValue(request.query, "code").c_str());
    // Informational codes would leave the client waiting for a final answer.
    if (code < 200 || code > 599) code = 400;
    Response response =
        Html(code, Page(std::to_string(code), "<p id=\"status\">" + std::to_string(code) + " " +
                                                  ReasonPhrase(code) + "</p>"));
    if (code == 204 || code == 304) response.body.clear();  // answers without a body
    return response;
  }
  if (path == "/big") {
    Response response;
    response.behaviour = Response::Behaviour::kStream;
    response.headers.emplace_back("Content-Type", "text/plain");
    // Only the count is stored, so even a very large answer takes no memory here. A missing or
    // non-numeric value gives 0 and an empty answer.
    response.stream_bytes = std::strtoull(QueryValue(request.query, "bytes").c_str(), nullptr, 10);
    return response;
  }
  if (path == "/login") return Login(request, options);
  if (path == "/order") return Order(request);
  if (path.rfind("/members/", 0) == 0) {
    if (!LoggedIn(request)) return Html(403, Page("Members only", "<p>Log in first</p>"));
    RecordedRequest file = request;
    // Cuts "/members" but keeps the slash after it: /members/a.html is served as /a.html. The
    // change is made on a copy, so the caller's request keeps the path that was asked for.
    file.path = path.substr(std::string("/members").size());
    return ServeFile(file, options);
  }
  if (path == "/upload") return Upload(request);
  return ServeFile(request, options);
}

}  // namespace testsite
