// A table read as lines of cells, for Lksp_GetTable.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/browser_interfaces.h"
#include "platform/com/com_ptr.h"

// The table's rows as lines separated by the host's paragraph mark, each row's cells separated
// by a tab. A cell spanning n columns is followed by n-1 empty cells, and a cell spanning rows
// from above leaves an empty cell in the rows below, so that every column stays in its place.
// Raises BrowserError when a call fails.
std::string TableText(const ComPtr<IHTMLTableElement>& table);

// A cell's inner text as a table line holds it: each run of white space that holds a line
// break or a tab becomes one space (rows of a nested table stay in their cell), and white space
// at either end goes.
std::string CellText(std::string_view inner_text);
