// The REPL's input: readline with history and completion of function names when the program is
// built with it (LARKSPUR_HAVE_READLINE) and the input is a terminal; plain lines otherwise.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace larkspur_calc {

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
};

}  // namespace larkspur_calc
