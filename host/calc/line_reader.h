// The REPL's input: readline with history and completion of function names when the program is
// built with its headers (LARKSPUR_HAVE_READLINE), the input is a terminal and the library loads
// (it is loaded then, not at start); plain lines otherwise.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace larkspur_calc {

// Where the REPL keeps its history: $XDG_STATE_HOME/larkspur/history, by default
// ~/.local/state/larkspur/history; empty when neither is known.
std::string HistoryPath();

struct ReadlineApi;

// On a terminal, the history of earlier sessions is read from HistoryPath() (made readable by
// its owner only) and each entry is appended to it as it is remembered.
class LineReader {
 public:
  // `names` gives the words to complete (function names), asked afresh at each completion.
  explicit LineReader(std::function<std::vector<std::string>()> names);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // The next line without its line break; null at the end of the input.
  std::optional<std::string> Read(const std::string& prompt);
  // Keeps a finished entry in the history.
  void Remember(const std::string& entry);
  bool interactive() const { return interactive_; }

 private:
  bool interactive_ = false;
  const ReadlineApi* readline_ = nullptr;  // null: plain lines
  std::string history_path_;               // empty: the history is not kept
};

}  // namespace larkspur_calc
