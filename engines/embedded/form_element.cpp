// The form members of the element object: its controls, submit and reset.
#include "engines/embedded/form_submission.h"
#include "engines/embedded/html_element.h"
#include "engines/embedded/navigable_target.h"
#include "engines/embedded/navigation.h"
#include "engines/embedded/text_util.h"
#include "platform/com/com_edge.h"
#include "web/forms/form_controls.h"

namespace engines::embedded {

// The filter tests one element and the builder makes the whole list. Both must describe the same
// set, so a change to which controls count belongs in both.
std::shared_ptr<const LiveElementList> HtmlElement::FormControls() {
  const web::dom::Element* form = element_;
  // Rooted at the document: controls outside the form join it with form=.
  return SharedList(
      *page_, {form, CollectionKind::kFormControls, ""}, &element_->document(),
      [form]() -> ElementFilter {
        return [form](const web::dom::Element& element) {
          return web::forms::IsListed(element) && web::forms::FormOwner(element) == form;
        };
      },
      [form]() -> ElementListBuilder {
        return [form] { return web::forms::ListedElements(*form); };
      });
}

// Forms and selects share this member, so the tag decides: a select looks among its options, a
// form among its controls. The result is nulled first, so a refused call leaves no stale pointer
// behind.
HRESULT HtmlElement::item(VARIANT name, VARIANT index, IDispatch** control) {
  return ComEdge([&]() -> HRESULT {
    if (!control) return E_POINTER;
    *control = nullptr;
    if (element_->IsHtml("select")) return OptionItem(name, index, control);
    if (!element_->IsHtml("form")) return DISP_E_MEMBERNOTFOUND;
    return CollectionItem(page_, *FormControls(), name, index, control);
  });
}

// The request is planned before a window is chosen, so a submission that yields nothing to send
// ends with S_OK and never reaches ChooseNavigable.
HRESULT HtmlElement::SubmitForm(web::dom::Element& form, const web::dom::Element* submitter) {
  std::optional<net::FetchRequest> request;
  std::optional<UnsendableFile> unsendable;
  try {
    request = PlanSubmission(form, submitter);
  } catch (const UnsendableFile& file) {
    // The exception is copied out so that the target is chosen in one place for both outcomes, the
    // request and the error page.
    unsendable = file;
  }
  if (!request && !unsendable) return S_OK;
  // The page holds its window's context weakly, so lock() can give null here.
  auto context = ChooseNavigable(page_->context.lock(), FormTarget(form, submitter));
  if (!context) return RPC_E_DISCONNECTED;
  if (unsendable) {
    // The form is not sent; the window says why at the action's address, as a failed load does.
    context->ShowAsNewEntry(ErrorPage(unsendable->url, unsendable->status, unsendable->reason));
    return S_OK;
  }
  return context->Navigate(*request);
}

// A null submitter means that no button takes part in the plan or in the choice of target.
HRESULT HtmlElement::submit() {
  return ComEdge([&]() -> HRESULT {
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    if (!element_->IsHtml("form")) return DISP_E_MEMBERNOTFOUND;
    return SubmitForm(*element_, nullptr);
  });
}

HRESULT HtmlElement::reset() {
  return ComEdge([&]() -> HRESULT {
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    if (!element_->IsHtml("form")) return DISP_E_MEMBERNOTFOUND;
    web::forms::ResetForm(*element_);
    return S_OK;
  });
}

HRESULT HtmlElement::get_action(BSTR* action) {
  return ComEdge([&]() -> HRESULT {
    if (!action) return E_POINTER;
    *action = nullptr;
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    // https://html.spec.whatwg.org/#dom-fs-action: the resolved action, the document's address
    // when there is none.
    const std::string* attribute = element_->GetAttribute("action");
    const web::dom::Document& document = element_->document();
    if (!attribute || attribute->empty()) return ReturnString(document.url, action);
    std::optional<web::url::Url> url = ResolveInDocument(document, *attribute);
    return ReturnString(url ? url->Serialize() : *attribute, action);
  });
}

// Gives one of three words whatever the markup says: "POST" becomes "post", while "put" or a
// missing attribute becomes "get".
HRESULT HtmlElement::get_method(BSTR* method) {
  return ComEdge([&]() -> HRESULT {
    if (!method) return E_POINTER;
    *method = nullptr;
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    const std::string* attribute = element_->GetAttribute("method");
    std::string value = attribute ? web::infra::AsciiLowercase(*attribute) : "get";
    if (value != "post" && value != "dialog") value = "get";
    return ReturnString(value, method);
  });
}

}  // namespace engines::embedded
