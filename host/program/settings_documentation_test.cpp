// `larkspur --help`, the manual page and the README describe every setting of the table
// (platform/system/setting_table.h) with the table's default and unit, so that none drifts from
// what the code reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/program/command_line.h"
#include "platform/system/setting_table.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string ReadSource(const std::string& relative) {
  std::ifstream in(std::string(LARKSPUR_SOURCE_DIR) + "/" + relative);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Lower case, backquotes gone, runs of white space one space: prose compared as a reader sees it.
std::string Plain(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '`') continue;
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!out.empty() && out.back() != ' ') out += ' ';
      continue;
    }
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// --help's Environment section: the entry's first line ("  NAME  ...") and the lines indented
// under it.
std::string HelpEntry(const std::string& name) {
  const std::vector<std::string> lines = Lines(larkspur_host::UsageText());
  auto section = std::find(lines.begin(), lines.end(), "Environment:");
  std::string entry;
  for (auto it = section; it != lines.end() && !it->empty(); ++it) {
    if (!entry.empty()) {
      if (!StartsWith(*it, "   ")) break;
      entry += " " + *it;
    } else if (StartsWith(*it, "  " + name + " ")) {
      entry = it->substr(2 + name.size());
    }
  }
  return Plain(entry);
}

// The manual page's ENVIRONMENT section: from ".B NAME" to the next paragraph, its mark-up read
// as man shows it (.B words apart, .BR words joined, \- a hyphen).
std::string ManualEntry(const std::string& name) {
  const std::vector<std::string> lines = Lines(ReadSource("packaging/larkspur.1"));
  bool in_section = false, in_entry = false;
  std::string entry;
  for (const std::string& line : lines) {
    if (StartsWith(line, ".SH")) {
      if (in_section) break;
      in_section = line == ".SH ENVIRONMENT";
      continue;
    }
    if (!in_section) continue;
    if (line == ".B " + name) {
      in_entry = true;
      continue;
    }
    if (!in_entry) continue;
    if (StartsWith(line, ".TP") || StartsWith(line, ".PP")) break;
    std::string text = line;
    if (StartsWith(text, ".BR ") || StartsWith(text, ".IR ")) {
      text = text.substr(4);
      text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    } else if (StartsWith(text, ".B ") || StartsWith(text, ".I ")) {
      text = text.substr(3);
    }
    for (size_t at; (at = text.find("\\-")) != std::string::npos;) text.replace(at, 2, "-");
    // .BR and sentence punctuation: "PATH ." is read "PATH.".
    entry += (text == "." || text == "," ? "" : " ") + text;
  }
  return Plain(entry);
}

// The README's table row "| `NAME` | default | meaning |", as its cells.
std::vector<std::string> ReadmeRow(const std::string& name) {
  for (const std::string& line : Lines(ReadSource("README.md"))) {
    if (!StartsWith(line, "| `" + std::string(name) + "` |")) continue;
    std::vector<std::string> cells;
    std::istringstream in(line.substr(1));
    for (std::string cell; std::getline(in, cell, '|');) cells.push_back(Plain(cell));
    return cells;
  }
  return {};
}

bool SaysDefault(const std::string& text, const std::string& shown) {
  return text.find("default " + shown) != std::string::npos ||
         text.find("default: " + shown) != std::string::npos;
}

TEST(SettingsDocumentationTest, HelpManualAndReadmeGiveEachSettingItsDefaultAndUnit) {
  for (const settings::Setting* setting : settings::kAllSettings) {
    SCOPED_TRACE(setting->name);
    const std::string shown = Plain(setting->shown);
    const std::string unit = setting->unit;

    const std::string help = HelpEntry(setting->name);
    ASSERT_FALSE(help.empty()) << "larkspur --help lists no " << setting->name;
    EXPECT_TRUE(SaysDefault(help, shown)) << "--help: " << help;
    if (!unit.empty()) {
      EXPECT_NE(help.find(unit), std::string::npos) << "--help: " << help;
    }

    const std::string manual = ManualEntry(setting->name);
    ASSERT_FALSE(manual.empty()) << "larkspur(1) lists no " << setting->name;
    EXPECT_TRUE(SaysDefault(manual, shown)) << "larkspur(1): " << manual;
    if (!unit.empty()) {
      EXPECT_NE(manual.find(unit), std::string::npos) << "larkspur(1): " << manual;
    }

    const std::vector<std::string> row = ReadmeRow(setting->name);
    ASSERT_GE(row.size(), 3u) << "the README's table has no row of " << setting->name;
    EXPECT_TRUE(row[1] == shown || StartsWith(row[1], shown + " ("))
        << "README default: " << row[1];
    if (!unit.empty()) {
      EXPECT_NE(row[2].find(unit), std::string::npos) << "README: " << row[2];
    }
  }
}

// Each entry is whole, and the number settings' fallbacks are numbers.
TEST(SettingsDocumentationTest, EveryEntryHasANameADefaultAndAMeaning) {
  for (const settings::Setting* setting : settings::kAllSettings) {
    SCOPED_TRACE(setting->name);
    EXPECT_TRUE(StartsWith(setting->name, "LARKSPUR_") || StartsWith(setting->name, "XDG_"));
    EXPECT_STRNE(setting->shown, "");
    EXPECT_STRNE(setting->meaning, "");
    const std::string unit = setting->unit;
    if (unit == "seconds" || unit == "bytes") {
      const std::string fallback = setting->fallback;
      EXPECT_FALSE(fallback.empty());
      EXPECT_EQ(fallback.find_first_not_of("0123456789"), std::string::npos) << fallback;
      EXPECT_EQ(fallback, setting->shown);
    }
  }
}

// The other way: every setting that --help, the manual page or the README names has its entry.
TEST(SettingsDocumentationTest, EverySettingTheDocumentationNamesHasAnEntry) {
  std::set<std::string> table;
  for (const settings::Setting* setting : settings::kAllSettings) table.insert(setting->name);
  const std::regex name(R"(\b(LARKSPUR|XDG)_[A-Z_]+\b)");
  auto names_in = [&](const std::string& text) {
    std::set<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), name), end; it != end; ++it)
      found.insert(it->str());
    return found;
  };
  const std::string help = larkspur_host::UsageText();
  const std::string environment = help.substr(help.find("Environment:"));
  const std::string manual = ReadSource("packaging/larkspur.1");
  const std::string readme = ReadSource("README.md");
  const size_t table_start = readme.find("| `LARKSPUR_");
  ASSERT_NE(table_start, std::string::npos);
  const std::string readme_table =
      readme.substr(table_start, readme.find("\n\n", table_start) - table_start);
  for (const auto& [where, text] : {std::pair<std::string, std::string>{
                                        "--help", environment.substr(0, environment.find("\n\n"))},
                                    {"larkspur(1)", manual.substr(manual.find(".SH ENVIRONMENT"))},
                                    {"README", readme_table}}) {
    for (const std::string& found :
         names_in(where == "larkspur(1)" ? text.substr(0, text.find(".SH", 4)) : text))
      EXPECT_TRUE(table.count(found)) << where << " names " << found << ", which has no entry";
  }
}

// The code reads each setting through its entry, never by its name and a default of its own.
TEST(SettingsDocumentationTest, NoCodeReadsALarkspurSettingByName) {
  const std::regex read(R"(settings::(Text|Number|Milliseconds)\(\s*"LARKSPUR_)");
  const std::filesystem::path root(LARKSPUR_SOURCE_DIR);
  for (const char* folder : {"plugin", "module", "browser", "actions", "reading", "utilities",
                             "resources", "web", "platform", "engines", "host"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
      const std::string path = entry.path().string();
      if (!entry.is_regular_file() || path.find("_test.cpp") != std::string::npos) continue;
      if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
      std::ifstream in(path);
      std::stringstream text;
      text << in.rdbuf();
      const std::string code = text.str();
      EXPECT_FALSE(std::regex_search(code, read))
          << path << " reads a setting by its name: read it through its entry (setting_table.h)";
    }
  }
}

}  // namespace
