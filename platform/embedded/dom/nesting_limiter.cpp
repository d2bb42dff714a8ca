#include "platform/embedded/dom/nesting_limiter.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace embedded::dom {
namespace {

bool IsAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsTagSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
char ToLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

template <size_t N>
bool IsOneOf(std::string_view name, const std::array<std::string_view, N>& names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Elements that never hold children, or whose end tag tree construction implies so that a run of
// them does not nest; neither adds depth.
constexpr std::array<std::string_view, 38> kNoDepth = {
    "area",     "base", "basefont", "bgsound",  "br",      "col",   "embed", "frame",
    "hr",       "img",  "input",    "keygen",   "link",    "meta",  "param", "source",
    "track",    "wbr",  "image",    "p",        "li",      "dt",    "dd",    "option",
    "optgroup", "tr",   "td",       "th",       "tbody",   "thead", "tfoot", "rb",
    "rt",       "rp",   "rtc",      "colgroup", "caption", "html"};
// An end tag does not close anything past these.
constexpr std::array<std::string_view, 7> kScopeBoundaries = {
    "table", "template", "applet", "object", "marquee", "svg", "math"};
// Their content is text up to their own end tag.
constexpr std::array<std::string_view, 9> kRawText = {
    "script", "style", "xmp", "iframe", "noembed", "noframes", "textarea", "title", "noxml"};

class Scanner {
 public:
  Scanner(std::string_view html, size_t max_depth) : html_(html), max_depth_(max_depth) {}

  std::optional<std::string> Run() {
    size_t pos = 0;
    while (pos < html_.size()) {
      size_t open = html_.find('<', pos);
      if (open == std::string_view::npos || open + 1 >= html_.size()) break;
      pos = ScanMarkup(open);
    }
    if (!rewriting_) return std::nullopt;
    out_.append(html_.substr(copied_));
    return std::move(out_);
  }

 private:
  // Scans the markup that starts at `open` ('<'); returns where scanning goes on.
  size_t ScanMarkup(size_t open) {
    char next = html_[open + 1];
    if (html_.compare(open, 4, "<!--") == 0) {
      size_t end = html_.find("-->", open + 4);
      return end == std::string_view::npos ? html_.size() : end + 3;
    }
    if (next == '!' || next == '?') return SkipTo('>', open + 2);
    if (next == '/' && open + 2 < html_.size() && IsAsciiAlpha(html_[open + 2])) {
      size_t after_name = ReadName(open + 2, name_);
      size_t end = SkipTo('>', after_name);
      EndTag(name_, open, end);
      return end;
    }
    if (!IsAsciiAlpha(next)) return open + 1;
    size_t after_name = ReadName(open + 1, name_);
    bool self_closing = false;
    size_t end = SkipAttributes(after_name, self_closing);
    StartTag(name_, self_closing && foreign_depth_ > 0, open, end);
    if (name_ == "plaintext") return html_.size();
    if (IsOneOf(name_, kRawText)) return SkipRawText(name_, end);
    return end;
  }

  size_t ReadName(size_t pos, std::string& name) {
    name.clear();
    while (pos < html_.size() && !IsTagSpace(html_[pos]) && html_[pos] != '/' &&
           html_[pos] != '>') {
      name.push_back(ToLower(html_[pos]));
      ++pos;
    }
    return pos;
  }

  size_t SkipTo(char c, size_t pos) {
    size_t found = html_.find(c, pos);
    return found == std::string_view::npos ? html_.size() : found + 1;
  }

  size_t SkipAttributes(size_t pos, bool& self_closing) {
    char quote = 0;
    for (; pos < html_.size(); ++pos) {
      char c = html_[pos];
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        // A quote only opens a value right after '='.
        size_t before = pos;
        while (before > 0 && IsTagSpace(html_[before - 1])) --before;
        if (before > 0 && html_[before - 1] == '=') quote = c;
      } else if (c == '>') {
        self_closing = pos > 0 && html_[pos - 1] == '/';
        return pos + 1;
      }
    }
    return html_.size();
  }

  size_t SkipRawText(const std::string& name, size_t pos) {
    while (pos < html_.size()) {
      size_t found = html_.find("</", pos);
      if (found == std::string_view::npos) return html_.size();
      bool match = found + 2 + name.size() <= html_.size();
      for (size_t i = 0; match && i < name.size(); ++i) {
        match = ToLower(html_[found + 2 + i]) == name[i];
      }
      if (match) return found;
      pos = found + 2;
    }
    return html_.size();
  }

  void StartTag(const std::string& name, bool self_closing, size_t begin, size_t end) {
    if (self_closing || IsOneOf(name, kNoDepth)) return;
    if (open_.size() >= max_depth_) {
      Drop(begin, end);
      uint32_t id = ids_.try_emplace(name, static_cast<uint32_t>(ids_.size())).first->second;
      if (!dropped_.empty() && dropped_.back().id == id) {
        ++dropped_.back().count;
      } else if (dropped_.size() < kMaxDroppedRuns) {
        dropped_.push_back(DroppedRun{id, 1});
      }
      return;
    }
    open_.push_back(name);
    if (name == "svg" || name == "math") ++foreign_depth_;
  }

  void EndTag(const std::string& name, size_t begin, size_t end) {
    // The innermost dropped elements first: their end tags go too.
    auto known = ids_.find(name);
    size_t look = std::min<size_t>(dropped_.size(), 16);
    for (size_t i = 0; known != ids_.end() && i < look; ++i) {
      if (dropped_[dropped_.size() - 1 - i].id == known->second) {
        dropped_.resize(dropped_.size() - i);
        if (--dropped_.back().count == 0) dropped_.pop_back();
        Drop(begin, end);
        return;
      }
    }
    for (size_t i = open_.size(); i-- > 0;) {
      if (open_[i] == name) {
        while (open_.size() > i) Pop();
        dropped_.clear();
        return;
      }
      if (IsOneOf(open_[i], kScopeBoundaries)) return;
    }
  }

  void Pop() {
    if (open_.back() == "svg" || open_.back() == "math") --foreign_depth_;
    open_.pop_back();
  }

  void Drop(size_t begin, size_t end) {
    out_.append(html_.substr(copied_, begin - copied_));
    copied_ = end;
    rewriting_ = true;
  }

  std::string_view html_;
  size_t max_depth_;
  std::vector<std::string> open_;
  // The dropped elements still open, innermost last, as runs of one name (a page of a million
  // nested divs is one run).
  // Past this many runs the end tags of further dropped elements stay (the parser then closes
  // what they name, if open, a little early): memory stays bounded on any input.
  static constexpr size_t kMaxDroppedRuns = size_t{1} << 20;
  struct DroppedRun {
    uint32_t id;
    uint32_t count;
  };
  std::vector<DroppedRun> dropped_;
  std::unordered_map<std::string, uint32_t> ids_;
  std::string name_;  // the tag name being read
  int foreign_depth_ = 0;
  std::string out_;
  size_t copied_ = 0;
  bool rewriting_ = false;
};

}  // namespace

std::optional<std::string> LimitNesting(std::string_view html, size_t max_depth) {
  return Scanner(html, max_depth).Run();
}

}  // namespace embedded::dom
