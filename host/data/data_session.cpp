/*
 * Keeps one user's working position over an SQLite data file: which table is current and, for each
 * table used, a found set, a current record and that record's pending edits. Calls go through
 * State(), which loads a table's record ids on first use, and File(), which opens the database on
 * first use. Field edits stay in memory until CommitTable writes them, and each operation that
 * moves, finds, sorts or exports commits first, because edits don't say which record they belong
 * to. A new record sits in the found set as id 0 until that write gives it a real id. CSV import
 * and export work on the same found sets.
 */
#include "host/data/data_session.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "host/data/csv.h"
#include "host/data/data_error.h"
#include "host/data/find_request.h"
#include "web/infra/ascii_case.h"

namespace larkspur_data {
namespace {

// The record a new record stands for in its found set until it is first written.
constexpr RecordId kUnwritten = 0;

}  // namespace

// What the session remembers about one table. At most one entry of found is kUnwritten, and it is
// the current one: NewRecord puts it last and makes it current, and whatever moves off it commits
// or removes it first.
struct Session::TableState {
  std::string name;
  bool loaded = false;
  std::vector<RecordId> found;
  size_t current = 0;  // index into found; meaningless when found is empty
  // Edits of the current record not yet written, by field position.
  std::vector<std::pair<int, Cell>> edits;
  // The current record's fields as read (for Table::Field), and whose they are.
  std::vector<Cell> cached;
  // -1 means nothing is cached. It can't be 0, since 0 is the id of a cached new record.
  RecordId cached_id = -1;

  bool has_record() const { return !found.empty(); }
  // Needs has_record(): with an empty found set there is nothing to index.
  RecordId current_id() const { return found[current]; }
};

Session::Session(std::string path) : path_(std::move(path)) {}

// Defined here because TableState is complete only in this file, and destroying the unique_ptrs in
// tables_ needs the complete type.
Session::~Session() = default;

// Opens the data file on first use, so a missing path or a failed open shows up at the first
// operation and not at construction. If opening throws, file_ stays null and the next call tries
// again.
DataFile& Session::File() {
  if (!file_) {
    if (path_.empty()) {
      throw DataError(kErrorFileCannotOpen,
                      "no data file: give one with --data FILE or LARKSPUR_DATA");
    }
    file_ = std::make_unique<DataFile>(path_);
  }
  return *file_;
}

// Until a table is chosen, the first one made in the file is taken and remembered.
std::string Session::CurrentTable() {
  if (current_table_.empty()) {
    std::vector<std::string> tables = File().Tables();
    if (tables.empty()) throw DataError(kErrorTableMissing, "the data file has no tables");
    current_table_ = tables.front();
  }
  return current_table_;
}

// Changes the current table only once the name is found. Edits pending in the table left behind
// are not written here; they wait in its own state for a later commit.
std::string Session::UseTable(const std::string& table) {
  std::string name = File().FindTable(table);
  if (name.empty()) throw DataError(kErrorTableMissing, "no table \"" + table + "\"");
  current_table_ = name;
  return name;
}

// Finds or makes the table's state. The key is lowercased so that "Items" and "ITEMS" share one
// found set and one set of edits. The name is looked up before anything is inserted, so an unknown
// table leaves no entry behind.
Session::TableState& Session::State(const std::string& table) {
  std::string key = web::infra::AsciiLowercase(table);
  auto found = tables_.find(key);
  if (found == tables_.end()) {
    std::string name = File().FindTable(table);
    if (name.empty()) throw DataError(kErrorTableMissing, "no table \"" + table + "\"");
    found = tables_.emplace(key, std::make_unique<TableState>()).first;
    found->second->name = name;
  }
  TableState& state = *found->second;
  if (!state.loaded) Load(state);
  return state;
}

// Makes every record found, in creation order, with the first one current. It leaves edits alone,
// so a caller with a table already in use must commit first, or they would attach to another
// record. loaded is set only after the ids are read, so a failed read is tried again.
void Session::Load(TableState& state) {
  state.found = File().RecordIds(state.name);
  state.current = 0;
  state.loaded = true;
  state.cached_id = -1;
}

// Returns the current record's stored cells, without pending edits, reading the file only when the
// cached id differs. Needs a current record.
const std::vector<Cell>& Session::Current(TableState& state) {
  RecordId id = state.current_id();
  if (state.cached_id != id) {
    state.cached = id == kUnwritten ? std::vector<Cell>() : File().Read(state.name, id);
    // A new record, or one no longer in the file, reads as no cells; resizing turns that into one
    // blank cell per field.
    state.cached.resize(File().Fields(state.name).size());
    state.cached_id = id;
  }
  return state.cached;
}

// A pending edit wins over the stored value, so a script reads back what it has just set. With no
// current record the result is an empty cell, where SetField throws.
Cell Session::FieldValue(const std::string& table, const std::string& field) {
  TableState& state = State(table);
  int position = File().FindField(state.name, field);
  if (position < 0) {
    throw DataError(kErrorFieldMissing, "no field \"" + field + "\" in " + state.name);
  }
  if (!state.has_record()) return Cell();
  for (auto it = state.edits.rbegin(); it != state.edits.rend(); ++it) {
    if (it->first == position) return it->second;
  }
  const std::vector<Cell>& cells = Current(state);
  return static_cast<size_t>(position) < cells.size() ? cells[static_cast<size_t>(position)]
                                                      : Cell();
}

void Session::SetField(const std::string& table, const std::string& field, Cell value) {
  TableState& state = State(table);
  int position = File().FindField(state.name, field);
  if (position < 0) {
    throw DataError(kErrorFieldMissing, "no field \"" + field + "\" in " + state.name);
  }
  if (!state.has_record()) {
    throw DataError(kErrorRecordMissing, "Set Field: " + state.name + " has no current record");
  }
  // Setting a field twice replaces the earlier edit, so a field has at most one entry and is
  // written once.
  for (auto& [at, cell] : state.edits) {
    if (at == position) {
      cell = std::move(value);
      return;
    }
  }
  state.edits.emplace_back(position, std::move(value));
}

void Session::CommitTable(TableState& state) {
  if (!state.has_record()) return;
  RecordId id = state.current_id();
  // An untouched record needs no write, but a new one is written even without edits, so that it
  // becomes a row and gets an id.
  if (state.edits.empty() && id != kUnwritten) return;
  // If this throws, the edits and the found set are unchanged and the commit can be tried again.
  RecordId written = File().Write(state.name, id, state.edits);
  // For a new record this replaces the 0 with the id just given; for an existing one the position
  // is kept.
  state.found[state.current] = written;
  // What was written is what the record now holds.
  if (state.cached_id == id) {
    for (auto& [at, cell] : state.edits) {
      if (static_cast<size_t>(at) < state.cached.size())
        state.cached[static_cast<size_t>(at)] = cell;
    }
    state.cached_id = written;
  }
  state.edits.clear();
}

// Each table's record is written in its own transaction. If one write throws, tables already
// written stay written.
void Session::Commit() {
  for (auto& [key, state] : tables_) CommitTable(*state);
}

void Session::Revert() {
  for (auto& [key, state] : tables_) {
    state->edits.clear();
    // A new record never written leaves its found set.
    auto& found = state->found;
    // One search is enough, as a table has at most one unwritten record. Removing it makes the
    // first record of the found set current.
    auto unwritten = std::find(found.begin(), found.end(), kUnwritten);
    if (unwritten != found.end()) {
      found.erase(unwritten);
      state->current = 0;
    }
    state->cached_id = -1;
  }
}

void Session::NewRecord() {
  TableState& state = State(CurrentTable());
  // The record being left must be written before current moves. This also gives an earlier new
  // record its id, so a second 0 can't enter the found set.
  CommitTable(state);
  state.found.push_back(kUnwritten);
  state.current = state.found.size() - 1;
  state.cached.assign(File().Fields(state.name).size(), Cell());
  state.cached_id = kUnwritten;
}

void Session::DeleteRecord() {
  TableState& state = State(CurrentTable());
  if (!state.has_record())
    throw DataError(kErrorRecordMissing, state.name + " has no current record");
  RecordId id = state.current_id();
  // Dropped before the position passes to a neighbour, which would otherwise inherit them. A
  // record never written has no row, so it only leaves the found set.
  state.edits.clear();
  if (id != kUnwritten) File().Delete(state.name, id);
  state.found.erase(state.found.begin() + static_cast<std::ptrdiff_t>(state.current));
  // The record after it becomes current; after the last one, the one before.
  if (state.current >= state.found.size() && state.current > 0) --state.current;
  state.cached_id = -1;
}

// Returns false, with the position unchanged, when there is no such record. The current record's
// edits are written even then, since the commit comes before the move is checked.
bool Session::GoToRecord(RecordMove move, int64_t number) {
  TableState& state = State(CurrentTable());
  if (!state.has_record())
    throw DataError(kErrorRecordMissing, state.name + ": no records in the found set");
  CommitTable(state);
  size_t last = state.found.size() - 1;
  switch (move) {
    case RecordMove::kFirst:
      state.current = 0;
      return true;
    case RecordMove::kLast:
      state.current = last;
      return true;
    case RecordMove::kNext:
      if (state.current >= last) return false;
      ++state.current;
      return true;
    case RecordMove::kPrevious:
      if (state.current == 0) return false;
      --state.current;
      return true;
    case RecordMove::kNumber:
      // Record numbers start at 1: in a found set of 5, number 3 gives index 2, while 0 and 6 are
      // refused.
      if (number < 1 || static_cast<size_t>(number) > state.found.size()) return false;
      state.current = static_cast<size_t>(number - 1);
      return true;
  }
  return true;
}

void Session::ShowAll() {
  TableState& state = State(CurrentTable());
  // Without this, a new record would be lost, as the reload takes only ids that are in the file.
  CommitTable(state);
  Load(state);
}

// Searches the whole table, not the present found set. A record matches when it meets all criteria
// of at least one request. An unknown field throws before the found set changes; a find without
// matches throws after, leaving it empty.
void Session::Find(const std::vector<std::vector<FindCriterion>>& requests) {
  TableState& state = State(CurrentTable());
  CommitTable(state);
  std::vector<int> fields;
  std::vector<std::vector<std::pair<size_t, std::string>>> resolved;
  for (const auto& request : requests) {
    auto& criteria = resolved.emplace_back();
    for (const FindCriterion& criterion : request) {
      int position = File().FindField(state.name, criterion.field);
      if (position < 0) {
        throw DataError(kErrorFieldMissing,
                        "no field \"" + criterion.field + "\" in " + state.name);
      }
      auto known = std::find(fields.begin(), fields.end(), position);
      // The criterion's column within the rows read, not its position in the table. A field used
      // twice is read once: positions 4, 2, 4 give fields {4, 2} and columns 0, 1, 0. It is worked
      // out before push_back, which may invalidate the iterator.
      size_t column = static_cast<size_t>(known - fields.begin());
      if (known == fields.end()) fields.push_back(position);
      criteria.emplace_back(column, criterion.criterion);
    }
  }
  auto rows = File().ReadColumns(state.name, fields);
  std::vector<RecordId> found;
  // The rows come in an unordered map, so the ids are walked separately to keep creation order.
  for (RecordId id : File().RecordIds(state.name)) {
    const std::vector<Cell>& cells = rows[id];
    bool any = std::any_of(resolved.begin(), resolved.end(), [&](const auto& criteria) {
      return std::all_of(criteria.begin(), criteria.end(), [&](const auto& criterion) {
        return MatchesCriterion(cells[criterion.first], criterion.second);
      });
    });
    if (any) found.push_back(id);
  }
  state.found = std::move(found);
  state.current = 0;
  state.cached_id = -1;
  if (state.found.empty())
    throw DataError(kErrorNoRecordsFound, "no records match the find request");
}

// Reorders the found set without changing which records are in it. The columns are read in key
// order, so cell i of a row belongs to keys[i]; later keys count only where earlier ones are
// equal.
void Session::Sort(const std::vector<SortKey>& keys) {
  TableState& state = State(CurrentTable());
  CommitTable(state);
  std::vector<int> fields;
  for (const SortKey& key : keys) {
    int position = File().FindField(state.name, key.field);
    if (position < 0)
      throw DataError(kErrorFieldMissing, "no field \"" + key.field + "\" in " + state.name);
    fields.push_back(position);
  }
  auto rows = File().ReadColumns(state.name, fields);
  RecordId current = state.has_record() ? state.current_id() : -1;
  std::stable_sort(state.found.begin(), state.found.end(), [&](RecordId a, RecordId b) {
    const std::vector<Cell>& x = rows[a];
    const std::vector<Cell>& y = rows[b];
    for (size_t i = 0; i < keys.size(); ++i) {
      int order = CompareCells(x[i], y[i]);
      if (order != 0) return keys[i].descending ? order > 0 : order < 0;
    }
    // Equal on all keys: neither goes first, and the stable sort keeps the order they had.
    return false;
  });
  // The first record of the sorted set is current, as after a sort in the host.
  (void)current;
  state.current = 0;
  state.cached_id = -1;
}

// Appends a CSV file's records to a table, making the table or its lacking fields from the header,
// and leaves the imported records as the found set of what is now the current table. Returns how
// many were added.
size_t Session::Import(const std::string& table, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw DataError(kErrorBadFile, "cannot read " + path + ": " + std::strerror(errno));
  std::ostringstream text;
  text << in.rdbuf();
  std::vector<CsvRow> rows = ParseCsv(text.str());
  if (rows.empty()) throw DataError(kErrorBadFile, path + " holds no header row");
  const CsvRow& header = rows.front();
  for (const std::string& name : header) {
    if (name.empty()) throw DataError(kErrorBadFile, path + ": a column of the header has no name");
  }
  // The whole file is read and checked before the table changes.
  std::vector<std::vector<Cell>> cells;
  cells.reserve(rows.size() - 1);
  // Row 0 is the header, so r is also the record's number in the message: the first data row is
  // record 1. Rows shorter than the header are let through.
  for (size_t r = 1; r < rows.size(); ++r) {
    if (rows[r].size() > header.size()) {
      throw DataError(kErrorBadFile, path + ": record " + std::to_string(r) + " has " +
                                         std::to_string(rows[r].size()) + " fields, the header " +
                                         std::to_string(header.size()));
    }
    std::vector<Cell>& row = cells.emplace_back();
    for (std::string& value : rows[r]) {
      bool number = IsPlainNumber(value);
      row.push_back(number ? Cell::Number(std::move(value)) : Cell::Text(std::move(value)));
    }
  }
  // Written first because the target table's found set and position are replaced below, and edits
  // still pending there would land on an imported record.
  for (auto& [key, state] : tables_) CommitTable(*state);
  std::string name = File().CreateTable(table, header);
  std::vector<int> fields;
  // Columns are matched by name, not by place: for a table with fields Name, City and a header
  // City, Name, this gives {1, 0}.
  for (const std::string& field : header) fields.push_back(File().FindField(name, field));
  std::vector<RecordId> ids = File().Append(name, fields, cells);
  TableState& state = State(name);
  state.found = ids;
  state.current = 0;
  // Forces a fresh read, since the table may have gained fields as well as records.
  state.cached_id = -1;
  current_table_ = name;
  return ids.size();
}

// The text is built in full before the path is touched, so a failure in reading leaves an existing
// file as it was.
size_t Session::Export(const std::string& table, const std::string& path) {
  size_t count = 0;
  WriteWholeFile(path, ExportText(table, &count));
  return count;
}

// Gives the found set in its current order, so an earlier find or sort shapes the output, under a
// header of all field names. Committing first gives a new record the id by which its row is looked
// up. exported may be null.
std::string Session::ExportText(const std::string& table, size_t* exported) {
  TableState& state = State(table);
  CommitTable(state);
  std::vector<std::string> names = File().Fields(state.name);
  std::vector<int> fields;
  for (size_t i = 0; i < names.size(); ++i) fields.push_back(static_cast<int>(i));
  auto rows = File().ReadColumns(state.name, fields);
  std::string out = CsvLine(names);
  size_t count = 0;
  for (RecordId id : state.found) {
    auto row = rows.find(id);
    if (row == rows.end()) continue;  // deleted by another process meanwhile
    CsvRow line;
    for (const Cell& cell : row->second) line.push_back(cell.text);
    out += CsvLine(line);
    ++count;
  }
  if (exported != nullptr) *exported = count;
  return out;
}

int64_t Session::FoundCount() {
  TableState& state = State(CurrentTable());
  return static_cast<int64_t>(state.found.size());
}

// Counts from 1; 0 means there is no current record.
int64_t Session::RecordNumber() {
  TableState& state = State(CurrentTable());
  return state.has_record() ? static_cast<int64_t>(state.current) + 1 : 0;
}

int64_t Session::TotalRecordCount() {
  TableState& state = State(CurrentTable());
  // A new record has no row yet, so it is added to the file's count: 10 rows and one new record
  // give 11.
  int64_t unwritten = std::count(state.found.begin(), state.found.end(), kUnwritten);
  return File().RecordCount(state.name) + unwritten;
}

// Writes to a temporary file beside the target and renames it into place, so readers of path see
// the old contents or the new, not a part. The process id keeps two processes from sharing a
// temporary.
void WriteWholeFile(const std::string& path, const std::string& contents) {
  std::string temporary = path + ".partial-" + std::to_string(::getpid());
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0)
    throw DataError(kErrorFileCannotOpen, "cannot write " + path + ": " + std::strerror(errno));
  size_t written = 0;
  // write may take only part of the data, so the loop goes on from what was accepted; a call
  // interrupted by a signal is repeated.
  while (written < contents.size()) {
    ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Kept at once, because close and unlink can overwrite errno before the message is built.
      int error = errno;
      ::close(fd);
      ::unlink(temporary.c_str());
      throw DataError(kErrorFileCannotOpen, "cannot write " + path + ": " + std::strerror(error));
    }
    written += static_cast<size_t>(n);
  }
  // The order matters: the data is flushed to disk before the rename gives it the final name, so a
  // crash doesn't leave that name on unwritten contents.
  if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
    int error = errno;
    ::unlink(temporary.c_str());
    throw DataError(kErrorFileCannotOpen, "cannot write " + path + ": " + std::strerror(error));
  }
}

}  // namespace larkspur_data
