// Form controls on the document tree: their kinds, form owners, and their state apart from the
// markup (value, checkedness, selectedness), by the HTML standard's rules.
// https://html.spec.whatwg.org/#forms
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "web/dom/node.h"

namespace web::forms {

// The input element's type: the type attribute in lower case, "text" when it is absent or not
// a type the standard knows.
std::string InputType(const dom::Element& input);

bool IsInput(const dom::Element& element);
// Input buttons (submit, reset, button, image) and button elements.
bool IsButtonLike(const dom::Element& element);
// Check boxes and radio buttons.
bool IsCheckable(const dom::Element& element);
// The submit buttons: input submit and image, and button elements of type submit (the default).
bool IsSubmitButton(const dom::Element& element);
bool IsResetButton(const dom::Element& element);

// https://html.spec.whatwg.org/#category-listed (image buttons included: a form's item finds them
// by name, as scripts expect)
bool IsListed(const dom::Element& element);
// https://html.spec.whatwg.org/#concept-fe-disabled
bool IsDisabled(const dom::Element& element);
// https://html.spec.whatwg.org/#concept-option-disabled: its own attribute or a disabled optgroup
// parent.
bool IsOptionDisabled(const dom::Element& option);

// https://html.spec.whatwg.org/#form-owner: the form named by the form attribute when there is
// one (null when it names no form), else the nearest form ancestor, else the form the parser
// associated it with (a form opened inside a table keeps the controls that follow it there).
dom::Element* FormOwner(const dom::Element& element);
// The form's listed elements, in tree order (through the whole document, for form=).
std::vector<dom::Element*> ListedElements(const dom::Element& form);

// The concatenated text of the node's descendants.
std::string TextContent(const dom::Node& node);

// The value of an input (by its value mode), a textarea (its API value), a button (its value
// attribute), a select (the first selected option's value) or an option.
std::string Value(const dom::Element& control);
// Sets the value as a script does: inputs in value mode and textareas keep it apart from the
// markup; inputs in default mode change their value attribute; a select selects the first option
// of that value. Returns false for an element that has no value (or a file input given text).
bool SetValue(dom::Element& control, std::string_view value);

// The name of the file chosen for a file input (the last part of its path), or "".
std::string ChosenFileName(const dom::Element& input);

bool Checkedness(const dom::Element& input);
// Checking a radio button unchecks the others of its group.
void SetCheckedness(dom::Element& input, bool checked);

// The select's list of options (its option children and those of its optgroup children).
std::vector<dom::Element*> Options(const dom::Element& select);
bool Selectedness(const dom::Element& select, const dom::Element& option);
// -1 when no option is selected.
long SelectedIndex(const dom::Element& select);
// Selects the option at `index` and deselects the others; an index outside the options deselects
// all of them.
void SetSelectedIndex(dom::Element& select, long index);
// The option's value attribute, or its text.
std::string OptionValue(const dom::Element& option);
// https://html.spec.whatwg.org/#dom-option-text: its text (script contents aside) with ASCII
// white space stripped and collapsed.
std::string OptionText(const dom::Element& option);
// https://html.spec.whatwg.org/#dom-option-label: the label attribute, or the text.
std::string OptionLabel(const dom::Element& option);
// The select whose list of options holds the option (its parent, or its optgroup's), or null.
dom::Element* OptionOwner(const dom::Element& option);
// The option's current selectedness, in its list or (outside one) its own.
bool OptionSelectedness(const dom::Element& option);
// Sets it as a script's option.selected does: in a single-choice list, selecting an option
// deselects the others.
void SetOptionSelectedness(dom::Element& option, bool selected);

// https://html.spec.whatwg.org/#concept-form-reset: every control goes back to its markup.
void ResetForm(dom::Element& form);

}  // namespace web::forms
