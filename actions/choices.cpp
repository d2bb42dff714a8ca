// Lksp_Boolean and Lksp_SelectBox: checking radio buttons and check boxes, choosing a list's
// option. Both find their element by its name.
#include "browser/browser_calls.h"
#include "browser/lookups.h"
#include "browser/page.h"
#include "plugin/argument_conversion.h"
#include "plugin/handler_guard.h"
#include "plugin/handlers.h"

namespace {

// The property is set through Invoke because a dispatch interface has no put method to call. A
// null button ends in Need, a refused put in Check.
void PutChecked(const ComPtr<DispIHTMLOptionButtonElement>& button, bool checked) {
  Variant value = Variant::Bool(checked);
  // Automation requires the new value of a property put to be passed as an argument named
  // DISPID_PROPERTYPUT, hence one argument and one name.
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS parameters{value.get(), &named, 1, 1};
  Check<DispIHTMLOptionButtonElement>(
      Need(button)->Invoke(DISPID_IHTMLOPTIONBUTTON_CHECKED, IID_NULL, LOCALE_USER_DEFAULT,
                           DISPATCH_PROPERTYPUT, &parameters, nullptr, nullptr, nullptr));
}

}  // namespace

LARKSPUR_HANDLER(Lksp_Boolean) {
  return GuardHandler("Lksp_Boolean", [&]() -> int16_t {
    ArgumentBuffer name;
    ArgumentBuffer item_text;
    ArgumentBuffer flag_text;
    ReadArgumentText(arguments, 0, name);
    const int32_t position = ReadArgumentNumber(arguments, 1, item_text);
    // Any number but 0 checks the button, so -1 and 2 do as well. A word such as yes reads as 0
    // and clears it.
    const int32_t flag = ReadArgumentNumber(arguments, 2, flag_text);

    // Wait first, then resolve: an earlier action may have started loading a page, and the
    // document must be the new one.
    WaitForPage();
    ComPtr<IHTMLDocument3> document = ResolveDocument<IHTMLDocument3>();
    ComPtr<IHTMLElementCollection> named = ElementsByName(document, name.c_str());
    auto button = Query<DispIHTMLOptionButtonElement>(ElementAt(named, position));
    PutChecked(button, flag != 0);
    // The count of elements sharing the name, not the position: for three radio buttons it is 3
    // whichever was changed. It is set last, so a failure above leaves the result unset.
    SetResultNumber(result, CollectionLength(named));
    return 0;
  });
}

LARKSPUR_HANDLER(Lksp_SelectBox) {
  return GuardHandler("Lksp_SelectBox", [&]() -> int16_t {
    ArgumentBuffer name;
    ArgumentBuffer item_text;
    ArgumentBuffer unused_text;
    ReadArgumentText(arguments, 0, name);
    const int32_t option = ReadArgumentNumber(arguments, 1, item_text);
    // The third argument is read like the others and, as before, changes nothing.
    (void)ReadArgumentNumber(arguments, 2, unused_text);

    WaitForPage();
    ComPtr<IHTMLDocument3> document = ResolveDocument<IHTMLDocument3>();
    ComPtr<IHTMLElementCollection> named = ElementsByName(document, name.c_str());
    // Always the first element of the name.
    auto list = Query<IHTMLSelectElement>(ElementAt(named, Variant::Int(0)));
    // The zero-based position goes to the list unchecked; if the list refuses it, no result is
    // set.
    Check<IHTMLSelectElement>(Need(list)->put_selectedIndex(option));
    SetResultNumber(result, CollectionLength(named));
    return 0;
  });
}
