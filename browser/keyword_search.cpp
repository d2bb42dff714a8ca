#include "browser/keyword_search.h"

#include <cstring>

#include "browser/browser_calls.h"
#include "browser/lookups.h"
#include "plugin/argument_conversion.h"
#include "plugin/host_calls.h"

namespace {

// The element's outer HTML as the search sees it: through a host text and back into a buffer of
// an argument's size, exactly as an argument is read.
void ReadSearchedText(IHTMLElement* element, HostText& staging, std::string& narrow,
                      ArgumentBuffer& buffer) {
  BStr html;
  Check<IHTMLElement>(element->get_outerHTML(html.put()));
  WideToNarrow(html.get(), narrow);
  host::Call(FM_Text_Assign, staging.get(), narrow.c_str(),
             static_cast<int32_t>(FMX_ENCODING_NATIVE));
  host::Call(FM_Text_GetBytes, static_cast<const FMX_Text*>(staging.get()), buffer.bytes,
             static_cast<uint32_t>(kArgumentBufferSize), uint32_t{0},
             static_cast<uint32_t>(FMX_SIZE_END), static_cast<int32_t>(FMX_ENCODING_NATIVE));
  // As for an argument: the search must stop inside the buffer whatever the host wrote.
  buffer.bytes[kArgumentBufferSize - 1] = '\0';
}

}  // namespace

KeywordSearchResult KeywordSearch(const ComPtr<IHTMLElementCollection>& elements,
                                  const char* keyword, int32_t wanted_occurrence) {
  KeywordSearchResult outcome;
  // One host text, one narrow string and one buffer serve every element.
  HostText staging;
  std::string narrow;
  ArgumentBuffer text;
  int32_t matches_seen = 0;
  for (LONG i = 0; i < CollectionLength(elements); ++i) {
    auto input = Query<DispHTMLInputElement>(ElementAt(elements, i));
    auto element = Query<IHTMLElement>(input);
    ReadSearchedText(Need(element), staging, narrow, text);
    outcome.last_text = text.c_str();
    if (std::strstr(text.c_str(), keyword) == nullptr) continue;
    if (++matches_seen != wanted_occurrence) continue;
    outcome.found = true;
    outcome.position = i;
    outcome.element = element;
    break;
  }
  return outcome;
}
