// Between the language and the data file: values as field contents and back, Table::Field names,
// the data file's failures as calculation errors, and ExecuteSQL.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "host/calc/calc_error.h"
#include "host/calc/value.h"
#include "host/data/cell.h"
#include "host/data/data_error.h"

namespace larkspur_calc {

class Engine;

// A number stays a number; a date or time is kept as it shows; a text as text.
larkspur_data::Cell ValueToCell(const Value& value);
Value CellToValue(const larkspur_data::Cell& cell);

// "Table::Field" as table and field, UTF-8.
std::pair<std::string, std::string> SplitFieldName(const std::u16string& name);

// Runs `call`; a failure of the data file becomes the calculation's error at `offset`, with
// the data file's code.
template <class F>
auto DataCall(size_t offset, F&& call) -> decltype(call()) {
  try {
    return call();
  } catch (const larkspur_data::DataError& error) {
    throw CalcError(error.code(), error.what(), offset);
  }
}

// ExecuteSQL ( query ; fieldSeparator ; rowSeparator { ; arguments… } ): the rows of a SELECT,
// its arguments bound to the query's "?" parameters. "?" when the query is refused or fails
// (Get ( LastError ) then holds 8310, and the reason goes to the diagnostics).
Value ExecuteSql(Engine& engine, const std::vector<Value>& arguments, size_t offset);

}  // namespace larkspur_calc
