// The COM object of an element. Every element answers IHTMLElement and DispHTMLInputElement;
// inputs, text areas, selects, options, images, forms, tables, their rows and cells answer their
// own interfaces as well; input
// buttons and button elements answer DispIHTMLInputButtonElement; check boxes and radio buttons
// DispIHTMLOptionButtonElement. One object stands for one node for as long as anyone holds it; it
// keeps the page (and so the node, which its document owns) alive.
#pragma once

#include <memory>
#include <string_view>

#include "engines/embedded/browsing_context.h"
#include "engines/embedded/element_collection.h"
#include "platform/com/browser_interfaces.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_runtime.h"

namespace engines::embedded {

class HtmlElement final : public ComObjectBase,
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
  // The element's object: the one alive for the node, or a new one.
  static ComPtr<HtmlElement> For(const std::shared_ptr<Page>& page, web::dom::Element& element);

  HRESULT QueryInterface(REFIID iid, void** object) override;
  LARKSPUR_COM_REFCOUNT
  // click (DISPID_IHTMLELEMENT_CLICK) and focus (DISPID_IHTMLELEMENT2_FOCUS) as methods; checked
  // (DISPID_IHTMLOPTIONBUTTON_CHECKED) get and put with VT_BOOL on check boxes and radio buttons.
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

  // IHTMLFormElement (item: a form's controls, a select's options)
  HRESULT item(VARIANT name, VARIANT index, IDispatch** control) override;
  HRESULT submit() override;
  HRESULT reset() override;
  HRESULT get_action(BSTR* action) override;
  HRESULT get_method(BSTR* method) override;

  // IHTMLOptionElement (get_value is shared)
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

  // IHTMLInputFileElement
  HRESULT SelectFile(BSTR local_path) override;

  // IElementSelector: among the element's descendants
  HRESULT querySelector(BSTR selectors, IHTMLElement** element) override;
  HRESULT querySelectorAll(BSTR selectors, IHTMLDOMChildrenCollection** elements) override;

  // IElementUserInput (user_input.cpp)
  HRESULT get_isVisible(VARIANT_BOOL* visible) override;
  HRESULT get_isEnabled(VARIANT_BOOL* enabled) override;
  HRESULT typeText(BSTR text) override;
  HRESULT pressKey(BSTR keys) override;
  HRESULT mouseAction(BSTR action) override;

  web::dom::Element& element() const { return *element_; }

 private:
  HtmlElement(std::shared_ptr<Page> page, web::dom::Element& element);
  ~HtmlElement() override;
  bool Answers(const IID& iid) const;
  // Submits the element's form as the submitter's activation does (null submitter: submit()).
  HRESULT SubmitForm(web::dom::Element& form, const web::dom::Element* submitter);
  HRESULT RunActivation(web::dom::Element& target);
  // Types UTF-8 text into a text control at the end of its value, maxlength kept.
  HRESULT TypeCharacters(std::string_view text);
  // Enter in a text field: https://html.spec.whatwg.org/#implicit-submission
  HRESULT ImplicitSubmission();
  // A form's listed controls, as the page keeps them.
  std::shared_ptr<const LiveElementList> FormControls();
  // A select's list of options, as the page keeps it, and its item rule.
  std::shared_ptr<const LiveElementList> SelectOptions();
  HRESULT OptionItem(const VARIANT& name, const VARIANT& index, IDispatch** option);

  std::shared_ptr<Page> page_;
  web::dom::Element* element_;
};

// The element's object as the IDispatch that collections hand out.
ComPtr<IDispatch> ElementObject(const std::shared_ptr<Page>& page, web::dom::Element& element);

}  // namespace engines::embedded
