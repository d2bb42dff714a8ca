#include "browsing_context.h"

#include "engine.h"
#include "navigation.h"
#include "text_util.h"

namespace embedded {

bool Page::Disconnected() const {
  auto owner = context.lock();
  return !owner || owner->closed();
}

const std::optional<Url>& Page::BaseUrl() {
  if (!base_url_known_ || base_url_version_ != document->version()) {
    base_url_ = DocumentBaseUrl(*document);
    base_url_version_ = document->version();
    base_url_known_ = true;
  }
  return base_url_;
}

std::optional<Url> Page::Resolve(std::string_view reference) {
  const std::optional<Url>& base = BaseUrl();
  return ParseUrl(reference, base ? &*base : nullptr);
}

std::shared_ptr<BrowsingContext> Page::FrameContextOf(dom::Element& container) {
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
                                                              dom::Element* container) {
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

HRESULT BrowsingContext::Navigate(const FetchRequest& request) {
  if (closed()) return RPC_E_DISCONNECTED;
  // Keep this context alive through the load: the page it replaces may hold the last reference.
  auto keep = shared_from_this();
  FrameBudget budget;
  NavigateWithBudget(request, budget);
  return S_OK;
}

void BrowsingContext::NavigateToFragment(const std::string& url) {
  if (page_) {
    page_->document->url = url;
    page_->document->BumpVersion();
  }
}

void BrowsingContext::NavigateWithBudget(const FetchRequest& request, FrameBudget& budget) {
  busy_ = true;
  ready_state_ = READYSTATE_LOADING;
  std::shared_ptr<Page> page = LoadPage(Engine::Instance().fetcher(), request);
  // A page that sends its reader on at once (an immediate meta refresh) is followed, a few
  // times at most, as a browser would before anyone could act on it.
  for (int refreshes = 0; refreshes < kMaxImmediateRefreshes && page->is_html; ++refreshes) {
    std::optional<Url> target = ImmediateRefreshTarget(*page->document);
    if (!target) break;
    FetchRequest next;
    next.url = target->Serialize();
    next.referrer = page->document->url;
    page = LoadPage(Engine::Instance().fetcher(), next);
  }
  if (closed_) return;  // closed while loading
  Show(std::move(page));
  ready_state_ = READYSTATE_INTERACTIVE;
  LoadFrames(budget);
  busy_ = false;
  ready_state_ = READYSTATE_COMPLETE;
}

void BrowsingContext::Show(std::shared_ptr<Page> page) {
  page->context = weak_from_this();
  page_ = std::move(page);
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
  dom::Document& document = *page->document;
  std::optional<Url> base = DocumentBaseUrl(document);
  for (dom::Node* node = document.first_child(); node; node = node->NextInTreeOrder(&document)) {
    dom::Element* element = node->as_element();
    if (!element || !(element->IsHtml("iframe") || element->IsHtml("frame"))) continue;
    if (depth_ + 1 > kMaxFrameDepth || budget.frames_loaded >= kMaxFramesPerNavigation) break;

    const std::string* src = element->GetAttribute("src");
    std::optional<Url> url;
    if (src && !StripAsciiWhitespace(*src).empty()) url = ParseUrl(*src, base ? &*base : nullptr);
    // A frame without an address, one nested too deep, one past the count, and one that would
    // show a document it is nested in stay empty (about:blank), as browsers leave them.
    bool load = url && url->scheme != "javascript" && !ShowsAddressInChain(url->Serialize());
    // Frames left empty get their about:blank context when someone asks for them.
    if (!load) continue;
    ++budget.frames_loaded;
    std::shared_ptr<BrowsingContext> frame = CreateFrame(page, element);
    page->frames.push_back({element, frame});
    FetchRequest request;
    request.url = url->Serialize();
    request.referrer = document.url;
    frame->NavigateWithBudget(request, budget);
  }
}

}  // namespace embedded
