// The script steps of records (Set Field, New Record/Request, Go to Record/Request/Page, Perform
// Find, Sort Records, Import and Export Records…), Insert From URL, and the steps that write
// plain text files (Create, Open, Write to and Close Data File).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "host/calc/data_values.h"
#include "host/calc/script_runner.h"
#include "host/calc/unicode_text.h"
#include "platform/net/fetcher.h"

namespace larkspur_calc {
namespace {

using larkspur_data::DataError;
using larkspur_data::RecordMove;

// A path a step names: relative ones are beside the running script.
std::string Resolve(const ScriptFile& file, const std::u16string& path) {
  // A relative name is joined to the folder of the running script: with the script at
  // "/a/b/run.txt", "out.csv" becomes "/a/b/out.csv". An absolute name, or a script with no path
  // of its own, leaves the name as written.
  std::filesystem::path named(Utf16ToUtf8(path));
  if (named.is_absolute() || file.path.empty()) return named.string();
  return (std::filesystem::path(file.path).parent_path() / named).string();
}

// Insert From URL's failures, with the host's code for a connection that failed.
constexpr int16_t kErrorConnection = 1631;

}  // namespace

// The map owns the descriptors of files the script opened but did not close, so they are released
// here.
ScriptRunner::~ScriptRunner() {
  for (const auto& [id, fd] : data_files_) ::close(fd);
}

// Works in two stages. Text file steps and Insert From URL return from the first switch, so they
// run without a session. The other kinds leave it through the default case and run inside
// DataCall, whose lambda hands back where the script goes on.
ScriptRunner::StepEnd ScriptRunner::RunDataStep(const ScriptFile& file, const ScriptStep& step,
                                                size_t pc) {
  using Kind = ScriptStep::Kind;
  size_t at = step.offset;
  // Steps of plain text files need no data file.
  switch (step.kind) {
    case Kind::kCreateDataFile: {
      std::string path = Resolve(file, Evaluate(*step.value).AsText());
      // An existing file is emptied, and the descriptor is closed again at once: creating a file
      // yields no file id, so a script has to open it before writing.
      int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (fd < 0) {
        throw CalcError(larkspur_data::kErrorFileCannotOpen,
                        "cannot create " + path + ": " + std::strerror(errno), at);
      }
      ::close(fd);
      return StepEnd::Next(pc + 1);
    }
    case Kind::kOpenDataFile: {
      std::string path = Resolve(file, Evaluate(*step.value).AsText());
      // Without O_CREAT a missing file is an error here, and O_APPEND puts each write at the end
      // of what the file already holds.
      int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
      if (fd < 0) {
        throw CalcError(larkspur_data::kErrorFileCannotOpen,
                        "cannot open " + path + ": " + std::strerror(errno), at);
      }
      // The script gets this counter's value, not the descriptor. The system may hand out a closed
      // descriptor's number again, while the counter moves on, so an old id does not come to mean
      // a newer file.
      int64_t id = next_file_id_++;
      data_files_[id] = fd;
      engine_.SetVariable(step.variable, Value::Number(Decimal::FromInt(id)));
      return StepEnd::Next(pc + 1);
    }
    case Kind::kWriteToDataFile:
    case Kind::kCloseDataFile: {
      // A number with no 64-bit integer form is treated like an id that was not handed out.
      auto id = Evaluate(*step.parameter).AsNumber().ToInt64();
      auto found = id ? data_files_.find(*id) : data_files_.end();
      if (found == data_files_.end()) {
        throw CalcError(300, "no data file is open with that file id", at);
      }
      if (step.kind == Kind::kCloseDataFile) {
        ::close(found->second);
        // Without the erase, the destructor would close the same descriptor a second time.
        data_files_.erase(found);
        return StepEnd::Next(pc + 1);
      }
      std::string text = Utf16ToUtf8(Evaluate(*step.value).AsText());
      if (step.line_feed) text.push_back('\n');
      // One write may take only part of the text: if 4 of 10 bytes go out, the next round sends
      // the remaining 6 from offset 4. An interrupted call is repeated, and empty text writes
      // nothing.
      for (size_t written = 0; written < text.size();) {
        ssize_t n = ::write(found->second, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
          throw CalcError(larkspur_data::kErrorFileCannotOpen,
                          std::string("cannot write: ") + std::strerror(errno), at);
        written += static_cast<size_t>(n);
      }
      return StepEnd::Next(pc + 1);
    }
    case Kind::kInsertFromUrl:
      InsertFromUrl(step);
      return StepEnd::Next(pc + 1);
    default:
      break;
  }
  larkspur_data::Session& data = engine_.Data(at);
  return DataCall(at, [&]() -> StepEnd {
    switch (step.kind) {
      case Kind::kSetField: {
        auto [table, field] = SplitFieldName(step.fields[0]);
        // Evaluated before UseTable below, so the calculation still runs with the table that was
        // current before this step.
        Value value = Evaluate(*step.value);
        data.SetField(table, field, ValueToCell(value));
        // A step that names a table works on it from then on, as on the host's layout.
        data.UseTable(table);
        break;
      }
      case Kind::kNewRecord:
        data.NewRecord();
        break;
      case Kind::kDeleteRecord:
        data.DeleteRecord();
        break;
      case Kind::kGoToRecord:
        return GoToRecord(step, pc);
      case Kind::kCommitRecords:
        data.Commit();
        break;
      case Kind::kShowAllRecords:
        data.ShowAll();
        break;
      case Kind::kGoToLayout:
        data.UseTable(Utf16ToUtf8(step.table));
        break;
      case Kind::kPerformFind: {
        std::vector<larkspur_data::FindCriterion> request;
        std::string table;
        for (size_t i = 0; i < step.fields.size(); ++i) {
          auto [name, field] = SplitFieldName(step.fields[i]);
          // The criteria carry bare field names, so the table is kept apart; with several fields,
          // the last one's table is used.
          table = name;
          request.push_back({field, Utf16ToUtf8(Evaluate(*step.values[i]).AsText())});
        }
        data.UseTable(table);
        try {
          data.Find({request});
          // Cleared on success, so that an error left by an earlier step is not taken for the
          // result of this find.
          engine_.set_last_error(0);
        } catch (const DataError& error) {
          // No records found is no failure of the script: Get ( LastError ) says so.
          if (error.code() != larkspur_data::kErrorNoRecordsFound) throw;
          engine_.set_last_error(error.code());
        }
        break;
      }
      case Kind::kSortRecords: {
        std::vector<larkspur_data::SortKey> keys;
        std::string table;
        for (size_t i = 0; i < step.fields.size(); ++i) {
          auto [name, field] = SplitFieldName(step.fields[i]);
          table = name;
          // Keys keep the order of the step's fields, each paired with the direction at the same
          // index.
          keys.push_back({field, step.descending[i]});
        }
        data.UseTable(table);
        data.Sort(keys);
        break;
      }
      case Kind::kImportRecords: {
        std::string path = Resolve(file, Evaluate(*step.value).AsText());
        data.Import(Utf16ToUtf8(step.table), path);
        break;
      }
      case Kind::kExportRecords: {
        std::string path = Resolve(file, Evaluate(*step.value).AsText());
        // UseTable also makes the exported table current for later steps; the import above only
        // passes its table's name.
        data.Export(data.UseTable(Utf16ToUtf8(step.table)), path);
        break;
      }
      default:
        break;
    }
    return StepEnd::Next(pc + 1);
  });
}

ScriptRunner::StepEnd ScriptRunner::GoToRecord(const ScriptStep& step, size_t pc) {
  larkspur_data::Session& data = engine_.Data(step.offset);
  auto move = static_cast<RecordMove>(step.move);
  int64_t number = 0;
  if (move == RecordMove::kNumber) {
    // The fraction is dropped, so 2.9 asks for record 2; a result that does not fit an integer
    // becomes 0.
    number = Evaluate(*step.value).AsNumber().Truncated(0).ToInt64().value_or(0);
  }
  if (data.GoToRecord(move, number)) {
    engine_.set_last_error(0);
    return StepEnd::Next(pc + 1);
  }
  // Past the end of the found set: Exit after last leaves the loop; otherwise the record
  // stays and Get ( LastError ) tells why.
  if (step.exit_after_last && step.jump != 0) return StepEnd::Next(step.jump);
  engine_.set_last_error(larkspur_data::kErrorRecordMissing);
  return StepEnd::Next(pc + 1);
}

void ScriptRunner::InsertFromUrl(const ScriptStep& step) {
  std::u16string url = Evaluate(*step.value).AsText();
  // Through the one fetch layer, with its limits (size, time, redirects, TLS verified).
  net::Fetcher fetcher;
  net::FetchRequest request;
  request.url = Utf16ToUtf8(url);
  request.kind = net::TransferKind::kDownload;
  net::FetchResponse response = fetcher.Fetch(request);
  // A status of 0 counts as success as long as the transfer itself succeeded; 399 passes and 404
  // fails.
  bool ok = response.status == S_OK && (response.http_status == 0 || response.http_status < 400);
  if (!ok) {
    std::string reason = response.error.empty()
                             ? "HTTP status " + std::to_string(response.http_status)
                             : response.error;
    throw CalcError(kErrorConnection, "Insert From URL: " + request.url + ": " + reason,
                    step.offset);
  }
  Value text = Value::Text(Utf8ToUtf16(response.body));
  // A variable takes precedence over a field, and returning here means that this form needs no
  // session.
  if (!step.variable.empty()) {
    engine_.SetVariable(step.variable, std::move(text));
    return;
  }
  larkspur_data::Session& data = engine_.Data(step.offset);
  auto [table, field] = SplitFieldName(step.fields[0]);
  // This step runs outside RunDataStep's DataCall, so the field write needs its own. The 0 only
  // gives the lambda a value to return.
  DataCall(step.offset, [&] {
    data.SetField(table, field, ValueToCell(text));
    return 0;
  });
}

}  // namespace larkspur_calc
