// The html5lib tokenizer corpus (html5lib-tests/tokenizer/*.test, in the checkout in
// tests/corpus): every test in every initial state it names, comparing the tokens and the
// parse error codes (as a multiset: the corpus orders them by position, which is not kept).
// xmlViolation.test's "xmlViolationTests" are for html5lib's XML-coercing mode, not HTML: not run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "testing/support/html5lib_corpus.h"
#include "web/html/input_stream.h"
#include "web/html/tokenizer.h"

namespace web::html {
namespace {

namespace fs = std::filesystem;

// Just enough JSON for the corpus. Strings are decoded to UTF-8, except that a lone surrogate
// escape (the corpus has them) is kept as the three bytes it would have in UTF-16's image.
struct Json {
  // A null value needs no more than this default: Value() only steps past the word and returns the
  // object as it was made.
  enum Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = kNull;
  bool boolean = false;
  std::string text;
  std::vector<Json> items;
  // A vector keeps the members in the order they were read, repeated keys included.
  std::vector<std::pair<std::string, Json>> members;

  // Gives the first member with that key, or null when there is none, which is how the test tells
  // that an optional key was left out. The pointer leads into this object, so it must not be used
  // after the Json is gone.
  const Json* Member(std::string_view key) const {
    for (const auto& [name, value] : members) {
      if (name == key) return &value;
    }
    return nullptr;
  }
};

// Surrogates are not refused here: 0xD800 falls in the three-byte branch and gives ED A0 80, which
// is how a lone one survives decoding.
void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    // For example, 0x1F600 gives F0 9F 98 80.
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Decodes the \uXXXX escapes of `text` (also used for the corpus's "doubleEscaped" strings).
std::string Unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A backslash that ends the text has nothing to escape and is copied as it is.
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out.push_back(text[i]);
      continue;
    }
    char e = text[++i];
    switch (e) {
      case 'n':
        out.push_back('\n');
        break;
      case 't':
        out.push_back('\t');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case 'f':
        out.push_back('\f');
        break;
      case 'b':
        out.push_back('\b');
        break;
      case 'u': {
        uint32_t code = std::stoul(std::string(text.substr(i + 1, 4)), nullptr, 16);
        // Leaves i on the last hex digit, so the loop's own increment goes on to the character
        // after the escape.
        i += 4;
        if (code >= 0xD800 && code <= 0xDBFF && i + 6 < text.size() + 1 && text[i + 1] == '\\' &&
            text[i + 2] == 'u') {
          uint32_t low = std::stoul(std::string(text.substr(i + 3, 4)), nullptr, 16);
          // Only a low surrogate completes the pair. Otherwise i stays put, the high one is
          // written alone, and the second escape is decoded by the next turn of the loop.
          if (low >= 0xDC00 && low <= 0xDFFF) {
            // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            i += 6;
          }
        }
        AppendUtf8(out, code);
        break;
      }
      default:
        // An escaped quote, backslash or slash stands for itself, so only the backslash before it
        // goes.
        out.push_back(e);
    }
  }
  return out;
}

class JsonReader {
 public:
  // Only a view is kept, so the text must outlive the reader. The Json values it returns own their
  // strings.
  explicit JsonReader(std::string_view text) : text_(text) {}

  // Recursive descent: skips white space, picks the kind by the first character, and leaves at_
  // just past the value, where the caller looks for a comma or a closing bracket. It expects
  // well-formed JSON and has no way to report an error.
  Json Value() {
    Skip();
    Json value;
    char c = text_[at_];
    if (c == '{') {
      value.kind = Json::kObject;
      ++at_;
      Skip();
      while (text_[at_] != '}') {
        // After Skip(), at_ is on the key's opening quote, where String() has to start.
        std::string key = String();
        Skip();
        ++at_;  // ':'
        value.members.emplace_back(std::move(key), Value());
        Skip();
        if (text_[at_] == ',') ++at_;
        Skip();
      }
      ++at_;
    } else if (c == '[') {
      value.kind = Json::kArray;
      ++at_;
      Skip();
      while (text_[at_] != ']') {
        value.items.push_back(Value());
        Skip();
        if (text_[at_] == ',') ++at_;
        Skip();
      }
      ++at_;
    } else if (c == '"') {
      value.kind = Json::kString;
      value.text = String();
    } else if (text_.compare(at_, 4, "true") == 0 || text_.compare(at_, 5, "false") == 0) {
      value.kind = Json::kBool;
      // Must be read before at_ moves, since the length of the step depends on it.
      value.boolean = text_[at_] == 't';
      at_ += value.boolean ? 4 : 5;
    } else if (text_.compare(at_, 4, "null") == 0) {
      at_ += 4;
    } else {
      // The digits are passed over and not stored; a number keeps only its kind.
      value.kind = Json::kNumber;
      while (at_ < text_.size() && (isdigit(text_[at_]) || text_[at_] == '-')) ++at_;
    }
    return value;
  }

 private:
  void Skip() {
    while (at_ < text_.size() && isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }
  // Called with at_ on the opening quote, returns with at_ after the closing one. The scan jumps
  // two characters at a backslash, so an escaped quote does not end the string.
  std::string String() {
    size_t start = ++at_;
    while (text_[at_] != '"') at_ += text_[at_] == '\\' ? 2 : 1;
    // The length uses at_ as it was, on the closing quote; the increment then steps over that
    // quote.
    return Unescape(text_.substr(start, at_++ - start));
  }
  std::string_view text_;
  size_t at_ = 0;
};

// The tokens in the corpus's notation, one a line; adjacent characters are one token.
class RecordingSink : public TokenSink {
 public:
  explicit RecordingSink(Tokenizer** tokenizer) : tokenizer_(tokenizer) {}
  void ProcessToken(Token& token) override {
    // Text is held back until another kind of token comes, so a run delivered in several pieces is
    // still written as one Character line.
    if (token.type != TokenType::kCharacters) FlushText();
    switch (token.type) {
      case TokenType::kCharacters:
        text_.append(token.characters);
        break;
      case TokenType::kStartTag: {
        // The map sorts by name. Expected() does the same, so the order of the attributes cannot
        // make the two texts differ.
        std::map<std::string, std::string> attributes;
        for (const auto& attribute : token.attributes) attributes[attribute.name] = attribute.value;
        out_ << "StartTag " << token.name;
        for (const auto& [name, value] : attributes) out_ << " [" << name << "=" << value << "]";
        if (token.self_closing) out_ << " self-closing";
        out_ << "\n";
        break;
      }
      case TokenType::kEndTag:
        out_ << "EndTag " << token.name << "\n";
        break;
      case TokenType::kComment:
        out_ << "Comment " << token.data << "\n";
        break;
      case TokenType::kDoctype:
        // A missing name or identifier is written as "(null)" and an empty one as nothing, because
        // the corpus tells the two apart.
        out_ << "DOCTYPE " << (token.has_name ? token.name : "(null)") << " "
             << (token.has_public_id ? token.public_id : "(null)") << " "
             << (token.has_system_id ? token.system_id : "(null)") << " "
             << (token.force_quirks ? "quirks" : "ok") << "\n";
        break;
      // The corpus does not list the end of the file, so nothing is written; any pending text was
      // already flushed above.
      case TokenType::kEndOfFile:
        break;
    }
  }
  // With no foreign element open, "<![CDATA[" in the data state becomes a bogus comment, as the
  // standard has it. The CDATA section state is entered here through a test's initial state.
  bool AdjustedCurrentNodeIsForeign() const override { return false; }
  std::string Result() {
    FlushText();
    return out_.str();
  }

 private:
  void FlushText() {
    if (!text_.empty()) out_ << "Character " << text_ << "\n";
    text_.clear();
  }
  Tokenizer** tokenizer_;
  std::ostringstream out_;
  std::string text_;
};

// Writes the corpus's "output" array in the very notation of RecordingSink, so that the two
// strings can be compared whole. A change to either format must be made in both.
std::string Expected(const Json& output, bool double_escaped) {
  auto text = [&](const Json& value) {
    return value.kind == Json::kNull ? std::string("(null)")
           : double_escaped          ? Unescape(value.text)
                                     : value.text;
  };
  std::ostringstream out;
  std::string pending_text;
  for (const Json& token : output.items) {
    // Each token is an array with its type first: ["StartTag", name, attributes], ["Comment",
    // data] and so on.
    const std::string& type = token.items[0].text;
    if (type == "Character") {
      pending_text += text(token.items[1]);
      continue;
    }
    if (!pending_text.empty()) out << "Character " << pending_text << "\n";
    pending_text.clear();
    if (type == "StartTag") {
      std::map<std::string, std::string> attributes;
      for (const auto& [name, value] : token.items[2].members) {
        attributes[double_escaped ? Unescape(name) : name] = text(value);
      }
      out << "StartTag " << text(token.items[1]);
      for (const auto& [name, value] : attributes) out << " [" << name << "=" << value << "]";
      // The fourth item is optional in a start tag, hence the check of the size.
      if (token.items.size() > 3 && token.items[3].boolean) out << " self-closing";
      out << "\n";
    } else if (type == "EndTag") {
      out << "EndTag " << text(token.items[1]) << "\n";
    } else if (type == "Comment") {
      out << "Comment " << text(token.items[1]) << "\n";
    } else if (type == "DOCTYPE") {
      // The corpus's last item says the DOCTYPE is correct, the opposite of force_quirks: true
      // there matches "ok" here.
      out << "DOCTYPE " << text(token.items[1]) << " " << text(token.items[2]) << " "
          << text(token.items[3]) << " " << (token.items[4].boolean ? "ok" : "quirks") << "\n";
    }
  }
  if (!pending_text.empty()) out << "Character " << pending_text << "\n";
  return out.str();
}

// Any name not listed, "Data state" among them, gives the data state.
Tokenizer::State StateNamed(const std::string& name) {
  if (name == "PLAINTEXT state") return Tokenizer::State::kPlaintext;
  if (name == "RCDATA state") return Tokenizer::State::kRcdata;
  if (name == "RAWTEXT state") return Tokenizer::State::kRawtext;
  if (name == "Script data state") return Tokenizer::State::kScriptData;
  if (name == "CDATA section state") return Tokenizer::State::kCdataSection;
  return Tokenizer::State::kData;
}

fs::path CorpusDirectory() { return test_support::Html5libCorpus("tokenizer"); }

TEST(TokenizerCorpus, EveryTestGivesTheTokensAndErrorsOfTheCorpus) {
  fs::path directory = CorpusDirectory();
  if (!fs::is_directory(directory)) {
    std::cerr << "*** SKIPPED: the html5lib tokenizer corpus is not at " << directory << "\n";
    GTEST_SKIP() << "html5lib tokenizer corpus not found at " << directory;
  }
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(directory)) {
    if (entry.path().extension() == ".test") files.push_back(entry.path());
  }
  // Directory iteration has no set order; sorting keeps the report the same from run to run.
  std::sort(files.begin(), files.end());
  int passed = 0, failed = 0;
  std::ostringstream report;
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Json root = JsonReader(text).Value();
    const Json* tests = root.Member("tests");
    // Files without a "tests" array are passed over.
    if (tests == nullptr) continue;
    for (const Json& test : tests->items) {
      const Json* escaped = test.Member("doubleEscaped");
      bool double_escaped = escaped != nullptr && escaped->boolean;
      std::string input = test.Member("input")->text;
      if (double_escaped) input = Unescape(input);
      std::string expected = Expected(*test.Member("output"), double_escaped);
      std::vector<std::string> expected_errors;
      if (const Json* errors = test.Member("errors")) {
        for (const Json& error : errors->items)
          expected_errors.push_back(error.Member("code")->text);
      }
      std::sort(expected_errors.begin(), expected_errors.end());
      std::vector<std::string> states = {"Data state"};
      if (const Json* initial = test.Member("initialStates")) {
        states.clear();
        for (const Json& state : initial->items) states.push_back(state.text);
      }
      for (const std::string& state : states) {
        // Preprocessing and the tokenizer add to the same list, since the corpus's expected errors
        // cover both.
        ParseErrors errors;
        // Declared before the tokenizer, which keeps only a view of its input, so that it is
        // destroyed after it.
        std::string storage;
        std::string_view preprocessed = PreprocessInput(input, storage, &errors, Surrogates::kKeep);
        Tokenizer* tokenizer = nullptr;
        RecordingSink sink(&tokenizer);
        Tokenizer machine(preprocessed, sink, &errors);
        tokenizer = &machine;
        machine.set_state(StateNamed(state));
        // An end tag closes RCDATA, RAWTEXT or script data only if it matches the last start tag.
        // A test that starts inside such a state has emitted none, so the name is given here.
        if (const Json* last = test.Member("lastStartTag")) machine.set_last_start_tag(last->text);
        machine.Run();
        std::string actual = sink.Result();
        std::vector<std::string> actual_errors(errors.begin(), errors.end());
        std::sort(actual_errors.begin(), actual_errors.end());
        if (actual == expected && actual_errors == expected_errors) {
          ++passed;
          continue;
        }
        ++failed;
        report << "== " << file.filename().string() << ": " << test.Member("description")->text
               << " (" << state << ")\n#input\n"
               << input << "\n#expected\n"
               << expected << "#actual\n"
               << actual << "#expected errors:";
        for (const auto& error : expected_errors) report << " " << error;
        report << "\n#actual errors:";
        for (const auto& error : actual_errors) report << " " << error;
        report << "\n";
      }
    }
  }
  // Written on every run, so a clean one leaves an empty file in place of earlier failures.
  std::ofstream(fs::path(LARKSPUR_BINARY_DIR) / "html5lib_tokenizer_failures.txt") << report.str();
  std::cout << "html5lib tokenizer: " << passed << " passed, " << failed << " failed\n";
  // One check after the loops, so a failing test does not stop the others from running and being
  // reported.
  EXPECT_EQ(failed, 0) << "see html5lib_tokenizer_failures.txt in the build folder";
}

}  // namespace
}  // namespace web::html
