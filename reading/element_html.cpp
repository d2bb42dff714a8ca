// Lksp_GetHTML, Lksp_GetHTMLItem and Lksp_SetHTML: the outer HTML, inner text or inner HTML of
// the elements of a tag.
#include <string>

#include "browser/browser_calls.h"
#include "browser/lookups.h"
#include "browser/page.h"
#include "plugin/argument_conversion.h"
#include "plugin/handler_guard.h"
#include "plugin/handlers.h"
#include "reading/element_text.h"

namespace {

// The element of `tag` at `position`; empty, with the debug line "no element "h1" at position 3
// (the page has 2)", when the page has none there.
ComPtr<IHTMLElement> ElementOrSay(const char* function_name, const ComPtr<IHTMLDocument3>& document,
                                  const char* tag, int32_t position) {
  ComPtr<IHTMLElementCollection> elements = ElementsByTag(document, tag);
  try {
    return ElementStep(elements, position);
  } catch (const BrowserError& error) {
    if (error.status() != E_POINTER || error.interface_id() != IID_IHTMLElement) throw;
    const LONG count = CollectionLength(elements);
    const std::string what = "no element \"" + std::string(tag) + "\" at position " +
                             std::to_string(position) + " (the page has " +
                             (count == 0 ? std::string("none") : std::to_string(count)) + ")";
    WriteDebugLine(function_name, what.c_str());
    return {};
  }
}

}  // namespace

LARKSPUR_HANDLER(Lksp_GetHTML) {
  return GuardHandler("Lksp_GetHTML", [&]() -> int16_t {
    ArgumentBuffer tag_name;
    ArgumentBuffer number;
    ReadArgumentText(arguments, 0, tag_name);
    ReadArgumentText(arguments, 1, number);
    const ElementTextKind kind = ElementTextKindOf(number.c_str());

    WaitForPage();
    ComPtr<IHTMLDocument3> document = ResolveDocument<IHTMLDocument3>();
    ComPtr<IHTMLElementCollection> elements = ElementsByTag(document, tag_name.c_str());
    // Gathered whole before anything reaches the host: a failing element drops it all.
    std::string joined;
    std::string text;  // each element's text, in the same memory
    for (LONG i = 0; i < CollectionLength(elements); ++i) {
      ReadElementText(ElementStep(elements, i).get(), kind, text);
      if (text.empty()) continue;
      joined += text;
      joined += kElementTextSeparator;
    }
    SetResultText(result, joined);
    return 0;
  });
}

LARKSPUR_HANDLER(Lksp_GetHTMLItem) {
  return GuardHandler("Lksp_GetHTMLItem", [&]() -> int16_t {
    ArgumentBuffer tag_name;
    ArgumentBuffer item_text;
    ArgumentBuffer number;
    ReadArgumentText(arguments, 0, tag_name);
    const int32_t position = ReadArgumentNumber(arguments, 1, item_text);
    ReadArgumentText(arguments, 2, number);

    WaitForPage();
    ComPtr<IHTMLDocument3> document = ResolveDocument<IHTMLDocument3>();
    ComPtr<IHTMLElement> element =
        ElementOrSay("Lksp_GetHTMLItem", document, tag_name.c_str(), position);
    if (!element) return 0;
    SetResultText(result, ReadElementText(element.get(), ElementTextKindOf(number.c_str())));
    return 0;
  });
}

LARKSPUR_HANDLER(Lksp_SetHTML) {
  return GuardHandler("Lksp_SetHTML", [&]() -> int16_t {
    ArgumentBuffer tag_name;
    ArgumentBuffer item_text;
    ArgumentBuffer value;
    ArgumentBuffer number;
    ReadArgumentText(arguments, 0, tag_name);
    const int32_t position = ReadArgumentNumber(arguments, 1, item_text);
    ReadArgumentText(arguments, 2, value);
    ReadArgumentText(arguments, 3, number);

    WaitForPage();
    ComPtr<IHTMLDocument3> document = ResolveDocument<IHTMLDocument3>();
    ComPtr<IHTMLElement> element =
        ElementOrSay("Lksp_SetHTML", document, tag_name.c_str(), position);
    if (!element) return 0;
    BStr text = NarrowToWide(value.c_str());
    // A write the page refuses ends the call just as one it takes: no sign either way.
    (void)WriteElementText(element.get(), ElementTextKindOf(number.c_str()), text.get());
    return 0;
  });
}
