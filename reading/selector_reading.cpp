// Lksp_Count, Lksp_GetBySelector and Lksp_GetAttribute: reading the elements a CSS selector
// finds.
#include <string>

#include "browser/browser_calls.h"
#include "browser/missing_match.h"
#include "browser/page.h"
#include "browser/selectors.h"
#include "plugin/argument_conversion.h"
#include "plugin/handler_guard.h"
#include "plugin/handlers.h"
#include "reading/element_text.h"

// Zero matches is still a result, the number 0. No position is taken, so there is no missing-match
// branch as in the two handlers below.
LARKSPUR_HANDLER(Lksp_Count) {
  return GuardHandler("Lksp_Count", [&]() -> int16_t {
    ArgumentBuffer selector;
    ReadArgumentText(arguments, 0, selector);
    WaitForPage();
    SetResultNumber(result, MatchCount(SelectorMatches(selector.c_str())));
    return 0;
  });
}

LARKSPUR_HANDLER(Lksp_GetBySelector) {
  return GuardHandler("Lksp_GetBySelector", [&]() -> int16_t {
    ArgumentBuffer selector;
    ArgumentBuffer item_text;
    ArgumentBuffer number;
    ReadArgumentText(arguments, 0, selector);
    // Positions count from 0 in document order: with three matches, 2 is the last one, and 3 or -1
    // finds no element.
    const int32_t position = ReadArgumentNumber(arguments, 1, item_text);
    ReadArgumentText(arguments, 2, number);

    WaitForPage();
    ComPtr<IHTMLDOMChildrenCollection> matches = SelectorMatches(selector.c_str());
    ComPtr<IHTMLElement> element = MatchAt(matches, position);
    // A missing element is no error: it is reported, the handler returns 0 and the result stays
    // unset.
    if (!element) {
      ReportNoMatch("Lksp_GetBySelector", selector.c_str(), position, matches);
      return 0;
    }
    // The number goes on as text, not as an integer, so a value such as "x" is accepted and reads
    // the outer HTML, as "0" does.
    SetResultText(result, ReadElementText(element.get(), ElementTextKindOf(number.c_str())));
    return 0;
  });
}

LARKSPUR_HANDLER(Lksp_GetAttribute) {
  return GuardHandler("Lksp_GetAttribute", [&]() -> int16_t {
    ArgumentBuffer selector;
    ArgumentBuffer item_text;
    ArgumentBuffer name;
    ReadArgumentText(arguments, 0, selector);
    const int32_t position = ReadArgumentNumber(arguments, 1, item_text);
    ReadArgumentText(arguments, 2, name);
    // Checked before the wait, so a nameless attribute fails in the same way whatever the page
    // holds.
    if (name.empty()) throw FunctionError(kBadArgumentCode, "an attribute needs a name");

    WaitForPage();
    ComPtr<IHTMLDOMChildrenCollection> matches = SelectorMatches(selector.c_str());
    ComPtr<IHTMLElement> element = MatchAt(matches, position);
    if (!element) {
      ReportNoMatch("Lksp_GetAttribute", selector.c_str(), position, matches);
      return 0;
    }
    BStr wide_name = NarrowToWide(name.c_str());
    Variant value;
    // Flag 0 asks for the default lookup, which ignores case: DATA-PRICE finds data-price.
    Check<IHTMLElement>(element->getAttribute(wide_name.get(), 0, value.put()));
    // An attribute that is absent leaves the result empty, as an element that is.
    if (value.type() != VT_BSTR) return 0;
    SetResultText(result, WideToNarrow(value.get()->bstrVal));
    return 0;
  });
}
