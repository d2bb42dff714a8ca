// The table members of the element object: a table's rows, a row's cells, a cell's spans.
// https://html.spec.whatwg.org/#tables
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "engines/embedded/html_element.h"
#include "engines/embedded/text_util.h"
#include "platform/com/com_edge.h"

namespace engines::embedded {
namespace {

bool IsChildOf(const web::dom::Element& element, const web::dom::Element& parent) {
  return element.parent() == &parent;
}

// Null for a detached element, and also when the parent is a node that is not an element, such as
// the document.
const web::dom::Element* ParentElement(const web::dom::Element& element) {
  const web::dom::Node* parent = element.parent();
  return parent ? parent->as_element() : nullptr;
}

// https://html.spec.whatwg.org/#dom-table-rows: rows of the table itself or of its own thead,
// tbody and tfoot sections.
bool IsRowOf(const web::dom::Element& row, const web::dom::Element& table) {
  // Just two shapes count: a tr directly in the table, or one whose parent is a section directly
  // in it. A row of a table nested in a cell fails both tests, because its parents belong to the
  // inner table.
  if (!row.IsHtml("tr")) return false;
  if (IsChildOf(row, table)) return true;
  const web::dom::Element* section = ParentElement(row);
  return section && IsChildOf(*section, table) &&
         (section->IsHtml("thead") || section->IsHtml("tbody") || section->IsHtml("tfoot"));
}

// The thead rows first, then those of the table and its tbody elements, then the tfoot rows.
std::vector<web::dom::Element*> TableRows(const web::dom::Element& table) {
  // One pass over the children sorts the rows into three lists, which are joined at the end. For a
  // table holding a tfoot with row x, then a direct row y, then a thead with row z, the result is
  // z, y, x. Inside each list the document order is kept.
  std::vector<web::dom::Element*> head, body, foot;
  for (web::dom::Node* child = table.first_child(); child; child = child->next_sibling()) {
    web::dom::Element* element = child->as_element();
    if (!element) continue;
    if (element->IsHtml("tr")) {
      body.push_back(element);
      continue;
    }
    std::vector<web::dom::Element*>* into = element->IsHtml("thead")   ? &head
                                            : element->IsHtml("tbody") ? &body
                                            : element->IsHtml("tfoot") ? &foot
                                                                       : nullptr;
    // Other children, such as a caption or a colgroup, contribute no rows.
    if (!into) continue;
    for (web::dom::Node* inner = element->first_child(); inner; inner = inner->next_sibling())
      if (inner->is_element() && inner->as_element()->IsHtml("tr"))
        into->push_back(inner->as_element());
  }
  // The head list is extended and returned as the result, so the body rows must be added before
  // the foot rows.
  head.insert(head.end(), body.begin(), body.end());
  head.insert(head.end(), foot.begin(), foot.end());
  return head;
}

bool IsCell(const web::dom::Element& element) {
  return element.IsHtml("td") || element.IsHtml("th");
}

// https://html.spec.whatwg.org/#rules-for-parsing-non-negative-integers; nullopt on failure.
std::optional<long> NonNegativeInteger(const std::string* text) {
  // A null pointer stands for an attribute that is not there, and gives the same answer as text
  // that is no number.
  if (!text) return std::nullopt;
  std::string_view input = web::infra::StripAsciiWhitespace(*text);
  // At most one plus sign is dropped, and a digit must follow: "+5" gives 5, while "+", "++5" and
  // "-5" give nullopt.
  if (!input.empty() && input[0] == '+') input.remove_prefix(1);
  if (input.empty() || input[0] < '0' || input[0] > '9') return std::nullopt;
  long value = 0;
  for (char c : input) {
    // Reading stops at the first character that is not a digit and keeps what came before: "3px"
    // gives 3 and "2.9" gives 2.
    if (c < '0' || c > '9') break;
    value = value > LONG_MAX / 10 ? LONG_MAX : value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

HRESULT HtmlElement::get_rows(IHTMLElementCollection** rows) {
  return ComEdge([&]() -> HRESULT {
    if (!rows) return E_POINTER;
    *rows = nullptr;
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    // This class answers for elements of every kind, so a member that the tag does not have is
    // reported as a missing member.
    if (!element_->IsHtml("table")) return DISP_E_MEMBERNOTFOUND;
    // The collection gets two functions that must agree: one tests a single element, the other
    // builds the list in order. A change to what counts as a row has to be made in both IsRowOf
    // and TableRows. detach() then passes the reference on to the caller.
    const web::dom::Element* table = element_;
    *rows = ElementCollection::Create(
                page_, element_,
                [table](const web::dom::Element& element) { return IsRowOf(element, *table); },
                [table] { return TableRows(*table); })
                .detach();
    return S_OK;
  });
}

HRESULT HtmlElement::get_cells(IHTMLElementCollection** cells) {
  return ComEdge([&]() -> HRESULT {
    if (!cells) return E_POINTER;
    *cells = nullptr;
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    if (!element_->IsHtml("tr")) return DISP_E_MEMBERNOTFOUND;
    const web::dom::Element* row = element_;
    *cells =
        ElementCollection::Create(
            page_, element_,
            [row](const web::dom::Element& element) {
              // The parent test keeps out the cells of a table nested inside one of this row's
              // cells. The list below reads direct children only, so both give the same cells.
              return IsCell(element) && IsChildOf(element, *row);
            },
            [row] {
              std::vector<web::dom::Element*> found;
              for (web::dom::Node* child = row->first_child(); child; child = child->next_sibling())
                if (child->is_element() && IsCell(*child->as_element()))
                  found.push_back(child->as_element());
              return found;
            })
            .detach();
    return S_OK;
  });
}

// https://html.spec.whatwg.org/#dom-tr-sectionrowindex
HRESULT HtmlElement::get_sectionRowIndex(LONG* index) {
  return ComEdge([&]() -> HRESULT {
    if (!index) return E_POINTER;
    *index = -1;
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    if (!element_->IsHtml("tr")) return DISP_E_MEMBERNOTFOUND;
    const web::dom::Element* parent = ParentElement(*element_);
    // A row outside any tree is no error: the call succeeds and the index stays -1, as it also
    // does for a parent that is neither a table nor a section.
    if (!parent) return S_OK;
    // A row directly in the table is numbered among all the table's rows, in the order of
    // TableRows. With one thead row before it in that order, the first such row gets 1.
    if (parent->IsHtml("table")) {
      std::vector<web::dom::Element*> rows = TableRows(*parent);
      auto found = std::find(rows.begin(), rows.end(), element_);
      if (found != rows.end()) *index = static_cast<LONG>(found - rows.begin());
      return S_OK;
    }
    if (!parent->IsHtml("thead") && !parent->IsHtml("tbody") && !parent->IsHtml("tfoot"))
      return S_OK;
    // Inside a section the index is the number of tr elements before this one. Text and other
    // elements between the rows are passed over without being counted.
    LONG position = 0;
    for (const web::dom::Node* child = parent->first_child(); child;
         child = child->next_sibling()) {
      // Tested before the count goes up, so a row does not count itself and the first one gets 0.
      if (child == element_) {
        *index = position;
        break;
      }
      if (child->is_element() && child->as_element()->IsHtml("tr")) ++position;
    }
    return S_OK;
  });
}

// https://html.spec.whatwg.org/#dom-tdth-colspan: clamped to 1..1000, 1 by default.
HRESULT HtmlElement::get_colSpan(LONG* span) {
  return ComEdge([&]() -> HRESULT {
    if (!span) return E_POINTER;
    *span = 1;
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    if (!IsCell(*element_)) return DISP_E_MEMBERNOTFOUND;
    std::optional<long> value = NonNegativeInteger(element_->GetAttribute("colspan"));
    // Zero and unreadable text leave the default: "0" and "x" give 1, "3" gives 3 and "1500" gives
    // 1000.
    if (value && *value > 0) *span = static_cast<LONG>(*value > 1000 ? 1000 : *value);
    return S_OK;
  });
}

// https://html.spec.whatwg.org/#dom-tdth-rowspan: clamped to 0..65534, 1 by default.
HRESULT HtmlElement::get_rowSpan(LONG* span) {
  return ComEdge([&]() -> HRESULT {
    if (!span) return E_POINTER;
    *span = 1;
    if (page_->Disconnected()) return RPC_E_DISCONNECTED;
    if (!IsCell(*element_)) return DISP_E_MEMBERNOTFOUND;
    std::optional<long> value = NonNegativeInteger(element_->GetAttribute("rowspan"));
    // Unlike colspan, zero is a value of its own and is kept: "0" gives 0, "70000" gives 65534,
    // and a missing attribute gives 1.
    if (value) *span = static_cast<LONG>(*value > 65534 ? 65534 : *value);
    return S_OK;
  });
}

}  // namespace engines::embedded
