#include "engines/embedded/browsing_context.h"

#include "engines/embedded/engine.h"
#include "engines/embedded/navigation.h"
#include "engines/embedded/text_util.h"
#include "platform/system/win32.h"
#include "web/css/document_style.h"

namespace engines::embedded {
namespace {

// A load of a local file that a page which is not local asked for does not happen, as browsers
// refuse it; the debug line says why nothing changed.
bool Refused(const std::string& initiator, const std::string& address) {
  std::optional<web::url::Url> url = web::url::ParseUrl(address);
  if (!url || net::InitiatorMayLoad(initiator, *url)) return false;
  OutputDebugStringA(
      ("Larkspur: the page " + initiator + " may not open the local file " + address + "\n")
          .c_str());
  return true;
}

}  // namespace

bool Page::Disconnected() const {
  auto owner = context.lock();
  return !owner || owner->closed();
}

const std::optional<web::url::Url>& Page::BaseUrl() {
  if (!base_url_known_ || base_url_version_ != document->version()) {
    base_url_ = DocumentBaseUrl(*document);
    base_url_version_ = document->version();
    base_url_known_ = true;
  }
  return base_url_;
}

std::optional<web::url::Url> Page::Resolve(std::string_view reference) {
  const std::optional<web::url::Url>& base = BaseUrl();
  return web::url::ParseUrl(reference, base ? &*base : nullptr, QueryEncodingOf(*document));
}

std::shared_ptr<BrowsingContext> Page::FrameContextOf(web::dom::Element& container) {
  for (const FrameSlot& slot : frames)
    if (slot.container == &container) return slot.context;
  auto owner = context.lock();
  if (!owner) return nullptr;
  auto frame = owner->CreateFrame(shared_from_this(), &container);
  frame->Show(BlankPage());
  frames.push_back({&container, frame});
  return frame;
}

std::shared_ptr<BrowsingContext> BrowsingContext::CreateTop() {
  std::shared_ptr<BrowsingContext> context(new BrowsingContext());
  context->Show(BlankPage());
  return context;
}

std::shared_ptr<BrowsingContext> BrowsingContext::CreateFrame(const std::shared_ptr<Page>& owner,
                                                              web::dom::Element* container) {
  std::shared_ptr<BrowsingContext> frame(new BrowsingContext());
  frame->parent_ = weak_from_this();
  frame->owner_page_ = owner;
  frame->container_ = container;
  frame->depth_ = depth_ + 1;
  return frame;
}

bool BrowsingContext::closed() const {
  for (const BrowsingContext* context = this; context;) {
    if (context->closed_) return true;
    if (!context->container_) return false;
    auto parent = context->parent_.lock();
    auto owner = context->owner_page_.lock();
    // The window it was nested in is gone, or shows another page now.
    if (!parent || !owner || parent->page_ != owner) return true;
    context = parent.get();
  }
  return false;
}

std::string BrowsingContext::name() const {
  if (!container_) return window_name_;
  const std::string* name = container_->GetAttribute("name");
  return name ? *name : "";
}

void BrowsingContext::Close() {
  closed_ = true;
  busy_ = false;
  page_.reset();
}

HRESULT BrowsingContext::Navigate(const net::FetchRequest& request) {
  if (closed()) return RPC_E_DISCONNECTED;
  if (Refused(request.initiator, request.url)) return S_OK;
  // Keep this context alive through the load: the page it replaces may hold the last reference.
  auto keep = shared_from_this();
  FrameBudget budget;
  // Frames navigate inside their window's entry; only a window keeps a history.
  const bool keeps_history = !container_;
  std::shared_ptr<const net::FetchResponse> post_answer;
  NavigateWithBudget(request, budget, keeps_history ? &post_answer : nullptr);
  if (keeps_history && !closed_) PushEntry(request, std::move(post_answer), EntryDocument::kNew);
  return S_OK;
}

void BrowsingContext::ShowAsNewEntry(std::shared_ptr<Page> page) {
  Show(std::move(page));
  net::FetchRequest request;
  request.url = page_->document->url;
  if (!container_) PushEntry(request, nullptr, EntryDocument::kNew);
}

void BrowsingContext::NavigateToFragment(const std::string& url) {
  if (!page_) return;
  page_->document->url = url;
  page_->document->BumpVersion();
  net::FetchRequest request;
  request.url = url;
  if (!container_) PushEntry(request, nullptr, EntryDocument::kSame);
}

// https://html.spec.whatwg.org/#navigate (step 20: the new entry replaces those ahead of the
// current one)
void BrowsingContext::PushEntry(const net::FetchRequest& request,
                                std::shared_ptr<const net::FetchResponse> post_answer,
                                EntryDocument document) {
  if (!page_) return;
  SessionHistoryEntry entry;
  entry.url = page_->document->url;
  // Loaded again by its address: a POST comes back from its answer, never by posting again.
  entry.request.url = entry.url;
  entry.request.referrer = request.referrer;
  entry.post_answer = std::move(post_answer);
  const bool shares_document = document == EntryDocument::kSame && !history_.empty();
  entry.document_sequence =
      shares_document ? history_[current_entry_].document_sequence : next_document_sequence_++;
  if (!history_.empty()) {
    history_.erase(history_.begin() + static_cast<std::ptrdiff_t>(current_entry_) + 1,
                   history_.end());
  }
  history_.push_back(std::move(entry));
  if (history_.size() > kMaxSessionHistoryEntries) history_.erase(history_.begin());
  current_entry_ = history_.size() - 1;
}

// https://html.spec.whatwg.org/#traverse-the-history-by-a-delta
HRESULT BrowsingContext::Traverse(int delta) {
  if (closed()) return RPC_E_DISCONNECTED;
  const int64_t target = static_cast<int64_t>(current_entry_) + delta;
  if (history_.empty() || target < 0 || target >= static_cast<int64_t>(history_.size()))
    return S_FALSE;
  auto keep = shared_from_this();
  const uint64_t shown_document = history_[current_entry_].document_sequence;
  current_entry_ = static_cast<size_t>(target);
  SessionHistoryEntry& entry = history_[current_entry_];
  // An entry of the same document (a fragment) only moves the address.
  if (entry.document_sequence == shown_document && page_) {
    page_->document->url = entry.url;
    page_->document->BumpVersion();
    return S_OK;
  }
  ShowEntry(entry);
  return S_OK;
}

HRESULT BrowsingContext::Reload() {
  if (closed()) return RPC_E_DISCONNECTED;
  auto keep = shared_from_this();
  if (history_.empty()) {
    Show(BlankPage());  // the window's first about:blank
    return S_OK;
  }
  ShowEntry(history_[current_entry_]);
  return S_OK;
}

void BrowsingContext::ShowEntry(SessionHistoryEntry& entry) {
  FrameBudget budget;
  if (!entry.post_answer) {
    NavigateWithBudget(entry.request, budget);
    // A redirect may have moved it since.
    if (page_ && !closed_) entry.url = page_->document->url;
    return;
  }
  // However the load ends, an exception (out of memory) included, the context is idle again
  // afterwards: whoever waits for the page must not wait for ever.
  struct EndOfLoad {
    BrowsingContext& context;
    ~EndOfLoad() {
      context.busy_ = false;
      context.ready_state_ = READYSTATE_COMPLETE;
    }
  } end_of_load{*this};
  busy_ = true;
  ready_state_ = READYSTATE_LOADING;
  Show(PageFromResponse(*entry.post_answer));
  ready_state_ = READYSTATE_INTERACTIVE;
  LoadFrames(budget);
}

void BrowsingContext::NavigateWithBudget(const net::FetchRequest& request, FrameBudget& budget,
                                         std::shared_ptr<const net::FetchResponse>* post_answer) {
  // However the load ends, an exception (out of memory) included, the context is idle again
  // afterwards: whoever waits for the page must not wait for ever.
  struct EndOfLoad {
    BrowsingContext& context;
    ~EndOfLoad() {
      context.busy_ = false;
      context.ready_state_ = READYSTATE_COMPLETE;
    }
  } end_of_load{*this};
  busy_ = true;
  ready_state_ = READYSTATE_LOADING;
  if (post_answer) post_answer->reset();
  const bool keep_answer = post_answer && request.method == "POST";
  std::shared_ptr<Page> page =
      LoadPage(Engine::Instance().fetcher(), request, keep_answer ? post_answer : nullptr);
  // A page that sends its reader on at once (an immediate meta refresh) is followed, a few
  // times at most, as a browser would before anyone could act on it.
  for (int refreshes = 0; refreshes < kMaxImmediateRefreshes && page->is_html; ++refreshes) {
    std::optional<web::url::Url> target = ImmediateRefreshTarget(*page->document);
    if (!target) break;
    net::FetchRequest next;
    next.url = target->Serialize();
    next.referrer = page->document->url;
    next.initiator = page->document->url;
    if (Refused(next.initiator, next.url)) break;
    page = LoadPage(Engine::Instance().fetcher(), next);
    if (post_answer) post_answer->reset();  // the entry is the page refreshed to
  }
  if (closed_) return;  // closed while loading
  Show(std::move(page));
  ready_state_ = READYSTATE_INTERACTIVE;
  LoadFrames(budget);
  // What the page and its frames set outlives the process in a kept profile.
  Engine::Instance().KeepCookies();
}

namespace {

// Linked style sheets load through the engine's fetcher (its limits, its cookies), with the
// document as the referrer, when the page's text is first read.
web::css::SheetResponse FetchStyleSheet(const std::string& url, const std::string& referrer) {
  net::FetchRequest request;
  request.url = url;
  request.referrer = referrer;
  net::FetchResponse response = Engine::Instance().fetcher().Fetch(request);
  web::css::SheetResponse sheet;
  sheet.ok =
      SUCCEEDED(response.status) &&
      (response.http_status == 0 || (response.http_status >= 200 && response.http_status < 300));
  sheet.body = std::move(response.body);
  sheet.mime_type = std::move(response.mime_type);
  sheet.charset = std::move(response.charset);
  sheet.final_url = response.final_url.empty() ? url : std::move(response.final_url);
  return sheet;
}

}  // namespace

void BrowsingContext::Show(std::shared_ptr<Page> page) {
  page->context = weak_from_this();
  page_ = std::move(page);
  if (page_->is_html) {
    web::css::SetSheetFetcher(*page_->document,
                              [referrer = page_->document->url](const std::string& url) {
                                return FetchStyleSheet(url, referrer);
                              });
  }
  if (container_) container_->content_document = page_->document;
}

bool BrowsingContext::ShowsAddressInChain(const std::string& url) const {
  auto strip_fragment = [](const std::string& address) {
    return address.substr(0, address.find('#'));
  };
  std::string wanted = strip_fragment(url);
  for (const BrowsingContext* context = this; context;) {
    if (context->page_ && strip_fragment(context->page_->document->url) == wanted) return true;
    auto parent = context->parent_.lock();
    context = parent.get();
  }
  return false;
}

void BrowsingContext::LoadFrames(FrameBudget& budget) {
  std::shared_ptr<Page> page = page_;
  if (!page || !page->is_html) return;
  web::dom::Document& document = *page->document;
  std::optional<web::url::Url> base = DocumentBaseUrl(document);
  for (web::dom::Node* node = document.first_child(); node;
       node = node->NextInTreeOrder(&document)) {
    web::dom::Element* element = node->as_element();
    if (!element || !(element->IsHtml("iframe") || element->IsHtml("frame"))) continue;
    if (depth_ + 1 > kMaxFrameDepth || budget.frames_loaded >= kMaxFramesPerNavigation) break;

    const std::string* src = element->GetAttribute("src");
    std::optional<web::url::Url> url;
    if (src && !web::infra::StripAsciiWhitespace(*src).empty())
      url = web::url::ParseUrl(*src, base ? &*base : nullptr, QueryEncodingOf(document));
    // A frame without an address, one nested too deep, one past the count, and one that would
    // show a document it is nested in stay empty (about:blank), as browsers leave them.
    bool load = url && url->scheme != "javascript" && !ShowsAddressInChain(url->Serialize()) &&
                !Refused(document.url, url->Serialize());
    // Frames left empty get their about:blank context when someone asks for them.
    if (!load) continue;
    ++budget.frames_loaded;
    std::shared_ptr<BrowsingContext> frame = CreateFrame(page, element);
    page->frames.push_back({element, frame});
    net::FetchRequest request;
    request.url = url->Serialize();
    request.referrer = document.url;
    request.initiator = document.url;
    frame->NavigateWithBudget(request, budget);
  }
}

}  // namespace engines::embedded
