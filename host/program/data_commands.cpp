/*
 * Carries out the data commands on one data file. RunDataCommand checks the path and the number of
 * arguments before it opens a Session, so a usage error never touches the file. It then hands the
 * work to the session or, for show, to Show, and turns a DataError from either into a message and
 * exit code 1. Tables go to standard output and messages to standard error, so an export can be
 * piped.
 */
#include "host/program/data_commands.h"

#include <unistd.h>

#include <algorithm>
#include <iostream>

#include "host/data/csv.h"
#include "host/data/data_error.h"
#include "host/data/data_session.h"

namespace larkspur_host {
namespace {

using larkspur_data::DataError;
using larkspur_data::Session;

constexpr int kOk = 0, kFailed = 1, kUsage = 2;

// Characters a terminal gives a cell (UTF-8 continuation bytes take none).
size_t Width(const std::string& text) {
  // Continuation bytes have the form 10xxxxxx, so masking with 0xC0 leaves 0x80 for them. "é" is
  // the bytes C3 A9; A9 is skipped and the width is 1.
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// A cell on one line: line breaks and tabs shown as blanks.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  return text;
}

int Show(Session& session, const std::string& table) {
  larkspur_data::DataFile& file = session.File();
  if (table.empty()) {  // the tables and their fields
    for (const std::string& name : file.Tables()) {
      std::cout << name << " (" << file.RecordCount(name) << " records):";
      for (const std::string& field : file.Fields(name)) std::cout << ' ' << field;
      std::cout << '\n';
    }
    return kOk;
  }
  // The name UseTable returns is used from here on, not the one typed.
  std::string name = session.UseTable(table);
  std::vector<std::string> fields = file.Fields(name);
  // Asks for each field by its position, 0 to n - 1, so that the cells line up with the names in
  // the heading.
  std::vector<int> columns(fields.size());
  for (size_t i = 0; i < fields.size(); ++i) columns[i] = static_cast<int>(i);
  auto records = file.ReadColumns(name, columns);
  // The field names are row 0, so they take part in the column widths; the count at the end leaves
  // them out.
  std::vector<std::vector<std::string>> rows{fields};
  for (larkspur_data::RecordId id : file.RecordIds(name)) {
    std::vector<std::string>& row = rows.emplace_back();
    for (const larkspur_data::Cell& cell : records[id]) row.push_back(OneLine(cell.text));
  }
  if (!isatty(STDOUT_FILENO)) {  // for other programs: tab-separated
    for (const auto& row : rows) {
      for (size_t i = 0; i < row.size(); ++i) std::cout << (i ? "\t" : "") << row[i];
      std::cout << '\n';
    }
    return kOk;
  }
  std::vector<size_t> widths(fields.size(), 0);
  for (const auto& row : rows) {
    for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], Width(row[i]));
  }
  for (size_t r = 0; r < rows.size(); ++r) {
    std::string line;
    for (size_t i = 0; i < rows[r].size(); ++i) {
      if (i > 0) line += "  ";
      line += rows[r][i];
      // Can't go below zero, because widths holds the largest width of the column. The last column
      // is not padded, so it adds no trailing blanks.
      if (i + 1 < rows[r].size()) line += std::string(widths[i] - Width(rows[r][i]), ' ');
    }
    std::cout << line << '\n';
    if (r == 0) {
      std::string rule;
      for (size_t i = 0; i < widths.size(); ++i)
        rule += (i ? "  " : "") + std::string(widths[i], '-');
      std::cout << rule << '\n';
    }
  }
  std::cout << rows.size() - 1 << " records\n";
  return kOk;
}

}  // namespace

int RunDataCommand(const std::string& path, const std::vector<std::string>& arguments) {
  if (path.empty()) {
    std::cerr << "larkspur: data needs a data file: --data FILE or LARKSPUR_DATA\n";
    return kUsage;
  }
  const std::string verb = arguments.empty() ? "" : arguments[0];
  const size_t count = arguments.size();
  // The counts include the verb: create needs 3, for the verb, the table and at least one field.
  bool usage_ok = (verb == "create" && count >= 3) || (verb == "import" && count == 3) ||
                  (verb == "export" && (count == 2 || count == 3)) ||
                  (verb == "show" && count <= 2);
  if (!usage_ok) {
    std::cerr << "larkspur: data takes: create TABLE FIELD..., import TABLE FILE.csv, "
                 "export TABLE [FILE.csv], show [TABLE]\n";
    return kUsage;
  }
  try {
    // Opened inside the try, so a DataError raised while opening is reported like the others.
    Session session(path);
    if (verb == "create") {
      std::vector<std::string> fields(arguments.begin() + 2, arguments.end());
      session.File().CreateTable(arguments[1], fields);
      return kOk;
    }
    if (verb == "import") {
      size_t imported = session.Import(arguments[1], arguments[2]);
      std::cerr << "larkspur: " << imported << " records imported into " << arguments[1] << '\n';
      return kOk;
    }
    if (verb == "export") {
      std::string table = session.UseTable(arguments[1]);
      if (count == 3) {
        session.Export(table, arguments[2]);
        return kOk;
      }
      std::cout << session.ExportText(table);
      return kOk;
    }
    return Show(session, count == 2 ? arguments[1] : "");
  } catch (const DataError& error) {
    std::cerr << "larkspur: " << error.what() << " (error " << error.code() << ")\n";
    return kFailed;
  }
}

}  // namespace larkspur_host
