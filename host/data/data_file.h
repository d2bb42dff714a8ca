// A data file: an SQLite database whose tables are the host's tables and whose columns are
// their fields. Each record is a row, known by its row id, in creation order.
//
// The file is opened in WAL mode: a write is one transaction, so a process killed mid-write
// leaves every committed record whole; readers never wait for a writer; two processes that
// write at once take turns, each waiting up to LARKSPUR_WAIT_LIMIT seconds for the other. The
// file and its journal are the user's only (0600).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/data/cell.h"
#include "host/data/sqlite_handles.h"

namespace larkspur_data {

using RecordId = int64_t;

class DataFile {
 public:
  // Opens the file, creating it when it does not exist. Throws DataError.
  explicit DataFile(const std::string& path);
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;

  const std::string& path() const { return path_; }

  // Tables in the order they were made; fields of a table in theirs. Names are matched
  // ignoring case; these give them as they were made.
  std::vector<std::string> Tables();
  const std::vector<std::string>& Fields(const std::string& table);
  // The table's name as made, or empty when there is none.
  std::string FindTable(const std::string& name);
  // The field's position in Fields(table), or -1.
  int FindField(const std::string& table, const std::string& field);

  // Makes the table with these fields, or adds those it lacks. Returns the table's name.
  std::string CreateTable(const std::string& table, const std::vector<std::string>& fields);

  std::vector<RecordId> RecordIds(const std::string& table);
  int64_t RecordCount(const std::string& table);
  // The record's fields in Fields(table) order; empty when it is gone.
  std::vector<Cell> Read(const std::string& table, RecordId id);
  // Several fields of many records at once, in the order of `ids` (for sorting and finding).
  std::unordered_map<RecordId, std::vector<Cell>> ReadColumns(const std::string& table,
                                                              const std::vector<int>& fields);

  // Writes a record in one transaction: a new one (id 0, the new id is returned) or the fields
  // of one that exists.
  RecordId Write(const std::string& table, RecordId id,
                 const std::vector<std::pair<int, Cell>>& fields);
  void Delete(const std::string& table, RecordId id);
  // Appends records in one transaction (an import): all or none. Returns their ids.
  std::vector<RecordId> Append(const std::string& table, const std::vector<int>& fields,
                               const std::vector<std::vector<Cell>>& rows);

  // A read-only query (ExecuteSQL): `arguments` bound to its "?" parameters. Throws DataError
  // (kErrorSql) for a query that is no single SELECT, or that SQLite refuses.
  std::vector<std::vector<Cell>> Select(const std::string& query,
                                        const std::vector<Cell>& arguments);

 private:
  sqlite3_stmt* Prepare(const std::string& sql);
  void Execute(const std::string& sql);
  void Fail(const std::string& what);
  void Begin();
  void Commit();
  void Rollback();
  void Refresh();

  std::string path_;
  Connection db_;
  std::unordered_map<std::string, Statement> statements_;
  // ExecuteSQL's queries, apart from the file's own statements so that a query never reuses one.
  std::unordered_map<std::string, Statement> queries_;
  // Tables and fields as last read from the schema.
  std::vector<std::string> tables_;
  std::unordered_map<std::string, std::vector<std::string>> fields_;
  uint32_t schema_version_ = ~0u;
};

// A name as an SQL identifier: in double quotes, a quote inside doubled.
std::string QuoteIdentifier(const std::string& name);

}  // namespace larkspur_data
