// The element look-ups the element functions share. Each raises BrowserError when the call
// fails or when the document, collection or form it needs is empty.
#pragma once

#include <cstdint>

#include "platform/com/browser_interfaces.h"
#include "platform/com/com_ptr.h"

// The elements with a tag name, in document order, by the browser's own matching rules.
ComPtr<IHTMLElementCollection> ElementsByTag(const ComPtr<IHTMLDocument3>& document,
                                             const char* tag_name);
// The elements whose name attribute is `name`.
ComPtr<IHTMLElementCollection> ElementsByName(const ComPtr<IHTMLDocument3>& document,
                                              const char* name);
ComPtr<IHTMLElementCollection> AllElements(const ComPtr<IHTMLDocument2>& document);
ComPtr<IHTMLElementCollection> AllForms(const ComPtr<IHTMLDocument2>& document);

// The element at a 0-based position (`position` VT_I4 or VT_INT, passed on unchanged); empty
// when there is none.
ComPtr<IDispatch> ElementAt(const ComPtr<IHTMLElementCollection>& collection,
                            const Variant& position);
ComPtr<IDispatch> ElementAt(const ComPtr<IHTMLElementCollection>& collection, int32_t position);
// The element whose name or id is `name`: empty for none, a collection when several match.
ComPtr<IDispatch> ElementNamed(const ComPtr<IHTMLElementCollection>& collection, const char* name);
// The collection's item with both arguments left out.
ComPtr<IDispatch> FirstElement(const ComPtr<IHTMLElementCollection>& collection);
// The form's control whose name or id is `name`, by the same rules as ElementNamed.
ComPtr<IDispatch> FormControlNamed(const ComPtr<IHTMLFormElement>& form, const char* name);
// The control named `name` (name or id) as the form functions find it: among the controls of the
// form named `form_name`, or among all the document's elements when `form_name` is empty.
ComPtr<IDispatch> ControlNamed(const ComPtr<IHTMLDocument2>& document, const char* form_name,
                               const char* name);

LONG CollectionLength(const ComPtr<IHTMLElementCollection>& collection);
