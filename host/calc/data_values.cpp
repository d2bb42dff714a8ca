/*
 * Moves values between calculations and the data layer, and runs SQL queries for a calculation.
 * Cells hold numbers as text, so conversion goes through decimal text in both directions.
 * ExecuteSql converts its arguments to cells, runs the query and joins the rows into one text.
 */
#include "host/calc/data_values.h"

#include <cstdlib>
#include <ostream>

#include "host/calc/engine.h"
#include "host/calc/unicode_text.h"

namespace larkspur_calc {

larkspur_data::Cell ValueToCell(const Value& value) {
  if (value.is_number()) return larkspur_data::Cell::Number(value.number().ToString());
  return larkspur_data::Cell::Text(Utf16ToUtf8(value.AsText()));
}

Value CellToValue(const larkspur_data::Cell& cell) {
  if (!cell.is_number()) return Value::Text(Utf8ToUtf16(cell.text));
  // Parsed as a decimal first to keep the digits as written; going through a double could round
  // them.
  if (auto number = Decimal::Parse(cell.text)) return Value::Number(*number);
  // A real SQLite printed with an exponent.
  if (auto number = Decimal::FromDouble(std::strtod(cell.text.c_str(), nullptr))) {
    return Value::Number(*number);
  }
  // What cannot be read as a number either way is kept as text, so nothing is lost.
  return Value::Text(Utf8ToUtf16(cell.text));
}

// Splits at the first "::", so "A::b::c" gives "A" and "b::c". A name without it gets an empty
// first part.
std::pair<std::string, std::string> SplitFieldName(const std::u16string& name) {
  std::string text = Utf16ToUtf8(name);
  size_t colons = text.find("::");
  if (colons == std::string::npos) return {"", text};
  return {text.substr(0, colons), text.substr(colons + 2)};
}

// Needs at least three arguments: the query and the field and row separators, which may be empty.
// Further ones are bound to the query in order.
Value ExecuteSql(Engine& engine, const std::vector<Value>& arguments, size_t offset) {
  larkspur_data::Session& data = engine.Data(offset);
  std::string query = Utf16ToUtf8(arguments[0].AsText());
  std::u16string field_separator = arguments[1].AsText();
  std::u16string row_separator = arguments[2].AsText();
  if (field_separator.empty()) field_separator = u",";
  if (row_separator.empty()) row_separator = u"\n";
  std::vector<larkspur_data::Cell> bound;
  for (size_t i = 3; i < arguments.size(); ++i) bound.push_back(ValueToCell(arguments[i]));
  std::vector<std::vector<larkspur_data::Cell>> rows;
  try {
    // Records as committed: edits of the current record not yet committed are not seen.
    rows = data.File().Select(query, bound);
  } catch (const larkspur_data::DataError& error) {
    // A failed query does not end the calculation: it yields "?", sets the last error and writes
    // the reason to the diagnostics.
    engine.set_last_error(larkspur_data::kErrorSql);
    engine.diagnostics() << "larkspur: ExecuteSQL: " << error.what() << "\n";
    return Value::Text(u"?");
  }
  std::u16string out;
  for (size_t r = 0; r < rows.size(); ++r) {
    if (r > 0) out += row_separator;
    for (size_t c = 0; c < rows[r].size(); ++c) {
      if (c > 0) out += field_separator;
      out += Utf8ToUtf16(rows[r][c].text);
    }
    // Checked after each row, so an oversized result stops the joining early. Unlike a failed
    // query, this ends the calculation.
    if (out.size() > kMaxTextUnits) throw CalcError(kErrorCalculation, "text too long", offset);
  }
  // Clears the code of an earlier failure, which would otherwise seem to belong to this query.
  engine.set_last_error(0);
  return Value::Text(std::move(out));
}

}  // namespace larkspur_calc
