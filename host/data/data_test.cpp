// The data layer: CSV, find criteria, the data file's records and its read-only queries, found
// sets and the current record, and what a second process sees.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/data/csv.h"
#include "host/data/data_error.h"
#include "host/data/data_file.h"
#include "host/data/data_session.h"
#include "host/data/find_request.h"

namespace larkspur_data {
namespace {

namespace fs = std::filesystem;

// Each text is parsed, its rows are written with CsvLine, and the result is parsed again. Reader
// and writer must therefore agree even where the input form (LF alone, a byte order mark, no last
// line break) is not one the writer makes.
TEST(CsvTest, ReadsRecordsAsRfc4180WritesThem) {
  struct Case {
    const char* text;
    std::vector<CsvRow> rows;
  };
  const Case cases[] = {
      {"a,b\r\n1,2\r\n", {{"a", "b"}, {"1", "2"}}},
      {"a,b\n1,2", {{"a", "b"}, {"1", "2"}}},  // LF alone; no line break at the end
      {"\xEF\xBB\xBFname\n\"x, y\"\n", {{"name"}, {"x, y"}}},
      {"\"say \"\"hi\"\"\",\"two\nlines\"\r\n", {{"say \"hi\"", "two\nlines"}}},
      {"a,,\"\"\n", {{"a", "", ""}}},
      {"a\n\nb\n", {{"a"}, {"b"}}},  // a blank line holds no record
      {"é,ü\n", {{"é", "ü"}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseCsv(c.text), c.rows) << c.text;
    // What is written reads back the same.
    std::string written;
    for (const CsvRow& row : c.rows) written += CsvLine(row);
    EXPECT_EQ(ParseCsv(written), c.rows) << written;
  }
  // A space inside a value needs no quotes, but a leading space, a quote or a comma does. A quote
  // within is doubled, so q" is written as "q""".
  EXPECT_EQ(CsvLine({"a b", " lead", "q\"", "x,y"}), "a b,\" lead\",\"q\"\"\",\"x,y\"\r\n");
  for (const char* bad : {"a,\"open\nnever closed", "\"x\"y,z\n"}) {
    try {
      ParseCsv(bad);
      ADD_FAILURE() << bad;
    } catch (const DataError& error) {
      EXPECT_EQ(error.code(), kErrorBadFile);
      EXPECT_NE(std::string(error.what()).find("line 1"), std::string::npos) << error.what();
    }
  }
}

TEST(FindCriterionTest, MatchesAsFindRequestsRead) {
  struct Case {
    const char* value;
    const char* criterion;
    bool matches;
  };
  // Words of a criterion are looked up in any order: "smi ann" finds "Ann Smith", while "smi bob"
  // fails because one of its words is missing.
  const Case cases[] = {
      {"New York", "new", true},
      {"New York", "york", true},
      {"New York", "ork", false},
      {"Newark", "new", true},
      {"Newark", "=new", false},
      {"New York", "=new", true},
      {"New York", "==new york", true},
      {"New York", "==new", false},
      {"", "=", true},
      {"x", "=", false},
      {"x", "*", true},
      {"", "*", false},
      {"Smith", "sm*th", true},
      {"Smyth", "sm@th", true},
      {"Smooth", "sm@th", false},
      {"12", ">9", true},  // as numbers
      {"12", "<9", false},
      {"abc", "<abd", true},
      {"5", "1...10", true},
      {"50", "1…10", false},
      {"5", "5", true},
      {"5.0", "5", true},
      {"15", "5", false},
      {"", ">0", false},
      {"Ann Smith", "smi ann", true},
      {"Ann Smith", "smi bob", false},
      {"1/10/2026", ">1/9/2026", true},  // as dates, not as texts
      {"12/1/2025", "1/1/2026...12/31/2026", false},
      {"3/5/2026 14:00:00", "<3/5/2026 9:00:00", false},
      {"1/10/2026", "1/1/2026", false},
      {"1/1/2026", "1/1/2026", true},
  };
  // Cell::Text is used even for "12", so matching as numbers or dates must come from what the text
  // holds, not from the kind of the cell.
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesCriterion(Cell::Text(c.value), c.criterion), c.matches)
        << c.value << " / " << c.criterion;
  }
}

// A negative result puts the first argument first. Most pairs would come out the other way by
// plain bytes: "9" is above "10", "abc" above "ABD", and "1/2/2026" above "1/10/2026".
TEST(CompareCellsTest, NumbersThenTextsDatesAsDatesEmptyLast) {
  auto text = [](const char* value) { return Cell::Text(value); };
  EXPECT_LT(CompareCells(text("9"), text("10")), 0);
  EXPECT_LT(CompareCells(text("10"), text("abc")), 0);
  EXPECT_LT(CompareCells(text("abc"), text("ABD")), 0);
  EXPECT_LT(CompareCells(text("1/2/2026"), text("1/10/2026")), 0);
  EXPECT_LT(CompareCells(text("12/31/2025"), text("1/1/2026")), 0);
  EXPECT_LT(CompareCells(text("zzz"), text("")), 0);
}

// A text such as "012" or "1.50" would come back as 12 or 1.5 if kept as a number, so it must stay
// a text. The import test below relies on this for the zip code 00123.
TEST(CellTest, PlainNumbersAreThoseThatReadBackAsWritten) {
  for (const char* yes : {"0", "12", "-3", "12.5", "-0.25"}) EXPECT_TRUE(IsPlainNumber(yes)) << yes;
  for (const char* no : {"", "012", "1.50", "+1", "1e5", "-0", "1.", ".5", "12a", "00123"}) {
    EXPECT_FALSE(IsPlainNumber(no)) << no;
  }
}

// Gives each test a new folder of its own. path_ only names the data file: nothing is there until
// a test opens a DataFile or Session on it.
class DataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X's with the name it picked, so this must be a writable array and
    // not a pointer to a literal.
    char folder[] = "/tmp/larkspur-data-test-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    path_ = folder_ + "/records.db";
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string Write(const std::string& name, const std::string& text) {
    std::string path = folder_ + "/" + name;
    // Binary mode keeps line breaks as given. The stream is a temporary, closed at the end of this
    // statement, so the file is complete when its path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string folder_;
  std::string path_;
};

TEST_F(DataTest, TheFileIsTheUsersOnlyAndKeepsTablesAndFieldsInTheirOrder) {
  DataFile file(path_);
  struct stat info {};
  // The constructor alone must have made the file, with its permissions already set, before any
  // table is added.
  ASSERT_EQ(stat(path_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(file.CreateTable("Zeta", {"b", "a"}), "Zeta");
  file.CreateTable("alpha", {"x"});
  // Creating a known table again only adds the fields it lacks: "A" is taken as the existing "a",
  // so just "c" goes to the end. The answer is the spelling first used, "Zeta".
  EXPECT_EQ(file.CreateTable("ZETA", {"A", "c"}), "Zeta");  // known ones ignore case
  EXPECT_EQ(file.Tables(), (std::vector<std::string>{"Zeta", "alpha"}));
  EXPECT_EQ(file.Fields("Zeta"), (std::vector<std::string>{"b", "a", "c"}));
  // Names are identifiers, never SQL: a quote in one is a quote.
  file.CreateTable("odd \"name\"; DROP TABLE alpha", {"f\"g"});
  EXPECT_EQ(file.Tables().size(), 3u);
  EXPECT_EQ(file.FindField("odd \"name\"; DROP TABLE alpha", "F\"G"), 0);
}

TEST_F(DataTest, QueriesOnlyReadAndTakeTheirArgumentsAsValues) {
  DataFile file(path_);
  file.CreateTable("People", {"Name", "Age"});
  // {0, 1} are field positions: the first value of each row goes to Name, the second to Age.
  file.Append("People", {0, 1},
              {{Cell::Text("Ann"), Cell::Number("31")}, {Cell::Text("Bob"), Cell::Number("7")}});
  // Both ages pass only when compared as numbers. As texts, "31" sorts before "5" and Ann would be
  // lost.
  auto rows =
      file.Select("SELECT Name FROM People WHERE Age > ? ORDER BY Name", {Cell::Number("5")});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1][0].text, "Bob");
  // An argument that looks like SQL is only a value.
  EXPECT_TRUE(
      file.Select("SELECT Name FROM People WHERE Name = ?", {Cell::Text("x' OR '1'='1")}).empty());
  // The list holds plain writes, a write behind a harmless SELECT, statements that reach beyond
  // the records, an unknown table, an empty text and a parameter left without its argument. They
  // must all fail with the same code.
  for (const char* refused :
       {"DELETE FROM People", "UPDATE People SET Age = 0", "DROP TABLE People",
        "SELECT 1; DELETE FROM People", "ATTACH DATABASE '/tmp/x.db' AS x", "PRAGMA journal_mode",
        "INSERT INTO People VALUES ('Eve', 1)", "SELECT * FROM Nowhere", "", "SELECT ?"}) {
    try {
      file.Select(refused, {});
      ADD_FAILURE() << refused;
    } catch (const DataError& error) {
      EXPECT_EQ(error.code(), kErrorSql) << refused;
    }
  }
  // The count shows that the DELETE behind "SELECT 1;" did not run either before the refusal.
  EXPECT_EQ(file.RecordCount("People"), 2);
  // Numbers come back as numbers, a text as it was kept.
  rows = file.Select("SELECT Age, Age / 2.0, Name FROM People WHERE Name = ?", {Cell::Text("Bob")});
  EXPECT_TRUE(rows[0][0].is_number());
  EXPECT_EQ(rows[0][1].text, "3.5");
  EXPECT_FALSE(rows[0][2].is_number());
}

// One session runs through the whole test, so the order of the blocks matters: the counts and
// current records expected further down rest on the edits, commits and finds made above them.
TEST_F(DataTest, FoundSetsCurrentRecordsAndEditsKeptUntilCommitted) {
  std::string csv = Write("people.csv",
                          "Name,City,Zip\nAnn,Paris,00123\nBob,New York,10001\n"
                          "Cy,Lyon,69001\n");
  Session session(path_);
  EXPECT_EQ(session.Import("People", csv), 3u);
  EXPECT_EQ(session.CurrentTable(), "People");
  EXPECT_EQ(session.FieldValue("people", "name").text, "Ann");
  // A zip code keeps its zeros; a plain number is kept as a number.
  EXPECT_EQ(session.FieldValue("People", "Zip").text, "00123");
  EXPECT_FALSE(session.FieldValue("People", "Zip").is_number());
  ASSERT_TRUE(session.GoToRecord(RecordMove::kNext));
  EXPECT_TRUE(session.FieldValue("People", "Zip").is_number());
  EXPECT_TRUE(session.GoToRecord(RecordMove::kLast));
  EXPECT_FALSE(session.GoToRecord(RecordMove::kNext));  // stays on the last
  EXPECT_EQ(session.RecordNumber(), 3);

  // An edit is seen at once, written when committed.
  session.SetField("People", "City", Cell::Text("Nice"));
  EXPECT_EQ(session.FieldValue("People", "City").text, "Nice");
  // A second DataFile on the same path sees only what was written, so it still reads Lyon while
  // the session already shows Nice.
  EXPECT_EQ(DataFile(path_).Select("SELECT City FROM People WHERE Name = 'Cy'", {})[0][0].text,
            "Lyon");
  session.GoToRecord(RecordMove::kFirst);  // moving on commits
  EXPECT_EQ(DataFile(path_).Select("SELECT City FROM People WHERE Name = 'Cy'", {})[0][0].text,
            "Nice");

  // A new record not committed is forgotten by Revert; committed it stays.
  session.NewRecord();
  session.SetField("People", "Name", Cell::Text("Dee"));
  // The new record counts in the found set and in the total, 4 each, before it is committed.
  EXPECT_EQ(session.FoundCount(), 4);
  EXPECT_EQ(session.TotalRecordCount(), 4);
  session.Revert();
  EXPECT_EQ(session.FoundCount(), 3);
  EXPECT_EQ(DataFile(path_).RecordCount("People"), 3);
  session.NewRecord();
  session.SetField("People", "Name", Cell::Text("Dee"));
  session.Commit();
  EXPECT_EQ(DataFile(path_).RecordCount("People"), 4);

  // Dee was given no city, so "new" finds Bob's New York alone.
  session.Find({{{"City", "new"}}});
  EXPECT_EQ(session.FoundCount(), 1);
  EXPECT_EQ(session.FieldValue("People", "Name").text, "Bob");
  try {
    session.Find({{{"City", "Tokyo"}}});
    ADD_FAILURE();
  } catch (const DataError& error) {
    EXPECT_EQ(error.code(), kErrorNoRecordsFound);
  }
  // A find without a match leaves an empty found set and does not bring back the former one.
  // Reading a field then gives an empty text, but setting one throws, as there is no record to
  // hold the edit.
  EXPECT_EQ(session.FoundCount(), 0);
  EXPECT_EQ(session.FieldValue("People", "Name").text, "");  // no current record
  EXPECT_THROW(session.SetField("People", "Name", Cell::Text("x")), DataError);
  session.ShowAll();
  // Descending by name gives Dee, Cy, Bob, Ann, and the first of them becomes the current record.
  // Deleting it makes the next in that order, Cy, current.
  session.Sort({{"Name", true}});
  EXPECT_EQ(session.FieldValue("People", "Name").text, "Dee");
  session.DeleteRecord();
  EXPECT_EQ(session.FieldValue("People", "Name").text, "Cy");
  EXPECT_EQ(session.TotalRecordCount(), 3);

  std::string out = folder_ + "/out.csv";
  EXPECT_EQ(session.Export("People", out), 3u);
  // The export follows the sorted found set, not the order of import. It carries the committed
  // Nice and the zeros of 00123.
  EXPECT_EQ(Read(out),
            "Name,City,Zip\r\nCy,Nice,69001\r\nBob,New York,10001\r\nAnn,Paris,00123\r\n");
  EXPECT_THROW(session.FieldValue("People", "Nope"), DataError);
  EXPECT_THROW(session.UseTable("Nope"), DataError);
}

TEST_F(DataTest, ABadImportAddsNothing) {
  Session session(path_);
  session.Import("T", Write("good.csv", "a,b\n1,2\n"));
  // In turn: a row with more values than the header, a quote left open, and a field without a
  // name. The first text has a good row before the bad one, so the count below also shows that no
  // part of a failed import stays.
  for (const char* bad : {"a,b\n1,2\n3,4,5\n", "a,b\n\"open\n", ",b\n1,2\n"}) {
    EXPECT_THROW(session.Import("T", Write("bad.csv", bad)), DataError) << bad;
  }
  EXPECT_EQ(DataFile(path_).RecordCount("T"), 1);
  EXPECT_THROW(session.Import("T", folder_ + "/missing.csv"), DataError);
}

// Two processes appending to one file at once lose no record: each write waits its turn.
TEST_F(DataTest, TwoProcessesAppendingLoseNothing) {
  // The temporary DataFile is gone before the fork, so the children inherit no open handle from
  // it. Each child opens the file for itself.
  DataFile(path_).CreateTable("Log", {"Who", "N"});
  constexpr int kEach = 300;
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      int failures = 0;
      try {
        Session session(path_);
        session.UseTable("Log");
        for (int i = 0; i < kEach; ++i) {
          session.NewRecord();
          // Who names the child and N counts its records, so the parent can tell whose record is
          // missing.
          session.SetField("Log", "Who", Cell::Number(std::to_string(c)));
          session.SetField("Log", "N", Cell::Number(std::to_string(i)));
          session.Commit();
        }
      } catch (...) {
        // An exception must not leave the child's branch, or the child would go on running the
        // test as a second parent. It is passed on as exit code 1 instead.
        failures = 1;
      }
      // _exit skips the rest of the test and TearDown, which would remove the folder while the
      // parent and the other child still use it.
      _exit(failures);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  DataFile file(path_);
  EXPECT_EQ(file.RecordCount("Log"), 2 * kEach);
  // The total of 600 alone could hide one record lost and another written twice. 300 different N
  // for each child rules that out.
  auto rows = file.Select("SELECT Who, count(DISTINCT N) FROM Log GROUP BY Who", {});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][1].text, std::to_string(kEach));
  EXPECT_EQ(rows[1][1].text, std::to_string(kEach));
}

TEST_F(DataTest, NoFileIsNoDataFile) {
  Write("junk.db", std::string(4096, 'x'));
  // The failure may come from opening the file or from reading its tables; the test accepts
  // either. In the next line the constructor itself must fail, since missing folders are not made.
  EXPECT_THROW(DataFile(folder_ + "/junk.db").Tables(), DataError);
  EXPECT_THROW(DataFile(folder_ + "/no/such/folder.db"), DataError);
  // A session without a path can be made and asked about its file. It throws only when the file is
  // needed.
  Session none("");
  EXPECT_FALSE(none.has_file());
  EXPECT_THROW(none.File(), DataError);
}

}  // namespace
}  // namespace larkspur_data
