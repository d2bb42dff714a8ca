#include "reading/element_text.h"

#include <cstring>

#include "browser/browser_calls.h"
#include "browser/lookups.h"
#include "plugin/argument_conversion.h"

ElementTextKind ElementTextKindOf(const char* number) {
  if (std::strcmp(number, "0") == 0) return ElementTextKind::kOuterHtml;
  if (std::strcmp(number, "1") == 0) return ElementTextKind::kInnerText;
  if (std::strcmp(number, "2") == 0) return ElementTextKind::kInnerHtml;
  return ElementTextKind::kOuterHtml;
}

ComPtr<IHTMLElement> ElementStep(const ComPtr<IHTMLElementCollection>& elements, LONG position) {
  auto input = Query<DispHTMLInputElement>(ElementAt(elements, position));
  auto element = Query<IHTMLElement>(input);
  Need(element);
  return element;
}

std::string ReadElementText(IHTMLElement* element, ElementTextKind kind) {
  std::string narrow;
  ReadElementText(element, kind, narrow);
  return narrow;
}

void ReadElementText(IHTMLElement* element, ElementTextKind kind, std::string& narrow) {
  BStr text;
  switch (kind) {
    case ElementTextKind::kInnerText:
      Check<IHTMLElement>(element->get_innerText(text.put()));
      break;
    case ElementTextKind::kInnerHtml:
      Check<IHTMLElement>(element->get_innerHTML(text.put()));
      break;
    case ElementTextKind::kOuterHtml:
      Check<IHTMLElement>(element->get_outerHTML(text.put()));
      break;
  }
  WideToNarrow(text.get(), narrow);
}

HRESULT WriteElementText(IHTMLElement* element, ElementTextKind kind, BSTR text) {
  switch (kind) {
    case ElementTextKind::kInnerText:
      return element->put_innerText(text);
    case ElementTextKind::kInnerHtml:
      return element->put_innerHTML(text);
    case ElementTextKind::kOuterHtml:
      break;
  }
  // kOuterHtml leaves the switch by break and is written here, so the function ends in a return
  // for each kind.
  return element->put_outerHTML(text);
}
