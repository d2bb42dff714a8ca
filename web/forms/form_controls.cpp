/*
 * Works out what HTML form controls currently hold, from their attributes plus an optional
 * ControlState on the element. For values, checks and selections, readers use the state only when
 * its dirty flag is set and otherwise fall back on the markup; the setters that write this state
 * raise the flag and then call TouchState. A list's selection is spread over its options' flags
 * and one flag on the select, with positions counted in the order Options returns. FormOwner finds
 * a control's form and ListedElements a form's controls, so a rule changed in one must change in
 * the other. ResetForm drops the state, which brings the markup back.
 */
#include "web/forms/form_controls.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "web/forms/value_sanitization.h"
#include "web/infra/ascii_case.h"

namespace web::forms {
namespace {

// Where an input's value lives: kDefault and kDefaultOn use the value attribute itself, kFilename
// the chosen file, and kValue the control state once it is dirty, with the attribute as its
// default.
enum class ValueMode { kValue, kDefault, kDefaultOn, kFilename };

// Expects a result of InputType, which is already lowercase and known. The text-like types are not
// listed and reach kValue at the end.
ValueMode ValueModeOf(const std::string& type) {
  if (type == "hidden" || type == "submit" || type == "image" || type == "reset" ||
      type == "button")
    return ValueMode::kDefault;
  if (type == "checkbox" || type == "radio") return ValueMode::kDefaultOn;
  if (type == "file") return ValueMode::kFilename;
  return ValueMode::kValue;
}

// Text with every CRLF and lone CR turned into LF: a textarea's API value.
std::string NormalizeNewlines(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      result += '\n';
      // Skipping the LF of a pair keeps CRLF from counting twice: a CR LF b becomes a LF b, while
      // CR CR LF becomes two LFs.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      result += text[i];
    }
  }
  return result;
}

// Only b is tested for being a radio button, so the caller must pass one as a. A missing or empty
// name groups with nothing, and names compare case-sensitively. Two buttons without a form owner
// compare null with null and do share a group. FormOwner comes last because it may walk the
// document.
bool InSameRadioGroup(const dom::Element& a, const dom::Element& b) {
  if (&a == &b || !b.IsHtml("input") || InputType(b) != "radio") return false;
  const std::string* name_a = a.GetAttribute("name");
  const std::string* name_b = b.GetAttribute("name");
  if (!name_a || !name_b || name_a->empty() || *name_a != *name_b) return false;
  return FormOwner(a) == FormOwner(b);
}

// The root itself is not visited, and the visitor cannot end the walk early, so callers that want
// one match keep their own flag and return at once after it.
template <class Visit>
void ForEachElement(const dom::Node& root, Visit visit) {
  for (const dom::Node* node = root.first_child(); node; node = node->NextInTreeOrder(&root))
    if (node->is_element()) visit(const_cast<dom::Element&>(*node->as_element()));
}

bool RawCheckedness(const dom::Element& input) {
  const dom::ControlState* state = input.control_state_if_any();
  // Testing that a state exists is not enough: it may have been created for another field, and
  // then the checked attribute still decides.
  if (state && state->dirty_checked) return state->checked;
  return input.HasAttribute("checked");
}

// The option's own mark, without regard to its select. Several options of a single-choice list can
// be marked at once; SelectedIndex settles which one counts.
bool RawSelectedness(const dom::Element& option) {
  const dom::ControlState* state = option.control_state_if_any();
  if (state && state->dirty_selected) return state->selected;
  return option.HasAttribute("selected");
}

long DisplaySize(const dom::Element& select) {
  const std::string* size = select.GetAttribute("size");
  if (!size) return 1;
  // strtol gives 0 when no number leads the text, so size 4 gives 4, while 0, -2 and abc all end
  // up as 1.
  long value = std::strtol(size->c_str(), nullptr, 10);
  return value > 0 ? value : 1;
}

// On a select, dirty_selected does not describe a mark of its own: it records that the selection
// was set through SetSelectedIndex or SetOptionSelectedness. SelectedIndex then stops picking a
// default option, until ResetForm clears the flag.
bool SelectionSetByScript(const dom::Element& select) {
  const dom::ControlState* state = select.control_state_if_any();
  return state && state->dirty_selected;
}

}  // namespace

std::string InputType(const dom::Element& input) {
  static constexpr std::array<std::string_view, 22> kTypes = {
      "hidden", "text",  "search",         "tel",    "url",   "email", "password", "date",  "month",
      "week",   "time",  "datetime-local", "number", "range", "color", "checkbox", "radio", "file",
      "submit", "image", "reset",          "button"};
  // The result is one of the lowercase names above, so callers can compare it with plain equality:
  // EMAIL gives email, and an unknown or missing type gives text.
  const std::string* type = input.GetAttribute("type");
  if (!type) return "text";
  std::string lower = infra::AsciiLowercase(*type);
  for (std::string_view known : kTypes)
    if (lower == known) return lower;
  return "text";
}

bool IsInput(const dom::Element& element) { return element.IsHtml("input"); }

bool IsButtonLike(const dom::Element& element) {
  if (element.IsHtml("button")) return true;
  if (!IsInput(element)) return false;
  std::string type = InputType(element);
  return type == "submit" || type == "reset" || type == "button" || type == "image";
}

bool IsCheckable(const dom::Element& element) {
  if (!IsInput(element)) return false;
  std::string type = InputType(element);
  return type == "checkbox" || type == "radio";
}

// A button element has its own default: with no type attribute it is a submit button, whereas an
// input without one is a text field.
static std::string ButtonType(const dom::Element& button) {
  const std::string* type = button.GetAttribute("type");
  std::string lower = type ? infra::AsciiLowercase(*type) : "";
  if (lower == "reset" || lower == "button") return lower;
  return "submit";  // also the invalid value default
}

bool IsSubmitButton(const dom::Element& element) {
  if (element.IsHtml("button")) return ButtonType(element) == "submit";
  if (!IsInput(element)) return false;
  std::string type = InputType(element);
  return type == "submit" || type == "image";
}

bool IsResetButton(const dom::Element& element) {
  if (element.IsHtml("button")) return ButtonType(element) == "reset";
  return IsInput(element) && InputType(element) == "reset";
}

bool IsListed(const dom::Element& element) {
  // The namespace test comes first because local names alone would also match elements of the same
  // name outside HTML.
  if (element.name_space() != dom::Namespace::kHtml) return false;
  const std::string& name = element.local_name();
  return name == "button" || name == "fieldset" || name == "input" || name == "object" ||
         name == "output" || name == "select" || name == "textarea";
}

bool IsOptionDisabled(const dom::Element& option) {
  if (option.HasAttribute("disabled")) return true;
  // Only the direct parent counts: a disabled optgroup further up has no effect on the option.
  const dom::Node* parent = option.parent();
  const dom::Element* group = parent ? parent->as_element() : nullptr;
  return group && group->IsHtml("optgroup") && group->HasAttribute("disabled");
}

bool IsDisabled(const dom::Element& element) {
  if (element.HasAttribute("disabled")) return true;
  // A disabled fieldset disables what it holds, except inside its first legend.
  const dom::Node* child = &element;
  // child trails one step behind node, so at a fieldset it is the direct child that holds the
  // element. Comparing it with the first legend exempts that legend's content only: a control in a
  // second legend is disabled, and without any legend the comparison is with null and everything
  // is. The trailing step sits in the loop header so that continue still runs it.
  for (const dom::Node* node = element.parent(); node; child = node, node = node->parent()) {
    const dom::Element* ancestor = node->as_element();
    if (!ancestor || !ancestor->IsHtml("fieldset") || !ancestor->HasAttribute("disabled")) continue;
    const dom::Element* first_legend = nullptr;
    for (const dom::Node* c = ancestor->first_child(); c; c = c->next_sibling()) {
      if (c->is_element() && c->as_element()->IsHtml("legend")) {
        first_legend = c->as_element();
        break;
      }
    }
    // Being in the first legend excuses the element from this fieldset only; the walk goes on, and
    // a disabled fieldset further out can still disable it.
    if (child != first_legend) return true;
  }
  return false;
}

namespace {

// The node before `node` in tree order (its previous sibling's last descendant, or its parent).
const dom::Node* PreviousInTreeOrder(const dom::Node* node) {
  const dom::Node* previous = node->previous_sibling();
  if (!previous) return node->parent();
  while (previous->last_child()) previous = previous->last_child();
  return previous;
}

// Whether any form of the document sits inside a table. Cached for the last document and version
// asked about; the cache holds no pointer it would follow, so a stale answer can only cost a scan
// or miss an association, never touch freed memory.
bool HasFormInTable(const dom::Document& document) {
  static const dom::Document* cached_document = nullptr;
  static uint64_t cached_version = 0;
  static bool cached_answer = false;
  // One entry serves all documents, so a different document or a new version means a full scan.
  if (cached_document == &document && cached_version == document.version()) return cached_answer;
  bool answer = false;
  for (const dom::Node* node = document.first_child(); node && !answer;
       node = node->NextInTreeOrder(&document)) {
    const dom::Element* element = node->as_element();
    if (!element || !element->IsHtml("form")) continue;
    // The form may sit at any depth in the table, so all its ancestors are tried, not just the
    // parent.
    for (const dom::Node* up = element->parent(); up && !answer; up = up->parent())
      answer = up->is_element() && up->as_element()->IsHtml("table");
  }
  cached_document = &document;
  cached_version = document.version();
  cached_answer = answer;
  return answer;
}

// The form a parser associates with a control that is not inside it: the HTML standard's form
// element pointer keeps a form opened in a table (and moved out of it, or closed with its cell)
// the owner of the controls parsed after it until its end tag. The tree does not keep end tags,
// so this takes the nearest form before the control inside the same outermost table.
// AD-HOC: a control after the form's end tag but in the same table is associated too.
dom::Element* ParserAssociatedForm(const dom::Element& control) {
  // Each table met on the way up replaces the last, which leaves the outermost one. With a table
  // nested in a cell, a form in an outer cell can thus still be found.
  const dom::Element* table = nullptr;
  for (const dom::Node* node = control.parent(); node; node = node->parent())
    if (node->is_element() && node->as_element()->IsHtml("table")) table = node->as_element();
  // The cached answer spares the backward scan below in documents where no table holds a form.
  if (!table || !HasFormInTable(control.document())) return nullptr;
  constexpr int kMaxNodesScanned = 200000;  // keeps one lookup bounded on huge tables
  const dom::Node* node = &control;
  for (int scanned = 0; scanned < kMaxNodesScanned; ++scanned) {
    node = PreviousInTreeOrder(node);
    // The table is an ancestor of the control, so walking backwards arrives at it once everything
    // before the control inside it has been seen. Forms ahead of the table are therefore not
    // considered.
    if (!node || node == table) return nullptr;
    const dom::Element* element = node->as_element();
    if (element && element->IsHtml("form")) return const_cast<dom::Element*>(element);
  }
  return nullptr;
}

}  // namespace

// Three rules in order: the form attribute, the nearest form ancestor, then the parser's
// association. A form attribute decides alone: if its id matches nothing, the result is null even
// when the control sits inside a form.
dom::Element* FormOwner(const dom::Element& element) {
  if (IsListed(element)) {
    if (const std::string* form_id = element.GetAttribute("form")) {
      const dom::Document& document = element.document();
      dom::Element* found = nullptr;
      ForEachElement(document, [&](dom::Element& candidate) {
        // Of duplicate ids the first in tree order wins. If that element is not a form the result
        // is null, and later ones are not tried.
        if (found) return;
        const std::string* id = candidate.GetAttribute("id");
        if (id && *id == *form_id) found = &candidate;
      });
      return found && found->IsHtml("form") ? found : nullptr;
    }
  }
  // This walk serves elements that are not listed too; the other two rules are for listed ones
  // only.
  for (dom::Node* node = element.parent(); node; node = node->parent()) {
    dom::Element* ancestor = node->as_element();
    if (ancestor && ancestor->IsHtml("form")) return ancestor;
  }
  return IsListed(element) ? ParserAssociatedForm(element) : nullptr;
}

std::vector<dom::Element*> ListedElements(const dom::Element& form) {
  // One pass in tree order, following the same rules as FormOwner; the form a parser associates
  // with a control in a table is the last form seen inside the outermost table so far.
  std::vector<dom::Element*> listed;
  const dom::Element* table = nullptr;
  const dom::Node* after_table = nullptr;  // the first node past the table's subtree
  const dom::Element* table_form = nullptr;
  const dom::Document& document = form.document();
  for (const dom::Node* node = document.first_child(); node;
       node = node->NextInTreeOrder(&document)) {
    // This has to run before the node is examined, since the node that follows one table may
    // itself be a table and must open a new scope. When the table ends the document, after_table
    // is null and the loop simply finishes.
    if (table && node == after_table) table = table_form = nullptr;
    const dom::Element* element = node->as_element();
    if (!element) continue;
    // A nested table is ignored while one is open, which keeps the scope at the outermost table as
    // in ParserAssociatedForm.
    if (!table && element->IsHtml("table")) {
      table = element;
      after_table = element->NextSkippingChildren(&document);
    }
    // In a table holding form A, input x, form B, input y, with neither input inside a form, x
    // goes to A and y to B. An input before A finds table_form null and has no owner.
    if (table && element->IsHtml("form")) table_form = element;
    if (!IsListed(*element)) continue;
    const dom::Element* owner = nullptr;
    if (element->HasAttribute("form")) {
      owner = FormOwner(*element);
    } else {
      // An enclosing form takes precedence over the last form seen in the table, the same order
      // FormOwner uses.
      for (const dom::Node* up = element->parent(); up && !owner; up = up->parent())
        if (up->is_element() && up->as_element()->IsHtml("form")) owner = up->as_element();
      if (!owner) owner = table_form;
    }
    if (owner == &form) listed.push_back(const_cast<dom::Element*>(element));
  }
  return listed;
}

std::string TextContent(const dom::Node& node) {
  std::string text;
  // Passing the node as the bound keeps the walk inside its subtree; text at any depth is joined
  // in tree order.
  for (const dom::Node* n = node.first_child(); n; n = n->NextInTreeOrder(&node))
    if (n->type() == dom::NodeType::kText) text += static_cast<const dom::Text*>(n)->data();
  return text;
}

std::string Value(const dom::Element& control) {
  if (control.IsHtml("textarea")) {
    const dom::ControlState* state = control.control_state_if_any();
    // SetValue stores normalized text, but text content from the tree may still hold CRs, so both
    // go through the same conversion.
    return NormalizeNewlines(state && state->dirty_value ? state->value : TextContent(control));
  }
  if (control.IsHtml("select")) {
    for (dom::Element* option : Options(control))
      if (Selectedness(control, *option)) return OptionValue(*option);
    return "";
  }
  if (control.IsHtml("button")) {
    const std::string* value = control.GetAttribute("value");
    return value ? *value : "";
  }
  if (control.IsHtml("option")) return OptionValue(control);
  if (!IsInput(control)) return "";
  std::string type = InputType(control);
  const std::string* attribute = control.GetAttribute("value");
  switch (ValueModeOf(type)) {
    case ValueMode::kDefault:
      return attribute ? *attribute : "";
    case ValueMode::kDefaultOn:
      return attribute ? *attribute : "on";
    case ValueMode::kFilename: {
      // https://html.spec.whatwg.org/#dom-input-value-filename: the name behind the fake path
      // browsers show, never the real one.
      const std::string chosen = ChosenFileName(control);
      // A chosen /tmp/cat.png reads as C:\fakepath\cat.png; with no file chosen the result is
      // empty, without the prefix.
      return chosen.empty() ? "" : "C:\\fakepath\\" + chosen;
    }
    case ValueMode::kValue:
      break;
  }
  const dom::ControlState* state = control.control_state_if_any();
  // SetValue sanitizes before it stores, so the dirty value is returned as it is; the attribute is
  // raw markup and is sanitized on each read.
  if (state && state->dirty_value) return state->value;
  return SanitizeValue(control, type, attribute ? *attribute : "");
}

// Returns false when nothing was set: for an element that is not a textarea, select or input, and
// for a non-empty value on a file input.
bool SetValue(dom::Element& control, std::string_view value) {
  if (control.IsHtml("textarea")) {
    dom::ControlState& state = control.control_state();
    state.value = NormalizeNewlines(value);
    state.dirty_value = true;
    control.TouchState();
    return true;
  }
  if (control.IsHtml("select")) {
    std::vector<dom::Element*> options = Options(control);
    // Stays -1 when no option has the value, and SetSelectedIndex then deselects them all. Of
    // options with equal values the first is taken.
    long index = -1;
    for (size_t i = 0; i < options.size(); ++i) {
      if (OptionValue(*options[i]) == value) {
        index = static_cast<long>(i);
        break;
      }
    }
    SetSelectedIndex(control, index);
    return true;
  }
  if (!IsInput(control)) return false;
  std::string type = InputType(control);
  switch (ValueModeOf(type)) {
    case ValueMode::kDefault:
    case ValueMode::kDefaultOn:
      // These types keep their value in the attribute, so no dirty flag is raised and ResetForm
      // does not bring the earlier value back.
      control.SetAttribute("value", value);
      return true;
    case ValueMode::kFilename: {
      // Only clearing is allowed: a page cannot choose a file for its user.
      if (!value.empty()) return false;
      // An input without a state has no file to clear, and calling control_state is left out so
      // that none is requested for nothing.
      if (control.control_state_if_any()) {
        control.control_state().selected_file.clear();
        control.TouchState();
      }
      return true;
    }
    case ValueMode::kValue:
      break;
  }
  dom::ControlState& state = control.control_state();
  state.value = SanitizeValue(control, type, value);
  state.dirty_value = true;
  control.TouchState();
  return true;
}

std::string ChosenFileName(const dom::Element& input) {
  const dom::ControlState* state = input.control_state_if_any();
  if (!state || state->selected_file.empty()) return "";
  const std::string& path = state->selected_file;
  // Without a slash rfind returns npos, and adding 1 wraps to 0, so the whole name is kept;
  // /tmp/a.txt gives a.txt.
  return path.substr(path.rfind('/') + 1);
}

bool Checkedness(const dom::Element& input) {
  if (!RawCheckedness(input)) return false;
  const dom::ControlState* state = input.control_state_if_any();
  // A radio button with a dirty check needs no scan, because SetCheckedness has already unchecked
  // the rest of its group.
  if (InputType(input) != "radio" || (state && state->dirty_checked)) return true;
  // Of several radio buttons of a group checked by their markup, the last one is checked, as
  // each one parsed unchecks the others.
  bool after = false, later_checked = false;
  ForEachElement(input.document(), [&](dom::Element& other) {
    if (&other == &input) {
      after = true;
      return;
    }
    // Only buttons after this one in tree order can override it. If a, b and c share a group and
    // the markup checks a and c, a finds c and reports false, while c finds nothing later and
    // reports true.
    if (!after || later_checked || !InSameRadioGroup(input, other)) return;
    const dom::ControlState* other_state = other.control_state_if_any();
    if (!(other_state && other_state->dirty_checked) && other.HasAttribute("checked"))
      later_checked = true;
  });
  return !later_checked;
}

void SetCheckedness(dom::Element& input, bool checked) {
  if (checked && InputType(input) == "radio") {
    // The others are made dirty as well as unchecked; otherwise a checked attribute on one of them
    // would still count in RawCheckedness. Unchecking a button skips this and leaves the group
    // alone.
    ForEachElement(input.document(), [&](dom::Element& other) {
      if (!InSameRadioGroup(input, other)) return;
      dom::ControlState& state = other.control_state();
      state.checked = false;
      state.dirty_checked = true;
      other.TouchState();
    });
  }
  dom::ControlState& state = input.control_state();
  state.checked = checked;
  state.dirty_checked = true;
  input.TouchState();
}

// Takes the select's option children and those directly inside its optgroup children, in tree
// order; options nested deeper are left out. Indexes passed between the selection functions are
// positions in this list.
std::vector<dom::Element*> Options(const dom::Element& select) {
  std::vector<dom::Element*> options;
  for (dom::Node* child = select.first_child(); child; child = child->next_sibling()) {
    dom::Element* element = child->as_element();
    if (!element) continue;
    if (element->IsHtml("option")) {
      options.push_back(element);
    } else if (element->IsHtml("optgroup")) {
      for (dom::Node* inner = element->first_child(); inner; inner = inner->next_sibling())
        if (inner->is_element() && inner->as_element()->IsHtml("option"))
          options.push_back(inner->as_element());
    }
  }
  return options;
}

long SelectedIndex(const dom::Element& select) {
  std::vector<dom::Element*> options = Options(select);
  long first = -1, last = -1;
  for (size_t i = 0; i < options.size(); ++i) {
    if (!RawSelectedness(*options[i])) continue;
    if (first < 0) first = static_cast<long>(i);
    last = static_cast<long>(i);
  }
  // With options 0 and 2 marked, a multiple select reports 0 and a single-choice one reports 2.
  if (select.HasAttribute("multiple")) return first;
  // https://html.spec.whatwg.org/#selectedness-setting-algorithm: one selected option in a
  // single-choice list (the last one marked), and for a drop-down list the first enabled option
  // when none is, until a script chooses otherwise.
  if (last >= 0) return last;
  // The default applies only to a list showing one row. A list of size 4 with nothing marked gives
  // -1, and so does a drop-down after SetSelectedIndex was called with -1.
  if (DisplaySize(select) != 1 || SelectionSetByScript(select)) return -1;
  for (size_t i = 0; i < options.size(); ++i)
    if (!IsOptionDisabled(*options[i])) return static_cast<long>(i);
  return -1;
}

bool Selectedness(const dom::Element& select, const dom::Element& option) {
  if (select.HasAttribute("multiple")) return RawSelectedness(option);
  long index = SelectedIndex(select);
  // Must come before the cast below, which would turn -1 into a huge index.
  if (index < 0) return false;
  std::vector<dom::Element*> options = Options(select);
  return static_cast<size_t>(index) < options.size() && options[index] == &option;
}

// All options become dirty, so their selected attributes stop counting. An index outside the list,
// such as -1, matches none and deselects everything.
void SetSelectedIndex(dom::Element& select, long index) {
  std::vector<dom::Element*> options = Options(select);
  for (size_t i = 0; i < options.size(); ++i) {
    dom::ControlState& state = options[i]->control_state();
    state.selected = static_cast<long>(i) == index;
    state.dirty_selected = true;
    options[i]->TouchState();
  }
  // Without this flag SelectedIndex would answer an empty selection with the first enabled option.
  select.control_state().dirty_selected = true;
  select.TouchState();
}

std::string OptionValue(const dom::Element& option) {
  // An attribute that is present but empty still counts and gives an empty value, not the option's
  // text.
  if (const std::string* value = option.GetAttribute("value")) return *value;
  return OptionText(option);
}

std::string OptionText(const dom::Element& option) {
  std::string text;
  for (const dom::Node* node = option.first_child(); node;) {
    const dom::Element* element = node->as_element();
    if (element && element->local_name() == "script") {
      // Steps over the script with all its content, so its source does not become part of the
      // option's text.
      node = node->NextSkippingChildren(&option);
      continue;
    }
    if (node->type() == dom::NodeType::kText) text += static_cast<const dom::Text*>(node)->data();
    node = node->NextInTreeOrder(&option);
  }
  std::string collapsed;
  bool space = false;
  for (char c : infra::StripAsciiWhitespace(text)) {
    bool is_space = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
    if (is_space) {
      space = true;
      continue;
    }
    // A run of whitespace is written as one space, and only once another character follows. The
    // text was stripped first, so no space can lead: a, tab, LF, b gives a, one space, b.
    if (space) collapsed += ' ';
    space = false;
    collapsed += c;
  }
  return collapsed;
}

std::string OptionLabel(const dom::Element& option) {
  if (const std::string* label = option.GetAttribute("label")) return *label;
  return OptionText(option);
}

// Accepts the same nesting as Options, directly in the select or in one optgroup, so an option
// with an owner here is also in that select's list.
dom::Element* OptionOwner(const dom::Element& option) {
  dom::Node* parent = option.parent();
  dom::Element* element = parent ? parent->as_element() : nullptr;
  if (element && element->IsHtml("optgroup")) {
    parent = element->parent();
    element = parent ? parent->as_element() : nullptr;
  }
  return element && element->IsHtml("select") ? element : nullptr;
}

bool OptionSelectedness(const dom::Element& option) {
  const dom::Element* select = OptionOwner(option);
  // An option outside a select has no list to settle conflicts with, so its own mark is the
  // answer.
  return select ? Selectedness(*select, option) : RawSelectedness(option);
}

// https://html.spec.whatwg.org/#dom-option-selected
void SetOptionSelectedness(dom::Element& option, bool selected) {
  dom::Element* select = OptionOwner(option);
  if (select && !select->HasAttribute("multiple")) {
    std::vector<dom::Element*> options = Options(*select);
    // The search finds the option, since OptionOwner and Options agree on nesting, and the index
    // is a real position.
    long index =
        static_cast<long>(std::find(options.begin(), options.end(), &option) - options.begin());
    if (selected) {
      SetSelectedIndex(*select, index);
      return;
    }
    // Deselecting the option shown leaves a single-choice list to its own rule again.
    long shown = SelectedIndex(*select);
    // shown is read before this loop because the loop rewrites the marks it is computed from. If
    // option 1 is shown, deselecting option 0 keeps the mark on 1.
    for (size_t i = 0; i < options.size(); ++i) {
      dom::ControlState& state = options[i]->control_state();
      state.selected = static_cast<long>(i) == shown && options[i] != &option;
      state.dirty_selected = true;
      options[i]->TouchState();
    }
    select->control_state().dirty_selected = true;
    select->TouchState();
    return;
  }
  // In a multiple select, or with no select at all, the option changes alone and the others keep
  // their marks.
  dom::ControlState& state = option.control_state();
  state.selected = selected;
  state.dirty_selected = true;
  option.TouchState();
  if (select) {
    select->control_state().dirty_selected = true;
    select->TouchState();
  }
}

void ResetForm(dom::Element& form) {
  for (dom::Element* control : ListedElements(form)) {
    if (control->IsHtml("select")) {
      // Options are not listed elements, so the outer loop does not reach them and their select
      // has to reset them. Clearing the flag is enough: RawSelectedness then ignores the stored
      // mark.
      for (dom::Element* option : Options(*control)) {
        if (!option->control_state_if_any()) continue;
        option->control_state().dirty_selected = false;
        option->TouchState();
      }
    }
    if (!control->control_state_if_any()) continue;
    dom::ControlState& state = control->control_state();
    // Replacing the whole state drops the typed value, the check, the chosen file and a select's
    // script flag together, so the next read falls back on the markup.
    state = dom::ControlState{};
    control->TouchState();
  }
}

}  // namespace web::forms
