#include "host/data/data_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/data/data_error.h"
#include "platform/system/settings.h"
#include "web/infra/ascii_case.h"

namespace larkspur_data {
namespace {

// ExecuteSQL's statements may only read: anything else is refused while they are prepared.
int OnlyReading(void*, int action, const char*, const char*, const char*, const char*) {
  switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
      return SQLITE_OK;
    default:
      return SQLITE_DENY;
  }
}

// A number cell as SQLite keeps numbers when that keeps its text: an integer, or a real that
// prints back the same; otherwise as text.
void BindCell(sqlite3_stmt* statement, int index, const Cell& cell) {
  if (cell.is_number() && !cell.text.empty()) {
    const char* text = cell.text.c_str();
    char* end = nullptr;
    errno = 0;
    long long whole = std::strtoll(text, &end, 10);
    if (*end == '\0' && errno == 0) {
      sqlite3_bind_int64(statement, index, whole);
      return;
    }
    double real = std::strtod(text, &end);
    char printed[40];
    std::snprintf(printed, sizeof printed, "%.15g", real);
    if (*end == '\0' && cell.text == printed) {
      sqlite3_bind_double(statement, index, real);
      return;
    }
  }
  if (cell.text.empty()) {
    sqlite3_bind_null(statement, index);
    return;
  }
  sqlite3_bind_text(statement, index, cell.text.data(), static_cast<int>(cell.text.size()),
                    SQLITE_TRANSIENT);
}

Cell ColumnCell(sqlite3_stmt* statement, int column) {
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
      return Cell::Number(std::to_string(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT: {
      char printed[40];
      std::snprintf(printed, sizeof printed, "%.15g", sqlite3_column_double(statement, column));
      return Cell::Number(printed);
    }
    case SQLITE_NULL:
      return Cell();
    default: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      return Cell::Text(
          text == nullptr ? "" : std::string(text, sqlite3_column_bytes(statement, column)));
    }
  }
}

// Resets a statement when it goes out of use, whichever way.
struct Reset {
  sqlite3_stmt* statement;
  ~Reset() {
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
  }
};

}  // namespace

bool IsPlainNumber(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  size_t digits = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  if (i == digits || (text[digits] == '0' && i - digits > 1)) return false;
  if (i == text.size()) return !(text[0] == '-' && text == "-0");
  if (text[i] != '.') return false;
  size_t fraction = ++i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  return i == text.size() && i > fraction && text.back() != '0';
}

std::string QuoteIdentifier(const std::string& name) {
  std::string quoted = "\"";
  for (char c : name) {
    if (c == '"') quoted.push_back('"');
    quoted.push_back(c);
  }
  quoted.push_back('"');
  return quoted;
}

DataFile::DataFile(const std::string& path) : path_(path) {
  // Made by us first, so that it is the user's only; SQLite gives its journal the same mode.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    throw DataError(kErrorFileCannotOpen,
                    "cannot open the data file " + path + ": " + std::strerror(errno));
  }
  ::close(fd);
  sqlite3* db = nullptr;
  int status =
      sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  db_.reset(db);
  if (status != SQLITE_OK) Fail("cannot open the data file " + path);
  long wait = settings::Milliseconds(settings::kWaitLimit);
  sqlite3_busy_timeout(db, wait == 0 || wait > INT_MAX ? INT_MAX : static_cast<int>(wait));
  Execute("PRAGMA journal_mode=WAL");
  // In WAL mode a commit is whole after a crash of the process at any point; NORMAL leaves
  // out the wait for the disk on each commit (only a power cut can lose the last ones).
  Execute("PRAGMA synchronous=NORMAL");
  Refresh();
}

void DataFile::Fail(const std::string& what) {
  int code = db_ ? sqlite3_errcode(db_.get()) : SQLITE_CANTOPEN;
  std::string message = what + ": " + (db_ ? sqlite3_errmsg(db_.get()) : "out of memory");
  if (code == SQLITE_BUSY || code == SQLITE_LOCKED) {
    throw DataError(kErrorFileBusy, what +
                                        ": another process kept the data file busy past the "
                                        "wait limit (LARKSPUR_WAIT_LIMIT)");
  }
  if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT) {
    throw DataError(kErrorFileCannotOpen, path_ + " is no data file: " + sqlite3_errmsg(db_.get()));
  }
  throw DataError(kErrorFileCannotOpen, message);
}

sqlite3_stmt* DataFile::Prepare(const std::string& sql) {
  auto found = statements_.find(sql);
  if (found != statements_.end()) return found->second.get();
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v3(db_.get(), sql.c_str(), static_cast<int>(sql.size()),
                         SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
    Fail("cannot prepare " + sql);
  }
  statements_.emplace(sql, Statement(statement));
  return statement;
}

void DataFile::Execute(const std::string& sql) {
  if (sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) Fail(sql);
}

void DataFile::Begin() {
  sqlite3_stmt* begin = Prepare("BEGIN IMMEDIATE");
  Reset reset{begin};
  if (sqlite3_step(begin) != SQLITE_DONE) Fail("cannot begin a transaction");
}

void DataFile::Commit() {
  sqlite3_stmt* commit = Prepare("COMMIT");
  Reset reset{commit};
  if (sqlite3_step(commit) != SQLITE_DONE) Fail("cannot commit");
}
void DataFile::Rollback() {
  if (!sqlite3_get_autocommit(db_.get()))
    sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void DataFile::Refresh() {
  tables_.clear();
  fields_.clear();
  sqlite3_stmt* list = Prepare(
      "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
      "ESCAPE '\\' ORDER BY rowid");
  Reset reset{list};
  while (sqlite3_step(list) == SQLITE_ROW) {
    tables_.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
  }
  for (const std::string& table : tables_) {
    sqlite3_stmt* info = nullptr;
    std::string sql = "PRAGMA table_info(" + QuoteIdentifier(table) + ")";
    if (sqlite3_prepare_v2(db_.get(), sql.c_str(), -1, &info, nullptr) != SQLITE_OK) Fail(sql);
    Statement owner(info);
    std::vector<std::string>& fields = fields_[web::infra::AsciiLowercase(table)];
    while (sqlite3_step(info) == SQLITE_ROW) {
      fields.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(info, 1)));
    }
  }
}

std::vector<std::string> DataFile::Tables() {
  Refresh();
  return tables_;
}

std::string DataFile::FindTable(const std::string& name) {
  std::string key = web::infra::AsciiLowercase(name);
  for (int pass = 0; pass < 2; ++pass) {
    for (const std::string& table : tables_) {
      if (web::infra::AsciiLowercase(table) == key) return table;
    }
    if (pass == 0) Refresh();  // another process may have made it
  }
  return "";
}

const std::vector<std::string>& DataFile::Fields(const std::string& table) {
  static const std::vector<std::string> kNone;
  auto found = fields_.find(web::infra::AsciiLowercase(table));
  return found == fields_.end() ? kNone : found->second;
}

int DataFile::FindField(const std::string& table, const std::string& field) {
  std::string key = web::infra::AsciiLowercase(field);
  for (int pass = 0; pass < 2; ++pass) {
    auto found = fields_.find(web::infra::AsciiLowercase(table));
    if (found != fields_.end()) {
      for (size_t i = 0; i < found->second.size(); ++i) {
        if (web::infra::AsciiLowercase(found->second[i]) == key) return static_cast<int>(i);
      }
    }
    if (pass == 0) Refresh();
  }
  return -1;
}

std::string DataFile::CreateTable(const std::string& table,
                                  const std::vector<std::string>& fields) {
  if (table.empty()) throw DataError(kErrorTableMissing, "a table needs a name");
  Begin();
  try {
    // Read again inside the transaction: another process may have made it meanwhile.
    Refresh();
    std::string name = table;
    for (const std::string& known : tables_) {
      if (web::infra::AsciiLowercase(known) == web::infra::AsciiLowercase(table)) name = known;
    }
    bool exists =
        name != table || std::find(tables_.begin(), tables_.end(), table) != tables_.end();
    std::vector<std::string> missing;
    for (const std::string& field : fields) {
      if (field.empty()) throw DataError(kErrorFieldMissing, "a field needs a name");
      bool known = false;
      for (const std::string& other :
           exists ? fields_[web::infra::AsciiLowercase(name)] : std::vector<std::string>()) {
        known = known || web::infra::AsciiLowercase(other) == web::infra::AsciiLowercase(field);
      }
      for (const std::string& other : missing)
        known = known || web::infra::AsciiLowercase(other) == web::infra::AsciiLowercase(field);
      if (!known) missing.push_back(field);
    }
    if (!exists) {
      if (missing.empty()) throw DataError(kErrorFieldMissing, "a new table needs a field");
      std::string sql = "CREATE TABLE " + QuoteIdentifier(name) + " (";
      for (size_t i = 0; i < missing.size(); ++i) {
        sql += (i == 0 ? "" : ", ") + QuoteIdentifier(missing[i]);
      }
      Execute(sql + ")");
    } else {
      for (const std::string& field : missing) {
        Execute("ALTER TABLE " + QuoteIdentifier(name) + " ADD COLUMN " + QuoteIdentifier(field));
      }
    }
    Commit();
    statements_.clear();
    queries_.clear();
    Refresh();
    return name;
  } catch (...) {
    Rollback();
    throw;
  }
}

std::vector<RecordId> DataFile::RecordIds(const std::string& table) {
  sqlite3_stmt* statement =
      Prepare("SELECT rowid FROM " + QuoteIdentifier(table) + " ORDER BY rowid");
  Reset reset{statement};
  std::vector<RecordId> ids;
  int status;
  while ((status = sqlite3_step(statement)) == SQLITE_ROW)
    ids.push_back(sqlite3_column_int64(statement, 0));
  if (status != SQLITE_DONE) Fail("cannot read " + table);
  return ids;
}

int64_t DataFile::RecordCount(const std::string& table) {
  sqlite3_stmt* statement = Prepare("SELECT count(*) FROM " + QuoteIdentifier(table));
  Reset reset{statement};
  if (sqlite3_step(statement) != SQLITE_ROW) Fail("cannot count " + table);
  return sqlite3_column_int64(statement, 0);
}

std::vector<Cell> DataFile::Read(const std::string& table, RecordId id) {
  sqlite3_stmt* statement = Prepare("SELECT * FROM " + QuoteIdentifier(table) + " WHERE rowid = ?");
  Reset reset{statement};
  sqlite3_bind_int64(statement, 1, id);
  std::vector<Cell> cells;
  int status = sqlite3_step(statement);
  if (status == SQLITE_ROW) {
    int columns = sqlite3_column_count(statement);
    cells.reserve(static_cast<size_t>(columns));
    for (int i = 0; i < columns; ++i) cells.push_back(ColumnCell(statement, i));
  } else if (status != SQLITE_DONE) {
    Fail("cannot read a record of " + table);
  }
  return cells;
}

std::unordered_map<RecordId, std::vector<Cell>> DataFile::ReadColumns(
    const std::string& table, const std::vector<int>& fields) {
  std::vector<std::string> names = Fields(table);
  std::string sql = "SELECT rowid";
  for (int field : fields) sql += ", " + QuoteIdentifier(names.at(static_cast<size_t>(field)));
  sqlite3_stmt* statement = Prepare(sql + " FROM " + QuoteIdentifier(table));
  Reset reset{statement};
  std::unordered_map<RecordId, std::vector<Cell>> rows;
  int status;
  while ((status = sqlite3_step(statement)) == SQLITE_ROW) {
    std::vector<Cell>& cells = rows[sqlite3_column_int64(statement, 0)];
    for (size_t i = 0; i < fields.size(); ++i)
      cells.push_back(ColumnCell(statement, static_cast<int>(i) + 1));
  }
  if (status != SQLITE_DONE) Fail("cannot read " + table);
  return rows;
}

RecordId DataFile::Write(const std::string& table, RecordId id,
                         const std::vector<std::pair<int, Cell>>& fields) {
  const std::vector<std::string>& names = Fields(table);
  Begin();
  try {
    if (id == 0) {
      // A new record: one INSERT of the fields it was given.
      std::string sql = "INSERT INTO " + QuoteIdentifier(table);
      if (fields.empty()) {
        sql += " DEFAULT VALUES";
      } else {
        std::string marks;
        for (size_t i = 0; i < fields.size(); ++i) {
          sql += (i == 0 ? " (" : ", ") +
                 QuoteIdentifier(names.at(static_cast<size_t>(fields[i].first)));
          marks += i == 0 ? "?" : ", ?";
        }
        sql += ") VALUES (" + marks + ")";
      }
      sqlite3_stmt* insert = Prepare(sql);
      Reset reset{insert};
      for (size_t i = 0; i < fields.size(); ++i)
        BindCell(insert, static_cast<int>(i) + 1, fields[i].second);
      if (sqlite3_step(insert) != SQLITE_DONE) Fail("cannot add a record to " + table);
      Commit();
      return sqlite3_last_insert_rowid(db_.get());
    }
    for (const auto& [field, cell] : fields) {
      sqlite3_stmt* update =
          Prepare("UPDATE " + QuoteIdentifier(table) + " SET " +
                  QuoteIdentifier(names.at(static_cast<size_t>(field))) + " = ? WHERE rowid = ?");
      Reset reset{update};
      BindCell(update, 1, cell);
      sqlite3_bind_int64(update, 2, id);
      if (sqlite3_step(update) != SQLITE_DONE) Fail("cannot write a record of " + table);
    }
    Commit();
  } catch (...) {
    Rollback();
    throw;
  }
  return id;
}

void DataFile::Delete(const std::string& table, RecordId id) {
  sqlite3_stmt* statement = Prepare("DELETE FROM " + QuoteIdentifier(table) + " WHERE rowid = ?");
  Reset reset{statement};
  sqlite3_bind_int64(statement, 1, id);
  if (sqlite3_step(statement) != SQLITE_DONE) Fail("cannot delete a record of " + table);
}

std::vector<RecordId> DataFile::Append(const std::string& table, const std::vector<int>& fields,
                                       const std::vector<std::vector<Cell>>& rows) {
  const std::vector<std::string>& names = Fields(table);
  std::string sql = "INSERT INTO " + QuoteIdentifier(table) + " (";
  std::string marks;
  for (size_t i = 0; i < fields.size(); ++i) {
    sql += (i == 0 ? "" : ", ") + QuoteIdentifier(names.at(static_cast<size_t>(fields[i])));
    marks += i == 0 ? "?" : ", ?";
  }
  sql += ") VALUES (" + marks + ")";
  if (fields.empty()) sql = "INSERT INTO " + QuoteIdentifier(table) + " DEFAULT VALUES";
  std::vector<RecordId> ids;
  ids.reserve(rows.size());
  Begin();
  try {
    sqlite3_stmt* insert = Prepare(sql);
    for (const std::vector<Cell>& row : rows) {
      Reset reset{insert};
      for (size_t i = 0; i < fields.size(); ++i) {
        BindCell(insert, static_cast<int>(i) + 1, i < row.size() ? row[i] : Cell());
      }
      if (sqlite3_step(insert) != SQLITE_DONE) Fail("cannot add a record to " + table);
      ids.push_back(sqlite3_last_insert_rowid(db_.get()));
    }
    Commit();
  } catch (...) {
    Rollback();
    throw;
  }
  return ids;
}

std::vector<std::vector<Cell>> DataFile::Select(const std::string& query,
                                                const std::vector<Cell>& arguments) {
  sqlite3_stmt* statement = nullptr;
  auto found = queries_.find(query);
  if (found != queries_.end()) {
    statement = found->second.get();
  } else {
    // Prepared with everything but reading refused: no writes, no ATTACH, no PRAGMA.
    sqlite3_set_authorizer(db_.get(), OnlyReading, nullptr);
    const char* tail = nullptr;
    int status = sqlite3_prepare_v3(db_.get(), query.c_str(), static_cast<int>(query.size()),
                                    SQLITE_PREPARE_PERSISTENT, &statement, &tail);
    sqlite3_set_authorizer(db_.get(), nullptr, nullptr);
    Statement owner(statement);
    if (status != SQLITE_OK) {
      throw DataError(kErrorSql,
                      std::string("the query was refused: ") + sqlite3_errmsg(db_.get()));
    }
    if (statement == nullptr) throw DataError(kErrorSql, "the query is empty");
    while (tail != nullptr &&
           (*tail == ' ' || *tail == ';' || *tail == '\n' || *tail == '\t' || *tail == '\r'))
      ++tail;
    if (tail != nullptr && *tail != '\0')
      throw DataError(kErrorSql, "the query holds more than one statement");
    if (!sqlite3_stmt_readonly(statement))
      throw DataError(kErrorSql, "a query may only read (SELECT)");
    queries_.emplace(query, std::move(owner));
  }
  Reset reset{statement};
  int parameters = sqlite3_bind_parameter_count(statement);
  if (static_cast<size_t>(parameters) != arguments.size()) {
    throw DataError(kErrorSql, "the query has " + std::to_string(parameters) +
                                   " ? parameters and " + std::to_string(arguments.size()) +
                                   " arguments were given");
  }
  for (size_t i = 0; i < arguments.size(); ++i)
    BindCell(statement, static_cast<int>(i) + 1, arguments[i]);
  std::vector<std::vector<Cell>> rows;
  int columns = sqlite3_column_count(statement);
  int status;
  while ((status = sqlite3_step(statement)) == SQLITE_ROW) {
    std::vector<Cell>& row = rows.emplace_back();
    row.reserve(static_cast<size_t>(columns));
    for (int i = 0; i < columns; ++i) row.push_back(ColumnCell(statement, i));
  }
  if (status != SQLITE_DONE) {
    throw DataError(kErrorSql, std::string("the query failed: ") + sqlite3_errmsg(db_.get()));
  }
  return rows;
}

}  // namespace larkspur_data
