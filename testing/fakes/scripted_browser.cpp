/*
 * Plays the part of a COM browser in tests: the registry creates fake browsers, which lead to
 * documents, elements, collections and frames whose answers come from plain fields set by the
 * test. Two process-wide objects tie the parts together: the scene behind CurrentScene, which
 * holds windows and pages, and the call script behind Calls, which logs calls and picks injected
 * failures. Many interface methods enter the call script first and return at once on a failing
 * status, so an injected failure leaves the fake's state untouched. Found objects are handed out
 * with a reference for the caller, and "nothing found" is mostly a null pointer with S_OK. A
 * ScopedScriptedBrowser must exist before code under test asks the registry for a browser, because
 * its constructor clears the scene, the log and the failures.
 */
#include "testing/fakes/scripted_browser.h"

#include <algorithm>

namespace fake {

namespace {

// Folds only A to Z and leaves other characters as they are, so the result does not depend on a
// locale.
std::u16string Lower(std::u16string text) {
  for (char16_t& c : text)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return text;
}

std::u16string Upper(std::u16string text) {
  for (char16_t& c : text)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return text;
}

// A null BSTR counts as the empty string, as is usual in COM. The stored length is used instead of
// a search for a terminator, so embedded zero characters survive.
std::u16string FromBstr(BSTR text) { return text ? std::u16string(text, SysStringLen(text)) : u""; }

// Gives the caller a newly allocated copy that the caller must free. The text passed in may
// therefore be a temporary.
HRESULT Hand(const std::u16string& text, BSTR* out) {
  if (!out) return E_POINTER;
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

// Adds the reference that the caller will release. A null object is a valid answer: the caller
// gets null with S_OK, which is how get_body or a failed getElementById says "none".
template <class Interface>
HRESULT HandObject(Interface* object, Interface** out) {
  if (!out) return E_POINTER;
  *out = object;
  if (object) object->AddRef();
  return S_OK;
}

bool IsPosition(const VARIANT& v) { return v.vt == VT_I4 || v.vt == VT_INT || v.vt == VT_I2; }
// Call it only after IsPosition has accepted the variant. VT_I2 keeps its number in the 16-bit
// iVal, and reading lVal there would pick up unrelated bytes of the union.
LONG PositionOf(const VARIANT& v) { return v.vt == VT_I2 ? v.iVal : v.lVal; }

// The browser rules of item: a position, a name or id, or nothing (the first element).
HRESULT ItemOf(const std::vector<ComPtr<Element>>& elements, const VARIANT& name, IDispatch** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // With no argument the first element is the answer, and an empty list gives null with S_OK.
  if (IsOmitted(name)) {
    if (!elements.empty())
      HandObject<IDispatch>(static_cast<IHTMLElement*>(elements[0].get()), out);
    return S_OK;
  }
  if (IsPosition(name)) {
    const LONG position = PositionOf(name);
    // A position out of range is no error. With three elements, 2 gives the last one, while 3 and
    // -1 give null with S_OK. The sign is tested first because a negative number cast to size_t
    // would become huge.
    if (position >= 0 && static_cast<std::size_t>(position) < elements.size())
      HandObject<IDispatch>(static_cast<IHTMLElement*>(elements[position].get()), out);
    return S_OK;
  }
  if (name.vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
  const std::u16string wanted = FromBstr(name.bstrVal);
  // Name and id are tested in one condition, so an element whose name and id are both the wanted
  // text is counted once and does not turn a single match into a collection.
  std::vector<ComPtr<Element>> matches;
  for (const auto& element : elements)
    if (element->Attribute(u"name") == wanted || element->Attribute(u"id") == wanted)
      matches.push_back(element);
  // One match gives the element itself and several give a collection, so callers have to query the
  // returned IDispatch to learn which they got. No match leaves null with S_OK. A new Collection
  // starts with one reference, which passes to the caller.
  if (matches.size() == 1) {
    HandObject<IDispatch>(static_cast<IHTMLElement*>(matches[0].get()), out);
  } else if (matches.size() > 1) {
    *out = new Collection(std::move(matches));
  }
  return S_OK;
}

// Elements with these tags are written without inner markup and without an end tag in OuterHtml.
bool IsVoidTag(const std::u16string& tag) {
  return tag == u"input" || tag == u"img" || tag == u"br";
}

}  // namespace

// ---- CallScript -----------------------------------------------------------------------------

void CallScript::FailAt(const std::string& method, int nth, HRESULT status) {
  failures_.emplace(method, Failure{nth, status});
}

// Stores 0 as the remaining count, which Enter reads as "every call". It stays in force until
// Clear.
void CallScript::FailAlways(const std::string& method, HRESULT status) {
  failures_.emplace(method, Failure{0, status});
}

int CallScript::Count(const std::string& method) const {
  auto found = counts_.find(method);
  return found == counts_.end() ? 0 : found->second;
}

// Drops the injected failures along with the log and the counts, so failures have to be registered
// after a Clear, not before.
void CallScript::Clear() {
  log_.clear();
  counts_.clear();
  failures_.clear();
}

// Logs and counts the call before looking at failures, so failed calls appear in Count too. All
// entries for the method are visited, even after one has matched, so that each countdown advances.
// If several apply to the same call, the one registered last decides.
HRESULT CallScript::Enter(const std::string& method) {
  log_.push_back(method);
  ++counts_[method];
  HRESULT answer = S_OK;
  auto [first, last] = failures_.equal_range(method);
  for (auto it = first; it != last; ++it) {
    Failure& failure = it->second;
    if (failure.remaining_calls == 0) {
      answer = failure.status;
    } else if (--failure.remaining_calls == 0) {
      answer = failure.status;
      // The count must not stay at 0, since that would make the failure permanent. From -1 further
      // calls only move it further below zero.
      failure.remaining_calls = -1;  // spent
    }
  }
  return answer;
}

// One script for the whole process, created on first use. It has no locking.
CallScript& Calls() {
  static CallScript script;
  return script;
}

// ---- Element --------------------------------------------------------------------------------

Element::Element(std::u16string tag_name, Attributes initial) : tag(Lower(std::move(tag_name))) {
  // If a name is given twice, the later value wins. The loop's own "value" hides the member of
  // that name, which is set only after the loop.
  for (const auto& [name, value] : initial) attributes[name] = value;
  // The current value starts as a copy of the attribute and is separate from then on: put_value
  // changes the member only, so getAttribute and OuterHtml go on showing the initial text.
  value = Attribute(u"value");
}

// A missing attribute and an empty one both read as empty text here. getAttribute looks in the map
// itself because it has to tell them apart.
std::u16string Element::Attribute(const std::u16string& name) const {
  auto found = attributes.find(name);
  return found == attributes.end() ? u"" : found->second;
}

// Builds the markup from the current fields at each call. Attributes come out sorted by name, as
// the map holds them, not in the order given: type "text" followed by name "q" is written with
// name first. Values and inner markup are inserted without escaping, so expected strings in tests
// must match that.
std::u16string Element::OuterHtml() const {
  if (!outer_html_override.empty()) return outer_html_override;
  std::u16string html = u"<" + tag;
  for (const auto& [name, text] : attributes) html += u" " + name + u"=\"" + text + u"\"";
  html += u">";
  if (IsVoidTag(tag)) return html;
  return html + inner_html + u"</" + tag + u">";
}

// Enters the shared call script first, so the call is logged and its countdowns advance in every
// case. An entry in this element's own failures then replaces the shared status, and it applies to
// every call until the test removes it.
HRESULT Element::Enter(const char* interface_method, const char* own_name) {
  HRESULT status = Calls().Enter(interface_method);
  auto own = failures.find(own_name);
  if (own != failures.end()) status = own->second;
  return status;
}

// Decides from the current tag and type attribute, so a test that changes either one also changes
// the interfaces on offer. The type is compared in lower case, and a button element counts as a
// button whatever its type says.
bool Element::Answers(REFIID iid) const {
  const std::u16string type = Lower(Attribute(u"type"));
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IHTMLElement ||
      iid == DIID_DispHTMLInputElement)
    return true;
  if (iid == IID_IHTMLInputElement) return tag == u"input";
  if (iid == DIID_DispIHTMLInputButtonElement)
    return tag == u"button" || (tag == u"input" && (type == u"submit" || type == u"button" ||
                                                    type == u"reset" || type == u"image"));
  if (iid == DIID_DispIHTMLOptionButtonElement)
    return tag == u"input" && (type == u"checkbox" || type == u"radio");
  if (iid == IID_IHTMLTextAreaElement) return tag == u"textarea";
  if (iid == IID_IHTMLSelectElement) return tag == u"select";
  if (iid == IID_IHTMLImgElement) return tag == u"img";
  if (iid == IID_IHTMLFormElement) return tag == u"form";
  return false;
}

HRESULT Element::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // This only logs and counts the call. The status comes from the element's own lists below, not
  // from the call script.
  Calls().Enter("Element::QueryInterface");
  // The order matters: a status in query_failures wins over refused, and both win over what the
  // tag would allow.
  for (const auto& [failing, status] : query_failures)
    if (failing == iid) return status;
  if (std::find(refused.begin(), refused.end(), iid) != refused.end()) return E_NOINTERFACE;
  if (!Answers(iid)) return E_NOINTERFACE;
  // Every iid that Answers accepts needs a branch in this chain, otherwise answer is still null at
  // the AddRef below. IUnknown and IDispatch go through IHTMLElement because the class has several
  // such bases: the cast would be ambiguous without it, and COM identity needs the same IUnknown
  // pointer each time.
  IUnknown* answer = nullptr;
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IHTMLElement)
    answer = static_cast<IHTMLElement*>(this);
  else if (iid == IID_IHTMLInputElement)
    answer = static_cast<IHTMLInputElement*>(this);
  else if (iid == IID_IHTMLTextAreaElement)
    answer = static_cast<IHTMLTextAreaElement*>(this);
  else if (iid == IID_IHTMLSelectElement)
    answer = static_cast<IHTMLSelectElement*>(this);
  else if (iid == IID_IHTMLImgElement)
    answer = static_cast<IHTMLImgElement*>(this);
  else if (iid == IID_IHTMLFormElement)
    answer = static_cast<IHTMLFormElement*>(this);
  else if (iid == DIID_DispHTMLInputElement)
    answer = static_cast<DispHTMLInputElement*>(this);
  else if (iid == DIID_DispIHTMLInputButtonElement)
    answer = static_cast<DispIHTMLInputButtonElement*>(this);
  else if (iid == DIID_DispIHTMLOptionButtonElement)
    answer = static_cast<DispIHTMLOptionButtonElement*>(this);
  answer->AddRef();
  *object = answer;
  return S_OK;
}

// Late-bound route to click, focus and checked. It shares the short failure names with the direct
// methods, so an element failure for "click" hits both routes, while the log tells them apart as
// "Invoke:click" and "IHTMLElement::click".
HRESULT Element::Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* params,
                        VARIANT* result, EXCEPINFO*, UINT*) {
  if (member == DISPID_IHTMLELEMENT_CLICK && (flags & DISPATCH_METHOD)) {
    if (HRESULT s = Enter("Invoke:click", "click"); FAILED(s)) return s;
    ++clicks;
    // The count is raised before the callback, so the callback already sees this click. Clicking
    // does not change checked by itself; a test that wants a check box to toggle does so in
    // on_click.
    if (on_click) on_click(*this);
    return S_OK;
  }
  if (member == DISPID_IHTMLELEMENT2_FOCUS && (flags & DISPATCH_METHOD)) {
    if (HRESULT s = Enter("Invoke:focus", "focus"); FAILED(s)) return s;
    ++focuses;
    return S_OK;
  }
  // On an element that is neither a check box nor a radio button this member falls through to
  // DISP_E_MEMBERNOTFOUND.
  if (member == DISPID_IHTMLOPTIONBUTTON_CHECKED && Answers(DIID_DispIHTMLOptionButtonElement)) {
    if (HRESULT s = Enter("Invoke:checked", "checked"); FAILED(s)) return s;
    if (flags & DISPATCH_PROPERTYPUT) {
      // A property put carries the new value as its only argument, so rgvarg[0] may be read only
      // once the count is known to be 1.
      if (!params || params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
      if (params->rgvarg[0].vt != VT_BOOL) return DISP_E_TYPEMISMATCH;
      checked = params->rgvarg[0].boolVal != VARIANT_FALSE;
      return S_OK;
    }
    // A caller of Invoke may pass no result when it does not want the value.
    if (result) {
      result->vt = VT_BOOL;
      result->boolVal = checked ? VARIANT_TRUE : VARIANT_FALSE;
    }
    return S_OK;
  }
  return DISP_E_MEMBERNOTFOUND;
}

HRESULT Element::click() {
  if (HRESULT s = Enter("IHTMLElement::click", "click"); FAILED(s)) return s;
  ++clicks;
  if (on_click) on_click(*this);
  return S_OK;
}
HRESULT Element::get_outerHTML(BSTR* html) {
  if (HRESULT s = Enter("IHTMLElement::get_outerHTML", "get_outerHTML"); FAILED(s)) return s;
  return Hand(OuterHtml(), html);
}
HRESULT Element::put_outerHTML(BSTR html) {
  if (HRESULT s = Enter("IHTMLElement::put_outerHTML", "put_outerHTML"); FAILED(s)) return s;
  // From here on OuterHtml returns this text whatever the tag, attributes or inner markup become.
  // Setting an empty text brings back the built markup.
  outer_html_override = FromBstr(html);
  return S_OK;
}
HRESULT Element::get_innerHTML(BSTR* html) {
  if (HRESULT s = Enter("IHTMLElement::get_innerHTML", "get_innerHTML"); FAILED(s)) return s;
  return Hand(inner_html, html);
}
HRESULT Element::put_innerHTML(BSTR html) {
  if (HRESULT s = Enter("IHTMLElement::put_innerHTML", "put_innerHTML"); FAILED(s)) return s;
  inner_html = FromBstr(html);
  return S_OK;
}
HRESULT Element::get_innerText(BSTR* text) {
  if (HRESULT s = Enter("IHTMLElement::get_innerText", "get_innerText"); FAILED(s)) return s;
  return Hand(inner_text, text);
}
HRESULT Element::put_innerText(BSTR text) {
  if (HRESULT s = Enter("IHTMLElement::put_innerText", "put_innerText"); FAILED(s)) return s;
  inner_text = FromBstr(text);
  // Keeps the markup in step with the text, copied without escaping. It does not work the other
  // way round: put_innerHTML leaves inner_text as it was.
  inner_html = inner_text;
  return S_OK;
}
HRESULT Element::get_tagName(BSTR* tag_name) { return Hand(Upper(tag), tag_name); }
HRESULT Element::get_id(BSTR* id) { return Hand(Attribute(u"id"), id); }
// A missing attribute is reported as VT_NULL with S_OK, and a present but empty one as VT_BSTR.
// The call is not logged.
HRESULT Element::getAttribute(BSTR name, LONG, VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  auto found = attributes.find(FromBstr(name));
  if (found == attributes.end()) {
    out->vt = VT_NULL;
    return S_OK;
  }
  out->vt = VT_BSTR;
  return Hand(found->second, &out->bstrVal);
}
HRESULT Element::get_parentElement(IHTMLElement** parent) {
  // The owning form is the only parent an element knows. Elements added without a form answer null
  // with S_OK.
  return HandObject<IHTMLElement>(form, parent);
}

// This single override serves the input, text area and select interfaces, so the log entry says
// "Element" and cannot tell which of them the caller used.
HRESULT Element::put_value(BSTR text) {
  if (HRESULT s = Enter("Element::put_value", "put_value"); FAILED(s)) return s;
  value = FromBstr(text);
  return S_OK;
}
HRESULT Element::get_value(BSTR* text) {
  if (HRESULT s = Enter("Element::get_value", "get_value"); FAILED(s)) return s;
  return Hand(value, text);
}
HRESULT Element::get_type(BSTR* type) { return Hand(Attribute(u"type"), type); }
HRESULT Element::get_name(BSTR* name) { return Hand(Attribute(u"name"), name); }
// Neither logged nor open to injected failures. It sets the same flag as the checked member of
// Invoke, which is.
HRESULT Element::put_checked(VARIANT_BOOL on) {
  checked = on != VARIANT_FALSE;
  return S_OK;
}
HRESULT Element::get_checked(VARIANT_BOOL* on) {
  if (!on) return E_POINTER;
  *on = checked ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}
HRESULT Element::put_selectedIndex(LONG index) {
  if (HRESULT s = Enter("IHTMLSelectElement::put_selectedIndex", "put_selectedIndex"); FAILED(s))
    return s;
  // An index outside the options clears the selection and still succeeds. With option_count 3,
  // index 2 is kept and 3 becomes -1. Since option_count starts at 0, a test has to set it before
  // any selection can stick.
  selected_index = (index >= 0 && index < option_count) ? index : -1;
  return S_OK;
}
HRESULT Element::get_selectedIndex(LONG* index) {
  if (!index) return E_POINTER;
  *index = selected_index;
  return S_OK;
}
// Shared by the form and select interfaces: a form reports its number of controls, any other tag
// its option_count.
HRESULT Element::get_length(LONG* length) {
  if (!length) return E_POINTER;
  *length = tag == u"form" ? static_cast<LONG>(controls.size()) : option_count;
  return S_OK;
}

HRESULT Element::get_src(BSTR* src) {
  if (HRESULT s = Enter("IHTMLImgElement::get_src", "get_src"); FAILED(s)) return s;
  return Hand(Attribute(u"src"), src);
}
HRESULT Element::get_nameProp(BSTR* name) {
  if (HRESULT s = Enter("IHTMLImgElement::get_nameProp", "get_nameProp"); FAILED(s)) return s;
  const std::u16string src = Attribute(u"src");
  const auto slash = src.find_last_of(u'/');
  // Takes the part after the last slash: "/img/a.png" gives "a.png", and a source without a slash
  // is returned whole.
  return Hand(slash == std::u16string::npos ? src : src.substr(slash + 1), name);
}
HRESULT Element::get_alt(BSTR* alt) { return Hand(Attribute(u"alt"), alt); }

HRESULT Element::item(VARIANT name, VARIANT, IDispatch** control) {
  if (HRESULT s = Enter("IHTMLFormElement::item", "item"); FAILED(s)) return s;
  // ItemOf works on counted pointers while controls holds plain ones, so each control gets a
  // temporary reference for the length of the call.
  std::vector<ComPtr<Element>> owned;
  for (Element* c : controls) owned.emplace_back(c);
  return ItemOf(owned, name, control);
}
// Counts the submission and runs the callback, but navigates nowhere. A test that expects a new
// page has to show it from on_submit.
HRESULT Element::submit() {
  if (HRESULT s = Enter("IHTMLFormElement::submit", "submit"); FAILED(s)) return s;
  ++submits;
  if (on_submit) on_submit(*this);
  return S_OK;
}
HRESULT Element::reset() { return S_OK; }
HRESULT Element::get_action(BSTR* action) { return Hand(Attribute(u"action"), action); }
HRESULT Element::get_method(BSTR* method) { return Hand(Attribute(u"method"), method); }

// ---- Collection -----------------------------------------------------------------------------

HRESULT Collection::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (iid != IID_IUnknown && iid != IID_IDispatch && iid != IID_IHTMLElementCollection)
    return E_NOINTERFACE;
  *object = static_cast<IHTMLElementCollection*>(this);
  AddRef();
  return S_OK;
}
HRESULT Collection::get_length(LONG* length) {
  if (HRESULT s = Calls().Enter("IHTMLElementCollection::get_length"); FAILED(s)) return s;
  *length = static_cast<LONG>(elements.size());
  return S_OK;
}
HRESULT Collection::item(VARIANT name, VARIANT, IDispatch** element) {
  if (HRESULT s = Calls().Enter("IHTMLElementCollection::item"); FAILED(s)) return s;
  const HRESULT status = ItemOf(elements, name, element);
  // Runs after the answer is settled, so the hook can change the page or this collection without
  // affecting the element just returned; later calls see the change. It also runs when the lookup
  // itself failed, but not when an injected failure returned early.
  if (CurrentScene().after_collection_item) CurrentScene().after_collection_item(*this);
  return status;
}

// ---- FrameWindow ----------------------------------------------------------------------------

HRESULT FrameWindow::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (iid != IID_IUnknown && iid != IID_IDispatch && iid != IID_IHTMLWindow2) return E_NOINTERFACE;
  *object = static_cast<IHTMLWindow2*>(this);
  AddRef();
  return S_OK;
}
HRESULT FrameWindow::get_document(IHTMLDocument2** out) {
  if (HRESULT s = Calls().Enter("IHTMLWindow2::get_document"); FAILED(s)) return s;
  return HandObject<IHTMLDocument2>(document.get(), out);
}
HRESULT FrameWindow::get_name(BSTR* name) { return Hand(u"", name); }
// Forwards to the document, so the call appears in the log as "IHTMLDocument2::get_frames".
HRESULT FrameWindow::get_frames(IHTMLFramesCollection2** frames) {
  return document->get_frames(frames);
}

HRESULT FrameWindow::execScript(BSTR code, BSTR, VARIANT* result) {
  if (!result) return E_POINTER;
  // The result is emptied before a failure can return, so the caller may clear it in every case.
  VariantInit(result);
  if (HRESULT s = Calls().Enter("IHTMLWindow2::execScript"); FAILED(s)) return s;
  // The script is only recorded, not run. The value and the status come from the document and are
  // independent: a failing script_status can still carry text in result.
  document->scripts_run.push_back(FromBstr(code));
  if (document->script_value) {
    result->vt = VT_BSTR;
    result->bstrVal = SysAllocString(document->script_value);
  }
  return document->script_status;
}

namespace {

// Frame list fixed at the moment get_frames was called; frames added to the document later do not
// show up in it.
class Frames final : public ComObjectBase, public IHTMLFramesCollection2 {
 public:
  explicit Frames(std::vector<ComPtr<FrameWindow>> windows) : windows_(std::move(windows)) {}
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid != IID_IUnknown && iid != IID_IDispatch && iid != IID_IHTMLFramesCollection2)
      return E_NOINTERFACE;
    *object = static_cast<IHTMLFramesCollection2*>(this);
    AddRef();
    return S_OK;
  }
  LARKSPUR_COM_REFCOUNT
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return DISP_E_MEMBERNOTFOUND;
  }
  HRESULT item(VARIANT* index, VARIANT* window) override {
    if (HRESULT s = Calls().Enter("IHTMLFramesCollection2::item"); FAILED(s)) return s;
    VariantInit(window);
    // Frames are found by position only; a name is a type mismatch. A position out of range is
    // E_INVALIDARG here, unlike in element collections, where it is null with S_OK.
    if (!IsPosition(*index)) return DISP_E_TYPEMISMATCH;
    const LONG position = PositionOf(*index);
    if (position < 0 || static_cast<std::size_t>(position) >= windows_.size()) return E_INVALIDARG;
    window->vt = VT_DISPATCH;
    window->pdispVal = static_cast<IHTMLWindow2*>(windows_[position].get());
    // The variant owns a reference to the window, which the caller gives back by clearing the
    // variant.
    window->pdispVal->AddRef();
    return S_OK;
  }
  HRESULT get_length(LONG* length) override {
    *length = static_cast<LONG>(windows_.size());
    return S_OK;
  }

 private:
  std::vector<ComPtr<FrameWindow>> windows_;
};

}  // namespace

// ---- Document -------------------------------------------------------------------------------

ComPtr<Document> Document::Make() { return ComPtr<Document>::adopt(new Document()); }

// The document owns the element, and the returned plain pointer is good only as long as the
// document or someone else keeps it alive.
Element* Document::Add(const char16_t* tag, Attributes attributes, Element* form) {
  auto element = ComPtr<Element>::adopt(new Element(tag, attributes));
  // Both links between form and control are plain pointers; counted ones in both directions would
  // keep the two alive for ever. The form should therefore live in the same document as its
  // controls.
  if (form) {
    element->form = form;
    form->controls.push_back(element.get());
  }
  elements.push_back(element);
  return element.get();
}

void Document::AddFrame(ComPtr<Document> document) {
  frames.push_back(ComPtr<FrameWindow>::adopt(new FrameWindow(std::move(document))));
}

// The optional interfaces depend on the current settings: without answers_document3 there is no
// IHTMLDocument3, and without a select function no IDocumentSelector. This lets a test drive
// callers down their fallback paths.
HRESULT Document::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (HRESULT s = Calls().Enter("Document::QueryInterface"); FAILED(s)) return s;
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IHTMLDocument2) {
    *object = static_cast<IHTMLDocument2*>(this);
  } else if (iid == IID_IHTMLDocument3 && answers_document3) {
    *object = static_cast<IHTMLDocument3*>(this);
  } else if (iid == IID_IDocumentSelector && select) {
    *object = static_cast<IDocumentSelector*>(this);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

// The collection receives a copy of the list, so elements added to the document afterwards are
// missing from it, though changes to the elements themselves are visible.
HRESULT Document::get_all(IHTMLElementCollection** all) {
  if (HRESULT s = Calls().Enter("IHTMLDocument2::get_all"); FAILED(s)) return s;
  *all = new Collection(elements);
  return S_OK;
}
HRESULT Document::get_forms(IHTMLElementCollection** forms) {
  if (HRESULT s = Calls().Enter("IHTMLDocument2::get_forms"); FAILED(s)) return s;
  std::vector<ComPtr<Element>> found;
  for (const auto& e : elements)
    if (e->tag == u"form") found.push_back(e);
  *forms = new Collection(std::move(found));
  return S_OK;
}
HRESULT Document::get_frames(IHTMLFramesCollection2** out) {
  if (HRESULT s = Calls().Enter("IHTMLDocument2::get_frames"); FAILED(s)) return s;
  *out = new Frames(frames);
  return S_OK;
}
HRESULT Document::get_URL(BSTR* out) { return Hand(url, out); }
HRESULT Document::get_title(BSTR* title) { return Hand(u"", title); }
HRESULT Document::get_body(IHTMLElement** body) { return HandObject<IHTMLElement>(nullptr, body); }
HRESULT Document::get_charset(BSTR* charset) { return Hand(u"utf-8", charset); }
HRESULT Document::get_Script(IDispatch** script) {
  if (HRESULT s = Calls().Enter("IHTMLDocument2::get_Script"); FAILED(s)) return s;
  // A document that runs no script answers null with S_OK, so callers have to check the pointer as
  // well as the status. Otherwise each call makes a new window that holds its own reference to
  // this document, and scripts run through different windows all collect in the same scripts_run.
  if (!runs_script) return HandObject<IDispatch>(nullptr, script);
  *script = static_cast<IHTMLWindow2*>(new FrameWindow(ComPtr<Document>(this)));
  return S_OK;
}

HRESULT Document::querySelector(BSTR selectors, IHTMLElement** element) {
  if (!element) return E_POINTER;
  *element = nullptr;
  if (HRESULT s = Calls().Enter("IDocumentSelector::querySelector"); FAILED(s)) return s;
  // The select function is asked again at each call and may give a different answer each time. It
  // has to be set, as calling an empty std::function throws; QueryInterface offers this interface
  // only when it is.
  std::vector<ComPtr<Element>> found = select(FromBstr(selectors));
  if (!found.empty()) *element = ComPtr<IHTMLElement>(found[0].get()).detach();
  return S_OK;
}

HRESULT Document::querySelectorAll(BSTR selectors, IHTMLDOMChildrenCollection** elements) {
  if (!elements) return E_POINTER;
  *elements = nullptr;
  if (HRESULT s = Calls().Enter("IDocumentSelector::querySelectorAll"); FAILED(s)) return s;
  *elements = new ElementList(select(FromBstr(selectors)));
  return S_OK;
}

// Unlike Collection, this list is read by position only and does not run the after_collection_item
// hook.
HRESULT ElementList::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (iid != IID_IUnknown && iid != IID_IDispatch && iid != IID_IHTMLDOMChildrenCollection)
    return E_NOINTERFACE;
  *object = static_cast<IHTMLDOMChildrenCollection*>(this);
  AddRef();
  return S_OK;
}

HRESULT ElementList::get_length(LONG* length) {
  if (!length) return E_POINTER;
  *length = 0;
  if (HRESULT s = Calls().Enter("IHTMLDOMChildrenCollection::get_length"); FAILED(s)) return s;
  *length = static_cast<LONG>(elements.size());
  return S_OK;
}

HRESULT ElementList::item(LONG index, IDispatch** element) {
  if (!element) return E_POINTER;
  *element = nullptr;
  if (HRESULT s = Calls().Enter("IHTMLDOMChildrenCollection::item"); FAILED(s)) return s;
  if (index >= 0 && static_cast<std::size_t>(index) < elements.size())
    HandObject<IDispatch>(static_cast<IHTMLElement*>(elements[index].get()), element);
  return S_OK;
}

HRESULT Document::getElementsByTagName(BSTR tag_name, IHTMLElementCollection** out) {
  if (HRESULT s = Calls().Enter("IHTMLDocument3::getElementsByTagName"); FAILED(s)) return s;
  // Tags are stored in lower case, so the wanted name is lowered to match "DIV" with "div". The
  // name "*" selects every element.
  const std::u16string wanted = Lower(FromBstr(tag_name));
  std::vector<ComPtr<Element>> found;
  for (const auto& e : elements)
    if (wanted == u"*" || e->tag == wanted) found.push_back(e);
  *out = new Collection(std::move(found));
  return S_OK;
}
HRESULT Document::getElementsByName(BSTR name, IHTMLElementCollection** out) {
  if (HRESULT s = Calls().Enter("IHTMLDocument3::getElementsByName"); FAILED(s)) return s;
  // Compares the name attribute alone and with exact case, whereas item on a collection accepts an
  // id as well.
  const std::u16string wanted = FromBstr(name);
  std::vector<ComPtr<Element>> found;
  for (const auto& e : elements)
    if (e->Attribute(u"name") == wanted) found.push_back(e);
  *out = new Collection(std::move(found));
  return S_OK;
}
// With duplicate ids the first in document order wins. No match is null with S_OK, and the call is
// not logged.
HRESULT Document::getElementById(BSTR id, IHTMLElement** out) {
  const std::u16string wanted = FromBstr(id);
  for (const auto& e : elements)
    if (e->Attribute(u"id") == wanted) return HandObject<IHTMLElement>(e.get(), out);
  return HandObject<IHTMLElement>(nullptr, out);
}
HRESULT Document::get_documentElement(IHTMLElement** root) {
  return HandObject<IHTMLElement>(nullptr, root);
}

// ---- PlainObject ----------------------------------------------------------------------------

ComPtr<IDispatch> PlainObject::Make() { return ComPtr<IDispatch>::adopt(new PlainObject()); }

// Refuses all browser and document interfaces, which is what makes callers treat the object as
// something other than an HTML page.
HRESULT PlainObject::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (iid != IID_IUnknown && iid != IID_IDispatch) return E_NOINTERFACE;
  *object = static_cast<IDispatch*>(this);
  AddRef();
  return S_OK;
}

// ---- Browser --------------------------------------------------------------------------------

ComPtr<Browser> Browser::Make() { return ComPtr<Browser>::adopt(new Browser()); }

// A null page empties the window but leaves location as it was. The cast names IHTMLDocument2
// because a document has several IDispatch bases and one has to be chosen.
void Browser::SetDocument(const ComPtr<Document>& page) {
  document = ComPtr<IDispatch>(page ? static_cast<IHTMLDocument2*>(page.get()) : nullptr);
  if (page) location = page->url;
}

// Calls are logged even after the window is gone. Being disconnected outweighs any injected
// status.
HRESULT Browser::Enter(const char* method) {
  HRESULT status = Calls().Enter(method);
  if (disconnected) return RPC_E_DISCONNECTED;
  return status;
}

// Does not go through Enter, so it is not logged and still answers after Quit.
HRESULT Browser::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (iid != IID_IUnknown && iid != IID_IDispatch && iid != IID_IWebBrowser2) return E_NOINTERFACE;
  *object = static_cast<IWebBrowser2*>(this);
  AddRef();
  return S_OK;
}

HRESULT Browser::put_Visible(VARIANT_BOOL on) {
  if (HRESULT s = Enter("IWebBrowser2::put_Visible"); FAILED(s)) return s;
  visible = on != VARIANT_FALSE;
  return S_OK;
}
HRESULT Browser::get_Visible(VARIANT_BOOL* on) {
  if (HRESULT s = Enter("IWebBrowser2::get_Visible"); FAILED(s)) return s;
  *on = visible ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}
HRESULT Browser::Navigate2(VARIANT* url, VARIANT* flags, VARIANT* target_frame, VARIANT* post_data,
                           VARIANT* headers) {
  if (HRESULT s = Enter("IWebBrowser2::Navigate2"); FAILED(s)) return s;
  if (!url || url->vt != VT_BSTR) return E_INVALIDARG;
  // The four optional arguments must be present as pointers to omitted variants. A null pointer or
  // a real value is E_INVALIDARG, so a caller that passes them wrongly fails visibly.
  for (VARIANT* optional : {flags, target_frame, post_data, headers})
    if (!optional || !IsOmitted(*optional)) return E_INVALIDARG;
  const std::u16string address = FromBstr(url->bstrVal);
  navigations.push_back(address);
  // Set first for addresses that have no page. If one is found, SetDocument replaces it with the
  // page's own url, so a differing url looks like a redirect, and a page whose url was left alone
  // reports "about:blank".
  location = address;
  auto page = CurrentScene().pages.find(address);
  if (page != CurrentScene().pages.end()) SetDocument(page->second);
  return S_OK;
}
// Each successful call uses up one answer and the last one repeats: with true, true, false the
// third and all later calls say false. A call that fails uses up nothing. The list must not be
// empty, because size() - 1 would wrap round to a huge index.
HRESULT Browser::get_Busy(VARIANT_BOOL* busy) {
  if (HRESULT s = Enter("IWebBrowser2::get_Busy"); FAILED(s)) return s;
  *busy = busy_answers[std::min(busy_index_, busy_answers.size() - 1)];
  ++busy_index_;
  return S_OK;
}
// Works like get_Busy but with its own index, so polling one does not advance the other.
HRESULT Browser::get_ReadyState(READYSTATE* state) {
  if (HRESULT s = Enter("IWebBrowser2::get_ReadyState"); FAILED(s)) return s;
  *state = ready_answers[std::min(ready_index_, ready_answers.size() - 1)];
  ++ready_index_;
  return S_OK;
}
HRESULT Browser::get_Document(IDispatch** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (HRESULT s = Enter("IWebBrowser2::get_Document"); FAILED(s)) return s;
  return HandObject<IDispatch>(document.get(), out);
}
HRESULT Browser::get_LocationURL(BSTR* url) {
  if (!url) return E_POINTER;
  *url = nullptr;
  if (HRESULT s = Enter("IWebBrowser2::get_LocationURL"); FAILED(s)) return s;
  return Hand(location, url);
}
HRESULT Browser::get_LocationName(BSTR* name) {
  if (HRESULT s = Enter("IWebBrowser2::get_LocationName"); FAILED(s)) return s;
  return Hand(location, name);
}
HRESULT Browser::get_FullName(BSTR* path) {
  if (!path) return E_POINTER;
  *path = nullptr;
  if (HRESULT s = Enter("IWebBrowser2::get_FullName"); FAILED(s)) return s;
  return Hand(full_name, path);
}
HRESULT Browser::get_HWND(SHANDLE_PTR* window) {
  if (!window) return E_POINTER;
  *window = 0;
  if (HRESULT s = Enter("IWebBrowser2::get_HWND"); FAILED(s)) return s;
  *window = window_handle;
  return S_OK;
}
HRESULT Browser::Quit() {
  if (HRESULT s = Enter("IWebBrowser2::Quit"); FAILED(s)) return s;
  // Set after Enter has passed, so Quit itself succeeds and later calls that go through Enter
  // answer RPC_E_DISCONNECTED. The window stays in the scene's list.
  disconnected = true;
  return S_OK;
}

// Only reports the chosen answer; the document and location stay as they are, even when it says
// S_OK.
HRESULT Browser::GoBack() {
  if (HRESULT s = Enter("IWebBrowser2::GoBack"); FAILED(s)) return s;
  return history_answer;
}

HRESULT Browser::GoForward() {
  if (HRESULT s = Enter("IWebBrowser2::GoForward"); FAILED(s)) return s;
  return history_answer;
}

HRESULT Browser::Refresh() { return Enter("IWebBrowser2::Refresh"); }

HRESULT Browser::SaveScreenshot(BSTR local_path, VARIANT_BOOL whole_page) {
  if (HRESULT s = Enter("IWebBrowser2::SaveScreenshot"); FAILED(s)) return s;
  // The request is recorded before the answer is given, so a test can inspect the path even when
  // screenshot_answer is a failure.
  screenshots.emplace_back(FromBstr(local_path), whole_page == VARIANT_TRUE);
  return screenshot_answer;
}

// All three outputs are required and are cleared before anything can fail. Without a scripted
// dialog the texts are empty and the call still succeeds.
HRESULT Browser::get_LastDialog(BSTR* kind, BSTR* message, BSTR* answer) {
  if (!kind || !message || !answer) return E_POINTER;
  *kind = *message = *answer = nullptr;
  if (HRESULT s = Enter("IWebBrowser2::get_LastDialog"); FAILED(s)) return s;
  Hand(dialog_kind, kind);
  Hand(dialog_message, message);
  return Hand(dialog_answer, answer);
}

// Enter comes first, so the attempt is logged and an injected failure can take the place of
// E_NOTIMPL. The other cookie and credential calls work the same way.
HRESULT Browser::GetCookies(BSTR, BSTR* cookies) {
  if (!cookies) return E_POINTER;
  *cookies = nullptr;
  if (HRESULT s = Enter("IWebBrowser2::GetCookies"); FAILED(s)) return s;
  return E_NOTIMPL;
}

HRESULT Browser::SetCookie(BSTR, BSTR) {
  if (HRESULT s = Enter("IWebBrowser2::SetCookie"); FAILED(s)) return s;
  return E_NOTIMPL;
}

HRESULT Browser::ClearCookies() {
  if (HRESULT s = Enter("IWebBrowser2::ClearCookies"); FAILED(s)) return s;
  return E_NOTIMPL;
}

HRESULT Browser::SetCredentials(BSTR, BSTR, BSTR) {
  if (HRESULT s = Enter("IWebBrowser2::SetCredentials"); FAILED(s)) return s;
  return E_NOTIMPL;
}

// ---- Shell windows and the scene ------------------------------------------------------------

namespace {

// Holds no list of its own: each call reads the current scene, so a window added or removed
// between get_Count and Item is noticed at once.
class ShellWindows final : public ComObjectBase, public IShellWindows {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid != IID_IUnknown && iid != IID_IDispatch && iid != IID_IShellWindows)
      return E_NOINTERFACE;
    *object = static_cast<IShellWindows*>(this);
    AddRef();
    return S_OK;
  }
  LARKSPUR_COM_REFCOUNT
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return DISP_E_MEMBERNOTFOUND;
  }
  HRESULT get_Count(LONG* count) override {
    if (HRESULT s = Calls().Enter("IShellWindows::get_Count"); FAILED(s)) return s;
    *count = static_cast<LONG>(CurrentScene().windows.size());
    return S_OK;
  }
  HRESULT Item(VARIANT index, IDispatch** window) override {
    *window = nullptr;
    if (HRESULT s = Calls().Enter("IShellWindows::Item"); FAILED(s)) return s;
    if (!IsPosition(index)) return E_INVALIDARG;
    const LONG position = PositionOf(index);
    const auto& windows = CurrentScene().windows;
    // A position past the end is S_FALSE with null, while an empty entry within the list is S_OK
    // with null. Callers that loop up to get_Count have to cope with both.
    if (position < 0 || static_cast<std::size_t>(position) >= windows.size()) return S_FALSE;
    return HandObject<IDispatch>(windows[position].get(), window);
  }
};

}  // namespace

// The window list owns the browser, and the returned pointer lasts as long as that entry or
// another reference does. Such a window is not added to created, which is kept for browsers made
// through the registry.
Browser* Scene::OpenWindow(const ComPtr<Document>& page) {
  ComPtr<Browser> browser = Browser::Make();
  browser->SetDocument(page);
  windows.emplace_back(static_cast<IWebBrowser2*>(browser.get()));
  return browser.get();
}

// Shared by all the fakes and replaced as a whole by ScopedScriptedBrowser, so pointers into it
// must not be kept from one test to the next.
Scene& CurrentScene() {
  static Scene scene;
  return scene;
}

// Use one at a time: a second one would wipe the first one's scene and log, and its destructor
// would remove the classes from the registry.
ScopedScriptedBrowser::ScopedScriptedBrowser() {
  CurrentScene() = Scene{};
  Calls().Clear();
  com_registry::Reset();
  // Let the first-use registration of the configured engine happen now, so that it does not
  // replace these classes later.
  CLSID ignored{};
  CLSIDFromProgID(u"InternetExplorer.Application", &ignored);
  com_registry::Register(CLSID_BrowserApplication, u"InternetExplorer.Application",
                         [](IUnknown** object) -> HRESULT {
                           *object = nullptr;
                           Scene& scene = CurrentScene();
                           // The scene is read when a browser is created, not when the class is
                           // registered, so tests can set this status at any time before the
                           // creation. Only failure codes stop it.
                           if (FAILED(scene.browser_create_status))
                             return scene.browser_create_status;
                           ComPtr<Browser> browser = Browser::Make();
                           // The hook runs before the browser joins windows and created, so it
                           // sets up the window before anyone can find it there. Afterwards both
                           // lists and the caller hold a reference each, and created keeps it
                           // available to the test even if it leaves the window list.
                           if (scene.on_new_browser) scene.on_new_browser(*browser.get());
                           scene.windows.emplace_back(static_cast<IWebBrowser2*>(browser.get()));
                           scene.created.push_back(browser);
                           *object = static_cast<IWebBrowser2*>(browser.detach());
                           return S_OK;
                         });
  com_registry::Register(CLSID_ShellWindows, u"ShellWindows", [](IUnknown** object) -> HRESULT {
    *object = nullptr;
    if (FAILED(CurrentScene().shell_create_status)) return CurrentScene().shell_create_status;
    *object = static_cast<IShellWindows*>(new ShellWindows());
    return S_OK;
  });
}

// Takes the classes out of the registry, then drops the scene and with it the references to
// browsers and pages. Plain pointers from OpenWindow should not be used after this.
ScopedScriptedBrowser::~ScopedScriptedBrowser() {
  com_registry::Reset();
  CurrentScene() = Scene{};
  Calls().Clear();
}

// Converts char by char without decoding, so it suits ASCII only; the bytes of a UTF-8 sequence
// would each become a separate wrong character.
std::u16string Widen(const std::string& ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}

std::string Narrow(const std::u16string& text) {
  std::string out;
  // Works on UTF-16 units, so a character stored as a surrogate pair becomes two question marks.
  for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

}  // namespace fake
