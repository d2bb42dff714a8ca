// Lksp_Click, Lksp_Setfocus and Lksp_ClickByKeyword: acting on one element chosen by tag name and
// position, or by a keyword in its HTML.
#include "browser/browser_calls.h"
#include "browser/keyword_search.h"
#include "browser/lookups.h"
#include "browser/page.h"
#include "plugin/argument_conversion.h"
#include "plugin/handler_guard.h"
#include "plugin/handlers.h"

namespace {

struct TagAndPosition {
  ArgumentBuffer tag_name;
  ArgumentBuffer item_text;
  int32_t position = 0;
};

// Reads both arguments, waits for the page and takes the element at the position through
// DispHTMLInputElement, as every element is taken.
struct ElementByPosition {
  ComPtr<IHTMLElementCollection> elements;
  ComPtr<DispHTMLInputElement> element;
};

ElementByPosition FindByPosition(const TagAndPosition& arguments) {
  WaitForPage();
  ComPtr<IHTMLDocument3> document = ResolveDocument<IHTMLDocument3>();
  ElementByPosition found;
  found.elements = ElementsByTag(document, arguments.tag_name.c_str());
  found.element = Query<DispHTMLInputElement>(ElementAt(found.elements, arguments.position));
  return found;
}

void ReadTagAndPosition(const FMX_DataVect* arguments, TagAndPosition& read) {
  ReadArgumentText(arguments, 0, read.tag_name);
  read.position = ReadArgumentNumber(arguments, 1, read.item_text);
}

}  // namespace

LARKSPUR_HANDLER(Lksp_Click) {
  return GuardHandler("Lksp_Click", [&]() -> int16_t {
    TagAndPosition read;
    ReadTagAndPosition(arguments, read);
    ElementByPosition found = FindByPosition(read);
    auto element = Query<IHTMLElement>(found.element);
    Check<IHTMLElement>(Need(element)->click());
    // Read after the click: the count of the tag's elements as they are now.
    SetResultNumber(result, CollectionLength(found.elements));
    return 0;
  });
}

LARKSPUR_HANDLER(Lksp_Setfocus) {
  return GuardHandler("Lksp_Setfocus", [&]() -> int16_t {
    TagAndPosition read;
    ReadTagAndPosition(arguments, read);
    ElementByPosition found = FindByPosition(read);
    InvokeMethod(found.element, DISPID_IHTMLELEMENT2_FOCUS);
    SetResultNumber(result, CollectionLength(found.elements));
    return 0;
  });
}

LARKSPUR_HANDLER(Lksp_ClickByKeyword) {
  return GuardHandler("Lksp_ClickByKeyword", [&]() -> int16_t {
    ArgumentBuffer tag_name;
    ArgumentBuffer keyword;
    ReadArgumentText(arguments, 0, tag_name);
    ReadArgumentText(arguments, 1, keyword);

    WaitForPage();
    ComPtr<IHTMLDocument3> document = ResolveDocument<IHTMLDocument3>();
    KeywordSearchResult search =
        KeywordSearch(ElementsByTag(document, tag_name.c_str()), keyword.c_str(), 1);
    if (search.found) Check<IHTMLElement>(search.element->click());
    // The clicked element's text, else the last one examined, else empty.
    SetResultText(result, search.last_text);
    return 0;
  });
}
