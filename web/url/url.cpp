// The basic URL parser of https://url.spec.whatwg.org/#concept-basic-url-parser, working on the
// UTF-8 bytes of the input (every byte above 0x7F is percent-encoded by every encode set, so a
// byte-wise walk gives the same result as a walk over code points).
#include "web/url/url.h"

#include <array>
#include <cstdint>
#include <vector>

#include "web/encoding/encoding.h"
#include "web/infra/utf.h"
#include "web/url/url_host.h"
#include "web/url/url_percent.h"

namespace web::url {
namespace {

// Lies outside the 0 to 255 of a byte, which is why the states take c as an int; IsAlpha and
// IsDigit answer false for it.
constexpr int kEof = -1;

bool IsAlpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// The scheme steers much of the parse: for these a backslash counts as a slash, and a host is
// required except for file.
bool IsSpecialScheme(std::string_view s) {
  return s == "http" || s == "https" || s == "ftp" || s == "file" || s == "ws" || s == "wss";
}

// Gives "" for a scheme without a default. The text of a parsed port is not empty, so PortState
// then keeps the port.
std::string_view DefaultPort(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return "80";
  if (scheme == "https" || scheme == "wss") return "443";
  if (scheme == "ftp") return "21";
  return "";
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

bool IsSingleDot(std::string_view s) { return s == "." || EqualsIgnoreCase(s, "%2e"); }
// The escaped forms count as dots, because PathState compares a segment without decoding it:
// "/a/%2E%2e/b" becomes "/b".
bool IsDoubleDot(std::string_view s) {
  return s == ".." || EqualsIgnoreCase(s, ".%2e") || EqualsIgnoreCase(s, "%2e.") ||
         EqualsIgnoreCase(s, "%2e%2e");
}

bool IsWindowsDriveLetter(std::string_view s) {
  return s.size() == 2 && IsAlpha(s[0]) && (s[1] == ':' || s[1] == '|');
}
bool IsNormalizedWindowsDriveLetter(std::string_view s) {
  return IsWindowsDriveLetter(s) && s[1] == ':';
}
// The two characters must make up a whole segment: "C:/x" and "C|" match, "C:x" does not.
bool StartsWithWindowsDriveLetter(std::string_view s) {
  if (s.size() < 2 || !IsWindowsDriveLetter(s.substr(0, 2))) return false;
  if (s.size() == 2) return true;
  char c = s[2];
  return c == '/' || c == '\\' || c == '?' || c == '#';
}

// Tabs and newlines removed, leading and trailing C0 controls and spaces stripped, and invalid
// UTF-8 replaced by U+FFFD (the parser's input is a string of scalar values).
std::string Preprocess(std::string_view input) {
  size_t begin = 0, end = input.size();
  while (begin < end && static_cast<unsigned char>(input[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(input[end - 1]) <= 0x20) --end;
  std::string stripped;
  stripped.reserve(end - begin);
  for (size_t i = begin; i < end; ++i) {
    char c = input[i];
    if (c != '\t' && c != '\n' && c != '\r') stripped += c;
  }
  return infra::SanitizeUtf8(stripped);
}

// The reverse of the join at the end of Run: "/a/b" gives "a" and "b", "/" gives one empty segment
// and an empty path none, so a base's path survives being split and joined.
std::vector<std::string> SplitPath(const Url& url) {
  std::vector<std::string> segments;
  if (url.opaque_path || url.path.empty()) return segments;
  std::string_view rest(url.path);
  if (rest.front() == '/') rest.remove_prefix(1);
  while (true) {
    size_t slash = rest.find('/');
    segments.emplace_back(rest.substr(0, slash));
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return segments;
}

enum class State {
  kSchemeStart,
  kScheme,
  kNoScheme,
  kSpecialRelativeOrAuthority,
  kPathOrAuthority,
  kRelative,
  kRelativeSlash,
  kSpecialAuthoritySlashes,
  kSpecialAuthorityIgnoreSlashes,
  kAuthority,
  kHost,
  kPort,
  kFile,
  kFileSlash,
  kFileHost,
  kPathStart,
  kPath,
  kOpaquePath,
  kQuery,
  kFragment,
};

// Parses one input into one Url; Run moves the result out, so an object serves a single call. Run
// feeds bytes to the function of the current state, which collects text in buffer_, moves finished
// pieces to url_ or segments_ and picks the next state. base_ is borrowed and may be null; the
// relative states read it without a check, because SchemeState or NoSchemeState has made one
// before they are reached.
class Parser {
 public:
  Parser(std::string input, const Url* base, std::string query_encoding)
      : input_(std::move(input)), base_(base), query_encoding_(std::move(query_encoding)) {}

  // https://url.spec.whatwg.org/#concept-basic-url-parser: one pass over the input, one function
  // per state of the standard; each takes the code point at the pointer (kEof past the end) and
  // answers false when the input is no URL.
  std::optional<Url> Run() {
    const long size = static_cast<long>(input_.size());
    // The loop's own ++ runs after the state: a state that does --pointer_ hands the same byte to
    // the next state, and one that does ++pointer_ skips a byte. Going up to size inclusive lets
    // the states see kEof and store what is still in buffer_.
    for (pointer_ = 0; pointer_ <= size; ++pointer_) {
      const int c = pointer_ < size ? static_cast<unsigned char>(input_[pointer_]) : kEof;
      if (!RunState(c)) return std::nullopt;
    }
    // An opaque path was written to url_.path directly; joining the segments, which are empty
    // then, would erase it.
    if (!url_.opaque_path) {
      std::string path;
      for (const std::string& segment : segments_) {
        path += '/';
        path += segment;
      }
      url_.path = std::move(path);
    }
    return std::move(url_);
  }

 private:
  bool RunState(int c) {
    switch (state_) {
      case State::kSchemeStart:
        return SchemeStartState(c);
      case State::kScheme:
        return SchemeState(c);
      case State::kNoScheme:
        return NoSchemeState(c);
      case State::kSpecialRelativeOrAuthority:
        return SpecialRelativeOrAuthorityState(c);
      case State::kPathOrAuthority:
        return PathOrAuthorityState(c);
      case State::kRelative:
        return RelativeState(c);
      case State::kRelativeSlash:
        return RelativeSlashState(c);
      case State::kSpecialAuthoritySlashes:
        return SpecialAuthoritySlashesState(c);
      case State::kSpecialAuthorityIgnoreSlashes:
        return SpecialAuthorityIgnoreSlashesState(c);
      case State::kAuthority:
        return AuthorityState(c);
      case State::kHost:
        return HostState(c);
      case State::kPort:
        return PortState(c);
      case State::kFile:
        return FileState(c);
      case State::kFileSlash:
        return FileSlashState(c);
      case State::kFileHost:
        return FileHostState(c);
      case State::kPathStart:
        return PathStartState(c);
      case State::kPath:
        return PathState(c);
      case State::kOpaquePath:
        return OpaquePathState(c);
      case State::kQuery:
        return QueryState(c);
      case State::kFragment:
        return FragmentState(c);
    }
    return true;
  }

  // https://url.spec.whatwg.org/#scheme-start-state
  bool SchemeStartState(int c) {
    if (IsAlpha(c)) {
      buffer_ += Lower(static_cast<char>(c));
      state_ = State::kScheme;
    } else {
      state_ = State::kNoScheme;
      --pointer_;
    }
    return true;
  }

  // https://url.spec.whatwg.org/#scheme-state
  bool SchemeState(int c) {
    if (IsAlpha(c) || IsDigit(c) || c == '+' || c == '-' || c == '.') {
      buffer_ += Lower(static_cast<char>(c));
    } else if (c == ':') {
      url_.scheme = buffer_;
      buffer_.clear();
      if (url_.scheme == "file") {
        state_ = State::kFile;
      } else if (Special() && base_ && base_->scheme == url_.scheme) {
        state_ = State::kSpecialRelativeOrAuthority;
      } else if (Special()) {
        state_ = State::kSpecialAuthoritySlashes;
      } else if (Remaining(0) == '/') {
        state_ = State::kPathOrAuthority;
        ++pointer_;
      } else {
        url_.opaque_path = true;
        state_ = State::kOpaquePath;
      }
    } else {
      // No scheme after all: start over.
      buffer_.clear();
      state_ = State::kNoScheme;
      // The ++ in Run brings this to 0, so the input is read again from its start as a relative
      // reference.
      pointer_ = -1;
    }
    return true;
  }

  // https://url.spec.whatwg.org/#no-scheme-state
  bool NoSchemeState(int c) {
    // Without a base a relative reference has nothing to resolve against, and an opaque base
    // accepts nothing but a fragment.
    if (!base_ || (base_->opaque_path && c != '#')) return false;
    if (base_->opaque_path && c == '#') {
      url_.scheme = base_->scheme;
      url_.path = base_->path;
      url_.opaque_path = true;
      url_.query = base_->query;
      url_.fragment = "";
      state_ = State::kFragment;
    } else if (base_->scheme != "file") {
      state_ = State::kRelative;
      --pointer_;
    } else {
      state_ = State::kFile;
      --pointer_;
    }
    return true;
  }

  // https://url.spec.whatwg.org/#special-relative-or-authority-state (special relative or authority
  // state)
  bool SpecialRelativeOrAuthorityState(int c) {
    if (c == '/' && Remaining(0) == '/') {
      state_ = State::kSpecialAuthorityIgnoreSlashes;
      ++pointer_;
    } else {
      state_ = State::kRelative;
      --pointer_;
    }
    return true;
  }

  // https://url.spec.whatwg.org/#path-or-authority-state
  bool PathOrAuthorityState(int c) {
    if (c == '/') {
      state_ = State::kAuthority;
    } else {
      state_ = State::kPath;
      --pointer_;
    }
    return true;
  }

  // https://url.spec.whatwg.org/#relative-state
  bool RelativeState(int c) {
    // Set first, because Special() below looks at url_.scheme.
    url_.scheme = base_->scheme;
    if (c == '/' || (Special() && c == '\\')) {
      state_ = State::kRelativeSlash;
    } else {
      CopyAuthority(*base_);
      segments_ = SplitPath(*base_);
      // With a base of path "/a/b" and query "q", an empty input keeps both, "?x" replaces the
      // query, and "c" drops the query and the last segment, giving "/a/c". The base's fragment is
      // not copied.
      url_.query = base_->query;
      if (c == '?') {
        url_.query = "";
        state_ = State::kQuery;
      } else if (c == '#') {
        url_.fragment = "";
        state_ = State::kFragment;
      } else if (c != kEof) {
        url_.query.reset();
        ShortenPath();
        state_ = State::kPath;
        --pointer_;
      }
    }
    return true;
  }

  // https://url.spec.whatwg.org/#relative-slash-state
  bool RelativeSlashState(int c) {
    if (Special() && (c == '/' || c == '\\')) {
      state_ = State::kSpecialAuthorityIgnoreSlashes;
    } else if (c == '/') {
      state_ = State::kAuthority;
    } else {
      CopyAuthority(*base_);
      state_ = State::kPath;
      --pointer_;
    }
    return true;
  }

  // https://url.spec.whatwg.org/#special-authority-slashes-state
  bool SpecialAuthoritySlashesState(int c) {
    // A special URL's host may follow two slashes, one or none: the next state skips whatever
    // slashes and backslashes remain.
    state_ = State::kSpecialAuthorityIgnoreSlashes;
    if (c == '/' && Remaining(0) == '/') {
      ++pointer_;
    } else {
      --pointer_;
    }
    return true;
  }

  // https://url.spec.whatwg.org/#special-authority-ignore-slashes-state (special authority ignore
  // slashes state)
  bool SpecialAuthorityIgnoreSlashesState(int c) {
    if (c != '/' && c != '\\') {
      state_ = State::kAuthority;
      --pointer_;
    }
    return true;
  }

  // https://url.spec.whatwg.org/#authority-state
  bool AuthorityState(int c) {
    if (c == '@') {
      // The "@" seen earlier turns out to belong to the user information: in "a@b@h" the second
      // one finds "b" in buffer_, makes it "%40b", and the user name becomes "a%40b".
      if (at_sign_seen_) buffer_ = "%40" + buffer_;
      at_sign_seen_ = true;
      for (char b : buffer_) {
        // The first colon separates name and password and is dropped; later ones belong to the
        // password. The flag is a member because this loop runs again at another "@".
        if (b == ':' && !password_token_seen_) {
          password_token_seen_ = true;
          continue;
        }
        std::string& target = password_token_seen_ ? url_.password : url_.username;
        PercentEncodeByte(static_cast<unsigned char>(b), EncodeSet::kUserinfo, target);
      }
      buffer_.clear();
    } else if (c == kEof || c == '/' || c == '?' || c == '#' || (Special() && c == '\\')) {
      if (at_sign_seen_ && buffer_.empty()) return false;
      // What was collected after the last "@" is the host, so the pointer goes back to its start.
      // With 4 bytes collected and the pointer at 16 it becomes 11, and the ++ in Run makes it 12,
      // the first of them.
      pointer_ -= static_cast<long>(buffer_.size()) + 1;
      buffer_.clear();
      state_ = State::kHost;
    } else {
      buffer_ += static_cast<char>(c);
    }
    return true;
  }

  // https://url.spec.whatwg.org/#host-state
  bool HostState(int c) {
    if (c == ':' && !inside_brackets_) {
      if (buffer_.empty()) return false;
      if (!SetHost(buffer_)) return false;
      buffer_.clear();
      state_ = State::kPort;
    } else if (c == kEof || c == '/' || c == '?' || c == '#' || (Special() && c == '\\')) {
      --pointer_;
      // Other schemes may have an empty host, which SetHost records in empty_host to keep it apart
      // from having none.
      if (Special() && buffer_.empty()) return false;
      if (!SetHost(buffer_)) return false;
      buffer_.clear();
      state_ = State::kPathStart;
    } else {
      // Inside brackets a colon is part of the address: in "[::1]:80" the last colon alone starts
      // the port.
      if (c == '[') inside_brackets_ = true;
      if (c == ']') inside_brackets_ = false;
      buffer_ += static_cast<char>(c);
    }
    return true;
  }

  // https://url.spec.whatwg.org/#port-state
  bool PortState(int c) {
    if (IsDigit(c)) {
      buffer_ += static_cast<char>(c);
    } else if (c == kEof || c == '/' || c == '?' || c == '#' || (Special() && c == '\\')) {
      if (!buffer_.empty()) {
        uint32_t port = 0;
        for (char d : buffer_) {
          port = port * 10 + static_cast<uint32_t>(d - '0');
          // Checked after each digit, so the value stays below 655360 and cannot overflow however
          // many digits follow.
          if (port > 65535) return false;
        }
        std::string text = std::to_string(port);
        // A default port is stored as "", so that ":80" and no port give the same http URL.
        url_.port = text == DefaultPort(url_.scheme) ? "" : text;
        buffer_.clear();
      }
      state_ = State::kPathStart;
      --pointer_;
    } else {
      return false;
    }
    return true;
  }

  // https://url.spec.whatwg.org/#file-state
  bool FileState(int c) {
    url_.scheme = "file";
    url_.host.clear();
    if (c == '/' || c == '\\') {
      state_ = State::kFileSlash;
    } else if (base_ && base_->scheme == "file") {
      url_.host = base_->host;
      segments_ = SplitPath(*base_);
      url_.query = base_->query;
      if (c == '?') {
        url_.query = "";
        state_ = State::kQuery;
      } else if (c == '#') {
        url_.fragment = "";
        state_ = State::kFragment;
      } else if (c != kEof) {
        url_.query.reset();
        // A drive letter in the input replaces the base's whole path: "D:/y" against "/C:/a" gives
        // "/D:/y", where shortening would give "/C:/D:/y".
        if (!StartsWithWindowsDriveLetter(Rest())) {
          ShortenPath();
        } else {
          segments_.clear();
        }
        state_ = State::kPath;
        --pointer_;
      }
    } else {
      state_ = State::kPath;
      --pointer_;
    }
    return true;
  }

  // https://url.spec.whatwg.org/#file-slash-state
  bool FileSlashState(int c) {
    if (c == '/' || c == '\\') {
      state_ = State::kFileHost;
    } else {
      if (base_ && base_->scheme == "file") {
        url_.host = base_->host;
        std::vector<std::string> base_segments = SplitPath(*base_);
        // A path that starts with one slash stays on the base's drive: "/x" against "/C:/a/b"
        // gives "/C:/x".
        if (!StartsWithWindowsDriveLetter(Rest()) && !base_segments.empty() &&
            IsNormalizedWindowsDriveLetter(base_segments[0])) {
          segments_.push_back(base_segments[0]);
        }
      }
      state_ = State::kPath;
      --pointer_;
    }
    return true;
  }

  // https://url.spec.whatwg.org/#file-host-state
  bool FileHostState(int c) {
    if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
      --pointer_;
      if (IsWindowsDriveLetter(buffer_)) {
        // "file://C:/x": the drive letter is the path's first segment; the buffer_
        // carries it into the path state.
        state_ = State::kPath;
      } else if (buffer_.empty()) {
        url_.host.clear();
        state_ = State::kPathStart;
      } else {
        if (!SetHost(buffer_)) return false;
        // For a file URL "localhost" means the same as no host, so both are stored in one form.
        if (url_.host == "localhost") url_.host.clear();
        buffer_.clear();
        state_ = State::kPathStart;
      }
    } else {
      buffer_ += static_cast<char>(c);
    }
    return true;
  }

  // https://url.spec.whatwg.org/#path-start-state
  bool PathStartState(int c) {
    if (Special()) {
      state_ = State::kPath;
      // A slash here just opens the path; another byte, or the end, is read again by PathState. At
      // the end that stores an empty segment, so a special URL with a bare host gets the path "/".
      if (c != '/' && c != '\\') --pointer_;
    } else if (c == '?') {
      url_.query = "";
      state_ = State::kQuery;
    } else if (c == '#') {
      url_.fragment = "";
      state_ = State::kFragment;
    } else if (c != kEof) {
      state_ = State::kPath;
      if (c != '/') --pointer_;
    }
    return true;
  }

  // https://url.spec.whatwg.org/#path-state
  bool PathState(int c) {
    if (c == kEof || c == '/' || (Special() && c == '\\') || c == '?' || c == '#') {
      bool slash = c == '/' || (Special() && c == '\\');
      if (IsDoubleDot(buffer_)) {
        ShortenPath();
        // "/a/b/.." has to end in a slash: once b is removed, the empty segment makes the join
        // give "/a/". With a slash after the dots the next segment supplies it.
        if (!slash) segments_.emplace_back();
      } else if (IsSingleDot(buffer_) && !slash) {
        segments_.emplace_back();
      } else if (!IsSingleDot(buffer_)) {
        // "C|" becomes "C:" when it is the first segment of a file URL, the form ShortenPath looks
        // for.
        if (url_.scheme == "file" && segments_.empty() && IsWindowsDriveLetter(buffer_)) {
          buffer_[1] = ':';
        }
        segments_.push_back(buffer_);
      }
      buffer_.clear();
      if (c == '?') {
        url_.query = "";
        state_ = State::kQuery;
      } else if (c == '#') {
        url_.fragment = "";
        state_ = State::kFragment;
      }
    } else {
      PercentEncodeByte(static_cast<unsigned char>(c), EncodeSet::kPath, buffer_);
    }
    return true;
  }

  // https://url.spec.whatwg.org/#cannot-be-a-base-url-path-state
  bool OpaquePathState(int c) {
    if (c == '?') {
      url_.query = "";
      state_ = State::kQuery;
    } else if (c == '#') {
      url_.fragment = "";
      state_ = State::kFragment;
    } else if (c == ' ' && (Remaining(0) == '?' || Remaining(0) == '#')) {
      url_.path += "%20";  // a space that ends the path would be lost when it is read back
    } else if (c != kEof) {
      PercentEncodeByte(static_cast<unsigned char>(c), EncodeSet::kC0Control, url_.path);
    }
    return true;
  }

  // https://url.spec.whatwg.org/#query-state
  bool QueryState(int c) {
    if (c == '#' || c == kEof) {
      // The query waits in buffer_ until its end, because AppendEncodedQuery has to read whole
      // characters, not single bytes.
      EncodeSet set = Special() ? EncodeSet::kSpecialQuery : EncodeSet::kQuery;
      // Only special URLs other than ws and wss take the document's encoding.
      if (!query_encoding_.empty() && Special() && url_.scheme != "ws" && url_.scheme != "wss") {
        AppendEncodedQuery(buffer_, set);
      } else {
        for (char b : buffer_) {
          // The transitions into this state set url_.query to "" first, so it can be dereferenced
          // here; it also keeps an empty query apart from none.
          PercentEncodeByte(static_cast<unsigned char>(b), set, *url_.query);
        }
      }
      buffer_.clear();
      if (c == '#') {
        url_.fragment = "";
        state_ = State::kFragment;
      }
    } else {
      buffer_ += static_cast<char>(c);
    }
    return true;
  }

  // https://url.spec.whatwg.org/#fragment-state
  bool FragmentState(int c) {
    if (c != kEof) {
      PercentEncodeByte(static_cast<unsigned char>(c), EncodeSet::kFragment, *url_.fragment);
    }
    return true;
  }
  bool Special() const { return IsSpecialScheme(url_.scheme); }

  // The byte `offset` places after the current one, or kEof.
  int Remaining(size_t offset) const {
    size_t at = static_cast<size_t>(pointer_) + 1 + offset;
    return at < input_.size() ? static_cast<unsigned char>(input_[at]) : kEof;
  }
  // Starts with the current byte, unlike Remaining, whose offset 0 is the byte after it.
  std::string_view Rest() const {
    size_t at = static_cast<size_t>(pointer_);
    return at < input_.size() ? std::string_view(input_).substr(at) : std::string_view();
  }

  // empty_host has to go along, or a reference resolved against a base with an empty host would
  // lose its "//" in Serialize.
  void CopyAuthority(const Url& from) {
    url_.username = from.username;
    url_.password = from.password;
    url_.host = from.host;
    url_.empty_host = from.empty_host;
    url_.port = from.port;
  }

  // ParseHost is told whether the scheme is special, so url_.scheme must be set before. When it
  // refuses the host, url_ stays unchanged and the callers fail the parse.
  bool SetHost(const std::string& input) {
    std::optional<std::string> host = ParseHost(input, !Special());
    if (!host) return false;
    url_.host = std::move(*host);
    url_.empty_host = url_.host.empty();
    return true;
  }

  // https://url.spec.whatwg.org/#string-percent-encode-after-encoding: each character in the
  // query encoding; one it lacks goes as a percent-encoded numeric character reference.
  void AppendEncodedQuery(const std::string& utf8, EncodeSet set) {
    for (size_t at = 0; at < utf8.size();) {
      size_t start = at;
      char32_t cp = infra::NextUtf8(utf8, at);
      if (cp < 0x80) {
        PercentEncodeByte(static_cast<unsigned char>(cp), set, *url_.query);
        continue;
      }
      std::string bytes = encoding::EncodeFromUtf8(std::string_view(utf8).substr(start, at - start),
                                                   query_encoding_, /*numeric_references=*/false);
      // A "?" from the input was handled above as ASCII, so here it marks a character the encoding
      // lacks. U+20AC then becomes "%26%238364%3B", the escaped form of a reference to character
      // 8364.
      if (bytes == "?") {
        *url_.query += "%26%23" + std::to_string(static_cast<uint32_t>(cp)) + "%3B";
      } else {
        for (char b : bytes) PercentEncodeByte(static_cast<unsigned char>(b), set, *url_.query);
      }
    }
  }

  void ShortenPath() {
    // The drive letter is the root of a file path, so ".." does not remove it: "/C:/.." gives
    // "/C:/". On an empty list nothing happens, which stops ".." at the root of other paths.
    if (url_.scheme == "file" && segments_.size() == 1 &&
        IsNormalizedWindowsDriveLetter(segments_[0])) {
      return;
    }
    if (!segments_.empty()) segments_.pop_back();
  }

  std::string input_;
  const Url* base_;
  std::string query_encoding_;  // "" for UTF-8
  // Signed, because stepping back from the first byte makes it -1 until Run adds one.
  long pointer_ = 0;
  Url url_;
  // The path's segments without their slashes, joined by Run; an opaque path does not use them.
  std::vector<std::string> segments_;
  // The state machine's own variables, as the standard names them.
  State state_ = State::kSchemeStart;
  // Empty when a new state takes over, apart from the first letter SchemeStartState passes to
  // SchemeState and the drive letter FileHostState leaves for PathState.
  std::string buffer_;
  bool at_sign_seen_ = false;
  bool inside_brackets_ = false;
  bool password_token_seen_ = false;
};

}  // namespace

bool Url::IsSpecial() const { return IsSpecialScheme(scheme); }

std::string Url::Serialize(Fragment fragment_part) const {
  std::string out = scheme + ":";
  bool has_host = !host.empty() || empty_host || scheme == "file";
  if (has_host) {
    out += "//";
    if (!username.empty() || !password.empty()) {
      out += username;
      if (!password.empty()) out += ":" + password;
      out += '@';
    }
    out += host;
    if (!port.empty()) out += ":" + port;
  } else if (!opaque_path && path.size() > 1 && path[0] == '/' && path[1] == '/') {
    // A path beginning with an empty segment must not read as an authority.
    out += "/.";
  }
  out += path;
  if (query) out += "?" + *query;
  if (fragment_part == Fragment::kInclude && fragment) out += "#" + *fragment;
  return out;
}

std::optional<Url> ParseUrl(std::string_view input, const Url* base) {
  return Parser(Preprocess(input), base, "").Run();
}

std::optional<Url> ParseUrl(std::string_view input, const Url* base,
                            std::string_view query_encoding) {
  std::string encoding = encoding::OutputEncoding(query_encoding);
  // An empty name makes QueryState escape the UTF-8 bytes as they are, without a pass through the
  // encoder.
  if (encoding == "UTF-8") encoding.clear();
  return Parser(Preprocess(input), base, encoding).Run();
}

std::string LastPathSegment(const Url& url) {
  std::string_view path(url.path);
  size_t slash = path.rfind('/');
  // The split comes before the decoding, so an escaped slash does not cut the name: "/a/b%2Fc"
  // gives "b/c". A path that ends in a slash gives "".
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  return PercentDecode(path);
}

}  // namespace web::url
