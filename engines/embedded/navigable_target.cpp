#include "engines/embedded/navigable_target.h"

#include "engines/embedded/browser_window.h"
#include "engines/embedded/engine.h"
#include "engines/embedded/text_util.h"

namespace engines::embedded {
namespace {

std::string BaseTarget(const web::dom::Document& document) {
  for (const web::dom::Node* node = document.first_child(); node;
       node = node->NextInTreeOrder(&document)) {
    const web::dom::Element* element = node->as_element();
    if (!element || !element->IsHtml("base")) continue;
    if (const std::string* target = element->GetAttribute("target")) return *target;
  }
  return "";
}

std::shared_ptr<BrowsingContext> TopOf(std::shared_ptr<BrowsingContext> context) {
  while (auto parent = context->parent()) context = parent;
  return context;
}

// The frame of that name under `context`, in tree order of the frame elements.
std::shared_ptr<BrowsingContext> FindFrame(const std::shared_ptr<BrowsingContext>& context,
                                           const std::string& name) {
  const std::shared_ptr<Page>& page = context->page();
  if (!page) return nullptr;
  for (const FrameSlot& slot : page->frames) {
    if (!slot.container->IsInclusiveDescendantOf(page->document.get())) continue;
    if (slot.context->name() == name) return slot.context;
    if (auto inner = FindFrame(slot.context, name)) return inner;
  }
  return nullptr;
}

}  // namespace

std::string LinkTarget(const web::dom::Element& link) {
  if (const std::string* target = link.GetAttribute("target")) return *target;
  return BaseTarget(link.document());
}

std::string FormTarget(const web::dom::Element& form, const web::dom::Element* submitter) {
  if (submitter) {
    if (const std::string* target = submitter->GetAttribute("formtarget")) return *target;
  }
  if (const std::string* target = form.GetAttribute("target")) return *target;
  return BaseTarget(form.document());
}

std::shared_ptr<BrowsingContext> ChooseNavigable(const std::shared_ptr<BrowsingContext>& current,
                                                 const std::string& target) {
  if (!current || current->closed()) return nullptr;
  std::string_view name = web::infra::StripAsciiWhitespace(target);
  if (name.empty() || web::infra::EqualsIgnoringAsciiCase(name, "_self")) return current;
  if (web::infra::EqualsIgnoringAsciiCase(name, "_parent")) {
    auto parent = current->parent();
    return parent ? parent : current;
  }
  if (web::infra::EqualsIgnoringAsciiCase(name, "_top")) return TopOf(current);
  bool blank = web::infra::EqualsIgnoringAsciiCase(name, "_blank");
  if (!blank) {
    std::string wanted(name);
    if (auto frame = FindFrame(TopOf(current), wanted)) return frame;
    for (const ComPtr<BrowserWindow>& window : Engine::Instance().windows()) {
      if (window->context()->name() == wanted) return window->context();
      if (auto frame = FindFrame(window->context(), wanted)) return frame;
    }
  }
  // A new window, shown and listed after the others, as a browser opens one.
  ComPtr<BrowserWindow> window = BrowserWindow::Open();
  window->put_Visible(VARIANT_TRUE);
  if (!blank) window->context()->set_window_name(std::string(name));
  return window->context();
}

}  // namespace engines::embedded
