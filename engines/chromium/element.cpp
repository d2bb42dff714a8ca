/*
 * Turns COM calls on one page element into operations on the live page, and the answers back into
 * BSTRs, VARIANTs, objects and collections. The element is known to the page only by its integer
 * handle, which goes with the operations sent through the shared DocumentState. Reads mostly pass
 * through ReadState or ReadTextProperty, and changes mostly through Act. The kind decides which
 * interfaces QueryInterface hands out, and many members check it again, since one class carries
 * the members of all kinds. The COM methods here run their bodies inside ComEdge; the private
 * helpers do not, so call them from a body that does.
 */
#include "engines/chromium/element.h"

#include "engines/chromium/browser_connection.h"
#include "engines/chromium/children_collection.h"
#include "engines/chromium/com_text.h"
#include "engines/chromium/element_collection.h"
#include "engines/chromium/page_session.h"
#include "engines/chromium/protocol_fields.h"
#include "platform/com/com_edge.h"
#include "platform/system/chosen_file.h"
#include "platform/system/secret_values.h"

namespace engines::chromium {

// The shared pointer keeps the document alive for as long as any of its elements is, which the
// destructor relies on.
Element::Element(std::shared_ptr<DocumentState> document, int64_t handle, ElementKind kind)
    : document_(std::move(document)), handle_(handle), kind_(kind) {}

// Members are destroyed after this body, so document_ is still valid here. The document must drop
// the handle now, or it would go on knowing an element object that is gone.
Element::~Element() { document_->ForgetElement(handle_); }

// A missing or zero "h" means no element and gives a null pointer, which callers treat as a normal
// answer. Only the first letter of "k" counts, and a missing or empty one is read as 'e': {"h":7}
// gives the element of handle 7 with the kind for 'e'.
ComPtr<Element> ElementFromAnswer(const std::shared_ptr<DocumentState>& document,
                                  const Json& answer) {
  const int64_t handle = Integer(answer, "h").value_or(0);
  if (handle == 0) return {};
  const std::string kind = Text(answer, "k");
  return ComPtr<Element>::adopt(
      document->ElementFor(handle, KindFromLetter(kind.empty() ? 'e' : kind[0])));
}

// A kButton element is not an input here: QueryInterface gives it DispIHTMLInputButtonElement but
// not IHTMLInputElement, and put_value refuses it.
bool Element::IsInput() const {
  return kind_ == ElementKind::kInput || kind_ == ElementKind::kInputButton ||
         kind_ == ElementKind::kOptionButton;
}

HRESULT Element::QueryInterface(REFIID iid, void** object) {
  return ComEdge([&]() -> HRESULT {
    // The out pointer is cleared before the search, so an interface that is not found leaves the
    // caller with null and no reference taken.
    if (!object) return E_POINTER;
    *object = nullptr;
    // Each base has its own place within the object, so the cast to the exact interface must come
    // before the pointer is stored as void*. Storing a plain `this`, or casting to another base,
    // would make the caller use the wrong function table.
    void* answer = nullptr;
    // COM identity requires the same IUnknown pointer from every query on an object. Many bases
    // lead to IUnknown, so one of them, IHTMLElement, is fixed as the answer for it and for
    // IDispatch.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IHTMLElement) {
      answer = static_cast<IHTMLElement*>(this);
    } else if (iid == DIID_DispHTMLInputElement) {
      // Handed out whatever the kind, so the members reached through it have to check the kind
      // themselves, as the checked property does in Invoke.
      answer = static_cast<DispHTMLInputElement*>(this);
    } else if (iid == DIID_DispIHTMLInputButtonElement &&
               (kind_ == ElementKind::kInputButton || kind_ == ElementKind::kButton)) {
      answer = static_cast<DispIHTMLInputButtonElement*>(this);
    } else if (iid == DIID_DispIHTMLOptionButtonElement && kind_ == ElementKind::kOptionButton) {
      answer = static_cast<DispIHTMLOptionButtonElement*>(this);
    } else if (iid == IID_IHTMLInputElement && IsInput()) {
      answer = static_cast<IHTMLInputElement*>(this);
    } else if (iid == IID_IHTMLTextAreaElement && kind_ == ElementKind::kTextArea) {
      answer = static_cast<IHTMLTextAreaElement*>(this);
    } else if (iid == IID_IHTMLSelectElement && kind_ == ElementKind::kSelect) {
      answer = static_cast<IHTMLSelectElement*>(this);
    } else if (iid == IID_IHTMLImgElement && kind_ == ElementKind::kImage) {
      answer = static_cast<IHTMLImgElement*>(this);
    } else if (iid == IID_IHTMLFormElement && kind_ == ElementKind::kForm) {
      answer = static_cast<IHTMLFormElement*>(this);
    } else if (iid == IID_IHTMLOptionElement && kind_ == ElementKind::kOption) {
      answer = static_cast<IHTMLOptionElement*>(this);
    } else if (iid == IID_IHTMLTableElement && kind_ == ElementKind::kTable) {
      answer = static_cast<IHTMLTableElement*>(this);
    } else if (iid == IID_IHTMLTableRow && kind_ == ElementKind::kTableRow) {
      answer = static_cast<IHTMLTableRow*>(this);
    } else if (iid == IID_IHTMLTableCell && kind_ == ElementKind::kTableCell) {
      answer = static_cast<IHTMLTableCell*>(this);
    } else if (iid == IID_IElementUserInput) {
      answer = static_cast<IElementUserInput*>(this);
    } else if (iid == IID_IElementSelector) {
      // Unlike the tests above, this one may ask the page for the input's type. The query can
      // therefore take a page call, and a failed read ends as E_NOINTERFACE.
      answer = static_cast<IElementSelector*>(this);
    } else if (iid == IID_IHTMLInputFileElement && IsFileInput()) {
      answer = static_cast<IHTMLInputFileElement*>(this);
    }
    if (!answer) return E_NOINTERFACE;
    // The reference belongs to the caller and is counted only once an interface has matched.
    AddRef();
    *object = answer;
    return S_OK;
  });
}

// Late-bound access covers only click, focus and the checked property. Another member, or one of
// these with flags that do not fit, falls through to DISP_E_MEMBERNOTFOUND.
HRESULT Element::Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* params,
                        VARIANT* result, EXCEPINFO*, UINT*) {
  return ComEdge([&]() -> HRESULT {
    // Made empty before anything can fail, so the caller can clear the result whatever status
    // comes back.
    if (result) VariantInit(result);
    if (!document_->alive()) return RPC_E_DISCONNECTED;
    // The flags are a bit mask, and a caller may combine a method call with a property read, so
    // the bit is tested rather than the whole value compared.
    if (member == DISPID_IHTMLELEMENT_CLICK && (flags & DISPATCH_METHOD)) return click();
    if (member == DISPID_IHTMLELEMENT2_FOCUS && (flags & DISPATCH_METHOD))
      return Act("focus", Json::array({handle_}), DocumentState::Mode::kRead);
    if (member == DISPID_IHTMLOPTIONBUTTON_CHECKED && IsInput()) {
      if (flags & DISPATCH_PROPERTYPUT) {
        // A property put carries exactly one argument, the new value; the count and the array are
        // checked before it is read.
        if (!params || params->cArgs != 1 || !params->rgvarg) return DISP_E_BADPARAMCOUNT;
        Variant flag;
        // Callers may pass other types than VT_BOOL: a VT_I4 of 1 becomes VARIANT_TRUE and 0
        // becomes VARIANT_FALSE. A value with no boolean form is a type mismatch, and the page is
        // not touched.
        if (FAILED(VariantChangeType(flag.get(), &params->rgvarg[0], 0, VT_BOOL)))
          return DISP_E_TYPEMISMATCH;
        return put_checked(flag.get()->boolVal);
      }
      if (flags & DISPATCH_PROPERTYGET) {
        VARIANT_BOOL checked = VARIANT_FALSE;
        HRESULT status = get_checked(&checked);
        // The caller may pass no result; the state is still read, so the status tells whether the
        // read worked.
        if (SUCCEEDED(status) && result) {
          result->vt = VT_BOOL;
          result->boolVal = checked;
        }
        return status;
      }
    }
    return DISP_E_MEMBERNOTFOUND;
  });
}

// Runs an operation whose answer nobody needs: only the status comes back. In this code click,
// submit and the changes of value, checked and selection use kAction, while focus, reset and the
// markup and text writes use kRead.
HRESULT Element::Act(const char* op, Json arguments, DocumentState::Mode mode) {
  // Focus goes to an element of the window in front only.
  if (std::string_view(op) == "focus") {
    HRESULT status = document_->page()->BringToFront();
    if (FAILED(status)) return status;
  }
  Json answer;
  return document_->Call(op, std::move(arguments), &answer, mode);
}

// Passes origin_ along with the handle, so the document knows where the element was found when it
// reads the text. The output is null unless the read and the conversion both succeed.
HRESULT Element::ReadTextProperty(TextProperty property, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  std::u16string text;
  HRESULT status = document_->ReadText(property, handle_, origin_, &text);
  if (FAILED(status)) return status;
  return ReturnText(text, out);
}

// The kind is tested first, which spares other elements a page call. A type that cannot be read
// counts as not a file input.
bool Element::IsFileInput() {
  if (!IsInput()) return false;
  Json type;
  return SUCCEEDED(ReadState("type", &type)) && type.is_string() && type == "file";
}

// An empty path skips the file check and sends an empty list. Any other path must pass
// CheckChosenFile first, and it is the absolute form from there that the browser gets.
HRESULT Element::SelectFile(BSTR local_path) {
  return ComEdge([&]() -> HRESULT {
    const std::string path = Wtf8FromBstr(local_path);
    Json files = Json::array();
    if (!path.empty()) {
      std::string absolute;
      const HRESULT checked = CheckChosenFile(path, &absolute);
      if (FAILED(checked)) return checked;
      files.push_back(absolute);
    }
    // DOM.setFileInputFiles is a protocol command and does not know the page helpers' handles, so
    // the handle is first turned into a remote object id.
    std::string object_id;
    HRESULT status = document_->ObjectOf(handle_, &object_id);
    if (FAILED(status)) return status;
    CallResult reply = document_->page()->browser()->client().Call(
        "DOM.setFileInputFiles", {{"files", files}, {"objectId", object_id}},
        document_->session_id(), CommandTimeout());
    // Released before the reply is looked at, so the remote object is let go on the failing paths
    // as well.
    document_->ReleaseObject(object_id);
    // A lost connection is told apart from a refused command, so the caller can see that the
    // browser is gone; other failures become E_FAIL.
    if (reply.status == CallStatus::kDisconnected) return RPC_E_DISCONNECTED;
    return reply.ok() ? S_OK : E_FAIL;
  });
}

// The "state" operation takes the property before the handle, the reverse of operations such as
// "click" or "attribute" that begin with the handle. On failure *value is left untouched.
HRESULT Element::ReadState(const char* property, Json* value) {
  Json answer;
  HRESULT status = document_->Call("state", Json::array({property, handle_}), &answer);
  if (FAILED(status)) return status;
  *value = Member(answer, "v");
  return S_OK;
}

// The text form of ReadState, shared by the string getters below. It refuses a null output and
// clears a valid one before asking the page.
HRESULT Element::ReadStateText(const char* property, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  Json value;
  HRESULT status = ReadState(property, &value);
  if (FAILED(status)) return status;
  return ReturnJsonText(value, out);
}

// ---- IHTMLElement -----------------------------------------------------------------------------

HRESULT Element::click() {
  return ComEdge([&]() -> HRESULT {
    return Act("click", Json::array({handle_}), DocumentState::Mode::kAction);
  });
}

HRESULT Element::get_outerHTML(BSTR* html) {
  return ComEdge([&] { return ReadTextProperty(TextProperty::kOuterHtml, html); });
}

HRESULT Element::get_innerHTML(BSTR* html) {
  return ComEdge([&] { return ReadTextProperty(TextProperty::kInnerHtml, html); });
}

HRESULT Element::get_innerText(BSTR* text) {
  return ComEdge([&] { return ReadTextProperty(TextProperty::kInnerText, text); });
}

// By the DOM's rules, writing outerHTML replaces the element itself. This object keeps its handle
// and does not go looking for the element the new markup made.
HRESULT Element::put_outerHTML(BSTR html) {
  return ComEdge([&]() -> HRESULT {
    return Act("write", Json::array({"outerHTML", handle_, Wtf8FromBstr(html)}),
               DocumentState::Mode::kRead);
  });
}

HRESULT Element::put_innerHTML(BSTR html) {
  return ComEdge([&]() -> HRESULT {
    return Act("write", Json::array({"innerHTML", handle_, Wtf8FromBstr(html)}),
               DocumentState::Mode::kRead);
  });
}

HRESULT Element::put_innerText(BSTR text) {
  return ComEdge([&]() -> HRESULT {
    return Act("write", Json::array({"innerText", handle_, Wtf8FromBstr(text)}),
               DocumentState::Mode::kRead);
  });
}

HRESULT Element::get_tagName(BSTR* tag_name) {
  return ComEdge([&] { return ReadStateText("tagName", tag_name); });
}

HRESULT Element::get_id(BSTR* id) {
  return ComEdge([&] { return ReadStateText("id", id); });
}

// The flags argument is ignored. A missing attribute is a success with VT_NULL, which keeps it
// distinct from one that is present but empty, returned as a VT_BSTR.
HRESULT Element::getAttribute(BSTR name, LONG, VARIANT* value) {
  return ComEdge([&]() -> HRESULT {
    if (!value) return E_POINTER;
    VariantInit(value);
    Json answer;
    HRESULT status =
        document_->Call("attribute", Json::array({handle_, Wtf8FromBstr(name)}), &answer);
    if (FAILED(status)) return status;
    const Json& found = Member(answer, "v");
    if (!found.is_string()) {
      value->vt = VT_NULL;
      return S_OK;
    }
    BSTR text = nullptr;
    // The type is set to VT_BSTR only after the text exists. A failed conversion so leaves
    // VT_EMPTY, not a string type without a valid string.
    status = ReturnJsonText(found, &text);
    if (FAILED(status)) return status;
    value->vt = VT_BSTR;
    value->bstrVal = text;
    return S_OK;
  });
}

HRESULT Element::get_parentElement(IHTMLElement** parent) {
  return ComEdge([&]() -> HRESULT {
    if (!parent) return E_POINTER;
    *parent = nullptr;
    Json answer;
    HRESULT status = document_->Call("parent", Json::array({handle_}), &answer);
    if (FAILED(status)) return status;
    // An element without a parent element, whose answer names no handle, gives S_OK and a null
    // parent, so callers must test the pointer and not just the status.
    ComPtr<Element> found = ElementFromAnswer(document_, answer);
    *parent = found ? static_cast<IHTMLElement*>(found.detach()) : nullptr;
    return S_OK;
  });
}

// ---- Controls ---------------------------------------------------------------------------------

HRESULT Element::put_value(BSTR value) {
  return ComEdge([&]() -> HRESULT {
    // Other kinds get E_INVALIDARG here, not the DISP_E_MEMBERNOTFOUND that the other members
    // answer for a wrong kind.
    if (!IsInput() && kind_ != ElementKind::kTextArea && kind_ != ElementKind::kSelect)
      return E_INVALIDARG;
    std::string typed = Wtf8FromBstr(value);
    // The page tells only after the call whether this is a password field: keep every typed
    // value out of the DevTools trace.
    document_->page()->browser()->client().Withhold(typed);
    Json answer;
    // `typed` is moved into the arguments and cannot be used after this, which is why the note
    // below takes the text from `value` again. A null BSTR has length 0 and is noted through an
    // empty literal, so no view is built on a null pointer.
    HRESULT status = document_->Call("setValue", Json::array({handle_, std::move(typed)}), &answer,
                                     DocumentState::Mode::kAction);
    // What goes into a password field is kept out of the host's traces.
    if (Flag(answer, "secret"))
      secret_values::Note(std::u16string_view(value ? value : u"", SysStringLen(value)));
    return status;
  });
}

// Has no check of the kind because several kinds share it: inputs, text areas, selects and options
// all read their value here.
HRESULT Element::get_value(BSTR* value) {
  return ComEdge([&] { return ReadStateText("value", value); });
}

HRESULT Element::get_type(BSTR* type) {
  return ComEdge([&]() -> HRESULT {
    // Cleared ahead of the kind check, so a caller that ignores the error finds null and not an
    // old pointer. The getters for images, forms and options follow the same order.
    if (type) *type = nullptr;
    if (!(IsInput())) return DISP_E_MEMBERNOTFOUND;
    return ReadStateText("type", type);
  });
}

HRESULT Element::get_name(BSTR* name) {
  return ComEdge([&] { return ReadStateText("name", name); });
}

HRESULT Element::put_checked(VARIANT_BOOL checked) {
  return ComEdge([&]() -> HRESULT {
    if (!IsInput()) return DISP_E_MEMBERNOTFOUND;
    // Any value other than VARIANT_FALSE counts as checked, so both -1 (VARIANT_TRUE) and 1 reach
    // the page as true.
    return Act("setChecked", Json::array({handle_, checked != VARIANT_FALSE}),
               DocumentState::Mode::kAction);
  });
}

// The output is VARIANT_FALSE on every failure past the null check, and also with S_OK when the
// page's answer is not a boolean.
HRESULT Element::get_checked(VARIANT_BOOL* checked) {
  return ComEdge([&]() -> HRESULT {
    if (!checked) return E_POINTER;
    *checked = VARIANT_FALSE;
    if (!IsInput()) return DISP_E_MEMBERNOTFOUND;
    Json value;
    HRESULT status = ReadState("checked", &value);
    if (FAILED(status)) return status;
    *checked = value.is_boolean() && value.get<bool>() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  });
}

HRESULT Element::put_selectedIndex(LONG index) {
  return ComEdge([&]() -> HRESULT {
    if (kind_ != ElementKind::kSelect) return DISP_E_MEMBERNOTFOUND;
    // The index is sent as it is, with no check here against the number of options.
    return Act("setSelectedIndex", Json::array({handle_, index}), DocumentState::Mode::kAction);
  });
}

// The output starts at -1, the DOM's value for no selection, and keeps it when the read fails or
// the answer is no integer. Only the status separates a failure from an empty selection.
HRESULT Element::get_selectedIndex(LONG* index) {
  return ComEdge([&]() -> HRESULT {
    if (!index) return E_POINTER;
    *index = -1;
    if (kind_ != ElementKind::kSelect) return DISP_E_MEMBERNOTFOUND;
    Json value;
    HRESULT status = ReadState("selectedIndex", &value);
    if (FAILED(status)) return status;
    *index = value.is_number_integer() ? value.get<LONG>() : -1;
    return S_OK;
  });
}

HRESULT Element::get_length(LONG* length) {
  return ComEdge([&]() -> HRESULT {
    if (!length) return E_POINTER;
    *length = 0;
    if (kind_ == ElementKind::kForm) {
      Members members;
      // Uses the same query as item does for a form, so the length and the positions refer to the
      // same list of controls. A select needs no list, since the page reports its option count
      // directly.
      HRESULT status = CollectMembers(document_, {"controls", "", handle_}, std::nullopt, &members);
      if (FAILED(status)) return status;
      *length = static_cast<LONG>(members.size());
      return S_OK;
    }
    if (kind_ != ElementKind::kSelect) return DISP_E_MEMBERNOTFOUND;
    Json value;
    HRESULT status = ReadState("optionCount", &value);
    if (FAILED(status)) return status;
    *length = value.is_number_integer() ? value.get<LONG>() : 0;
    return S_OK;
  });
}

// ---- Images -------------------------------------------------------------------------------------

HRESULT Element::get_src(BSTR* src) {
  return ComEdge([&]() -> HRESULT {
    if (src) *src = nullptr;
    if (!(kind_ == ElementKind::kImage)) return DISP_E_MEMBERNOTFOUND;
    return ReadStateText("src", src);
  });
}

HRESULT Element::get_nameProp(BSTR* name) {
  return ComEdge([&]() -> HRESULT {
    if (name) *name = nullptr;
    if (!(kind_ == ElementKind::kImage)) return DISP_E_MEMBERNOTFOUND;
    return ReadStateText("nameProp", name);
  });
}

HRESULT Element::get_alt(BSTR* alt) {
  return ComEdge([&]() -> HRESULT {
    if (alt) *alt = nullptr;
    if (!(kind_ == ElementKind::kImage)) return DISP_E_MEMBERNOTFOUND;
    return ReadStateText("alt", alt);
  });
}

// ---- Forms --------------------------------------------------------------------------------------

HRESULT Element::item(VARIANT name, VARIANT index, IDispatch** control) {
  return ComEdge([&]() -> HRESULT {
    if (!control) return E_POINTER;
    *control = nullptr;
    if (kind_ == ElementKind::kSelect) {
      // An option by its position only.
      Variant position;
      // For a select the first argument is the position and `index` is ignored. Text such as "2"
      // converts to 2; what cannot become a number is refused before the page is asked.
      if (FAILED(VariantChangeType(position.get(), &name, 0, VT_I4))) return E_INVALIDARG;
      Members members;
      HRESULT status = CollectMembers(document_, {"options", "", handle_}, std::nullopt, &members);
      if (FAILED(status)) return status;
      const LONG at = position.get()->lVal;
      // A position outside the list is no error: with three options, 2 gives the last one, while 3
      // and -1 give S_OK and a null control.
      if (at < 0 || static_cast<size_t>(at) >= members.size()) return S_OK;
      *control = MemberElement(document_, members, static_cast<size_t>(at));
      return S_OK;
    }
    if (kind_ != ElementKind::kForm) return DISP_E_MEMBERNOTFOUND;
    // A form passes both arguments on, since its controls can be asked for by name as well as by
    // position.
    return ItemOf(document_, {"controls", "", handle_}, std::nullopt, name, index, control);
  });
}

HRESULT Element::submit() {
  return ComEdge([&]() -> HRESULT {
    if (kind_ != ElementKind::kForm) return DISP_E_MEMBERNOTFOUND;
    return Act("submit", Json::array({handle_}), DocumentState::Mode::kAction);
  });
}

HRESULT Element::reset() {
  return ComEdge([&]() -> HRESULT {
    if (kind_ != ElementKind::kForm) return DISP_E_MEMBERNOTFOUND;
    return Act("reset", Json::array({handle_}), DocumentState::Mode::kRead);
  });
}

HRESULT Element::get_action(BSTR* action) {
  return ComEdge([&]() -> HRESULT {
    if (action) *action = nullptr;
    if (!(kind_ == ElementKind::kForm)) return DISP_E_MEMBERNOTFOUND;
    return ReadStateText("action", action);
  });
}

HRESULT Element::get_method(BSTR* method) {
  return ComEdge([&]() -> HRESULT {
    if (method) *method = nullptr;
    if (!(kind_ == ElementKind::kForm)) return DISP_E_MEMBERNOTFOUND;
    return ReadStateText("method", method);
  });
}

// ---- Options ------------------------------------------------------------------------------------

HRESULT Element::get_text(BSTR* text) {
  return ComEdge([&]() -> HRESULT {
    if (text) *text = nullptr;
    if (kind_ != ElementKind::kOption) return DISP_E_MEMBERNOTFOUND;
    return ReadStateText("text", text);
  });
}

HRESULT Element::get_label(BSTR* label) {
  return ComEdge([&]() -> HRESULT {
    if (label) *label = nullptr;
    if (kind_ != ElementKind::kOption) return DISP_E_MEMBERNOTFOUND;
    return ReadStateText("label", label);
  });
}

HRESULT Element::get_selected(VARIANT_BOOL* selected) {
  return ComEdge([&]() -> HRESULT {
    if (!selected) return E_POINTER;
    *selected = VARIANT_FALSE;
    if (kind_ != ElementKind::kOption) return DISP_E_MEMBERNOTFOUND;
    Json value;
    HRESULT status = ReadState("selected", &value);
    if (FAILED(status)) return status;
    *selected = value.is_boolean() && value.get<bool>() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  });
}

// As with put_checked, any value but VARIANT_FALSE selects the option.
HRESULT Element::put_selected(VARIANT_BOOL selected) {
  return ComEdge([&]() -> HRESULT {
    if (kind_ != ElementKind::kOption) return DISP_E_MEMBERNOTFOUND;
    return Act("setSelected", Json::array({handle_, selected != VARIANT_FALSE}),
               DocumentState::Mode::kAction);
  });
}

// Reads an integer property that belongs to one kind only. The fallback is written before the kind
// is checked, so the output is defined on each path past the null check. An answer that is no
// integer keeps the fallback and still returns S_OK: a cell whose colSpan comes back as null
// reports 1.
HRESULT Element::ReadNumber(ElementKind wanted, const char* property, LONG* out, LONG fallback) {
  if (!out) return E_POINTER;
  *out = fallback;
  if (kind_ != wanted) return DISP_E_MEMBERNOTFOUND;
  Json value;
  HRESULT status = ReadState(property, &value);
  if (FAILED(status)) return status;
  if (value.is_number_integer()) *out = value.get<LONG>();
  return S_OK;
}

// The fallback 0 is also the index of the first option, so check the status before relying on it.
HRESULT Element::get_index(LONG* index) {
  return ComEdge([&] { return ReadNumber(ElementKind::kOption, "index", index, 0); });
}

// ---- Tables -------------------------------------------------------------------------------------

HRESULT Element::Rows(const char* what, ElementKind wanted, IHTMLElementCollection** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (kind_ != wanted) return DISP_E_MEMBERNOTFOUND;
  // Nothing else here would notice a document that can no longer be used, so it is checked now and
  // the caller gets the error in place of a collection.
  HRESULT status = document_->Check();
  if (FAILED(status)) return status;
  *out = ElementCollection::Make(document_, {what, "", handle_}).detach();
  return S_OK;
}

HRESULT Element::get_rows(IHTMLElementCollection** rows) {
  return ComEdge([&] { return Rows("rows", ElementKind::kTable, rows); });
}

HRESULT Element::get_cells(IHTMLElementCollection** cells) {
  return ComEdge([&] { return Rows("cells", ElementKind::kTableRow, cells); });
}

// The fallback -1 cannot be mistaken for a row's position, as positions start at 0.
HRESULT Element::get_sectionRowIndex(LONG* index) {
  return ComEdge([&] { return ReadNumber(ElementKind::kTableRow, "sectionRowIndex", index, -1); });
}

// The fallback for both spans is 1, the span of a cell that sets none, so a sum over a row's cells
// still counts this one.
HRESULT Element::get_colSpan(LONG* span) {
  return ComEdge([&] { return ReadNumber(ElementKind::kTableCell, "colSpan", span, 1); });
}

HRESULT Element::get_rowSpan(LONG* span) {
  return ComEdge([&] { return ReadNumber(ElementKind::kTableCell, "rowSpan", span, 1); });
}

// ---- Selectors ----------------------------------------------------------------------------------

HRESULT Element::querySelector(BSTR selectors, IHTMLElement** element) {
  // Passing handle_ ties the search to this element and not to the whole document;
  // querySelectorAll does the same.
  return ComEdge([&] { return QueryFirst(document_, handle_, selectors, element); });
}

HRESULT Element::querySelectorAll(BSTR selectors, IHTMLDOMChildrenCollection** elements) {
  return ComEdge([&] { return QueryAll(document_, handle_, selectors, elements); });
}

}  // namespace engines::chromium
