// The records a script works with: the data file (opened when first needed), and for each
// table a found set in its order with a current record, as the host keeps them. Edits of the
// current record are kept until it is committed (Commit Records, or moving to another record,
// which commits as the host does), and then written in one transaction.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/data/cell.h"
#include "host/data/data_file.h"

namespace larkspur_data {

enum class RecordMove { kFirst, kLast, kNext, kPrevious, kNumber };

struct SortKey {
  std::string field;
  bool descending = false;
};

struct FindCriterion {
  std::string field;
  std::string criterion;
};

class Session {
 public:
  // `path`: the data file; empty when none was given (a step that needs one fails).
  explicit Session(std::string path);
  ~Session();

  bool has_file() const { return !path_.empty(); }
  DataFile& File();

  // The table steps without a table name act on: the last one a step named, else the first
  // of the file. Throws DataError when the file has no tables.
  std::string CurrentTable();
  // Makes `table` the current one; its name as made. Throws when there is no such table.
  std::string UseTable(const std::string& table);

  // Table::Field of the current record: empty when the found set is empty. Throws for a table
  // or field the file lacks.
  Cell FieldValue(const std::string& table, const std::string& field);
  void SetField(const std::string& table, const std::string& field, Cell value);

  void NewRecord();
  void DeleteRecord();
  // False when the move would leave the found set (Next on the last record); the record stays.
  bool GoToRecord(RecordMove move, int64_t number = 0);
  // Writes the edits of the current record of every table. Throws DataError.
  void Commit();
  // Forgets edits not committed (a script that failed).
  void Revert();
  void ShowAll();
  // Requests are alternatives; the criteria of one request must all hold. Throws DataError
  // kErrorNoRecordsFound when nothing matches (the found set is then empty).
  void Find(const std::vector<std::vector<FindCriterion>>& requests);
  void Sort(const std::vector<SortKey>& keys);
  // Appends the records of a CSV file (its first row names the fields), making the table or
  // fields it lacks; the found set becomes the imported records. Returns how many.
  size_t Import(const std::string& table, const std::string& path);
  // The found set of `table` as CSV: a header of field names, then a row a record.
  std::string ExportText(const std::string& table, size_t* count = nullptr);
  // Writes it to a temporary file renamed into place. Returns how many records.
  size_t Export(const std::string& table, const std::string& path);

  int64_t FoundCount();
  int64_t RecordNumber();  // 0 when the found set is empty
  int64_t TotalRecordCount();

 private:
  struct TableState;
  TableState& State(const std::string& table);
  void Load(TableState& state);
  void CommitTable(TableState& state);
  const std::vector<Cell>& Current(TableState& state);

  std::string path_;
  std::unique_ptr<DataFile> file_;
  std::string current_table_;
  std::map<std::string, std::unique_ptr<TableState>> tables_;  // by lower-case name
};

// Writes `contents` to `path` through a temporary file beside it (0600), renamed into place,
// so that no reader sees half of it. Throws DataError.
void WriteWholeFile(const std::string& path, const std::string& contents);

}  // namespace larkspur_data
