// Lksp_GetTable, and the walk that lays a table's cells out on a grid.
#include "reading/table_text.h"

#include <vector>

#include "browser/browser_calls.h"
#include "browser/lookups.h"
#include "browser/missing_match.h"
#include "browser/page.h"
#include "browser/selectors.h"
#include "plugin/argument_conversion.h"
#include "plugin/handler_guard.h"
#include "plugin/handlers.h"

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

ComPtr<IHTMLElementCollection> Cells(const ComPtr<IHTMLTableRow>& row) {
  ComPtr<IHTMLElementCollection> cells;
  Check<IHTMLTableRow>(Need(row)->get_cells(cells.put()));
  return cells;
}

// The rows in the table's order, and where each row group (thead, tbody, tfoot) ends: a row
// spans no further than its group, as the HTML table model cuts it.
struct Rows {
  std::vector<ComPtr<IHTMLTableRow>> rows;
  std::vector<LONG> group_end;  // for each row, the position after the last row of its group
};

Rows ReadRows(const ComPtr<IHTMLElementCollection>& collection) {
  Rows read;
  const LONG count = CollectionLength(collection);
  std::vector<bool> starts_group;
  for (LONG r = 0; r < count; ++r) {
    auto row = Query<IHTMLTableRow>(ElementAt(collection, r));
    LONG section_index = 0;
    Check<IHTMLTableRow>(Need(row)->get_sectionRowIndex(&section_index));
    read.rows.push_back(row);
    starts_group.push_back(r == 0 || section_index == 0);
  }
  read.group_end.assign(static_cast<size_t>(count), count);
  for (LONG r = count - 1, end = count; r >= 0; --r) {
    read.group_end[static_cast<size_t>(r)] = end;
    if (starts_group[static_cast<size_t>(r)]) end = r;
  }
  return read;
}

struct Cell {
  std::string text;
  LONG columns = 1;
  LONG rows = 1;  // 0: to the end of the table
};

Cell ReadCell(const ComPtr<IDispatch>& cell_object) {
  Cell cell;
  auto table_cell = Query<IHTMLTableCell>(cell_object);
  Check<IHTMLTableCell>(Need(table_cell)->get_colSpan(&cell.columns));
  Check<IHTMLTableCell>(table_cell->get_rowSpan(&cell.rows));
  auto element = Query<IHTMLElement>(cell_object);
  BStr text;
  Check<IHTMLElement>(Need(element)->get_innerText(text.put()));
  cell.text = CellText(WideToNarrow(text.get()));
  if (cell.columns < 1) cell.columns = 1;
  return cell;
}

// Writes the cells of one row on the grid to `text`, a tab before every column but the first.
// `covered[c]` counts the rows, from this one on, that a cell of an earlier row still takes in
// column c. The row goes straight into the result: a cell spanning n columns costs n - 1 tabs,
// not n - 1 strings of its own (a page of wide spans would otherwise take gigabytes).
void WriteRow(const ComPtr<IHTMLElementCollection>& cells, LONG rows_left,
              std::vector<LONG>& covered, std::string& text) {
  size_t column = 0;
  auto next_column = [&](std::string_view cell_text) {
    if (column > 0) text += '\t';
    text += cell_text;
    ++column;
  };
  auto skip_covered = [&] {
    while (column < covered.size() && covered[column] > 0) next_column({});
  };
  for (LONG i = 0; i < CollectionLength(cells); ++i) {
    skip_covered();
    Cell cell = ReadCell(ElementAt(cells, i));
    const LONG rows = cell.rows == 0 || cell.rows > rows_left ? rows_left : cell.rows;
    if (covered.size() < column + static_cast<size_t>(cell.columns))
      covered.resize(column + static_cast<size_t>(cell.columns), 0);
    for (LONG k = 0; k < cell.columns; ++k) {
      covered[column] = rows;
      next_column(k == 0 ? std::string_view(cell.text) : std::string_view());
    }
  }
  // Columns at the end that cells from above still take.
  size_t last_covered = covered.size();
  while (last_covered > column && covered[last_covered - 1] == 0) --last_covered;
  while (column < last_covered) next_column({});
}

}  // namespace

std::string CellText(std::string_view inner_text) {
  std::string text;
  for (size_t i = 0; i < inner_text.size();) {
    if (!IsSpace(inner_text[i])) {
      text += inner_text[i++];
      continue;
    }
    size_t end = i;
    bool breaks = false;
    while (end < inner_text.size() && IsSpace(inner_text[end])) {
      breaks = breaks || inner_text[end] != ' ';
      ++end;
    }
    text += breaks ? std::string_view(" ") : inner_text.substr(i, end - i);
    i = end;
  }
  const size_t first = text.find_first_not_of(" \t\n\r\f");
  if (first == std::string::npos) return "";
  const size_t last = text.find_last_not_of(" \t\n\r\f");
  return text.substr(first, last - first + 1);
}

std::string TableText(const ComPtr<IHTMLTableElement>& table) {
  ComPtr<IHTMLElementCollection> collection;
  Check<IHTMLTableElement>(Need(table)->get_rows(collection.put()));
  const Rows rows = ReadRows(collection);
  const LONG row_count = static_cast<LONG>(rows.rows.size());
  std::vector<LONG> covered;
  std::string text;
  for (LONG r = 0; r < row_count; ++r) {
    // What the row above took in each column, the rows below take one less.
    for (LONG& left : covered)
      if (left > 0) --left;
    const LONG rows_left = rows.group_end[static_cast<size_t>(r)] - r;
    if (r > 0) text += kParagraphMark;
    WriteRow(Cells(rows.rows[static_cast<size_t>(r)]), rows_left, covered, text);
  }
  return text;
}

LARKSPUR_HANDLER(Lksp_GetTable) {
  return GuardHandler("Lksp_GetTable", [&]() -> int16_t {
    ArgumentBuffer selector;
    ArgumentBuffer item_text;
    ReadArgumentText(arguments, 0, selector);
    const int32_t position = ReadArgumentNumber(arguments, 1, item_text);

    WaitForPage();
    ComPtr<IHTMLDOMChildrenCollection> matches = SelectorMatches(selector.c_str());
    ComPtr<IHTMLElement> element = MatchAt(matches, position);
    if (!element) {
      ReportNoMatch("Lksp_GetTable", selector.c_str(), position, matches);
      return 0;
    }
    auto table = Query<IHTMLTableElement>(element);
    if (!table) throw FunctionError(kBadArgumentCode, "the element is no table");
    SetResultText(result, TableText(table));
    return 0;
  });
}
