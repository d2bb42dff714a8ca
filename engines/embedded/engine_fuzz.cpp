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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view html(reinterpret_cast<const char*>(data), size);
  auto document = dom::ParseDocument(html);
  document->url = "http://example.test/dir/page.html?q=1#f";
  DocumentBaseUrl(*document);
  ImmediateRefreshTarget(*document);

  std::vector<dom::Element*> forms, controls_seen;
  for (dom::Node* node = document->first_child(); node;
       node = node->NextInTreeOrder(document.get())) {
    dom::Element* element = node->as_element();
    if (!element) continue;
    if (element->IsHtml("form")) forms.push_back(element);
    if (controls::IsListed(*element)) controls_seen.push_back(element);
  }
  for (dom::Element* control : controls_seen) {
    controls::FormOwner(*control);
    controls::Value(*control);
    controls::SetValue(*control, "typed\r\nvalue \xe6\x97\xa5");
    if (controls::IsInput(*control)) {
      controls::Checkedness(*control);
      controls::SetCheckedness(*control, true);
    }
    if (control->IsHtml("select")) {
      controls::SelectedIndex(*control);
      controls::SetSelectedIndex(*control, 1);
      controls::SetSelectedIndex(*control, -7);
    }
  }
  for (dom::Element* form : forms) {
    PlanSubmission(*form, nullptr);
    for (dom::Element* control : controls::ListedElements(*form))
      if (controls::IsSubmitButton(*control)) PlanSubmission(*form, control);
    controls::ResetForm(*form);
    ConstructEntryList(*form, nullptr);
  }
  return 0;
}
