// CSV as RFC 4180 describes it: fields separated by commas, records by line breaks (CR LF, or
// LF alone), a field in double quotes may hold commas, quotes (doubled) and line breaks. UTF-8,
// with or without a byte order mark.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace larkspur_data {

using CsvRow = std::vector<std::string>;

// Every record of the text. Throws DataError (kErrorBadFile) naming the line for a quote left
// open or text after a closing quote.
std::vector<CsvRow> ParseCsv(std::string_view text);

// One record and its CR LF; fields holding a comma, a quote or a line break (or blanks at an
// end) are quoted.
std::string CsvLine(const CsvRow& row);

}  // namespace larkspur_data
