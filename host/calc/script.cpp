/*
 * Cuts the text of a script file into scripts and steps, has the engine parse the calculations
 * inside them, and links the block steps by index. ReadScriptFile first moves the text into the
 * ScriptFile, because FileParser works on a reference to it. For each step, StepScanner finds
 * where it ends, ParseStep picks its kind and FillStep checks its parts; Link runs once a script's
 * steps are complete. Names of performed scripts are checked last, when the whole file is known.
 * ParseScriptFile throws the first error, while CheckScriptFile collects as many as it can and
 * sorts them by place.
 */
#include "host/calc/script.h"

#include <algorithm>

#include "host/calc/unicode_text.h"
#include "host/data/data_session.h"

namespace larkspur_calc {
namespace {

// '\r' counts as blank so that files with CRLF line ends read the same as those with LF. '\n' is
// left out because it can end a step or a header; SkipBlanks and TrimEnd add it themselves.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Gives `end` when nothing but blanks is left, so callers compare the result with `end` to detect
// an empty range.
size_t SkipBlanks(std::string_view source, size_t at, size_t end) {
  while (at < end && (IsBlank(source[at]) || source[at] == '\n')) ++at;
  return at;
}

// Never moves before `begin`: a range of blanks only comes back empty, with end equal to begin.
size_t TrimEnd(std::string_view source, size_t begin, size_t end) {
  while (end > begin && (IsBlank(source[end - 1]) || source[end - 1] == '\n')) --end;
  return end;
}

// Changes ASCII letters only and keeps the length, so a position in the lowered copy is also a
// position in the source. ParseStep and Unlabelled rely on this when they add the length of a
// matched name or label to a source offset. Bytes of multi-byte UTF-8 characters pass through
// untouched.
std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Walks a step's text, keeping track of brackets, text literals and comments, so that a step
// ends at a line break only where its brackets are closed.
class StepScanner {
 public:
  StepScanner(std::string_view source, size_t at) : source_(source), at_(at) {}

  // The end of the step starting at `at`: the line break (or end of file) after which no
  // bracket is open. Throws when the file ends first.
  size_t StepEnd() {
    // Kept for the error about open brackets, which points at the step's beginning instead of the
    // end of the file.
    size_t start = at_;
    int depth = 0;
    while (at_ < source_.size()) {
      char c = source_[at_];
      // A surplus closing bracket makes depth negative; testing for <= 0 still ends the step at
      // its own line, so "1 )" does not swallow the lines after it.
      if (c == '\n' && depth <= 0) return at_;
      if (c == '"') {
        SkipText();
      } else if (Starts("//")) {
        while (at_ < source_.size() && source_[at_] != '\n') ++at_;
      } else if (Starts("/*")) {
        size_t close = source_.find("*/", at_ + 2);
        if (close == std::string_view::npos) {
          throw CalcError(kErrorUnterminatedComment, "comment is not closed with */", at_);
        }
        at_ = close + 2;
      } else {
        // Round and square brackets share one counter; whether the kinds match is not checked
        // here.
        if (c == '(' || c == '[') ++depth;
        if (c == ')' || c == ']') --depth;
        ++at_;
      }
    }
    if (depth > 0) throw CalcError(kErrorScriptStep, "the step's brackets are not closed", start);
    return at_;
  }

  // Positions of the ";" at depth 0 in [at, end).
  std::vector<size_t> TopLevelSeparators(size_t end) {
    // BracketParts starts the scanner just behind the step's "[", so depth 0 means directly inside
    // that bracket. In "$x ; Max( 1 ; 2 )" the first ";" is reported and the second, at depth 1,
    // is not.
    std::vector<size_t> separators;
    int depth = 0;
    while (at_ < end) {
      char c = source_[at_];
      if (c == '"') {
        SkipText();
        continue;
      }
      if (Starts("//")) {
        while (at_ < end && source_[at_] != '\n') ++at_;
        continue;
      }
      if (Starts("/*")) {
        size_t close = source_.find("*/", at_ + 2);
        // An unclosed comment ends the scan quietly here, since StepEnd throws for one when it
        // looks for the step's end.
        at_ = close == std::string_view::npos ? end : close + 2;
        continue;
      }
      if (c == '(' || c == '[') ++depth;
      if (c == ')' || c == ']') --depth;
      if (depth == 0 && c == ';') separators.push_back(at_);
      ++at_;
    }
    return separators;
  }

 private:
  bool Starts(std::string_view what) const { return source_.substr(at_, what.size()) == what; }

  // Expects at_ on the opening quotation mark and leaves it just behind the closing one. A
  // backslash takes the next character with it, so \" does not end the text. Line breaks are
  // allowed inside.
  void SkipText() {
    size_t open = at_++;
    while (at_ < source_.size()) {
      if (source_[at_] == '\\' && at_ + 1 < source_.size()) {
        at_ += 2;
        continue;
      }
      if (source_[at_++] == '"') return;
    }
    throw CalcError(kErrorUnterminatedText, "text is not closed with a quotation mark", open);
  }

  std::string_view source_;
  // Both scans move this position forward and neither resets it, so each scan needs a scanner of
  // its own.
  size_t at_;
};

// A step's name as ParseStep looks for it. `text` must be in lower case, because it is compared
// with a lowered copy of the step. Several names may map to one kind, as "new record" and "new
// record/request" do.
struct StepName {
  const char* text;
  ScriptStep::Kind kind;
  // When true, the name without a "[" is an error. When false, the bracket may be left out, and
  // FillStep decides whether its contents are allowed.
  bool needs_brackets;
};

// Longest first, so that "Else If" is not read as "Else".
constexpr StepName kStepNames[] = {
    {"set variable", ScriptStep::Kind::kSetVariable, true},
    {"exit loop if", ScriptStep::Kind::kExitLoopIf, true},
    {"else if", ScriptStep::Kind::kElseIf, true},
    {"end if", ScriptStep::Kind::kEndIf, false},
    {"else", ScriptStep::Kind::kElse, false},
    {"if", ScriptStep::Kind::kIf, true},
    {"end loop", ScriptStep::Kind::kEndLoop, false},
    {"loop", ScriptStep::Kind::kLoop, false},
    {"perform script", ScriptStep::Kind::kPerformScript, true},
    {"exit script", ScriptStep::Kind::kExitScript, false},
    {"show custom dialog", ScriptStep::Kind::kShowDialog, true},
    {"pause/resume script", ScriptStep::Kind::kPause, false},
    {"set field", ScriptStep::Kind::kSetField, true},
    {"new record", ScriptStep::Kind::kNewRecord, false},
    {"delete record", ScriptStep::Kind::kDeleteRecord, false},
    {"go to record", ScriptStep::Kind::kGoToRecord, true},
    {"commit records", ScriptStep::Kind::kCommitRecords, false},
    {"new record/request", ScriptStep::Kind::kNewRecord, false},
    {"delete record/request", ScriptStep::Kind::kDeleteRecord, false},
    {"go to record/request/page", ScriptStep::Kind::kGoToRecord, true},
    {"commit records/requests", ScriptStep::Kind::kCommitRecords, false},
    {"show all records", ScriptStep::Kind::kShowAllRecords, false},
    {"perform find", ScriptStep::Kind::kPerformFind, true},
    {"sort records", ScriptStep::Kind::kSortRecords, true},
    {"go to layout", ScriptStep::Kind::kGoToLayout, true},
    {"import records", ScriptStep::Kind::kImportRecords, true},
    {"export records", ScriptStep::Kind::kExportRecords, true},
    {"insert from url", ScriptStep::Kind::kInsertFromUrl, true},
    {"create data file", ScriptStep::Kind::kCreateDataFile, true},
    {"open data file", ScriptStep::Kind::kOpenDataFile, true},
    {"write to data file", ScriptStep::Kind::kWriteToDataFile, true},
    {"close data file", ScriptStep::Kind::kCloseDataFile, true},
};

// One part of a step's bracket, [begin, end) of the file.
struct Part {
  size_t begin;
  size_t end;
};

// Reads one file in a single pass. It keeps a reference to the text, which must outlive it and
// stay unchanged, and stores offsets into that text in the scripts it returns.
class FileParser {
 public:
  // With `errors`, a step or script that cannot be read is recorded there and reading goes on
  // with the next one, so that one pass finds them all; without, the first error is thrown.
  FileParser(const std::string& source, const Engine& engine, std::vector<CalcError>* errors)
      : source_(source), engine_(engine), errors_(errors) {}

  std::vector<Script> Parse(const std::u16string& default_name) {
    std::vector<Script> scripts;
    // Decides how the whole file is read. Without a header the file is one script named
    // `default_name`, and "End Script" has no special meaning; with one, each step must stand
    // between a header and its End Script.
    bool has_headers = HasHeaders();
    if (!has_headers) {
      scripts.emplace_back();
      scripts.back().name = default_name;
    }
    // Points into `scripts`, which may move its elements when it grows. That does no harm because
    // a script is added only while `current` is null, and `current` is set again right afterwards.
    Script* current = has_headers ? nullptr : &scripts.back();
    size_t at = TextStart();
    while (true) {
      at = SkipBlanks(source_, at, source_.size());
      if (at >= source_.size()) break;
      size_t line_end = LineEnd(at);
      std::string line = LowerAscii(std::string_view(source_).substr(at, line_end - at));
      // Comments between steps are skipped here and become no step. A "#" opens one only as the
      // first character of a step.
      if (source_[at] == '#' || source_.compare(at, 2, "//") == 0) {  // a comment
        at = line_end;
        continue;
      }
      if (source_.compare(at, 2, "/*") == 0) {
        size_t close = source_.find("*/", at + 2);
        if (close == std::string::npos) {
          // Thrown outside of Record, as are the other errors about the file's layout: without the
          // comment's end there is no place from which reading could go on.
          throw CalcError(kErrorUnterminatedComment, "comment is not closed with */", at);
        }
        at = close + 2;
        continue;
      }
      if (auto name = HeaderName(at, line_end)) {
        if (current != nullptr) {
          throw CalcError(kErrorScriptStep, "a script starts before the last one ended", at);
        }
        scripts.emplace_back();
        current = &scripts.back();
        current->name = *name;
        current->offset = at;
        // Compares with the scripts before the one just added. The comparison is exact, so "Main"
        // and "main" may both exist; ScriptFile::Find tells them apart by trying the exact name
        // first.
        for (size_t i = 0; i + 1 < scripts.size(); ++i) {
          if (scripts[i].name == *name) {
            throw CalcError(kErrorScriptStep, "a second script of that name", at);
          }
        }
        at = line_end;
        continue;
      }
      // Trailing blanks are cut from the lowered line, which also removes the '\r' of a CRLF line
      // end.
      if (has_headers && line.substr(0, TrimEnd(line, 0, line.size())) == "end script") {
        if (current == nullptr) throw CalcError(kErrorScriptStep, "End Script without Script", at);
        // An error in the blocks of one script is recorded and the next script is still read; Link
        // stops at the first such error within a script.
        Record([&] { Link(*current); });
        current = nullptr;
        at = line_end;
        continue;
      }
      if (current == nullptr) {
        throw CalcError(kErrorScriptStep, "a step outside of any Script \"…\" … End Script", at);
      }
      StepScanner scanner(source_, at);
      // Also outside of Record: when a bracket or text never closes, the start of the next step is
      // unknown. A step begins at a character that is no blank, so step_end lies behind `at` and
      // the loop moves forward.
      size_t step_end = scanner.StepEnd();
      // A step that cannot be read still stands in its place (as a step of its kind), so that
      // the If or Loop it opens or closes is not reported again.
      current->steps.emplace_back();
      Record([&] { ParseStep(current->steps.back(), at, TrimEnd(source_, at, step_end)); });
      at = step_end;
    }
    // With headers, a script still open here lacks its End Script. Without headers this is the
    // normal end, and the file's one script is linked now.
    if (current != nullptr) {
      if (has_headers) {
        throw CalcError(kErrorScriptStep, "the script has no End Script", current->offset);
      }
      Link(*current);
    }
    return scripts;
  }

  // Runs `read`; an error it throws is recorded when errors are collected.
  template <class F>
  void Record(F&& read) {
    // Without a list the error passes through to the caller, which is how ParseScriptFile stops at
    // the first one. Only CalcError is collected; other exceptions pass through in both cases.
    if (errors_ == nullptr) return read();
    try {
      read();
    } catch (const CalcError& error) {
      errors_->push_back(error);
    }
  }

 private:
  // After a UTF-8 byte order mark.
  size_t TextStart() const { return source_.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0; }

  // The position of the line break itself, not the one behind it, or the text's size on a last
  // line without a break.
  size_t LineEnd(size_t at) const {
    size_t end = source_.find('\n', at);
    return end == std::string::npos ? source_.size() : end;
  }

  bool HasHeaders() const {
    // The + 1 steps over the line break. On the last line it gives size + 1, which ends the loop.
    for (size_t at = TextStart(); at < source_.size(); at = LineEnd(at) + 1) {
      // The skip is bounded by the line's end, so a blank line yields an empty range and is not
      // joined to the next line.
      size_t begin = SkipBlanks(source_, at, LineEnd(at));
      if (HeaderName(begin, LineEnd(at))) return true;
    }
    return false;
  }

  // `Script "Name"` on a line of its own.
  std::optional<std::u16string> HeaderName(size_t begin, size_t end) const {
    std::string_view line = std::string_view(source_).substr(begin, end - begin);
    // Eight characters are "script", one blank and one quotation mark. The size test comes first
    // because line[6] is read right after it.
    if (line.size() < 8 || LowerAscii(line.substr(0, 6)) != "script" || !IsBlank(line[6])) {
      return std::nullopt;
    }
    size_t open = line.find('"');
    // The name runs from the first quotation mark to the last one on the line, so marks in between
    // belong to it. A single mark gives close == open and is no header, while two adjacent marks
    // give an empty name.
    size_t close = line.rfind('"');
    if (open == std::string_view::npos || close == open) return std::nullopt;
    // Apart from the name only blanks may stand on the line. Thus a step or calculation that
    // merely begins with "script" and holds a text is not taken for a header.
    for (size_t i = 6; i < open; ++i) {
      if (!IsBlank(line[i])) return std::nullopt;
    }
    for (size_t i = close + 1; i < line.size(); ++i) {
      if (!IsBlank(line[i])) return std::nullopt;
    }
    return Utf8ToUtf16(line.substr(open + 1, close - open - 1));
  }

  // Fills in `step`; its kind is known before any error of its parts is thrown.
  void ParseStep(ScriptStep& step, size_t begin, size_t end) {
    // Set before anything can throw, so that a step that fails to parse still has its place for
    // the errors Link may report about it.
    step.offset = begin;
    step.text_end = end;
    std::string lower = LowerAscii(std::string_view(source_).substr(begin, end - begin));
    // The first entry that matches and is followed by the step's end, a "[" or a comment wins. "Go
    // to Record/Request/Page [ Next ]" starts with "go to record", but the "/" behind it rejects
    // that entry and the longer one further down is taken.
    for (const StepName& name : kStepNames) {
      size_t length = std::char_traits<char>::length(name.text);
      if (lower.compare(0, length, name.text) != 0) continue;
      size_t after = begin + length;
      // The "[" must stand on the same line as the name: StepEnd ends a step at the first line
      // break outside of brackets, so a bracket on the next line would belong to another step.
      size_t next = SkipBlanks(source_, after, end);
      bool bracket = next < end && source_[next] == '[';
      bool comment = source_.compare(next, 2, "//") == 0 || source_.compare(next, 2, "/*") == 0;
      if (next < end && !bracket && !comment) continue;  // "If (" and "Loops" are calculations
      step.kind = name.kind;
      if (name.needs_brackets && !bracket) {
        throw CalcError(kErrorScriptStep, std::string("the step needs its [ … ]"), begin);
      }
      std::vector<Part> parts;
      if (bracket) parts = BracketParts(next, end);
      FillStep(step, parts);
      return;
    }
    // Text that matches no step name is a calculation, so a misspelt step is reported, if at all,
    // by the engine's parser and not as an unknown step.
    step.kind = ScriptStep::Kind::kCalculation;
    step.value = engine_.Parse(source_, begin, end);
  }

  // The ";"-separated parts inside "[ … ]" from `open` to the step's end.
  std::vector<Part> BracketParts(size_t open, size_t end) {
    // `end` stands for "no closing bracket found"; a real one lies before it.
    size_t close = end;
    int depth = 0;
    for (size_t at = open; at < end; ++at) {
      char c = source_[at];
      if (c == '"') {
        // Minus one because the loop's ++at follows `continue`. The two comment branches below do
        // the same.
        at = SkipTextAt(at) - 1;
        continue;
      }
      // Brackets in comments do not count.
      if (source_.compare(at, 2, "//") == 0) {
        size_t line_end = source_.find('\n', at);
        at = (line_end == std::string::npos || line_end > end ? end : line_end) - 1;
        continue;
      }
      if (source_.compare(at, 2, "/*") == 0) {
        size_t comment_end = source_.find("*/", at + 2);
        at =
            (comment_end == std::string::npos || comment_end + 2 > end ? end : comment_end + 2) - 1;
        continue;
      }
      if (c == '(' || c == '[') ++depth;
      // The opening "[" raises depth to 1, so depth falls to 0 at the bracket that closes the
      // step. Later brackets, such as those in a trailing comment, are not looked at.
      if ((c == ')' || c == ']') && --depth == 0) {
        close = at;
        break;
      }
    }
    if (close == end) throw CalcError(kErrorScriptStep, "\"[\" is not closed", open);
    // The step may end in a comment after its "]".
    size_t rest = SkipBlanks(source_, close + 1, end);
    if (rest < end && source_.compare(rest, 2, "//") != 0 && source_.compare(rest, 2, "/*") != 0) {
      throw CalcError(kErrorScriptStep, "nothing may follow the step's \"]\"", rest);
    }
    StepScanner scanner(source_, open + 1);
    std::vector<Part> parts;
    size_t part_begin = open + 1;
    for (size_t separator : scanner.TopLevelSeparators(close)) {
      parts.push_back({part_begin, separator});
      part_begin = separator + 1;
    }
    // What follows the last ";" is a part too, even a blank one: "[ $x ; ]" gives two parts, and
    // the blank second one fails in Calculation as a missing value.
    parts.push_back({part_begin, close});
    // "[ ]" holds no part at all.
    if (parts.size() == 1 && SkipBlanks(source_, part_begin, close) == close) parts.clear();
    return parts;
  }

  // Gives the position just behind the closing quotation mark, or the text's size if there is
  // none. It uses the same backslash rule as StepScanner::SkipText, and the two must agree, or a
  // bracket inside a text would count in one scan and not in the other.
  size_t SkipTextAt(size_t open) const {
    size_t at = open + 1;
    while (at < source_.size()) {
      if (source_[at] == '\\' && at + 1 < source_.size()) {
        at += 2;
        continue;
      }
      if (source_[at++] == '"') return at;
    }
    return source_.size();
  }

  // `label` must be in lower case, since only the source side is lowered. Blanks before the label
  // are ignored.
  bool HasLabel(Part part, std::string_view label) const {
    size_t begin = SkipBlanks(source_, part.begin, part.end);
    return LowerAscii(std::string_view(source_).substr(begin, label.size())) == label;
  }

  // A part without its label ("Value:", "Result:", …), trimmed.
  Part Unlabelled(Part part, std::initializer_list<const char*> labels) const {
    size_t begin = SkipBlanks(source_, part.begin, part.end);
    std::string lower = LowerAscii(std::string_view(source_).substr(begin, part.end - begin));
    // At most one label is removed, the first in the list that matches, so a label that begins
    // another one would have to come after it. With an empty list the part is only trimmed.
    for (const char* label : labels) {
      size_t length = std::char_traits<char>::length(label);
      if (lower.compare(0, length, label) == 0) {
        begin = SkipBlanks(source_, begin + length, part.end);
        break;
      }
    }
    // A part with nothing behind its label comes back with begin == end, which is what Calculation
    // tests for.
    return {begin, TrimEnd(source_, begin, part.end)};
  }

  // Expects a part already trimmed by Unlabelled; a part of blanks only would otherwise get past
  // the emptiness test. Parsing by range of the whole source, not from a copy, keeps the offsets
  // in the tree and in errors relative to the file.
  NodePtr Calculation(Part part) {
    if (part.begin >= part.end) {
      throw CalcError(kErrorValueExpected, "a calculation is expected here", part.begin);
    }
    return engine_.Parse(source_, part.begin, part.end);
  }

  // Both bounds are inclusive. FillStep calls this before it indexes `parts`, so parts[0] and
  // parts[1] exist where they are read.
  void ExpectParts(const std::vector<Part>& parts, size_t low, size_t high, size_t offset) {
    if (parts.size() < low || parts.size() > high) {
      throw CalcError(kErrorScriptStep, "the step's [ … ] holds the wrong number of parts", offset);
    }
  }

  // Expects step.kind and step.offset to be set. Labels are optional throughout, so the position
  // of a part decides its meaning, except for the optional parts of Perform Script and Write to
  // Data File.
  void FillStep(ScriptStep& step, const std::vector<Part>& parts) {
    using Kind = ScriptStep::Kind;
    size_t offset = step.offset;
    switch (step.kind) {
      case Kind::kSetVariable: {
        ExpectParts(parts, 2, 2, offset);
        Part name = Unlabelled(parts[0], {"name:"});
        std::string text(std::string_view(source_).substr(name.begin, name.end - name.begin));
        // Built once because three checks below throw it; each points at the name and not at the
        // step's beginning.
        const CalcError not_a_name(kErrorScriptStep, "Set Variable needs a $name or $$name",
                                   name.begin);
        if (text.size() < 2 || text[0] != '$' || text == "$$") throw not_a_name;
        // The name as a calculation reads it, so that "$a b" or "$a[1]" sets no variable that
        // nothing can read.
        NodePtr variable;
        try {
          variable = engine_.Parse(source_, name.begin, name.end);
        } catch (const CalcError&) {
          throw not_a_name;
        }
        // A longer expression such as "$a + 1" parses without an error, but its top node is no
        // variable, so it is refused here.
        if (variable->kind != Node::Kind::kVariable && variable->kind != Node::Kind::kGlobal) {
          throw not_a_name;
        }
        step.variable = variable->key;
        step.value = Calculation(Unlabelled(parts[1], {"value:"}));
        break;
      }
      case Kind::kIf:
      case Kind::kElseIf:
      case Kind::kExitLoopIf:
        ExpectParts(parts, 1, 1, offset);
        step.value = Calculation(Unlabelled(parts[0], {}));
        break;
      case Kind::kPerformScript: {
        ExpectParts(parts, 1, 3, offset);
        step.value = Calculation(Unlabelled(parts[0], {"name:"}));
        for (size_t i = 1; i < parts.size(); ++i) {
          // After the script's name the parts may come in either order: one labelled "From file:"
          // fills `file`, and another one, with or without "Parameter:", fills `parameter`. A slot
          // already filled means that the same part was given twice.
          NodePtr& slot = HasLabel(parts[i], "from file:") ? step.file : step.parameter;
          if (slot) throw CalcError(kErrorScriptStep, "a part given twice", parts[i].begin);
          slot = Calculation(Unlabelled(parts[i], {"from file:", "parameter:"}));
        }
        // A script of this file named by a text is looked for when the file is read.
        if (!step.file && step.value->kind == Node::Kind::kLiteral &&
            !step.value->literal.is_number()) {
          // Set only for a text literal without a file. A computed name or a script of another
          // file leaves it unset, and ReadScriptFile then does not check that the script exists.
          step.literal_target = step.value->literal.text();
        }
        break;
      }
      case Kind::kExitScript:
        ExpectParts(parts, 0, 1, offset);
        if (!parts.empty()) step.value = Calculation(Unlabelled(parts[0], {"result:"}));
        break;
      case Kind::kShowDialog:
        ExpectParts(parts, 1, 2, offset);
        if (parts.size() == 2) {
          step.title = Calculation(Unlabelled(parts[0], {"title:"}));
          step.value = Calculation(Unlabelled(parts[1], {"message:"}));
        } else {
          step.value = Calculation(Unlabelled(parts[0], {"message:"}));
        }
        break;
      case Kind::kPause:
        ExpectParts(parts, 0, 1, offset);
        if (!parts.empty()) {
          step.value = Calculation(Unlabelled(parts[0], {"duration (seconds):", "duration:"}));
        }
        break;
      case Kind::kSetField:
        ExpectParts(parts, 2, 2, offset);
        step.fields.push_back(FieldOf(parts[0]));
        step.value = Calculation(Unlabelled(parts[1], {"value:"}));
        break;
      case Kind::kGoToRecord:
        FillGoToRecord(step, parts);
        break;
      case Kind::kPerformFind:
        if (parts.empty() || parts.size() % 2 != 0) {
          throw CalcError(kErrorScriptStep, "Perform Find takes Table::Field ; criterion pairs",
                          offset);
        }
        // `fields` and `values` grow together, so the criterion at index i belongs to the field at
        // index i.
        for (size_t i = 0; i < parts.size(); i += 2) {
          step.fields.push_back(FieldOf(parts[i]));
          step.values.push_back(Calculation(Unlabelled(parts[i + 1], {"criterion:"})));
        }
        break;
      case Kind::kSortRecords:
        // `fields` and `descending` stay equally long. "T::A ; Descending ; T::B" gives the fields
        // A and B with the flags true and false; the ++i consumes the direction so that it is not
        // read as a field.
        for (size_t i = 0; i < parts.size(); ++i) {
          step.fields.push_back(FieldOf(parts[i]));
          bool descending = false;
          if (i + 1 < parts.size() &&
              (Word(parts[i + 1]) == "ascending" || Word(parts[i + 1]) == "descending")) {
            descending = Word(parts[++i]) == "descending";
          }
          step.descending.push_back(descending);
        }
        if (step.fields.empty()) {
          throw CalcError(kErrorScriptStep, "Sort Records needs a Table::Field", offset);
        }
        break;
      case Kind::kGoToLayout:
        ExpectParts(parts, 1, 1, offset);
        step.table = TableOf(parts[0]);
        break;
      case Kind::kImportRecords:
      case Kind::kExportRecords:
        ExpectParts(parts, 2, 2, offset);
        step.value = Calculation(Unlabelled(parts[0], {"file:"}));
        step.table = TableOf(parts[1]);
        break;
      case Kind::kInsertFromUrl: {
        ExpectParts(parts, 2, 2, offset);
        Part target = Unlabelled(parts[0], {"target:"});
        // The target is parsed like a calculation and then judged by its top node: a field goes
        // into `fields`, a variable into `variable`, so exactly one of the two is filled.
        NodePtr node = Calculation(target);
        if (node->kind == Node::Kind::kField) {
          step.fields.push_back(node->name);
        } else if (node->kind == Node::Kind::kVariable || node->kind == Node::Kind::kGlobal) {
          step.variable = node->key;
        } else {
          throw CalcError(kErrorScriptStep, "Insert From URL needs a Table::Field or $variable",
                          target.begin);
        }
        step.value = Calculation(Unlabelled(parts[1], {"url:"}));
        break;
      }
      case Kind::kCreateDataFile:
        ExpectParts(parts, 1, 1, offset);
        step.value = Calculation(Unlabelled(parts[0], {"file:", "path:"}));
        break;
      case Kind::kOpenDataFile: {
        ExpectParts(parts, 2, 2, offset);
        step.value = Calculation(Unlabelled(parts[0], {"file:", "path:"}));
        // The target is parsed for its name only: its key is stored, and the node itself is
        // dropped.
        NodePtr target = Calculation(Unlabelled(parts[1], {"target:"}));
        if (target->kind != Node::Kind::kVariable && target->kind != Node::Kind::kGlobal) {
          throw CalcError(kErrorScriptStep, "Open Data File needs a Target: $variable",
                          parts[1].begin);
        }
        step.variable = target->key;
        break;
      }
      case Kind::kWriteToDataFile:
        ExpectParts(parts, 2, 4, offset);
        step.parameter = Calculation(Unlabelled(parts[0], {"file id:"}));
        step.value = Calculation(Unlabelled(parts[1], {"data source:"}));
        for (size_t i = 2; i < parts.size(); ++i) {
          // The options from the third part on may come in either order. "Write as: UTF-8" and
          // "Append line feed: off" are accepted without setting anything, so a later "off" does
          // not undo an earlier "Append line feed".
          std::string word = Word(parts[i]);
          if (word == "append line feed" || word == "append line feed: on") {
            step.line_feed = true;
          } else if (word != "write as: utf-8" && word != "append line feed: off") {
            throw CalcError(kErrorScriptStep,
                            "Write to Data File knows Write as: UTF-8 and Append line feed",
                            parts[i].begin);
          }
        }
        break;
      case Kind::kCloseDataFile:
        ExpectParts(parts, 1, 1, offset);
        step.parameter = Calculation(Unlabelled(parts[0], {"file id:"}));
        break;
      default:
        // An empty "[ ]" passes here, because BracketParts returns no parts for it.
        if (!parts.empty()) {
          throw CalcError(kErrorScriptStep, "the step takes no [ … ]", offset);
        }
        break;
    }
  }

  // A part as a lower-case word, blanks trimmed ("ascending", "exit after last").
  std::string Word(Part part) const {
    size_t begin = SkipBlanks(source_, part.begin, part.end);
    size_t end = TrimEnd(source_, begin, part.end);
    return LowerAscii(std::string_view(source_).substr(begin, end - begin));
  }

  // A Table::Field part.
  std::u16string FieldOf(Part part) {
    // The part must consist of the field reference alone: in a calculation around a field the top
    // node is of another kind, and the check below refuses it.
    Part trimmed = Unlabelled(part, {"field:"});
    NodePtr node = Calculation(trimmed);
    if (node->kind != Node::Kind::kField) {
      throw CalcError(kErrorScriptStep, "a Table::Field is expected here", trimmed.begin);
    }
    return node->name;
  }

  // A table's name, bare or in quotation marks.
  std::u16string TableOf(Part part) {
    Part trimmed = Unlabelled(part, {"table:", "layout:"});
    std::string name(std::string_view(source_).substr(trimmed.begin, trimmed.end - trimmed.begin));
    // Taken as plain text and not parsed as a calculation, so a bare name may contain blanks.
    // Marks are removed only as a pair; a single one stays in the name and is refused below.
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
      name = name.substr(1, name.size() - 2);
    }
    if (name.empty() || name.find_first_of("\"[];") != std::string::npos) {
      throw CalcError(kErrorScriptStep, "a table name is expected here", trimmed.begin);
    }
    return Utf8ToUtf16(name);
  }

  // Go to Record/Request/Page [ First | Last | Next | Previous | By Calculation: n ;
  // Exit after last ]
  void FillGoToRecord(ScriptStep& step, const std::vector<Part>& parts) {
    ExpectParts(parts, 1, 2, step.offset);
    std::string where = Word(parts[0]);
    const std::pair<const char*, larkspur_data::RecordMove> kMoves[] = {
        {"first", larkspur_data::RecordMove::kFirst},
        {"last", larkspur_data::RecordMove::kLast},
        {"next", larkspur_data::RecordMove::kNext},
        {"previous", larkspur_data::RecordMove::kPrevious},
    };
    bool known = false;
    for (const auto& [name, move] : kMoves) {
      if (where == name) {
        step.move = static_cast<int>(move);
        known = true;
      }
    }
    // No fixed move matched, so the part must begin with "by calculation:"; rfind with position 0
    // tests for just that. Only `where` is in lower case, while the number's calculation is parsed
    // from the source as written.
    if (!known) {
      if (where.rfind("by calculation:", 0) != 0) {
        throw CalcError(kErrorScriptStep,
                        "Go to Record takes First, Last, Next, Previous or By Calculation: n",
                        parts[0].begin);
      }
      step.move = static_cast<int>(larkspur_data::RecordMove::kNumber);
      step.value = Calculation(Unlabelled(parts[0], {"by calculation:"}));
    }
    if (parts.size() == 2) {
      std::string exit = Word(parts[1]);
      if (exit != "exit after last" && exit != "exit after last: on" &&
          exit != "exit after last: off") {
        throw CalcError(kErrorScriptStep, "Go to Record's second part is Exit after last",
                        parts[1].begin);
      }
      // Naming the option is enough to switch it on; only an explicit "off" leaves it false.
      step.exit_after_last = exit != "exit after last: off";
    }
  }

  // Connects If, Else If, Else and End If, and Loop, Exit Loop If and End Loop.
  void Link(Script& script) {
    using Kind = ScriptStep::Kind;
    // An If or Loop whose end has not been reached yet. `open` is a stack with the innermost block
    // last, and steps are held by index into script.steps.
    struct Block {
      Kind kind;
      size_t start;
      // The If or Else If whose condition was tested last, or the Else. Its `jump` is still to be
      // set when the next branch or End If comes; not used for a Loop.
      size_t last_branch;
      bool seen_else = false;
      std::vector<size_t> pending;  // Else If / Else steps (for If), Exit Loop If (for Loop)
    };
    std::vector<Block> open;
    std::vector<ScriptStep>& steps = script.steps;
    for (size_t i = 0; i < steps.size(); ++i) {
      ScriptStep& step = steps[i];
      switch (step.kind) {
        case Kind::kIf:
          open.push_back({Kind::kIf, i, i, false, {}});
          break;
        case Kind::kElseIf:
        case Kind::kElse: {
          // Only the innermost block counts, so an Else inside a Loop that stands within an If is
          // an error until that Loop is closed.
          if (open.empty() || open.back().kind != Kind::kIf || open.back().seen_else) {
            throw CalcError(
                kErrorScriptStep,
                step.kind == Kind::kElse ? "Else without its If" : "Else If without its If",
                step.offset);
          }
          Block& block = open.back();
          // The branch before this one jumps here. With If at 0, Else If at 2, Else at 4 and End
          // If at 6, the jumps are 0 to 2 and 2 to 4, and both 2 and 4 get `end` 6.
          steps[block.last_branch].jump = i;
          block.last_branch = i;
          block.pending.push_back(i);
          block.seen_else = step.kind == Kind::kElse;
          break;
        }
        case Kind::kEndIf: {
          if (open.empty() || open.back().kind != Kind::kIf) {
            throw CalcError(kErrorScriptStep, "End If without its If", step.offset);
          }
          Block& block = open.back();
          // Without an Else, the last condition jumps to the End If itself. An Else has no
          // condition to fail, so its `jump` is left alone and only its `end` is set.
          if (steps[block.last_branch].kind != Kind::kElse) steps[block.last_branch].jump = i;
          for (size_t branch : block.pending) steps[branch].end = i;
          open.pop_back();
          break;
        }
        case Kind::kLoop:
          open.push_back({Kind::kLoop, i, i, false, {}});
          break;
        case Kind::kExitLoopIf: {
          // Searches from the innermost block outwards, because an Exit Loop If may stand inside
          // an If within the Loop. Its target is not known yet, so it waits in the Loop's
          // `pending`.
          auto loop = std::find_if(open.rbegin(), open.rend(),
                                   [](const Block& block) { return block.kind == Kind::kLoop; });
          if (loop == open.rend()) {
            throw CalcError(kErrorScriptStep, "Exit Loop If outside of a Loop", step.offset);
          }
          loop->pending.push_back(i);
          break;
        }
        case Kind::kGoToRecord: {
          // Exit after last leaves the loop it stands in (outside one it only stays put).
          auto loop = std::find_if(open.rbegin(), open.rend(),
                                   [](const Block& block) { return block.kind == Kind::kLoop; });
          if (step.exit_after_last && loop != open.rend()) loop->pending.push_back(i);
          break;
        }
        case Kind::kEndLoop: {
          if (open.empty() || open.back().kind != Kind::kLoop) {
            throw CalcError(kErrorScriptStep, "End Loop without its Loop", step.offset);
          }
          // Back to the first step of the body, and exits go behind the End Loop. With Loop at 0,
          // Exit Loop If at 1 and End Loop at 3, step 3 jumps to 1 and step 1 to 4. That may be
          // one past the last step when the loop ends the script.
          step.jump = open.back().start + 1;
          for (size_t exit : open.back().pending) steps[exit].jump = i + 1;
          open.pop_back();
          break;
        }
        default:
          break;
      }
    }
    if (!open.empty()) {
      // The innermost open block is reported; blocks around it that are open as well are not.
      const ScriptStep& unclosed = steps[open.back().start];
      throw CalcError(
          kErrorScriptStep,
          unclosed.kind == Kind::kIf ? "If without its End If" : "Loop without its End Loop",
          unclosed.offset);
    }
  }

  const std::string& source_;
  const Engine& engine_;
  // Not owned; null means that the first error is thrown.
  std::vector<CalcError>* errors_;
};

// "jobs/Nightly.lks" gives "Nightly". The ending is compared with its case, and a file named just
// ".lks" keeps its name, since the size must be above 4.
std::u16string FileStem(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".lks") == 0)
    name.resize(name.size() - 4);
  return Utf8ToUtf16(name);
}

}  // namespace

// An exact match wins over one that differs in case, wherever the two stand in the file; among
// several that differ only in case, the first is taken. The result points into `scripts` and is
// valid only as long as that vector is not changed. Null when there is none.
const Script* ScriptFile::Find(std::u16string_view name) const {
  for (const Script& script : scripts) {
    if (script.name == name) return &script;
  }
  std::u16string key = ToLower(name);
  for (const Script& script : scripts) {
    if (ToLower(script.name) == key) return &script;
  }
  return nullptr;
}

namespace {

// Shared by both entry points; `errors` decides whether an error is thrown or collected. With a
// list, layout errors are still thrown, and the caller has to catch them.
ScriptFile ReadScriptFile(std::string path, std::string source, const Engine& engine,
                          std::vector<CalcError>* errors) {
  ScriptFile file;
  file.path = std::move(path);
  file.source = std::move(source);
  FileParser parser(file.source, engine, errors);
  file.scripts = parser.Parse(FileStem(file.path));
  // A Perform Script of a named script must find it in this file.
  for (const Script& script : file.scripts) {
    for (const ScriptStep& step : script.steps) {
      // This waits until the file is read completely, because a script may perform one that stands
      // further down. The name is looked up with Find, so a difference in case is accepted.
      if (step.literal_target && file.Find(*step.literal_target) == nullptr) {
        CalcError missing(kErrorScriptMissing,
                          "no script \"" + Utf16ToUtf8(*step.literal_target) + "\" in this file",
                          step.offset);
        if (errors == nullptr) throw missing;
        errors->push_back(missing);
      }
    }
  }
  return file;
}

}  // namespace

ScriptFile ParseScriptFile(std::string path, std::string source, const Engine& engine) {
  return ReadScriptFile(std::move(path), std::move(source), engine, nullptr);
}

std::vector<CalcError> CheckScriptFile(std::string path, std::string source, const Engine& engine) {
  std::vector<CalcError> errors;
  try {
    // The ScriptFile is dropped, as only the errors matter here. The list lives outside of the
    // call, so errors recorded before a throw are kept.
    ReadScriptFile(std::move(path), std::move(source), engine, &errors);
  } catch (const CalcError& error) {
    // An error that leaves the rest of the file unreadable (a comment or bracket never closed,
    // a script without its end) ends the check.
    errors.push_back(error);
  }
  // Errors are not found in the order of their places: those of Link come after those of the
  // script's steps, and missing scripts come last of all. The stable sort keeps errors at the same
  // offset in the order in which they were found.
  std::stable_sort(errors.begin(), errors.end(),
                   [](const CalcError& a, const CalcError& b) { return a.offset() < b.offset(); });
  return errors;
}

}  // namespace larkspur_calc
