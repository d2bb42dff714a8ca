#include "line_reader.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#ifdef LARKSPUR_HAVE_READLINE
#include <readline/history.h>
#include <readline/readline.h>
#endif

namespace larkspur_calc {
namespace {

std::function<std::vector<std::string>()>& CompletionNames() {
  static std::function<std::vector<std::string>()> names;
  return names;
}

#ifdef LARKSPUR_HAVE_READLINE
// readline's generator: called with state 0 first, then until it returns null.
char* NextCompletion(const char* prefix, int state) {
  static std::vector<std::string> matches;
  static size_t index = 0;
  if (state == 0) {
    matches.clear();
    index = 0;
    size_t length = std::strlen(prefix);
    if (CompletionNames()) {
      for (const std::string& name : CompletionNames()()) {
        if (strncasecmp(name.c_str(), prefix, length) == 0) matches.push_back(name);
      }
    }
  }
  if (index >= matches.size()) return nullptr;
  return strdup(matches[index++].c_str());  // readline frees it
}

char** CompleteFunctionName(const char* text, int, int) {
  rl_attempted_completion_over = 1;  // never fall back to file names
  return rl_completion_matches(text, NextCompletion);
}
#endif

}  // namespace

LineReader::LineReader(std::function<std::vector<std::string>()> names) {
  CompletionNames() = std::move(names);
  interactive_ = isatty(STDIN_FILENO) != 0;
#ifdef LARKSPUR_HAVE_READLINE
  if (interactive_) {
    rl_readline_name = "larkspur";
    rl_basic_word_break_characters = const_cast<char*>(" \t\n\"()[];,&+-*/^=<>");
    rl_attempted_completion_function = CompleteFunctionName;
  }
#endif
}

LineReader::~LineReader() { CompletionNames() = nullptr; }

std::optional<std::string> LineReader::Read(const std::string& prompt) {
#ifdef LARKSPUR_HAVE_READLINE
  if (interactive_) {
    char* line = readline(prompt.c_str());
    if (line == nullptr) return std::nullopt;
    std::string text(line);
    std::free(line);
    return text;
  }
#endif
  if (interactive_) std::cout << prompt << std::flush;
  std::string text;
  if (!std::getline(std::cin, text)) return std::nullopt;
  return text;
}

void LineReader::Remember(const std::string& entry) {
#ifdef LARKSPUR_HAVE_READLINE
  if (interactive_ && !entry.empty()) add_history(entry.c_str());
#else
  (void)entry;
#endif
}

}  // namespace larkspur_calc
