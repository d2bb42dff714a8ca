// Lksp_Type, Lksp_Press and Lksp_Mouse: keys and the mouse on an element a selector finds, as its
// user would use them.
#include <string>

#include "browser/browser_calls.h"
#include "browser/element_state.h"
#include "browser/selectors.h"
#include "plugin/argument_conversion.h"
#include "plugin/handler_guard.h"
#include "plugin/handlers.h"

namespace {

using UserAction = HRESULT (IElementUserInput::*)(BSTR);

// Finds the match at the position (waiting for it as the other actions do) and does `action`
// with the third argument. Result: how many elements matched; 0 with a debug line when the
// engine cannot do it; empty when there is no match at that position.
int16_t ActOnMatch(const char* function_name, const FMX_DataVect* arguments, FMX_Data* result,
                   UserAction action, const char* what) {
  ArgumentBuffer selector;
  ArgumentBuffer item_text;
  ArgumentBuffer text;
  ReadArgumentText(arguments, 0, selector);
  const int32_t position = ReadArgumentNumber(arguments, 1, item_text);
  ReadArgumentText(arguments, 2, text);

  ComPtr<IHTMLDOMChildrenCollection> matches;
  ComPtr<IHTMLElement> element =
      ActionableMatch(function_name, selector.c_str(), position, matches);
  if (!element) return 0;
  auto input = Query<IElementUserInput>(element);
  if (!input) throw FunctionError(kNotSupportedCode, "the browser engine sends no user input");
  // Counted before acting: an action that loads another page leaves no matches to count.
  const LONG count = MatchCount(matches);
  BStr wide = NarrowToWide(text.c_str());
  const HRESULT status = (input.get()->*action)(wide.get());
  if (status == E_INVALIDARG)
    throw FunctionError(kBadArgumentCode, std::string("the element takes no such ") + what);
  if (status == E_NOTIMPL) {
    WriteDebugLine(function_name, (std::string("the browser engine cannot do this ") + what +
                                   " (it has no layout and runs no script)")
                                      .c_str());
    SetResultNumber(result, 0);
    return 0;
  }
  Check<IElementUserInput>(status);
  SetResultNumber(result, count);
  return 0;
}

}  // namespace

LARKSPUR_HANDLER(Lksp_Type) {
  return GuardHandler("Lksp_Type", [&]() -> int16_t {
    return ActOnMatch("Lksp_Type", arguments, result, &IElementUserInput::typeText, "typing");
  });
}

LARKSPUR_HANDLER(Lksp_Press) {
  return GuardHandler("Lksp_Press", [&]() -> int16_t {
    return ActOnMatch("Lksp_Press", arguments, result, &IElementUserInput::pressKey, "key");
  });
}

LARKSPUR_HANDLER(Lksp_Mouse) {
  return GuardHandler("Lksp_Mouse", [&]() -> int16_t {
    return ActOnMatch("Lksp_Mouse", arguments, result, &IElementUserInput::mouseAction,
                      "mouse action");
  });
}
