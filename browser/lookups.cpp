#include "browser/lookups.h"

#include "browser/browser_calls.h"
#include "plugin/argument_conversion.h"

ComPtr<IHTMLElementCollection> ElementsByTag(const ComPtr<IHTMLDocument3>& document,
                                             const char* tag_name) {
  BStr tag = NarrowToWide(tag_name);
  ComPtr<IHTMLElementCollection> elements;
  Check<IHTMLDocument3>(Need(document)->getElementsByTagName(tag.get(), elements.put()));
  return elements;
}

ComPtr<IHTMLElementCollection> ElementsByName(const ComPtr<IHTMLDocument3>& document,
                                              const char* name) {
  BStr wide_name = NarrowToWide(name);
  ComPtr<IHTMLElementCollection> elements;
  Check<IHTMLDocument3>(Need(document)->getElementsByName(wide_name.get(), elements.put()));
  return elements;
}

ComPtr<IHTMLElementCollection> AllElements(const ComPtr<IHTMLDocument2>& document) {
  ComPtr<IHTMLElementCollection> all;
  Check<IHTMLDocument2>(Need(document)->get_all(all.put()));
  return all;
}

ComPtr<IHTMLElementCollection> AllForms(const ComPtr<IHTMLDocument2>& document) {
  ComPtr<IHTMLElementCollection> forms;
  Check<IHTMLDocument2>(Need(document)->get_forms(forms.put()));
  return forms;
}

// The second argument of item() is a sub-index that matters only for names shared by several
// elements, so it is passed as omitted.
ComPtr<IDispatch> ElementAt(const ComPtr<IHTMLElementCollection>& collection,
                            const Variant& position) {
  ComPtr<IDispatch> element;
  Check<IHTMLElementCollection>(
      Need(collection)->item(*position.get(), OmittedArgumentValue(), element.put()));
  return element;
}

ComPtr<IDispatch> ElementAt(const ComPtr<IHTMLElementCollection>& collection, int32_t position) {
  return ElementAt(collection, Variant::Int32(position));
}

ComPtr<IDispatch> ElementNamed(const ComPtr<IHTMLElementCollection>& collection, const char* name) {
  Variant wide_name = NarrowToVariant(name);
  ComPtr<IDispatch> element;
  Check<IHTMLElementCollection>(
      Need(collection)->item(*wide_name.get(), OmittedArgumentValue(), element.put()));
  return element;
}

ComPtr<IDispatch> FirstElement(const ComPtr<IHTMLElementCollection>& collection) {
  ComPtr<IDispatch> element;
  Check<IHTMLElementCollection>(
      Need(collection)->item(OmittedArgumentValue(), OmittedArgumentValue(), element.put()));
  return element;
}

ComPtr<IDispatch> FormControlNamed(const ComPtr<IHTMLFormElement>& form, const char* name) {
  Variant wide_name = NarrowToVariant(name);
  ComPtr<IDispatch> control;
  Check<IHTMLFormElement>(
      Need(form)->item(*wide_name.get(), OmittedArgumentValue(), control.put()));
  return control;
}

ComPtr<IDispatch> ControlNamed(const ComPtr<IHTMLDocument2>& document, const char* form_name,
                               const char* name) {
  // `form_name` must not be null, since its first character is read; the empty string is what
  // selects the whole document.
  if (form_name[0] == '\0') return ElementNamed(AllElements(document), name);
  // Only the named form's own controls are candidates.
  auto form = Query<IHTMLFormElement>(ElementNamed(AllForms(document), form_name));
  // `form` is empty when no form has the name, and also when several do, because the collection
  // found then is not a form. Either way this call raises BrowserError.
  return FormControlNamed(form, name);
}

// Asks the browser each time, so a loop that calls it in its condition follows a collection that
// grows or shrinks.
LONG CollectionLength(const ComPtr<IHTMLElementCollection>& collection) {
  LONG length = 0;
  Check<IHTMLElementCollection>(Need(collection)->get_length(&length));
  return length;
}
