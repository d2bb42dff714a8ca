// One document shown in a frame, as the engine reaches it: the helpers' execution context in
// it, the elements the engine holds there (by handle, with a count of the engine's own holders,
// released in a batch with the next call once the count is back to zero), and what was read
// from it, kept until the page reports a mutation.
//
// What is kept: the members of collections (snapshots) and the markup and text of elements,
// fetched for a run of the collection's elements at once. Control state (values, checkedness,
// selection) is read anew each time.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engines/chromium/json_text.h"
#include "platform/com/com_base.h"

namespace engines::chromium {

class PageSession;
class Element;

// The interfaces an element answers, as the helpers report its kind (one letter).
enum class ElementKind : char {
  kOther = 'e',
  kInput = 'i',         // an input that is neither a button nor a check box or radio button
  kInputButton = 'b',   // submit, reset, button and image inputs
  kOptionButton = 'o',  // check boxes and radio buttons
  kButton = 'B',
  kTextArea = 't',
  kSelect = 's',
  kImage = 'm',
  kForm = 'f',
  kOption = 'p',
  kTable = 'T',
  kTableRow = 'r',
  kTableCell = 'c',
};
ElementKind KindFromLetter(char letter);

// Which elements a collection holds.
struct CollectionKey {
  // "all", "tag", "name", "forms", "frames"; "controls" (of a form), "options" (of a select),
  // "rows" (of a table), "cells" (of a row); "query" (what querySelectorAll finds), "xpath" and
  // "text" (what those selector engines find)
  std::string what;
  std::string text;  // the tag name, the name or the selectors (WTF-8)
  int64_t root = 0;  // the element it is rooted at (0: the document)

  bool operator<(const CollectionKey& other) const {
    return std::tie(what, text, root) < std::tie(other.what, other.text, other.root);
  }
};

class DocumentState;

// The members of a collection at one moment of the page (its mutation count).
struct Snapshot {
  ~Snapshot();
  int64_t generation = -1;
  std::vector<int64_t> handles;
  std::string kinds;  // one ElementKind letter per member
  // Each member's id and name attributes (nullopt when absent), once a named lookup needed them.
  bool has_names = false;
  std::vector<std::optional<std::string>> ids;
  std::vector<std::optional<std::string>> names;
  std::weak_ptr<DocumentState> document;
};

// Where an element object was last found: the position in a collection, from which the
// elements after it are read along with it.
struct Origin {
  std::weak_ptr<Snapshot> snapshot;
  size_t index = 0;
};

enum class TextProperty { kOuterHtml, kInnerHtml, kInnerText };

class DocumentState : public std::enable_shared_from_this<DocumentState> {
 public:
  DocumentState(std::shared_ptr<PageSession> page, std::string session_id, std::string frame_id,
                int64_t context);
  ~DocumentState();

  // S_OK while the document is still shown, RPC_E_DISCONNECTED after. Reads the events that
  // arrived first, so that a mutation the page reported is seen.
  HRESULT Check();
  bool alive() const;
  void MarkGone() { gone_ = true; }

  const std::shared_ptr<PageSession>& page() const { return page_; }
  const std::string& session_id() const { return session_id_; }
  const std::string& frame_id() const { return frame_id_; }

  // Calls one helper. `action`: the call acts for the user (a click, a submission) and may take
  // the document away, which is then no failure. On S_OK, `value` holds the helper's answer.
  enum class Mode { kRead, kAction };
  HRESULT Call(std::string_view op, Json arguments, Json* value, Mode mode = Mode::kRead);
  // The element as a remote object of the page (for protocol commands that take one); the
  // caller releases it with ReleaseObject.
  HRESULT ObjectOf(int64_t handle, std::string* object_id);
  void ReleaseObject(const std::string& object_id);

  // The members of a collection now, read anew only when the page changed.
  HRESULT Collect(const CollectionKey& key, std::shared_ptr<Snapshot>* snapshot);
  // Makes sure the snapshot holds its members' ids and names.
  HRESULT EnsureNames(const std::shared_ptr<Snapshot>& snapshot);
  // The markup or text of an element, with the elements after it in `origin` read alongside.
  HRESULT ReadText(TextProperty property, int64_t handle, const Origin& origin,
                   std::u16string* text);

  // The one element object for a handle the helpers gave (a new reference).
  Element* ElementFor(int64_t handle, ElementKind kind);
  void ForgetElement(int64_t handle);

  void Retain(int64_t handle);
  void Release(int64_t handle);
  // The page's mutation count as a helper or the page's report gave it.
  void ObserveGeneration(int64_t generation);
  // Another document is shown in the same world (a frame's first one replaced): nothing read
  // before stands.
  void ForgetWhatWasRead();
  int64_t generation() const { return generation_; }

  // The frame a frame element was found to hold, kept while the page does not change: the same
  // element in an unchanged page holds the same frame (whose id outlives its own navigations).
  // Empty when not known.
  std::string KnownFrameOf(int64_t handle) const;
  void RememberFrameOf(int64_t handle, std::string frame_id);

  // For tests: handles the engine holds in this document.
  size_t handles_held() const { return held_.size(); }

 private:
  void FlushReleases();
  HRESULT StatusOfError(const std::string& message, Mode mode);

  std::shared_ptr<PageSession> page_;
  std::string session_id_;
  std::string frame_id_;
  int64_t context_;
  bool gone_ = false;
  bool installed_checked_ = false;

  int64_t generation_ = -1;
  std::map<CollectionKey, std::shared_ptr<Snapshot>> snapshots_;
  static constexpr size_t kKeptQueries = 16;
  std::deque<CollectionKey> kept_queries_;  // the selector queries in snapshots_, oldest first
  struct Texts {
    std::optional<std::u16string> by_property[3];
  };
  std::unordered_map<int64_t, Texts> texts_;
  size_t next_run_start_ = SIZE_MAX;  // where a sequential reader's next run begins
  size_t run_length_ = 0;

  std::unordered_map<int64_t, int> held_;  // handle -> holders in the engine
  std::set<int64_t> to_release_;
  std::unordered_map<int64_t, Element*> elements_;
  std::unordered_map<int64_t, std::string> frames_;  // frame element's handle -> its frame
};

}  // namespace engines::chromium
