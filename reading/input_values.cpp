// Lksp_GetInputTagText and Lksp_GetImgProp: the value of a named input, the address or file
// name of an image.
#include <cstring>

#include "browser/browser_calls.h"
#include "browser/lookups.h"
#include "browser/page.h"
#include "plugin/argument_conversion.h"
#include "plugin/handler_guard.h"
#include "plugin/handlers.h"

// Finds the control by form and input name, then asks it for IHTMLInputElement. A textarea or
// select does not offer it, so the query comes back empty and Need ends the call before a result
// is set.
LARKSPUR_HANDLER(Lksp_GetInputTagText) {
  return GuardHandler("Lksp_GetInputTagText", [&]() -> int16_t {
    ArgumentBuffer form_name;
    ArgumentBuffer input_name;
    ReadArgumentText(arguments, 0, form_name);
    ReadArgumentText(arguments, 1, input_name);

    WaitForPage();
    ComPtr<IHTMLDocument2> document = ResolveDocument<IHTMLDocument2>();
    ComPtr<IDispatch> found = ControlNamed(document, form_name.c_str(), input_name.c_str());
    auto input = Query<IHTMLInputElement>(found);
    BStr value;
    Check<IHTMLInputElement>(Need(input)->get_value(value.put()));
    SetResultText(result, WideToNarrow(value.get()));
    return 0;
  });
}

LARKSPUR_HANDLER(Lksp_GetImgProp) {
  return GuardHandler("Lksp_GetImgProp", [&]() -> int16_t {
    ArgumentBuffer item_text;
    ArgumentBuffer number;
    const int32_t position = ReadArgumentNumber(arguments, 0, item_text);
    ReadArgumentText(arguments, 1, number);

    WaitForPage();
    ComPtr<IHTMLDocument3> document = ResolveDocument<IHTMLDocument3>();
    // Straight to the image interface: no DispHTMLInputElement step here.
    auto image = Query<IHTMLImgElement>(ElementAt(ElementsByTag(document, "img"), position));
    BStr property;
    // The number is compared as whole text: 1 selects the file name, while 00, 2 or an empty text
    // selects the address. Without an image at the position, Need ends the call in either branch.
    if (std::strcmp(number.c_str(), "1") == 0) {
      Check<IHTMLImgElement>(Need(image)->get_nameProp(property.put()));
    } else {
      Check<IHTMLImgElement>(Need(image)->get_src(property.put()));
    }
    // An image whose property is empty still gets here and sets an empty text, unlike a missing
    // image.
    SetResultText(result, WideToNarrow(property.get()));
    return 0;
  });
}
