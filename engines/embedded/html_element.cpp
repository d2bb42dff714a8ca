/*
 * Presents one element of the page's tree to COM callers: its markup, text, attributes and parent,
 * and what a click on it does. HtmlElement::For keeps at most one live object per element through
 * a map in the page, which the constructor fills and the destructor empties. A click looks upward
 * for the nearest element that reacts, passes through a label to its control, and ends in
 * RunActivation, which navigates, changes a check mark, submits or resets. The accessors clear
 * their output first and then refuse with RPC_E_DISCONNECTED once the page is disconnected.
 */
#include "engines/embedded/html_element.h"

#include "engines/embedded/engine.h"
#include "engines/embedded/navigable_target.h"
#include "engines/embedded/navigation.h"
#include "engines/embedded/text_util.h"
#include "platform/com/com_edge.h"
#include "web/css/inner_text.h"
#include "web/dom/inner_text.h"
#include "web/forms/form_controls.h"
#include "web/html/serializer.h"

namespace engines::embedded {
namespace {

// The markup of the element last read: a walk over many elements serialises each into the same
// memory (the engine runs on its caller's one thread).
std::string& ReusedMarkup() {
  // Being static, the string keeps its capacity between calls. Its contents last just until the
  // next serialisation, so the text must be copied out before another element is read.
  static std::string markup;
  return markup;
}

// Expects the markup to have been serialised just before. Up to 131072 bytes (1 << 17) of capacity
// stay for the next call; above that the buffer is swapped with an empty string, because clear()
// would keep the memory.
HRESULT ReturnMarkup(BSTR* out) {
  std::string& markup = ReusedMarkup();
  HRESULT status = ReturnString(markup, out);
  // A page-sized markup is not kept for the next, short one.
  if (markup.capacity() > (1u << 17)) std::string().swap(markup);
  return status;
}

// https://html.spec.whatwg.org/#category-label
bool IsLabelable(const web::dom::Element& element) {
  // Names are compared just within HTML, so an SVG or other foreign element called "input" does
  // not count.
  if (element.name_space() != web::dom::Namespace::kHtml) return false;
  const std::string& name = element.local_name();
  if (name == "input") return web::forms::InputType(element) != "hidden";
  return name == "button" || name == "meter" || name == "output" || name == "progress" ||
         name == "select" || name == "textarea";
}

// https://html.spec.whatwg.org/#labeled-control
web::dom::Element* LabeledControl(const web::dom::Element& label) {
  // Once a for attribute exists, it alone decides: without a match the label has no control, even
  // if an input stands inside it.
  if (const std::string* for_id = label.GetAttribute("for")) {
    const web::dom::Document& document = label.document();
    for (const web::dom::Node* node = document.first_child(); node;
         node = node->NextInTreeOrder(&document)) {
      const web::dom::Element* element = node->as_element();
      if (!element) continue;
      const std::string* id = element->GetAttribute("id");
      // The first element with the id settles it. If a div and a later input share the id, the
      // answer is null, because the div cannot be labelled.
      if (id && *id == *for_id)
        return IsLabelable(*element) ? const_cast<web::dom::Element*>(element) : nullptr;
    }
    return nullptr;
  }
  // Without for, the first labelable descendant in tree order is the control. Passing the label to
  // NextInTreeOrder keeps the walk inside it.
  for (const web::dom::Node* node = label.first_child(); node;
       node = node->NextInTreeOrder(&label)) {
    const web::dom::Element* element = node->as_element();
    if (element && IsLabelable(*element)) return const_cast<web::dom::Element*>(element);
  }
  return nullptr;
}

bool HasActivationBehavior(const web::dom::Element& element) {
  if (element.name_space() != web::dom::Namespace::kHtml) return false;
  // A link without href does not react, so a click on it travels on to its ancestors.
  if ((element.IsHtml("a") || element.IsHtml("area")) && element.HasAttribute("href")) return true;
  // Disabled controls count as well: the click stops at them and RunActivation drops it, so it
  // does not reach a link around them.
  return web::forms::IsButtonLike(element) || web::forms::IsCheckable(element) ||
         element.IsHtml("label");
}

}  // namespace

// While an object for the element lives, callers get that same one, which keeps COM identity
// stable and lets them compare pointers.
ComPtr<HtmlElement> HtmlElement::For(const std::shared_ptr<Page>& page,
                                     web::dom::Element& element) {
  auto found = page->element_objects.find(&element);
  // The map holds a plain pointer, so a new reference is taken here. The new object below is
  // adopted instead, since it comes with its own.
  if (found != page->element_objects.end()) return ComPtr<HtmlElement>(found->second);
  return ComPtr<HtmlElement>::adopt(new HtmlElement(page, element));
}

ComPtr<IDispatch> ElementObject(const std::shared_ptr<Page>& page, web::dom::Element& element) {
  ComPtr<HtmlElement> object = HtmlElement::For(page, element);
  // detach and adopt move the one reference across, leaving the count as it was.
  return ComPtr<IDispatch>::adopt(static_cast<IHTMLElement*>(object.detach()));
}

HtmlElement::HtmlElement(std::shared_ptr<Page> page, web::dom::Element& element)
    : page_(std::move(page)), element_(&element) {
  // The object owns the page while the page knows the object just by plain pointer, so the two do
  // not keep each other alive in a cycle.
  page_->element_objects[element_] = this;
}

// Without this, For would later hand out a pointer to a destroyed object.
HtmlElement::~HtmlElement() { page_->element_objects.erase(element_); }

// The class implements all these interfaces at once, but admits just those that suit the element:
// a div refuses IHTMLInputElement and an img accepts IHTMLImgElement. Callers use this to find out
// what kind of element they hold.
bool HtmlElement::Answers(const IID& iid) const {
  const web::dom::Element& e = *element_;
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IHTMLElement ||
      iid == DIID_DispHTMLInputElement || iid == IID_IElementSelector ||
      iid == IID_IElementUserInput)
    return true;
  if (iid == IID_IHTMLInputElement) return web::forms::IsInput(e);
  if (iid == DIID_DispIHTMLInputButtonElement) return web::forms::IsButtonLike(e);
  if (iid == DIID_DispIHTMLOptionButtonElement) return web::forms::IsCheckable(e);
  if (iid == IID_IHTMLTextAreaElement) return e.IsHtml("textarea");
  if (iid == IID_IHTMLSelectElement) return e.IsHtml("select");
  if (iid == IID_IHTMLImgElement) return e.IsHtml("img");
  if (iid == IID_IHTMLFormElement) return e.IsHtml("form");
  if (iid == IID_IHTMLOptionElement) return e.IsHtml("option");
  if (iid == IID_IHTMLTableElement) return e.IsHtml("table");
  if (iid == IID_IHTMLTableRow) return e.IsHtml("tr");
  if (iid == IID_IHTMLTableCell) return e.IsHtml("td") || e.IsHtml("th");
  if (iid == IID_IHTMLInputFileElement)
    return web::forms::IsInput(e) && web::forms::InputType(e) == "file";
  return false;
}

HRESULT HtmlElement::QueryInterface(REFIID iid, void** object) {
  return ComEdge([&]() -> HRESULT {
    if (!object) return E_POINTER;
    *object = nullptr;
    // Answers and the chain below must be changed together. An id accepted there but not named
    // here would fall to the last branch and be given an IElementSelector pointer, whose methods
    // are not the ones the caller expects.
    if (!Answers(iid)) return E_NOINTERFACE;
    // The class has several bases that each contain IUnknown and IDispatch, so both must always go
    // through IHTMLElement to give one pointer per object.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IHTMLElement)
      *object = static_cast<IHTMLElement*>(this);
    else if (iid == DIID_DispHTMLInputElement)
      *object = static_cast<DispHTMLInputElement*>(this);
    else if (iid == DIID_DispIHTMLInputButtonElement)
      *object = static_cast<DispIHTMLInputButtonElement*>(this);
    else if (iid == DIID_DispIHTMLOptionButtonElement)
      *object = static_cast<DispIHTMLOptionButtonElement*>(this);
    else if (iid == IID_IHTMLInputElement)
      *object = static_cast<IHTMLInputElement*>(this);
    else if (iid == IID_IHTMLTextAreaElement)
      *object = static_cast<IHTMLTextAreaElement*>(this);
    else if (iid == IID_IHTMLSelectElement)
      *object = static_cast<IHTMLSelectElement*>(this);
    else if (iid == IID_IHTMLImgElement)
      *object = static_cast<IHTMLImgElement*>(this);
    else if (iid == IID_IHTMLFormElement)
      *object = static_cast<IHTMLFormElement*>(this);
    else if (iid == IID_IHTMLOptionElement)
      *object = static_cast<IHTMLOptionElement*>(this);
    else if (iid == IID_IHTMLTableElement)
      *object = static_cast<IHTMLTableElement*>(this);
    else if (iid == IID_IHTMLTableRow)
      *object = static_cast<IHTMLTableRow*>(this);
    else if (iid == IID_IHTMLTableCell)
      *object = static_cast<IHTMLTableCell*>(this);
    else if (iid == IID_IHTMLInputFileElement)
      *object = static_cast<IHTMLInputFileElement*>(this);
    else if (iid == IID_IElementUserInput)
      *object = static_cast<IElementUserInput*>(this);
    else
      *object = static_cast<IElementSelector*>(this);
    AddRef();
    return S_OK;
  });
}

// Late-bound callers reach three members here: click, focus and the checked property of inputs.
// Everything else, including those members with the wrong flags, is answered with
// DISP_E_MEMBERNOTFOUND.
HRESULT HtmlElement::Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* params,
                            VARIANT* result, EXCEPINFO*, UINT*) {
  return ComEdge([&]() -> HRESULT {
    if (result) VariantInit(result);
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    if (member == DISPID_IHTMLELEMENT_CLICK && (flags & DISPATCH_METHOD)) return click();
    // Focus is accepted and changes nothing.
    if (member == DISPID_IHTMLELEMENT2_FOCUS && (flags & DISPATCH_METHOD)) return S_OK;
    if (member == DISPID_IHTMLOPTIONBUTTON_CHECKED && web::forms::IsInput(*element_)) {
      if (flags & DISPATCH_PROPERTYPUT) {
        // A property put carries exactly one argument, the new value.
        if (!params || params->cArgs != 1 || !params->rgvarg) return DISP_E_BADPARAMCOUNT;
        // The value is converted into a variant of its own, so the caller's argument stays
        // unchanged and other types that convert to VT_BOOL are accepted too.
        Variant flag;
        if (FAILED(VariantChangeType(flag.get(), &params->rgvarg[0], 0, VT_BOOL)))
          return DISP_E_TYPEMISMATCH;
        return put_checked(flag.get()->boolVal);
      }
      if (flags & DISPATCH_PROPERTYGET) {
        VARIANT_BOOL checked = VARIANT_FALSE;
        HRESULT hr = get_checked(&checked);
        // A caller may pass no result and still learn from the status whether the read worked.
        if (SUCCEEDED(hr) && result) {
          result->vt = VT_BOOL;
          result->boolVal = checked;
        }
        return hr;
      }
    }
    return DISP_E_MEMBERNOTFOUND;
  });
}

// https://html.spec.whatwg.org/#activation-behaviour: the click goes to the nearest element
// (itself or an ancestor) that has an activation behaviour, as a click event's activation target.
HRESULT HtmlElement::click() {
  return ComEdge([&]() -> HRESULT {
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    // For a span inside a link the span is passed over and the link becomes the target. The walk
    // starts at the element itself, so a check box within a label is toggled directly and not a
    // second time through the label.
    for (web::dom::Node* node = element_; node; node = node->parent()) {
      web::dom::Element* target = node->as_element();
      if (!target || !HasActivationBehavior(*target)) continue;
      if (target->IsHtml("label")) {
        web::dom::Element* control = LabeledControl(*target);
        // A label without a control takes the click and does nothing.
        return control ? RunActivation(*control) : S_OK;
      }
      return RunActivation(*target);
    }
    // A click that nothing reacts to is still a success.
    return S_OK;
  });
}

// Runs the one action that suits the target. Just navigation and submission can return a failure;
// the other branches end in S_OK. A label's text field also arrives here and falls through to the
// end without effect.
HRESULT HtmlElement::RunActivation(web::dom::Element& target) {
  bool is_control = web::forms::IsListed(target);
  if (is_control && web::forms::IsDisabled(target)) return S_OK;  // disabled controls take no click
  if (target.IsHtml("a") || target.IsHtml("area")) {
    const std::string* href = target.GetAttribute("href");
    if (!href) return S_OK;
    std::optional<web::url::Url> url = page_->Resolve(*href);
    // An address that cannot be resolved and a javascript: link both do nothing and still count as
    // a successful click.
    if (!url || url->scheme == "javascript") return S_OK;
    // The page refers to its context weakly, so own may be null when the context has gone.
    // ChooseNavigable gets it in either case, and just its result is tested.
    auto own = page_->context.lock();
    auto context = ChooseNavigable(own, LinkTarget(target));
    if (!context) return RPC_E_DISCONNECTED;
    std::optional<web::url::Url> current = web::url::ParseUrl(target.document().url);
    // On a.html, a link to "#x" moves within the page without loading it. A link to "a.html" with
    // no fragment loads it again, and so does one whose target is another context.
    if (context == own && url->fragment && current &&
        current->Serialize(web::url::Url::Fragment::kExclude) ==
            url->Serialize(web::url::Url::Fragment::kExclude)) {
      context->NavigateToFragment(url->Serialize());
      return S_OK;
    }
    net::FetchRequest request;
    request.url = url->Serialize();
    request.referrer = target.document().url;
    request.initiator = target.document().url;
    return context->Navigate(request);
  }
  if (web::forms::IsCheckable(target)) {
    bool radio = web::forms::InputType(target) == "radio";
    // Clicking a radio button that is on leaves it on; a check box changes to the opposite state.
    web::forms::SetCheckedness(target, radio ? true : !web::forms::Checkedness(target));
    return S_OK;
  }
  if (web::forms::IsSubmitButton(target)) {
    web::dom::Element* form = web::forms::FormOwner(target);
    // The button goes along as the submitter, so that its own name, value and form attributes can
    // take part. A button outside any form does nothing.
    return form ? SubmitForm(*form, &target) : S_OK;
  }
  if (web::forms::IsResetButton(target)) {
    if (web::dom::Element* form = web::forms::FormOwner(target)) web::forms::ResetForm(*form);
    return S_OK;
  }
  return S_OK;  // plain buttons
}

HRESULT HtmlElement::get_outerHTML(BSTR* html) {
  return ComEdge([&]() -> HRESULT {
    if (!html) return E_POINTER;
    *html = nullptr;
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    // Fills the shared buffer that ReturnMarkup reads, so nothing that serialises may come between
    // these two calls.
    web::html::SerializeOuter(*element_, ReusedMarkup());
    return ReturnMarkup(html);
  });
}

// A null parent is refused before anything is parsed; markup that SetOuterHtml turns down gives
// the same E_INVALIDARG.
HRESULT HtmlElement::put_outerHTML(BSTR html) {
  return ComEdge([&]() -> HRESULT {
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    // An element at the top of the document, or outside any tree, cannot be replaced.
    if (!element_->parent()) return E_INVALIDARG;
    return web::html::SetOuterHtml(*element_, Utf8FromBstr(html)) ? S_OK : E_INVALIDARG;
  });
}

HRESULT HtmlElement::get_innerHTML(BSTR* html) {
  return ComEdge([&]() -> HRESULT {
    if (!html) return E_POINTER;
    *html = nullptr;
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    web::html::SerializeInner(*element_, ReusedMarkup());
    return ReturnMarkup(html);
  });
}

HRESULT HtmlElement::put_innerHTML(BSTR html) {
  return ComEdge([&]() -> HRESULT {
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    web::html::SetInnerHtml(*element_, Utf8FromBstr(html));
    return S_OK;
  });
}

HRESULT HtmlElement::get_innerText(BSTR* text) {
  return ComEdge([&]() -> HRESULT {
    if (!text) return E_POINTER;
    *text = nullptr;
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    return ReturnString(web::css::InnerText(*element_), text);
  });
}

HRESULT HtmlElement::put_innerText(BSTR text) {
  return ComEdge([&]() -> HRESULT {
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    web::dom::SetInnerText(*element_, Utf8FromBstr(text));
    return S_OK;
  });
}

HRESULT HtmlElement::get_tagName(BSTR* tag_name) {
  return ComEdge([&]() -> HRESULT {
    if (!tag_name) return E_POINTER;
    *tag_name = nullptr;
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    const std::string& name = element_->local_name();
    // HTML names are given in capitals, "div" as DIV. Names from other namespaces keep their case,
    // as in linearGradient, where case matters.
    return ReturnString(element_->name_space() == web::dom::Namespace::kHtml
                            ? web::infra::AsciiUppercase(name)
                            : name,
                        tag_name);
  });
}

HRESULT HtmlElement::get_id(BSTR* id) {
  return ComEdge([&]() -> HRESULT {
    if (!id) return E_POINTER;
    *id = nullptr;
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    const std::string* value = element_->GetAttribute("id");
    // A missing id and an empty one look alike to the caller: both give an empty string.
    return ReturnString(value ? *value : "", id);
  });
}

HRESULT HtmlElement::getAttribute(BSTR name, LONG, VARIANT* value) {
  return ComEdge([&]() -> HRESULT {
    if (!value) return E_POINTER;
    VariantInit(value);
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    std::string wanted = Utf8FromBstr(name);
    // HTML attribute names ignore case, so "HREF" finds href. On an SVG element "viewBox" must be
    // written exactly.
    if (element_->name_space() == web::dom::Namespace::kHtml)
      wanted = web::infra::AsciiLowercase(wanted);
    const std::string* attribute = element_->GetAttribute(wanted);
    if (!attribute) {
      // VT_NULL tells a missing attribute from an empty one, which comes back as an empty string.
      value->vt = VT_NULL;
      return S_OK;
    }
    BSTR text = nullptr;
    HRESULT hr = ReturnString(*attribute, &text);
    if (FAILED(hr)) return hr;
    // The type is set once the string exists. If ReturnString fails, the variant is still empty
    // and clearing it frees nothing.
    value->vt = VT_BSTR;
    value->bstrVal = text;
    return S_OK;
  });
}

HRESULT HtmlElement::get_parentElement(IHTMLElement** parent) {
  return ComEdge([&]() -> HRESULT {
    if (!parent) return E_POINTER;
    *parent = nullptr;
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    web::dom::Node* node = element_->parent();
    // The parent of the root element is the document, which is no element, so the caller gets null
    // with S_OK.
    web::dom::Element* element = node ? node->as_element() : nullptr;
    // For returns the parent's existing object if there is one, and detach leaves the caller
    // holding its reference.
    if (element) *parent = static_cast<IHTMLElement*>(For(page_, *element).detach());
    return S_OK;
  });
}

// This element is the starting point of the search. The arguments are passed on as they came, and
// the status is whatever QuerySelectorOf returns.
HRESULT HtmlElement::querySelector(BSTR selectors, IHTMLElement** element) {
  return ComEdge(
      [&]() -> HRESULT { return QuerySelectorOf(page_, *element_, selectors, element); });
}

HRESULT HtmlElement::querySelectorAll(BSTR selectors, IHTMLDOMChildrenCollection** elements) {
  return ComEdge(
      [&]() -> HRESULT { return QuerySelectorAllOf(page_, *element_, selectors, elements); });
}

}  // namespace engines::embedded
