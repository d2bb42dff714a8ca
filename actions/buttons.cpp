// Lksp_Button and Lksp_Submit: pressing a form's button and submitting a form. Both return as
// soon as the browser has taken the action; the next page is waited for by the next function.
#include "browser/browser_calls.h"
#include "browser/lookups.h"
#include "browser/page.h"
#include "plugin/argument_conversion.h"
#include "plugin/handler_guard.h"
#include "plugin/handlers.h"

LARKSPUR_HANDLER(Lksp_Button) {
  return GuardHandler("Lksp_Button", [&]() -> int16_t {
    ArgumentBuffer form_name;
    ArgumentBuffer button_name;
    ReadArgumentText(arguments, 0, form_name);
    ReadArgumentText(arguments, 1, button_name);

    WaitForPage();
    ComPtr<IHTMLDocument2> document = ResolveDocument<IHTMLDocument2>();
    // The button is looked for among the named form's controls only.
    auto form = Query<IHTMLFormElement>(ElementNamed(AllForms(document), form_name.c_str()));
    auto button = Query<DispIHTMLInputButtonElement>(FormControlNamed(form, button_name.c_str()));
    InvokeMethod(button, DISPID_IHTMLELEMENT_CLICK);
    return 0;
  });
}

LARKSPUR_HANDLER(Lksp_Submit) {
  return GuardHandler("Lksp_Submit", [&]() -> int16_t {
    ArgumentBuffer form_name;
    ReadArgumentText(arguments, 0, form_name);

    WaitForPage();
    ComPtr<IHTMLDocument3> document = ResolveDocument<IHTMLDocument3>();
    // By the name attribute, not through the forms collection.
    auto form = Query<IHTMLFormElement>(FirstElement(ElementsByName(document, form_name.c_str())));
    Check<IHTMLFormElement>(Need(form)->submit());
    return 0;
  });
}
