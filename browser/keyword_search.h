// The search for an element whose outer HTML holds a keyword, shared by Lksp_ClickByKeyword and
// Lksp_GetItemNumByKeyword.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/browser_interfaces.h"
#include "platform/com/com_ptr.h"

struct KeywordSearchResult {
  bool found = false;
  LONG position = -1;            // of the element the search ended at
  ComPtr<IHTMLElement> element;  // that element
  std::string last_text;         // the text of the last element examined, as searched
};

// Walks `elements` from position 0, reading the length afresh before every pass. Each element is
// taken through DispHTMLInputElement, then IHTMLElement (an element that answers neither ends
// the whole search with BrowserError); its outer HTML, through a host text cut to an argument
// buffer, is searched for `keyword` byte for byte. The search ends at the match whose count
// (from 1) equals `wanted_occurrence`; an occurrence below 1 is never reached.
KeywordSearchResult KeywordSearch(const ComPtr<IHTMLElementCollection>& elements,
                                  const char* keyword, int32_t wanted_occurrence);
