// The html5lib tree-construction corpus (html5lib-tests/tree-construction/*.dat, in the
// checkout in tests/corpus): every document and #document-fragment case, scripting off (the
// #script-on cases need a script engine and are skipped). Failures are written to
// html5lib_tree_failures.txt in the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "testing/support/html5lib_corpus.h"
#include "web/dom/tree_dump.h"
#include "web/html/parser.h"

namespace web::html {
namespace {

namespace fs = std::filesystem;

// One case of a .dat file. The line number, counted from 1, is that of its "#data" marker and is
// printed in the failure report. has_fragment is set by the marker itself, so a fragment case does
// not depend on the text of its context.
struct CorpusCase {
  std::string file;
  int line = 0;
  std::string data;
  std::string fragment_context;
  bool has_fragment = false;
  bool script_on = false;
  std::string expected;
};

fs::path CorpusDirectory() { return test_support::Html5libCorpus("tree-construction"); }

// Reads the cases of one .dat file (format: tree-construction/README.md of the corpus).
std::vector<CorpusCase> ReadCases(const fs::path& path) {
  // Binary mode hands the bytes over untranslated, so a carriage return in a case's data reaches
  // the parser.
  std::ifstream in(path, std::ios::binary);
  std::vector<CorpusCase> cases;
  std::string line, section;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line == "#data") {
      CorpusCase next;
      next.file = path.filename().string();
      next.line = number;
      cases.push_back(next);
      section = line;
      continue;
    }
    // Lines before the first "#data" belong to no case; skipping them also keeps back() from being
    // called on an empty vector.
    if (cases.empty()) continue;
    CorpusCase& current = cases.back();
    if (line == "#errors" || line == "#new-errors" || line == "#document" ||
        line == "#document-fragment" || line == "#script-on" || line == "#script-off") {
      // Each data line was stored with a newline after it, so the last newline is taken off again:
      // the lines "a" and "b" give "a\nb". Empty data has nothing to take off.
      if (section == "#data" && !current.data.empty()) current.data.pop_back();  // final newline
      section = line;
      if (line == "#script-on") current.script_on = true;
      if (line == "#document-fragment") current.has_fragment = true;
      continue;
    }
    // Lines under other markers, such as "#errors", match no branch and are dropped.
    if (section == "#data") {
      current.data += line + "\n";
    } else if (section == "#document-fragment") {
      current.fragment_context = line;
    } else if (section == "#document") {
      current.expected += line + "\n";
    }
  }
  // The blank line between cases is not part of a tree.
  for (CorpusCase& test : cases) {
    // Final newlines are cut down to one, which belongs to the last line of the tree. The last
    // case of a file may have no blank line after it and then loses nothing.
    while (test.expected.size() >= 2 &&
           test.expected.compare(test.expected.size() - 2, 2, "\n\n") == 0) {
      test.expected.pop_back();
    }
  }
  return cases;
}

std::string ParseAndDump(const CorpusCase& test) {
  if (!test.has_fragment) return dom::DumpChildren(*ParseHtmlDocument(test.data));
  std::shared_ptr<dom::Document> document = dom::Document::Create();
  dom::Namespace ns = dom::Namespace::kHtml;
  std::string name = test.fragment_context;
  // "svg path" gives an SVG element named "path" and "math mi" a MathML one named "mi"; a name
  // without a prefix stays HTML.
  if (name.rfind("svg ", 0) == 0) {
    ns = dom::Namespace::kSvg;
    name = name.substr(4);
  } else if (name.rfind("math ", 0) == 0) {
    ns = dom::Namespace::kMathMl;
    name = name.substr(5);
  }
  dom::Element* context = document->CreateElement(name, ns);
  // The context and the nodes are raw pointers, so the document stays in scope until the dump has
  // been made.
  std::vector<dom::Node*> nodes = ParseHtmlFragment(*context, test.data);
  return dom::DumpTree(std::vector<const dom::Node*>(nodes.begin(), nodes.end()));
}

TEST(TreeConstructionCorpus, EveryCaseGivesTheTreeOfTheCorpus) {
  fs::path directory = CorpusDirectory();
  if (!fs::is_directory(directory)) {
    std::cerr << "*** SKIPPED: the html5lib tree-construction corpus is not at " << directory
              << "\n";
    GTEST_SKIP() << "html5lib tree-construction corpus not found at " << directory;
  }
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(directory)) {
    if (entry.path().extension() == ".dat") files.push_back(entry.path());
  }
  // Directory iteration has no specified order; sorting keeps the report comparable from one run
  // to the next.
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
        continue;
      }
      ++failed;
      report << "== " << test.file << ":" << test.line << "\n#data\n"
             << test.data << "\n"
             << (test.has_fragment ? "#context " + test.fragment_context + "\n" : "")
             << "#expected\n"
             << test.expected << "#actual\n"
             << actual << "\n";
    }
  }
  // Written even when nothing failed, which empties a report left by an earlier run.
  std::ofstream(fs::path(LARKSPUR_BINARY_DIR) / "html5lib_tree_failures.txt") << report.str();
  std::cout << "html5lib tree construction: " << passed << " passed, " << failed << " failed, "
            << skipped << " skipped (scripting on)\n";
  // Checked after the loop, so that one failing case does not hide those after it.
  EXPECT_EQ(failed, 0) << "see html5lib_tree_failures.txt in the build folder";
}

}  // namespace
}  // namespace web::html
