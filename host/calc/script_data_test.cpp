// Scripts over a data file: Table::Field, the record steps, found sets, ExecuteSQL, and what a
// failed script leaves of its records.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/calc/script_runner.h"
#include "host/calc/unicode_text.h"
#include "host/data/data_file.h"

namespace larkspur_calc {
namespace {

namespace fs = std::filesystem;

// The values are picked for the expected results below: "Cy, Jr" needs quotes because it holds the
// separator, ">10" matches 12.5 and 100, and "1...10" matches only Bob's 7.
constexpr const char* kCustomers =
    "Name,City,Amount\r\n"
    "Ann,Paris,12.5\r\n"
    "Bob,New York,7\r\n"
    "\"Cy, Jr\",Lyon,100\r\n";

class ScriptDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder of its own: other runs of these tests may share the machine.
    std::string pattern = (fs::temp_directory_path() / "larkspur_script_data_XXXXXX").string();
    // mkdtemp writes the folder's real name over the X's in this buffer, so the pattern must be
    // writable and is copied to folder_ only afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    // Each stream is a temporary that closes at the end of its statement, so the text is on disk
    // before an import reads it.
    std::ofstream(folder_ / "customers.csv") << kCustomers;
    std::ofstream(folder_ / "people.csv") << "First Name,Last Name\nAnn,Lee\n";
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Runs the steps as a script over a new data file that holds the customers: the script's
  // result, or "failed <code>".
  std::string Run(const std::string& steps) {
    std::string data_path = (folder_ / "records.db").string();
    // Every call starts from the three customers, whatever an earlier script did. The side files
    // go too, so that no leftover log is applied to the new database. Removing a file that does
    // not exist is not an error.
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(data_path + suffix);
    // Declared before the engine, which holds a pointer to it, and so destroyed after it. It is
    // gone when Run returns, and a test can then open records.db itself.
    larkspur_data::Session data(data_path);
    data.Import("Customers", (folder_ / "customers.csv").string());
    DirectFunctionCaller caller;
    std::ostringstream diagnostics;
    std::ostringstream out;
    Engine engine(caller, diagnostics);
    engine.set_data(&data);
    ScriptRunner runner(engine, out);
    std::string path = (folder_ / "steps.lks").string();
    std::ofstream(path) << steps;
    const ScriptFile* file = runner.Open(path);
    // Open gives null when the steps do not parse, so this prefix tells a script that was refused
    // from one that started and then failed.
    if (file == nullptr) return "unreadable: " + diagnostics.str();
    RunOutcome outcome = runner.Run(*file, file->scripts.front());
    // Fail in the runner stored the failed step's code in the engine, so a missing field reads as
    // "failed 102".
    if (!outcome.ok) return "failed " + std::to_string(engine.last_error());
    return Utf16ToUtf8(outcome.result.AsText());
  }

  fs::path folder_;
};

TEST_F(ScriptDataTest, RecordStepsAndFoundSets) {
  struct Case {
    const char* steps;
    const char* result;
  };
  // Some results join several values. "101Cy, Jr" is error 101 for a Next past the end, with the
  // last record still current and the script going on. "401|0|" is a find without matches, which
  // stops nothing but leaves no record to read a name from. "3/6" is a found set of just the
  // imported records in a table that now holds both lots. "Bob1" shows that an export writes only
  // the found set. "?83103" is "?", error 8310 and a count of 3: the DELETE removed nothing.
  const Case cases[] = {
      {"Exit Script [ Customers::Name & \"|\" & Get ( FoundCount ) & \"|\" & Get ( RecordNumber ) "
       "]",
       "Ann|3|1"},
      // A loop over the found set, leaving after the last record.
      {"Set Variable [ $names ; \"\" ]\n"
       "Go to Record/Request/Page [ First ]\n"
       "Loop\n"
       "  Set Variable [ $names ; $names & Customers::Name & \";\" ]\n"
       "  Go to Record/Request/Page [ Next ; Exit after last ]\n"
       "End Loop\n"
       "Exit Script [ $names & Get ( RecordNumber ) ]",
       "Ann;Bob;Cy, Jr;3"},
      {"Go to Record/Request/Page [ By Calculation: 1 + 1 ]\nExit Script [ Customers::Name ]",
       "Bob"},
      {"Go to Record/Request/Page [ Last ]\nGo to Record/Request/Page [ Next ]\n"
       "Exit Script [ Get ( LastError ) & Customers::Name ]",
       "101Cy, Jr"},
      // Numbers stay numbers; a new record is in the found set at once.
      {"Set Field [ Customers::Amount ; Customers::Amount * 2 ]\n"
       "New Record/Request\n"
       "Set Field [ Customers::Name ; \"Dee\" ]\n"
       "Commit Records/Requests\n"
       "Exit Script [ ExecuteSQL ( \"SELECT Amount FROM Customers WHERE Name = 'Ann'\" ; \"\" ; "
       "\"\" )"
       " & \"|\" & Get ( FoundCount ) & \"|\" & Get ( TotalRecordCount ) & \"|\" & Get ( "
       "RecordNumber ) ]",
       "25|4|4|4"},
      {"Perform Find [ Customers::Amount ; \">10\" ]\nExit Script [ Get ( FoundCount ) ]", "2"},
      {"Perform Find [ Customers::City ; \"york\" ; Customers::Amount ; \"1...10\" ]\n"
       "Exit Script [ Customers::Name ]",
       "Bob"},
      {"Perform Find [ Customers::City ; \"Tokyo\" ]\n"
       "Exit Script [ Get ( LastError ) & \"|\" & Get ( FoundCount ) & \"|\" & Customers::Name ]",
       "401|0|"},
      {"Perform Find [ Customers::City ; \"Tokyo\" ]\nShow All Records\nExit Script [ Get ( "
       "FoundCount ) ]",
       "3"},
      {"Sort Records [ Customers::Amount ; Descending ]\nExit Script [ Customers::Name ]",
       "Cy, Jr"},
      {"Sort Records [ Customers::Name ; Descending ]\nGo to Record/Request/Page [ Last ]\n"
       "Exit Script [ Customers::Name ]",
       "Ann"},
      {"Delete Record/Request\nExit Script [ Customers::Name & Get ( TotalRecordCount ) ]", "Bob2"},
      {"Import Records [ \"customers.csv\" ; Customers ]\n"
       "Exit Script [ Get ( FoundCount ) & \"/\" & Get ( TotalRecordCount ) ]",
       "3/6"},
      {"Perform Find [ Customers::Amount ; \"<10\" ]\nExport Records [ \"some.csv\" ; Customers ]\n"
       "Import Records [ \"some.csv\" ; Copies ]\nGo to Layout [ Copies ]\n"
       "Exit Script [ Copies::Name & Get ( TotalRecordCount ) ]",
       "Bob1"},
      // ExecuteSQL: separators, arguments as values, errors as "?".
      {"Exit Script [ ExecuteSQL ( \"SELECT Name, City FROM Customers WHERE Amount < ? ORDER BY "
       "Name\" ; \" - \" ; \"/\" ; 50 ) ]",
       "Ann - Paris/Bob - New York"},
      {"Exit Script [ ExecuteSQL ( \"SELECT count(*) FROM Customers WHERE Name = ?\" ; \"\" ; \"\" "
       "; "
       "\"Ann' OR 'a'='a\" ) ]",
       "0"},
      {"Exit Script [ ExecuteSQL ( \"DELETE FROM Customers\" ; \"\" ; \"\" ) & Get ( LastError ) & "
       "ExecuteSQL ( \"SELECT count(*) FROM Customers\" ; \"\" ; \"\" ) ]",
       "?83103"},
      // A field's name may hold blanks; an operator word ends it.
      {"Import Records [ \"people.csv\" ; People ]\n"
       "Set Field [ People::Last Name ; People::First Name & \" \" & People::Last Name ]\n"
       "Exit Script [ People::Last Name & \"|\" & ( People::First Name and 1 ) & \"|\" & "
       "People::First Name&\"!\" ]",
       "Ann Lee|0|Ann!"},  // "Ann" and 1 is false; no field "First Name and 1"
      // Failures: a missing field or table, Set Field without a current record.
      {"Exit Script [ Customers::Nope ]", "failed 102"},
      {"Exit Script [ Orders::Total ]", "failed 106"},
      {"Perform Find [ Customers::City ; \"Tokyo\" ]\nSet Field [ Customers::Name ; 1 ]",
       "failed 101"},
      {"Import Records [ \"missing.csv\" ; Customers ]", "failed 717"},
  };
  // All cases share this one expectation, so the steps are printed to tell which one failed.
  for (const Case& c : cases) EXPECT_EQ(Run(c.steps), c.result) << c.steps;
}

TEST_F(ScriptDataTest, AFailedScriptLeavesWhatWasCommittedAndNothingElse) {
  // "Kept" is committed by its own step. "Lost" is still being edited when the unknown field stops
  // the script with 102, and the runner then reverts it instead of committing.
  EXPECT_EQ(Run("New Record/Request\nSet Field [ Customers::Name ; \"Kept\" ]\n"
                "Commit Records/Requests\n"
                "New Record/Request\nSet Field [ Customers::Name ; \"Lost\" ]\n"
                "Set Variable [ $x ; Customers::Nope ]"),
            "failed 102");
  {
    // The block closes this file before the next Run deletes and rebuilds records.db.
    larkspur_data::DataFile file((folder_ / "records.db").string());
    // The names are joined by plain commas and "Cy, Jr" brings one of its own, so this text stands
    // for four records, not five.
    EXPECT_EQ(file.Select("SELECT group_concat(Name, ',') FROM Customers", {})[0][0].text,
              "Ann,Bob,Cy, Jr,Kept");
  }
  // A script that ends commits the record it was editing.
  EXPECT_EQ(Run("New Record/Request\nSet Field [ Customers::Name ; \"Last\" ]"), "");
  larkspur_data::DataFile again((folder_ / "records.db").string());
  // Run built the file anew, so "Kept" is gone: three imported customers and the one committed at
  // the script's end make 4.
  EXPECT_EQ(again.RecordCount("Customers"), 4);
}

TEST_F(ScriptDataTest, StepsThatCannotBeReadAreRefusedWithTheFile) {
  // Each of these is refused while the file is parsed, before any step runs. A mistake found only
  // at run time would give "failed" and a code instead.
  for (const char* bad : {"Set Field [ $x ; 1 ]", "Set Field [ Customers::Name ]",
                          "Go to Record/Request/Page [ Sideways ]",
                          "Perform Find [ Customers::Name ]", "Sort Records [ ]",
                          "Import Records [ \"x.csv\" ]", "Insert From URL [ 1 ; \"http://x\" ]"}) {
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // and leaves the wording of the diagnostics free.
    EXPECT_EQ(Run(bad).rfind("unreadable", 0), 0u) << bad;
  }
}

TEST_F(ScriptDataTest, DataFilesOfPlainText) {
  // Opening puts the file's id in $f, and the later steps pass it on. Closing ends that id though
  // $f still holds it, so the last write fails with 300.
  EXPECT_EQ(Run("Create Data File [ \"out.txt\" ]\nOpen Data File [ \"out.txt\" ; Target: $f ]\n"
                "Write to Data File [ File ID: $f ; Data source: \"one\" ; Append line feed ]\n"
                "Write to Data File [ File ID: $f ; Data source: Customers::Name ]\n"
                "Close Data File [ File ID: $f ]\n"
                "Write to Data File [ File ID: $f ; Data source: \"late\" ]"),
            "failed 300");
  std::ifstream in(folder_ / "out.txt");
  // The stream iterators keep blanks and line breaks as they are. The extra parentheses stop the
  // line from being read as a function declaration.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Only the first write asked for a line feed, so nothing follows "Ann", and the refused "late"
  // left no trace. The relative name was resolved to the script's folder.
  EXPECT_EQ(text, "one\nAnn");
}

// No set_data here, unlike in Run. The field reference must come back as a failed result whose
// message names the option that supplies a data file.
TEST_F(ScriptDataTest, WithoutADataFileTheStepsSaySo) {
  DirectFunctionCaller caller;
  std::ostringstream diagnostics;
  Engine engine(caller, diagnostics);
  EvaluationResult result = engine.Evaluate("Customers::Name");
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.message.find("--data"), std::string::npos) << result.message;
}

}  // namespace
}  // namespace larkspur_calc
