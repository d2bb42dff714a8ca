#include "host/calc/line_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "platform/system/settings.h"

#ifdef LARKSPUR_HAVE_READLINE
#include <dlfcn.h>
#include <readline/history.h>
#include <readline/readline.h>
#endif

namespace larkspur_calc {

#ifdef LARKSPUR_HAVE_READLINE
// readline, loaded when the REPL reads from a terminal and not before: every other command starts
// without it and the terminal library it brings. Its declarations come from its headers; nothing
// links it.
struct ReadlineApi {
  decltype(&::readline) read_line;
  decltype(&::add_history) add_history;
  decltype(&::append_history) append_history;
  decltype(&::read_history) read_history;
  decltype(&::stifle_history) stifle_history;
  decltype(&::history_truncate_file) history_truncate_file;
  decltype(&::rl_completion_matches) completion_matches;
  decltype(&::rl_readline_name) readline_name;
  decltype(&::rl_basic_word_break_characters) word_break_characters;
  decltype(&::rl_attempted_completion_function) attempted_completion_function;
  decltype(&::rl_attempted_completion_over) attempted_completion_over;
};
#endif

namespace {

#ifdef LARKSPUR_HAVE_READLINE

template <class Pointer>
bool Find(void* library, const char* name, Pointer* slot) {
  *slot = reinterpret_cast<Pointer>(dlsym(library, name));
  return *slot != nullptr;
}

// Null when the library is not there: the REPL then reads plain lines.
const ReadlineApi* Readline() {
  static const std::optional<ReadlineApi> api = []() -> std::optional<ReadlineApi> {
    void* library = dlopen("libreadline.so.8", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return std::nullopt;
    ReadlineApi found{};
    const bool complete =
        Find(library, "readline", &found.read_line) &&
        Find(library, "add_history", &found.add_history) &&
        Find(library, "append_history", &found.append_history) &&
        Find(library, "read_history", &found.read_history) &&
        Find(library, "stifle_history", &found.stifle_history) &&
        Find(library, "history_truncate_file", &found.history_truncate_file) &&
        Find(library, "rl_completion_matches", &found.completion_matches) &&
        Find(library, "rl_readline_name", &found.readline_name) &&
        Find(library, "rl_basic_word_break_characters", &found.word_break_characters) &&
        Find(library, "rl_attempted_completion_function", &found.attempted_completion_function) &&
        Find(library, "rl_attempted_completion_over", &found.attempted_completion_over);
    if (!complete) return std::nullopt;
    return found;
  }();
  return api ? &*api : nullptr;
}
#endif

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
  *Readline()->attempted_completion_over = 1;  // never fall back to file names
  return Readline()->completion_matches(text, NextCompletion);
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
  const std::string state = settings::Text(settings::kStateHome);
  if (!state.empty() && state[0] == '/') return state + "/larkspur/history";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') return "";
  return std::string(home) + "/.local/state/larkspur/history";
}

LineReader::LineReader(std::function<std::vector<std::string>()> names) {
  CompletionNames() = std::move(names);
  interactive_ = isatty(STDIN_FILENO) != 0;
#ifdef LARKSPUR_HAVE_READLINE
  readline_ = interactive_ ? Readline() : nullptr;
  if (readline_ != nullptr) {
    *readline_->readline_name = "larkspur";
    *readline_->word_break_characters = const_cast<char*>(" \t\n\"()[];,&+-*/^=<>");
    *readline_->attempted_completion_function = CompleteFunctionName;
    // The entries of earlier sessions.
    std::string path = HistoryPath();
    if (!path.empty() && PrepareHistoryFile(path)) {
      history_path_ = path;
      readline_->stifle_history(kHistoryEntries);
      readline_->read_history(history_path_.c_str());
    }
  }
#endif
}

LineReader::~LineReader() {
#ifdef LARKSPUR_HAVE_READLINE
  if (!history_path_.empty())
    readline_->history_truncate_file(history_path_.c_str(), kHistoryEntries);
#endif
  CompletionNames() = nullptr;
}

std::optional<std::string> LineReader::Read(const std::string& prompt) {
#ifdef LARKSPUR_HAVE_READLINE
  if (readline_ != nullptr) {
    char* line = readline_->read_line(prompt.c_str());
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
  if (readline_ != nullptr && !entry.empty()) {
    readline_->add_history(entry.c_str());
    // Written at once, so that a session that ends abruptly keeps what was typed.
    if (!history_path_.empty()) readline_->append_history(1, history_path_.c_str());
  }
#else
  (void)entry;
#endif
}

}  // namespace larkspur_calc
