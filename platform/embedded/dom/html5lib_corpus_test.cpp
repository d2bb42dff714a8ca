// The html5lib tree-construction corpus against the parser: every case is run, the failures are
// written to html5lib_failures.txt in the build folder, and the pass count may not fall below
// the floor recorded here (the README lists the causes of the failures left).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/embedded/dom/html_parser.h"
#include "platform/embedded/dom/tree_dump.h"

namespace embedded::dom {
namespace {

namespace fs = std::filesystem;

struct CorpusCase {
  std::string file;
  int line = 0;
  std::string data;
  std::string fragment_context;  // empty: a whole document
  bool has_fragment = false;
  bool script_on = false;
  std::string expected;
};

fs::path CorpusDirectory() {
  for (fs::path candidate :
       {fs::path(LARKSPUR_SOURCE_DIR) / "../shared/corpus", fs::path("/work/shared/corpus")}) {
    candidate /= "html5lib-tests/tree-construction";
    if (fs::is_directory(candidate)) return candidate;
  }
  return {};
}

// Reads the cases of one .dat file (format: tree-construction/README.md of the corpus).
std::vector<CorpusCase> ReadCases(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<CorpusCase> cases;
  std::string line;
  std::string section;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line == "#data") {
      cases.push_back(CorpusCase{path.filename().string(), number});
      section = "#data";
      continue;
    }
    if (cases.empty()) continue;
    CorpusCase& current = cases.back();
    if (line == "#errors" || line == "#new-errors" || line == "#document" ||
        line == "#document-fragment" || line == "#script-on" || line == "#script-off") {
      if (section == "#data" && !current.data.empty()) current.data.pop_back();  // final newline
      section = line;
      if (line == "#script-on") current.script_on = true;
      if (line == "#document-fragment") current.has_fragment = true;
      continue;
    }
    if (section == "#data") {
      current.data += line + "\n";
    } else if (section == "#document-fragment") {
      current.fragment_context = line;
    } else if (section == "#document") {
      // A text node's lines after the first do not start with "| ".
      current.expected += line + "\n";
    }
  }
  // The blank line between cases is not part of a tree.
  for (CorpusCase& test : cases) {
    while (test.expected.size() >= 2 &&
           test.expected.compare(test.expected.size() - 2, 2, "\n\n") == 0) {
      test.expected.pop_back();
    }
  }
  return cases;
}

std::string ParseAndDump(const CorpusCase& test) {
  if (!test.has_fragment) return DumpChildren(*ParseDocument(test.data));
  std::shared_ptr<Document> document = Document::Create();
  Namespace ns = Namespace::kHtml;
  std::string name = test.fragment_context;
  if (name.rfind("svg ", 0) == 0) {
    ns = Namespace::kSvg;
    name = name.substr(4);
  } else if (name.rfind("math ", 0) == 0) {
    ns = Namespace::kMathMl;
    name = name.substr(5);
  }
  Element* context = document->CreateElement(name, ns);
  std::vector<Node*> nodes = ParseFragment(*context, test.data);
  return DumpTree(std::vector<const Node*>(nodes.begin(), nodes.end()));
}

// Raise it when the parser gets better; never lower it to make a change pass.
constexpr int kPassFloor = 1705;

TEST(Html5libCorpus, TreeConstructionPassesAtLeastTheRecordedFloor) {
  fs::path directory = CorpusDirectory();
  if (directory.empty()) GTEST_SKIP() << "html5lib corpus not found";
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(directory)) {
    if (entry.path().extension() == ".dat") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());

  int passed = 0, failed = 0, skipped = 0;
  std::ostringstream report;
  for (const fs::path& file : files) {
    for (const CorpusCase& test : ReadCases(file)) {
      // This engine runs no script: the parser's scripting flag is off.
      if (test.script_on) {
        ++skipped;
        continue;
      }
      std::string actual = ParseAndDump(test);
      if (actual == test.expected) {
        ++passed;
      } else {
        ++failed;
        report << "== " << test.file << ":" << test.line << "\n#data\n"
               << test.data << "\n"
               << (test.has_fragment ? "#context " + test.fragment_context + "\n" : "")
               << "#expected\n"
               << test.expected << "#actual\n"
               << actual << "\n";
      }
    }
  }
  std::ofstream(fs::path(LARKSPUR_BINARY_DIR) / "html5lib_failures.txt") << report.str();
  std::cout << "html5lib tree construction: " << passed << " passed, " << failed << " failed, "
            << skipped << " skipped (scripting on)\n";
  EXPECT_GE(passed, kPassFloor);
}

}  // namespace
}  // namespace embedded::dom
