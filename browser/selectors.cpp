#include "browser/selectors.h"

#include <cstring>
#include <string>

#include "browser/browser_calls.h"
#include "browser/page.h"
#include "plugin/argument_conversion.h"
#include "plugin/handler_guard.h"

namespace {

bool StartsWith(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Which engine a selector is for, and its text for that engine: xpath=EXPR (or an expression
// that starts with "/" or "("), text=TEXT, css=SELECTOR or a CSS selector.
enum class SelectorEngine { kCss, kXPath, kText };
SelectorEngine EngineOf(const char* selector, const char** text) {
  *text = selector;
  if (StartsWith(selector, "xpath=")) {
    *text = selector + 6;
    return SelectorEngine::kXPath;
  }
  if (selector[0] == '/' || selector[0] == '(') return SelectorEngine::kXPath;
  if (StartsWith(selector, "text=")) {
    *text = selector + 5;
    return SelectorEngine::kText;
  }
  if (StartsWith(selector, "css=")) *text = selector + 4;
  return SelectorEngine::kCss;
}

}  // namespace

ComPtr<IHTMLDOMChildrenCollection> SelectorMatches(const char* selector) {
  ComPtr<IHTMLDocument2> document = ResolveDocument<IHTMLDocument2>();
  Need(document);
  const char* text = nullptr;
  const SelectorEngine engine = EngineOf(selector, &text);
  BStr wide = NarrowToWide(text);
  ComPtr<IHTMLDOMChildrenCollection> matches;
  HRESULT status = S_OK;
  if (engine == SelectorEngine::kCss) {
    auto queries = Query<IDocumentSelector>(document);
    if (!queries) throw FunctionError(kNotSupportedCode, "the browser engine answers no selectors");
    status = queries->querySelectorAll(wide.get(), matches.put());
  } else {
    auto engines = Query<IDocumentSelectorEngines>(document);
    if (!engines)
      throw FunctionError(kNotSupportedCode,
                          "the browser engine answers no XPath or text selectors");
    status = engine == SelectorEngine::kXPath ? engines->selectByXPath(wide.get(), matches.put())
                                              : engines->selectByText(wide.get(), matches.put());
  }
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
