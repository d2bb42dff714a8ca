#include "engines/chromium/engine.h"

#include "engines/chromium/download_cookies.h"
#include "engines/chromium/page_session.h"
#include "engines/chromium/window.h"
#include "platform/com/error_info.h"
#include "platform/system/settings.h"
#include "platform/system/win32.h"
#include "web/infra/utf.h"

namespace engines::chromium {

Engine& Instance_();

Engine& Engine::Instance() {
  // Destroyed with the module, which ends a browser the engine started: nothing is left behind
  // when the host exits.
  static Engine engine;
  return engine;
}

Engine::~Engine() { Shutdown(); }

void Engine::Forget() {
  ShareCookiesWithDownloads(nullptr);
  windows_.clear();
  browser_.reset();
}

namespace {

// Says why in the calling thread's error object, for the caller to show with its failed call,
// and in a debug line; the status that goes with it.
HRESULT NoBrowser(const std::string& error) {
  const bool attaching = !settings::Text(settings::kCdpEndpoint).empty();
  // The endpoint itself is not repeated: its address may carry a token.
  const std::string why = (attaching ? "the browser at LARKSPUR_CDP_ENDPOINT cannot be reached: "
                                     : "Chromium cannot be started: ") +
                          error;
  OutputDebugStringA(("Chromium engine: " + why + "\n").c_str());
  ComPtr<ICreateErrorInfo> info;
  if (SUCCEEDED(CreateErrorInfo(info.put()))) {
    info->SetDescription(web::infra::Utf8ToUtf16(why).c_str());
    ComPtr<IErrorInfo> readable;
    if (SUCCEEDED(info.As(&readable))) SetErrorInfo(0, readable.get());
  }
  return CO_E_SERVER_EXEC_FAILURE;
}

}  // namespace

Browser* Engine::Connected(HRESULT* status) {
  *status = S_OK;
  if (browser_ && browser_->alive()) return browser_.get();
  Forget();
  std::string error;
  browser_ = Browser::Connect(&error);
  if (!browser_) {
    *status = NoBrowser(error);
    return nullptr;
  }
  ShareCookiesWithDownloads(browser_.get());
  return browser_.get();
}

Browser* Engine::Existing(HRESULT* status) {
  *status = S_OK;
  if (browser_ && browser_->alive()) return browser_.get();
  if (settings::Text(settings::kCdpEndpoint).empty()) return nullptr;
  return Connected(status);
}

ComPtr<Window> Engine::WindowOf(const std::shared_ptr<PageSession>& page) {
  ComPtr<Window>& known = windows_[page->target_id()];
  if (!known || known->page() != page) known = Window::Make(page, NewHandle());
  return known;
}

void Engine::Shutdown() { Forget(); }

}  // namespace engines::chromium
