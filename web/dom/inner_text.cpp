// The innerText setter (https://html.spec.whatwg.org/#set-the-inner-text-steps). The getter
// needs the computed style: web/css/inner_text.h.
#include "web/dom/inner_text.h"

namespace web::dom {

void SetInnerText(Element& element, std::string_view utf8) {
  // https://html.spec.whatwg.org/#rendered-text-fragment: each line break (CR LF, CR or LF)
  // becomes a br.
  element.RemoveAllChildren();
  Document& document = element.document();
  size_t start = 0;
  for (size_t i = 0; i <= utf8.size(); ++i) {
    bool end = i == utf8.size();
    if (!end && utf8[i] != '\n' && utf8[i] != '\r') continue;
    if (i > start)
      element.AppendChild(document.CreateText(std::string(utf8.substr(start, i - start))));
    if (end) break;
    if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
    element.AppendChild(document.CreateElement("br"));
    start = i + 1;
  }
}

}  // namespace web::dom
