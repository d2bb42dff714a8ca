#include "line_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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

constexpr int kHistoryEntries = 1000;

// The history file, there and readable by its owner only (entries may hold what nobody else
// should read); false when it cannot be made so.
bool PrepareHistoryFile(const std::string& path) {
  std::error_code error;
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // A folder made here is its owner's only, as the XDG base directory rules ask.
  if (std::filesystem::create_directories(folder, error))
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
  if (error) return false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  struct stat status {};
  bool owned = fstat(fd, &status) == 0 && status.st_uid == geteuid();
  if (owned && (status.st_mode & 0077) != 0) owned = fchmod(fd, 0600) == 0;
  ::close(fd);
  return owned;
}

}  // namespace

std::string HistoryPath() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::string(state) + "/larkspur/history";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') return "";
  return std::string(home) + "/.local/state/larkspur/history";
}

LineReader::LineReader(std::function<std::vector<std::string>()> names) {
  CompletionNames() = std::move(names);
  interactive_ = isatty(STDIN_FILENO) != 0;
#ifdef LARKSPUR_HAVE_READLINE
  if (interactive_) {
    rl_readline_name = "larkspur";
    rl_basic_word_break_characters = const_cast<char*>(" \t\n\"()[];,&+-*/^=<>");
    rl_attempted_completion_function = CompleteFunctionName;
    // The entries of earlier sessions.
    std::string path = HistoryPath();
    if (!path.empty() && PrepareHistoryFile(path)) {
      history_path_ = path;
      stifle_history(kHistoryEntries);
      read_history(history_path_.c_str());
    }
  }
#endif
}

LineReader::~LineReader() {
#ifdef LARKSPUR_HAVE_READLINE
  if (!history_path_.empty()) history_truncate_file(history_path_.c_str(), kHistoryEntries);
#endif
  CompletionNames() = nullptr;
}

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
  if (interactive_ && !entry.empty()) {
    add_history(entry.c_str());
    // Written at once, so that a session that ends abruptly keeps what was typed.
    if (!history_path_.empty()) append_history(1, history_path_.c_str());
  }
#else
  (void)entry;
#endif
}

}  // namespace larkspur_calc
