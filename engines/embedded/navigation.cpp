#include "engines/embedded/navigation.h"

#include <algorithm>
#include <cstdio>

#include "engines/embedded/text_util.h"
#include "platform/net/fetcher.h"
#include "platform/net/local_file.h"
#include "web/encoding/encoding.h"
#include "web/encoding/html_escape.h"
#include "web/html/html_parser.h"
#include "web/url/url.h"

namespace engines::embedded {
namespace {

bool IsHtmlMimeType(const std::string& mime) {
  return mime == "text/html" || mime == "application/xhtml+xml";
}

// https://mimesniff.spec.whatwg.org/: a resource that came without a type (a local file of an
// unknown extension) is an image or a PDF by its signature, binary when it holds bytes text never
// does, and markup otherwise.
std::string SniffMimeType(std::string_view body) {
  struct Signature {
    std::string_view bytes;
    const char* mime;
  };
  static constexpr Signature kSignatures[] = {
      {"\x89PNG\r\n\x1a\n", "image/png"},
      {"GIF87a", "image/gif"},
      {"GIF89a", "image/gif"},
      {"\xff\xd8\xff", "image/jpeg"},
      {"%PDF-", "application/pdf"},
      {"PK\x03\x04", "application/zip"},
  };
  for (const Signature& signature : kSignatures)
    if (body.substr(0, signature.bytes.size()) == signature.bytes) return signature.mime;
  for (unsigned char c : body.substr(0, 512)) {
    bool binary = c <= 0x08 || c == 0x0B || (c >= 0x0E && c <= 0x1A) || (c >= 0x1C && c <= 0x1F);
    if (binary) return "application/octet-stream";
  }
  return "text/html";
}

// Types a browser shows as text rather than offering them as a download.
bool IsTextMimeType(const std::string& mime) {
  return mime.rfind("text/", 0) == 0 || mime == "application/json" ||
         mime == "application/javascript" || mime == "application/xml";
}

std::string DecodeBody(const net::FetchResponse& response, std::string* encoding) {
  web::encoding::DetectedEncoding detected =
      web::encoding::DetectEncoding(response.body, response.charset);
  *encoding = detected.name;
  std::string_view bytes = response.body;
  bytes.remove_prefix(std::min(detected.bom_length, bytes.size()));
  return web::encoding::DecodeToUtf8(bytes, detected.name);
}

// Whether a page's resource is an HTML document (a text page is shown as one) or something else.
enum class Resource { kHtml, kOther };

std::shared_ptr<Page> NewPage(std::shared_ptr<web::dom::Document> document, Resource resource) {
  auto page = std::make_shared<Page>();
  page->document = std::move(document);
  page->is_html = resource == Resource::kHtml;
  return page;
}

}  // namespace

std::shared_ptr<Page> BlankPage() {
  auto document = web::html::ParseDocument("");
  document->url = "about:blank";
  return NewPage(std::move(document), Resource::kHtml);
}

std::shared_ptr<Page> ErrorPage(const std::string& url, HRESULT status, const std::string& reason) {
  char code[16];
  snprintf(code, sizeof code, "%08x", static_cast<unsigned>(status));
  std::string html =
      "<!DOCTYPE html><html><head><title>Page could not be loaded</title></head>"
      "<body><h1>Page could not be loaded</h1><p>" +
      web::encoding::EscapeHtml(url) + "</p><p>" +
      web::encoding::EscapeHtml(reason.empty() ? "The resource could not be loaded." : reason) +
      " (0x" + code + ")</p></body></html>";
  auto document = web::html::ParseDocument(html);
  document->url = url;
  auto page = NewPage(std::move(document), Resource::kHtml);
  page->load_failure = (reason.empty() ? "the resource could not be loaded" : reason) +
                       std::string(" (0x") + code + ")";
  return page;
}

namespace {

std::shared_ptr<Page> PageFromBody(const net::FetchResponse& response) {
  const std::string mime =
      response.mime_type.empty() ? SniffMimeType(response.body) : response.mime_type;
  if (IsHtmlMimeType(mime)) {
    std::string encoding;
    std::string text = DecodeBody(response, &encoding);
    auto document = web::html::ParseDocument(text);
    document->url = response.final_url;
    document->encoding = encoding;
    document->content_type = mime;
    return NewPage(std::move(document), Resource::kHtml);
  }
  if (IsTextMimeType(mime)) {
    // Shown as browsers show text: an HTML document holding a pre.
    std::string encoding;
    std::string text = DecodeBody(response, &encoding);
    auto document = web::html::ParseDocument("<html><head></head><body><pre></pre></body></html>");
    web::dom::Element* body = document->body();
    if (body && body->first_child()) body->first_child()->AppendChild(document->CreateText(text));
    document->url = response.final_url;
    document->encoding = encoding;
    document->content_type = mime;
    return NewPage(std::move(document), Resource::kHtml);
  }
  // An image, a PDF, an octet stream...: the window shows it, but there is no HTML document.
  auto document = web::dom::Document::Create();
  document->url = response.final_url;
  document->content_type = mime;
  return NewPage(std::move(document), Resource::kOther);
}

}  // namespace

std::shared_ptr<Page> PageFromResponse(const net::FetchResponse& response) {
  std::shared_ptr<Page> page = PageFromBody(response);
  page->http_status = response.http_status;
  return page;
}

std::shared_ptr<Page> LoadPage(net::Fetcher& fetcher, const net::FetchRequest& request,
                               std::shared_ptr<const net::FetchResponse>* kept) {
  if (kept) kept->reset();
  net::FetchResponse response = fetcher.Fetch(request);
  if (FAILED(response.status)) return ErrorPage(request.url, response.status, response.error);
  if (response.final_url.empty()) response.final_url = request.url;
  if (!kept) return PageFromResponse(response);
  auto shared = std::make_shared<const net::FetchResponse>(std::move(response));
  *kept = shared;
  return PageFromResponse(*shared);
}

std::optional<web::url::Url> AddressFromUserInput(std::string_view input) {
  std::string_view text = web::infra::StripAsciiWhitespace(input);
  if (text.empty()) return web::url::ParseUrl("about:blank");
  if (text.front() == '/') return web::url::ParseUrl("file://" + std::string(text));
  if (auto url = web::url::ParseUrl(text)) {
    // "localhost:8080" parses with the scheme "localhost"; a typed host name with a port means
    // http, as an address bar reads it.
    bool looks_like_host_and_port = !url->IsSpecial() && url->opaque_path && !url->path.empty() &&
                                    url->path[0] >= '0' && url->path[0] <= '9';
    if (!looks_like_host_and_port) return url;
  }
  // An address with a scheme that does not parse stays invalid; a bare host name means http.
  size_t colon = text.find(':');
  bool has_scheme = colon != std::string_view::npos && colon > 0 &&
                    text.substr(0, colon).find_first_not_of(
                        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-.") ==
                        std::string_view::npos &&
                    text.substr(colon + 1, 2) == "//";
  if (has_scheme) return std::nullopt;
  // A path to a file or folder that is there opens it; anything else is a host name.
  const std::string file = net::FileAddressOfTypedPath(std::string(text));
  if (!file.empty()) return web::url::ParseUrl(file);
  return web::url::ParseUrl("http://" + std::string(text));
}

std::optional<web::url::Url> ImmediateRefreshTarget(const web::dom::Document& document) {
  for (const web::dom::Node* node = document.first_child(); node;
       node = node->NextInTreeOrder(&document)) {
    const web::dom::Element* element = node->as_element();
    if (!element || !element->IsHtml("meta")) continue;
    const std::string* equiv = element->GetAttribute("http-equiv");
    const std::string* content = element->GetAttribute("content");
    if (!equiv || !content ||
        !web::infra::EqualsIgnoringAsciiCase(web::infra::StripAsciiWhitespace(*equiv), "refresh"))
      continue;
    // 1-4: the time, digits with an optional fraction; only an immediate refresh is followed.
    std::string_view input = web::infra::StripAsciiWhitespace(*content);
    size_t digits = input.find_first_not_of("0123456789");
    std::string_view time = input.substr(0, digits);
    if (time.empty() && (input.empty() || input[0] != '.')) return std::nullopt;
    if (time.find_first_not_of('0') != std::string_view::npos) return std::nullopt;
    input.remove_prefix(time.size());
    input = input.substr(std::min(input.find_first_not_of("0123456789."), input.size()));
    // 5-10: a separator, then optionally "url" and "=", then the address, maybe quoted.
    input = web::infra::StripAsciiWhitespace(input);
    if (!input.empty() && (input[0] == ';' || input[0] == ',')) input.remove_prefix(1);
    input = web::infra::StripAsciiWhitespace(input);
    if (input.size() >= 3 && web::infra::EqualsIgnoringAsciiCase(input.substr(0, 3), "url")) {
      std::string_view rest = web::infra::StripAsciiWhitespace(input.substr(3));
      if (!rest.empty() && rest[0] == '=') input = web::infra::StripAsciiWhitespace(rest.substr(1));
    }
    if (!input.empty() && (input[0] == '\'' || input[0] == '"')) {
      char quote = input[0];
      input.remove_prefix(1);
      input = input.substr(0, input.find(quote));
    }
    if (input.empty()) return std::nullopt;  // a reload of the page itself
    std::optional<web::url::Url> target = ResolveInDocument(document, input);
    if (!target || target->scheme == "javascript") return std::nullopt;
    return target;
  }
  return std::nullopt;
}

std::string QueryEncodingOf(const web::dom::Document& document) {
  std::string encoding = web::encoding::OutputEncoding(document.encoding);
  return encoding == "UTF-8" ? "" : encoding;
}

std::optional<web::url::Url> DocumentBaseUrl(const web::dom::Document& document) {
  auto address = web::url::ParseUrl(document.url);
  for (const web::dom::Node* node = document.first_child(); node;
       node = node->NextInTreeOrder(&document)) {
    const web::dom::Element* element = node->as_element();
    if (!element || !element->IsHtml("base")) continue;
    const std::string* href = element->GetAttribute("href");
    if (!href) continue;
    if (auto base =
            web::url::ParseUrl(*href, address ? &*address : nullptr, QueryEncodingOf(document)))
      return base;
    break;
  }
  return address;
}

std::optional<web::url::Url> ResolveInDocument(const web::dom::Document& document,
                                               std::string_view reference) {
  auto base = DocumentBaseUrl(document);
  return web::url::ParseUrl(reference, base ? &*base : nullptr, QueryEncodingOf(document));
}

}  // namespace engines::embedded
