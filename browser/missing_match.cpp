#include "browser/missing_match.h"

#include <string>

#include "browser/browser_calls.h"
#include "browser/page.h"
#include "browser/selectors.h"
#include "plugin/argument_conversion.h"
#include "plugin/handler_guard.h"

namespace {

// The address of the page the notice was last given for (the engine may hand out a new
// document object for the same page at each call, so its identity does not tell).
std::string& LastNoticed() {
  static std::string address;
  return address;
}

}  // namespace

void ReportNoMatch(const char* function_name, const char* selector, int32_t position,
                   const ComPtr<IHTMLDOMChildrenCollection>& matches) {
  LONG count = 0;
  if (matches && FAILED(matches->get_length(&count))) count = 0;
  const std::string asked = "\"" + std::string(selector) + "\" at position " +
                            std::to_string(position) + " (it matches " + std::to_string(count) +
                            ")";
  // An action waits for its element to be there, visible and enabled: there but not usable.
  const std::string what = position >= 0 && position < count
                               ? "the element matching " + asked + " is not visible and enabled"
                               : "no element matches " + asked;
  WriteDebugLine(function_name, what.c_str());
  NoteScriptsNotRun(function_name);
}

void NoteScriptsNotRun(const char* function_name) {
  try {
    ComPtr<IHTMLDocument2> document = ResolveDocument<IHTMLDocument2>();
    if (!document) return;
    ComPtr<IDispatch> script;
    if (FAILED(document->get_Script(script.put())) || script) return;
    auto elements = Query<IHTMLDocument3>(document);
    if (!elements) return;
    BStr tag(u"script");
    ComPtr<IHTMLElementCollection> scripts;
    LONG count = 0;
    if (FAILED(elements->getElementsByTagName(tag.get(), scripts.put())) || !scripts ||
        FAILED(scripts->get_length(&count)) || count == 0)
      return;
    BStr url;
    if (FAILED(document->get_URL(url.put()))) url.reset();
    const std::string address = WideToNarrow(url.get());
    if (address == LastNoticed()) return;
    LastNoticed() = address;
    const std::string what = "notice: this page has " + std::to_string(count) +
                             (count == 1 ? " script" : " scripts") +
                             ", which the embedded engine does not run: use --browser chromium";
    WriteDebugLine(function_name, what.c_str());
  } catch (...) {
    // Only a hint: a page that cannot be asked gets none.
  }
}
