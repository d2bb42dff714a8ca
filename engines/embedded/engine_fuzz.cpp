// Fuzz target: arbitrary markup through the engine's form logic: control state, radio groups,
// selection, reset, the entry list and the submission request, refresh and base addresses.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engines/embedded/form_submission.h"
#include "engines/embedded/navigation.h"
#include "web/forms/form_controls.h"
#include "web/html/html_parser.h"

using namespace embedded;

// Nothing is asserted and the results are dropped, so an input counts as a failure only when a
// call crashes, hangs or trips a sanitizer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view html(reinterpret_cast<const char*>(data), size);
  auto document = web::html::ParseDocument(html);
  // The parser receives markup alone, so the address is set by hand before the calls that resolve
  // against it.
  document->url = "http://example.test/dir/page.html?q=1#f";
  DocumentBaseUrl(*document);
  ImmediateRefreshTarget(*document);

  // Both lists are filled before the first setter runs, so changes to a control cannot disturb the
  // tree walk.
  std::vector<web::dom::Element*> forms, controls_seen;
  for (web::dom::Node* node = document->first_child(); node;
       node = node->NextInTreeOrder(document.get())) {
    web::dom::Element* element = node->as_element();
    if (!element) continue;
    if (element->IsHtml("form")) forms.push_back(element);
    if (web::forms::IsListed(*element)) controls_seen.push_back(element);
  }
  for (web::dom::Element* control : controls_seen) {
    web::forms::FormOwner(*control);
    web::forms::Value(*control);
    web::forms::SetValue(*control, "typed\r\nvalue \xe6\x97\xa5");
    if (web::forms::IsInput(*control)) {
      web::forms::Checkedness(*control);
      web::forms::SetCheckedness(*control, true);
    }
    if (control->IsHtml("select")) {
      web::forms::SelectedIndex(*control);
      // Index 1 is out of range for a select with fewer than two options, and -7 is out of range
      // for every select.
      web::forms::SetSelectedIndex(*control, 1);
      web::forms::SetSelectedIndex(*control, -7);
    }
  }
  for (web::dom::Element* form : forms) {
    PlanSubmission(*form, nullptr);
    for (web::dom::Element* control : web::forms::ListedElements(*form))
      if (web::forms::IsSubmitButton(*control)) PlanSubmission(*form, control);
    // Reset follows the plans, so those see the typed values and the last entry list sees the
    // state after the reset.
    web::forms::ResetForm(*form);
    ConstructEntryList(*form, nullptr);
  }
  return 0;
}
