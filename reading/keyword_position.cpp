// Lksp_GetItemNumByKeyword: the position, among the elements of a tag, of the n-th element whose
// outer HTML holds a keyword; the position Lksp_Click and Lksp_Setfocus take.
#include "browser/browser_calls.h"
#include "browser/keyword_search.h"
#include "browser/lookups.h"
#include "browser/page.h"
#include "plugin/argument_conversion.h"
#include "plugin/handler_guard.h"
#include "plugin/handlers.h"

LARKSPUR_HANDLER(Lksp_GetItemNumByKeyword) {
  return GuardHandler("Lksp_GetItemNumByKeyword", [&]() -> int16_t {
    ArgumentBuffer tag_name;
    ArgumentBuffer keyword;
    ArgumentBuffer occurrence_text;
    ReadArgumentText(arguments, 0, tag_name);
    ReadArgumentText(arguments, 1, keyword);
    const int32_t occurrence = ReadArgumentNumber(arguments, 2, occurrence_text);

    WaitForPage();
    ComPtr<IHTMLDocument3> document = ResolveDocument<IHTMLDocument3>();
    KeywordSearchResult search =
        KeywordSearch(ElementsByTag(document, tag_name.c_str()), keyword.c_str(), occurrence);
    if (search.found) SetResultNumber(result, search.position);
    return 0;
  });
}
