// Lksp_ClickSelector and Lksp_SetValue: acting on an element a CSS selector finds.
#include <cstring>
#include <string>

#include "actions/list_options.h"
#include "browser/browser_calls.h"
#include "browser/element_state.h"
#include "browser/page.h"
#include "browser/selectors.h"
#include "plugin/argument_conversion.h"
#include "plugin/handler_guard.h"
#include "plugin/handlers.h"

namespace {

// Checks ("1") or clears ("0") a check box or radio button; any other text means nothing here.
void PutCheckedness(const ComPtr<IHTMLInputElement>& input, const char* value) {
  // The whole text is compared, so "01", "true" and an empty value end in the error below, before
  // the control is touched.
  const bool check = std::strcmp(value, "1") == 0;
  if (!check && std::strcmp(value, "0") != 0)
    throw FunctionError(kBadArgumentCode, "a check box or radio button takes 1 or 0");
  Check<IHTMLInputElement>(input->put_checked(check ? VARIANT_TRUE : VARIANT_FALSE));
}

// Input types that are pressed or that choose a file, so there is no text to enter. The comparison
// is exact and expects the type in lower case.
bool TakesNoValue(const std::string& type) {
  return type == "submit" || type == "reset" || type == "button" || type == "image" ||
         type == "file";
}

// Sets what a user would enter into the element. False when it is a list without such an
// option (nothing changes then).
bool EnterValue(const ComPtr<IHTMLElement>& element, const char* value) {
  // Only this branch can return false. For other elements the function returns true or throws, so
  // a caller may read false as "no such option".
  if (auto list = Query<IHTMLSelectElement>(element))
    return SelectOptionByValueOrLabel(list, value) >= 0;
  BStr wide = NarrowToWide(value);
  if (auto area = Query<IHTMLTextAreaElement>(element)) {
    Check<IHTMLTextAreaElement>(area->put_value(wide.get()));
    return true;
  }
  auto input = Query<IHTMLInputElement>(element);
  if (!input) throw FunctionError(kBadArgumentCode, "the element takes no value");
  BStr type_text;
  Check<IHTMLInputElement>(input->get_type(type_text.put()));
  const std::string type = WideToNarrow(type_text.get());
  // For these two the argument is the checked state, and the value the form sends stays as it is:
  // a box with value=yes that is given "1" sends yes, not 1.
  if (type == "checkbox" || type == "radio") {
    PutCheckedness(input, value);
    return true;
  }
  // Thrown before put_value, so a refused input keeps what it had.
  if (TakesNoValue(type))
    throw FunctionError(kBadArgumentCode, "an input of type " + type + " takes no value");
  Check<IHTMLInputElement>(input->put_value(wide.get()));
  return true;
}

}  // namespace

LARKSPUR_HANDLER(Lksp_ClickSelector) {
  return GuardHandler("Lksp_ClickSelector", [&]() -> int16_t {
    ArgumentBuffer selector;
    ArgumentBuffer item_text;
    ReadArgumentText(arguments, 0, selector);
    const int32_t position = ReadArgumentNumber(arguments, 1, item_text);

    ComPtr<IHTMLDOMChildrenCollection> matches;
    ComPtr<IHTMLElement> element =
        ActionableMatch("Lksp_ClickSelector", selector.c_str(), position, matches);
    if (!element) return 0;
    // Counted before the click: a click that loads another page leaves no matches to count.
    const LONG count = MatchCount(matches);
    Check<IHTMLElement>(element->click());
    SetResultNumber(result, count);
    return 0;
  });
}

LARKSPUR_HANDLER(Lksp_SetValue) {
  return GuardHandler("Lksp_SetValue", [&]() -> int16_t {
    ArgumentBuffer selector;
    ArgumentBuffer item_text;
    ArgumentBuffer value;
    ReadArgumentText(arguments, 0, selector);
    const int32_t position = ReadArgumentNumber(arguments, 1, item_text);
    ReadArgumentText(arguments, 2, value);

    ComPtr<IHTMLDOMChildrenCollection> matches;
    ComPtr<IHTMLElement> element =
        ActionableMatch("Lksp_SetValue", selector.c_str(), position, matches);
    if (!element) return 0;
    if (!EnterValue(element, value.c_str())) {
      WriteDebugLine("Lksp_SetValue", "no option has that value or label");
      return 0;
    }
    SetResultNumber(result, MatchCount(matches));
    return 0;
  });
}
