// Lksp_InputText, Lksp_InputTextItem and Lksp_TextArea: putting text into the page's text
// controls. They set the value only; nothing is submitted.
#include "browser/browser_calls.h"
#include "browser/lookups.h"
#include "browser/page.h"
#include "plugin/argument_conversion.h"
#include "plugin/handler_guard.h"
#include "plugin/handlers.h"

// Puts the caller's text into an input or text area of the current page or chosen frame. Each
// handler reads its arguments, waits for the page, finds an element in its own way and asks it for
// the interface that has put_value. When the element is missing or of another kind, that interface
// is null and Need stops the call before anything is written.
LARKSPUR_HANDLER(Lksp_InputText) {
  return GuardHandler("Lksp_InputText", [&]() -> int16_t {
    ArgumentBuffer form_name;
    ArgumentBuffer field_name;
    ArgumentBuffer value;
    ReadArgumentText(arguments, 0, form_name);
    ReadArgumentText(arguments, 1, field_name);
    ReadArgumentText(arguments, 2, value);

    WaitForPage();
    ComPtr<IHTMLDocument2> document = ResolveDocument<IHTMLDocument2>();
    ComPtr<IDispatch> field = ControlNamed(document, form_name.c_str(), field_name.c_str());
    auto input = Query<IHTMLInputElement>(field);
    BStr text = NarrowToWide(value.c_str());
    Check<IHTMLInputElement>(Need(input)->put_value(text.get()));
    return 0;
  });
}

LARKSPUR_HANDLER(Lksp_InputTextItem) {
  return GuardHandler("Lksp_InputTextItem", [&]() -> int16_t {
    ArgumentBuffer tag_name;
    ArgumentBuffer item_text;
    ArgumentBuffer value;
    ReadArgumentText(arguments, 0, tag_name);
    // Text without a leading number counts as 0, and "2nd" as 2.
    const int32_t position = ReadArgumentNumber(arguments, 1, item_text);
    ReadArgumentText(arguments, 2, value);

    WaitForPage();
    ComPtr<IHTMLDocument3> document = ResolveDocument<IHTMLDocument3>();
    ComPtr<IHTMLElementCollection> elements = ElementsByTag(document, tag_name.c_str());
    // The element must give both interfaces in turn: one that refuses the first is left alone,
    // even if it would have given IHTMLInputElement.
    auto element = Query<DispHTMLInputElement>(ElementAt(elements, position));
    auto input = Query<IHTMLInputElement>(element);
    BStr text = NarrowToWide(value.c_str());
    Check<IHTMLInputElement>(Need(input)->put_value(text.get()));
    // The count of every element of the tag, set only once the value is in.
    SetResultNumber(result, CollectionLength(elements));
    return 0;
  });
}

LARKSPUR_HANDLER(Lksp_TextArea) {
  return GuardHandler("Lksp_TextArea", [&]() -> int16_t {
    ArgumentBuffer area_name;
    ArgumentBuffer value;
    ReadArgumentText(arguments, 0, area_name);
    ReadArgumentText(arguments, 1, value);

    WaitForPage();
    ComPtr<IHTMLDocument2> document = ResolveDocument<IHTMLDocument2>();
    // The search covers the whole document, as there is no form to narrow it. An input of that
    // name is found but fails the query, so it keeps its value.
    auto area = Query<IHTMLTextAreaElement>(ElementNamed(AllElements(document), area_name.c_str()));
    BStr text = NarrowToWide(value.c_str());
    Check<IHTMLTextAreaElement>(Need(area)->put_value(text.get()));
    return 0;
  });
}
