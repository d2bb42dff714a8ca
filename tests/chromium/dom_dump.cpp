// Prints, for each page named on the command line, the same JSON line as chromium_dump.py:
// the document's outerHTML, body innerText, and outerHTML, innerHTML and innerText of #t.
#include <stdlib.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "web/css/document_style.h"
#include "web/css/inner_text.h"
#include "web/encoding/encoding.h"
#include "web/html/html_parser.h"
#include "web/html/serializer.h"

using namespace web::dom;
using namespace web::html;
using web::css::InnerText;

namespace {

std::string Json(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escape[8];
      snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Linked style sheets of the pages are local files.
web::css::SheetResponse ReadSheet(const std::string& url) {
  web::css::SheetResponse response;
  if (url.rfind("file://", 0) != 0) return response;
  std::ifstream in(url.substr(7), std::ios::binary);
  if (!in) return response;
  std::stringstream bytes;
  bytes << in.rdbuf();
  response.ok = true;
  response.body = bytes.str();
  response.final_url = url;
  return response;
}

// Walks the document in tree order, so with duplicate ids the first element wins. The id must
// match exactly; without a match the result is null.
const Element* FindById(const Document& document, const std::string& id) {
  for (const Node* node = document.first_child(); node != nullptr;
       node = node->NextInTreeOrder(&document)) {
    const Element* element = node->as_element();
    if (element != nullptr) {
      const std::string* value = element->GetAttribute("id");
      if (value != nullptr && *value == id) return element;
    }
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // Decoded as a page from a file is: a byte order mark, the <meta> prescan, UTF-8 detection,
    // windows-1252.
    std::string raw = bytes.str();
    // The empty second argument gives no encoding from outside, so the bytes alone decide. The
    // byte order mark is cut off before decoding and does not reach the parser as text.
    web::encoding::DetectedEncoding encoding = web::encoding::DetectEncoding(raw, "");
    std::string text = web::encoding::DecodeToUtf8(
        std::string_view(raw).substr(encoding.bom_length), encoding.name);
    std::shared_ptr<Document> document = ParseDocument(text);
    document->encoding = encoding.name;
    // A file URL needs an absolute path. realpath allocates its result and returns null on
    // failure; then the argument is used as given, and free accepts the null.
    char* absolute = realpath(argv[i], nullptr);
    document->url = std::string("file://") + (absolute ? absolute : argv[i]);
    free(absolute);
    web::css::SetSheetFetcher(*document, ReadSheet);
    const Element* body = document->body();
    const Element* t = FindById(*document, "t");
    // One object per page on one line. A document without a body gives an empty "bt", while a page
    // without #t gives a bare null for "t", so the two cases stay apart and the line remains valid
    // JSON.
    std::cout << "{\"page\": " << Json(argv[i])
              << ", \"h\": " << Json(SerializeOuter(*document->document_element()))
              << ", \"bt\": " << Json(body != nullptr ? InnerText(*body) : "") << ", \"t\": ";
    if (t == nullptr) {
      std::cout << "null";
    } else {
      std::cout << "{\"outer\": " << Json(SerializeOuter(*t))
                << ", \"inner\": " << Json(SerializeInner(*t))
                << ", \"text\": " << Json(InnerText(*t)) << "}";
    }
    std::cout << "}\n";
  }
}
