// Prints, for each page named on the command line, the same JSON line as chromium_dump.py:
// the document's outerHTML, body innerText, and outerHTML, innerHTML and innerText of #t.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/embedded/dom/html_parser.h"
#include "platform/embedded/dom/inner_text.h"
#include "platform/embedded/dom/serializer.h"

using namespace embedded::dom;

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
    std::shared_ptr<Document> document = ParseDocument(bytes.str());
    const Element* body = document->body();
    const Element* t = FindById(*document, "t");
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
