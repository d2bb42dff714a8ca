// What a window (or a frame in it) shows: a browsing context holds its current page and loads the
// next one; a page is one loaded resource with its document tree and the COM objects alive for it.
//
// Ownership: a window's COM object owns its top browsing context; a context owns its page; a page
// owns the browsing contexts of its frames. Back links (page to context, frame to parent) are weak,
// and the COM objects made for a page's nodes hold the page (never the context), so nothing forms
// a cycle and a window that is quit frees its pages once the last element reference goes.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engines/embedded/collection_cache.h"
#include "engines/embedded/selector_queries.h"
#include "platform/com/browser_interfaces.h"
#include "platform/net/fetcher.h"
#include "web/dom/node.h"
#include "web/url/url.h"

namespace engines::embedded {

class BrowsingContext;
class HtmlElement;
class ComDocument;

// Bounds on the frames a single navigation loads: nesting depth below the top page and the total.
constexpr int kMaxFrameDepth = 8;
constexpr int kMaxFramesPerNavigation = 100;
// Immediate refreshes (meta refresh with no delay) followed by one navigation.
constexpr int kMaxImmediateRefreshes = 5;
// Entries a window's session history keeps; the oldest go first, as in browsers.
constexpr size_t kMaxSessionHistoryEntries = 50;

// One entry of a window's session history.
// https://html.spec.whatwg.org/#session-history-entry
struct SessionHistoryEntry {
  std::string url;  // the address shown
  // How the entry is loaded again: a GET of its address.
  net::FetchRequest request;
  // The answer of a form POST, shown again from here: it is never posted twice.
  std::shared_ptr<const net::FetchResponse> post_answer;
  // Entries of one document (moves to its fragments) share this number; traversing between
  // them changes only the address.
  uint64_t document_sequence = 0;
};

struct FrameSlot {
  web::dom::Element* container;  // the frame or iframe element
  std::shared_ptr<BrowsingContext> context;
};

struct Page : std::enable_shared_from_this<Page> {
  std::shared_ptr<web::dom::Document> document;  // always set; empty for a resource that is no HTML
  bool is_html = true;
  // How the load that made it went: the HTTP status (0 for file:, data:, about: and failures),
  // and why it failed (empty when it loaded).
  long http_status = 0;
  std::string load_failure;
  std::weak_ptr<BrowsingContext> context;
  std::vector<FrameSlot> frames;  // in the order they were loaded

  // The COM objects alive for this page (one per node), so that a node keeps one identity.
  // Each object removes itself when it goes.
  std::unordered_map<const web::dom::Node*, HtmlElement*> element_objects;
  ComDocument* document_object = nullptr;
  // The live lists handed out for this page's document, by what defines them.
  CollectionCache collections;
  // The results of selector queries on it, and the selectors parsed for them.
  SelectorQueryCache selector_queries;

  // The document's base URL (DocumentBaseUrl), kept until the document changes: a walk over many
  // images or links finds it once.
  const std::optional<web::url::Url>& BaseUrl();
  // `reference` resolved against it.
  std::optional<web::url::Url> Resolve(std::string_view reference);

  // True once the window showing this page was quit or closed.
  bool Disconnected() const;
  // The frame context of a frame or iframe element of this page; made (showing about:blank) for
  // a frame element that was added after the page loaded.
  std::shared_ptr<BrowsingContext> FrameContextOf(web::dom::Element& container);

 private:
  std::optional<web::url::Url> base_url_;
  uint64_t base_url_version_ = 0;
  bool base_url_known_ = false;
};

class BrowsingContext : public std::enable_shared_from_this<BrowsingContext> {
 public:
  // A window's context, showing about:blank.
  static std::shared_ptr<BrowsingContext> CreateTop();

  const std::shared_ptr<Page>& page() const { return page_; }
  bool busy() const { return busy_; }
  READYSTATE ready_state() const { return ready_state_; }
  // This context or one it is nested in was closed (or is gone), or the page that held this
  // frame is no longer shown.
  bool closed() const;
  void Close();

  // Loads the resource synchronously, with its frames, and shows it (an error page when the load
  // fails). RPC_E_DISCONNECTED for a closed context; S_OK otherwise.
  HRESULT Navigate(const net::FetchRequest& request);
  // Shows a page made without loading (an error page for an address that cannot be parsed).
  void Show(std::shared_ptr<Page> page);
  // Shows a page that was made, not loaded (an address that does not parse), as a new entry
  // of the session history.
  void ShowAsNewEntry(std::shared_ptr<Page> page);
  // Moves to a fragment of the document shown, without loading.
  void NavigateToFragment(const std::string& url);

  // Session history, kept for windows (frames navigate inside their window's entry). `delta`
  // -1 goes back, +1 forward: S_FALSE when there is no such entry. Reload loads the current
  // entry again. Both RPC_E_DISCONNECTED for a closed context.
  HRESULT Traverse(int delta);
  HRESULT Reload();
  const std::vector<SessionHistoryEntry>& history() const { return history_; }

  // The frame element this context is shown in, or null for a window's context.
  web::dom::Element* container() const { return container_; }
  // The context this frame is nested in; null for a window's context (or when it is gone).
  std::shared_ptr<BrowsingContext> parent() const { return parent_.lock(); }
  // The name links and forms target it by: a frame's name attribute, or the name a window was
  // opened with.
  std::string name() const;
  void set_window_name(std::string name) { window_name_ = std::move(name); }
  int depth() const { return depth_; }

 private:
  struct FrameBudget {
    int frames_loaded = 0;
  };
  friend struct Page;

  BrowsingContext() = default;
  // A frame of `owner` (a page of this context) shown in `container`.
  std::shared_ptr<BrowsingContext> CreateFrame(const std::shared_ptr<Page>& owner,
                                               web::dom::Element* container);
  // Loads and shows the request's resource, following immediate refreshes. With `post_answer`,
  // a POST whose answer is the page shown leaves that answer there (null otherwise).
  void NavigateWithBudget(const net::FetchRequest& request, FrameBudget& budget,
                          std::shared_ptr<const net::FetchResponse>* post_answer = nullptr);
  // Shows an entry's page again: from its POST answer, or loaded from its address.
  void ShowEntry(SessionHistoryEntry& entry);
  // Adds an entry for the page now shown after the current one, dropping those ahead of it. An
  // entry of the same document (a fragment navigation) shares its document with the current one.
  enum class EntryDocument { kNew, kSame };
  void PushEntry(const net::FetchRequest& request,
                 std::shared_ptr<const net::FetchResponse> post_answer, EntryDocument document);
  void LoadFrames(FrameBudget& budget);
  // True when `url` is the address of this context's document or of one it is nested in (a
  // frame that would include itself).
  bool ShowsAddressInChain(const std::string& url) const;

  std::shared_ptr<Page> page_;
  std::weak_ptr<BrowsingContext> parent_;
  // The page whose frame element shows this context. Once the parent shows another page, the
  // frame is gone with the page it belonged to, as browsers discard it.
  std::weak_ptr<Page> owner_page_;
  web::dom::Element* container_ = nullptr;
  std::string window_name_;
  // Empty while the window shows the about:blank it was opened with (which the first
  // navigation replaces, as browsers do).
  std::vector<SessionHistoryEntry> history_;
  size_t current_entry_ = 0;
  uint64_t next_document_sequence_ = 1;
  int depth_ = 0;
  bool busy_ = false;
  bool closed_ = false;
  READYSTATE ready_state_ = READYSTATE_COMPLETE;
};

}  // namespace engines::embedded
