#include "browser/selectors.h"

#include <string>

#include "browser/browser_calls.h"
#include "browser/page.h"
#include "plugin/argument_conversion.h"
#include "plugin/handler_guard.h"

ComPtr<IHTMLDOMChildrenCollection> SelectorMatches(const char* selector) {
  ComPtr<IHTMLDocument2> document = ResolveDocument<IHTMLDocument2>();
  Need(document);
  auto queries = Query<IDocumentSelector>(document);
  if (!queries) throw FunctionError(kNotSupportedCode, "the browser engine answers no selectors");
  BStr text = NarrowToWide(selector);
  ComPtr<IHTMLDOMChildrenCollection> matches;
  const HRESULT status = queries->querySelectorAll(text.get(), matches.put());
  if (status == E_SELECTOR_SYNTAX)
    throw FunctionError(kBadSelectorCode,
                        "the selector \"" + std::string(selector) + "\" does not parse");
  Check<IDocumentSelector>(status);
  Need(matches);
  return matches;
}

LONG MatchCount(const ComPtr<IHTMLDOMChildrenCollection>& matches) {
  LONG length = 0;
  Check<IHTMLDOMChildrenCollection>(Need(matches)->get_length(&length));
  return length;
}

ComPtr<IHTMLElement> MatchAt(const ComPtr<IHTMLDOMChildrenCollection>& matches, int32_t position) {
  ComPtr<IDispatch> element;
  Check<IHTMLDOMChildrenCollection>(Need(matches)->item(position, element.put()));
  return Query<IHTMLElement>(element);
}
