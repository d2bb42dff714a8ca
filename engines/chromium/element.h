// The COM object of one element of a page in Chromium. It holds the element's handle in its
// document; every member reads or acts on the live element through the page's helpers (markup
// and text come from the document's reads, which batch and keep them until the page changes).
// Every element answers IHTMLElement and DispHTMLInputElement; the other interfaces follow the
// element's kind as the page reported it.
#pragma once

#include <memory>

#include "engines/chromium/document_state.h"
#include "platform/com/browser_interfaces.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_runtime.h"
#include "platform/system/key_names.h"

namespace engines::chromium {

class Element final : public ComObjectBase,
                      public IHTMLElement,
                      public DispHTMLInputElement,
                      public DispIHTMLInputButtonElement,
                      public DispIHTMLOptionButtonElement,
                      public IHTMLInputElement,
                      public IHTMLTextAreaElement,
                      public IHTMLSelectElement,
                      public IHTMLImgElement,
                      public IHTMLFormElement,
                      public IHTMLOptionElement,
                      public IHTMLTableElement,
                      public IHTMLTableRow,
                      public IHTMLTableCell,
                      public IElementSelector,
                      public IHTMLInputFileElement,
                      public IElementUserInput {
 public:
  // Made by DocumentState::ElementFor only.
  Element(std::shared_ptr<DocumentState> document, int64_t handle, ElementKind kind);
  ~Element() override;

  HRESULT QueryInterface(REFIID iid, void** object) override;
  LARKSPUR_COM_REFCOUNT
  HRESULT Invoke(DISPID member, REFIID reserved, LCID locale, WORD flags, DISPPARAMS* params,
                 VARIANT* result, EXCEPINFO* exception, UINT* argument_error) override;

  // IHTMLElement
  HRESULT click() override;
  HRESULT get_outerHTML(BSTR* html) override;
  HRESULT put_outerHTML(BSTR html) override;
  HRESULT get_innerHTML(BSTR* html) override;
  HRESULT put_innerHTML(BSTR html) override;
  HRESULT get_innerText(BSTR* text) override;
  HRESULT put_innerText(BSTR text) override;
  HRESULT get_tagName(BSTR* tag_name) override;
  HRESULT get_id(BSTR* id) override;
  HRESULT getAttribute(BSTR name, LONG flags, VARIANT* value) override;
  HRESULT get_parentElement(IHTMLElement** parent) override;

  // IHTMLInputElement, IHTMLTextAreaElement, IHTMLSelectElement (value and name are shared)
  HRESULT put_value(BSTR value) override;
  HRESULT get_value(BSTR* value) override;
  HRESULT get_type(BSTR* type) override;
  HRESULT get_name(BSTR* name) override;
  HRESULT put_checked(VARIANT_BOOL checked) override;
  HRESULT get_checked(VARIANT_BOOL* checked) override;
  HRESULT put_selectedIndex(LONG index) override;
  HRESULT get_selectedIndex(LONG* index) override;
  // Options of a select, listed controls of a form.
  HRESULT get_length(LONG* length) override;

  // IHTMLImgElement
  HRESULT get_src(BSTR* src) override;
  HRESULT get_nameProp(BSTR* name) override;
  HRESULT get_alt(BSTR* alt) override;

  // IHTMLFormElement (its controls) and IHTMLSelectElement (its options)
  HRESULT item(VARIANT name, VARIANT index, IDispatch** control) override;
  HRESULT submit() override;
  HRESULT reset() override;
  HRESULT get_action(BSTR* action) override;
  HRESULT get_method(BSTR* method) override;

  // IHTMLOptionElement (its value is get_value's)
  HRESULT get_text(BSTR* text) override;
  HRESULT get_label(BSTR* label) override;
  HRESULT get_selected(VARIANT_BOOL* selected) override;
  HRESULT put_selected(VARIANT_BOOL selected) override;
  HRESULT get_index(LONG* index) override;

  // IHTMLTableElement, IHTMLTableRow, IHTMLTableCell
  HRESULT get_rows(IHTMLElementCollection** rows) override;
  HRESULT get_cells(IHTMLElementCollection** cells) override;
  HRESULT get_sectionRowIndex(LONG* index) override;
  HRESULT get_colSpan(LONG* span) override;
  HRESULT get_rowSpan(LONG* span) override;

  // IElementSelector
  // IHTMLInputFileElement: the choice as DOM.setFileInputFiles makes it, a user's own.
  HRESULT SelectFile(BSTR local_path) override;

  HRESULT querySelector(BSTR selectors, IHTMLElement** element) override;
  HRESULT querySelectorAll(BSTR selectors, IHTMLDOMChildrenCollection** elements) override;

  // IElementUserInput (user_input.cpp)
  HRESULT get_isVisible(VARIANT_BOOL* visible) override;
  HRESULT get_isEnabled(VARIANT_BOOL* enabled) override;
  HRESULT typeText(BSTR text) override;
  HRESULT pressKey(BSTR keys) override;
  HRESULT mouseAction(BSTR action) override;

  int64_t handle() const { return handle_; }
  ElementKind kind() const { return kind_; }
  void SetKind(ElementKind kind) { kind_ = kind; }
  // Where it was last found, for reading the elements after it along with it.
  void SetOrigin(Origin origin) { origin_ = std::move(origin); }
  const std::shared_ptr<DocumentState>& document() const { return document_; }

 private:
  bool IsInput() const;
  // An input of type file (its type is read from the page).
  bool IsFileInput();
  HRESULT ReadTextProperty(TextProperty property, BSTR* out);
  HRESULT ReadState(const char* property, Json* value);
  HRESULT ReadStateText(const char* property, BSTR* out);
  HRESULT Act(const char* op, Json arguments, DocumentState::Mode mode);
  HRESULT ReadNumber(ElementKind wanted, const char* property, LONG* out, LONG fallback);
  HRESULT Rows(const char* what, ElementKind wanted, IHTMLElementCollection** out);
  HRESULT ReadFlag(const char* op, VARIANT_BOOL* out);
  // One command of the Input domain, sent to the page.
  HRESULT Input(const char* method, Json params);
  HRESULT PressChord(const keys::Chord& chord);
  // The centre of the element's first box in the page's viewport, scrolled into view.
  HRESULT Centre(double* x, double* y);
  HRESULT Settle();

  std::shared_ptr<DocumentState> document_;
  int64_t handle_;
  ElementKind kind_;
  Origin origin_;
};

// The element object for a helper's answer {h, k}; null when it names no element.
ComPtr<Element> ElementFromAnswer(const std::shared_ptr<DocumentState>& document,
                                  const Json& answer);

}  // namespace engines::chromium
