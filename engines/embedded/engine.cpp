#include "engines/embedded/engine.h"

#include <algorithm>

#include "engines/embedded/browser_window.h"
#include "platform/system/profile_folder.h"
#include "platform/system/settings.h"
#include "platform/system/win32.h"
#include "web/css/media_query.h"

namespace engines::embedded {

Engine& Engine::Instance() {
  // Destroyed when the module is unloaded: the windows' objects live in this module's code and
  // cannot outlive it.
  static Engine engine;
  return engine;
}

Engine::Engine() {
  // Downloads go through this engine's fetcher, so that they carry its cookies.
  net::SetBrowserFetcher(
      []() -> net::Fetcher& {
        Instance().OpenProfile();  // a download before the first window has the kept cookies too
        return Instance().fetcher();
      },
      [](net::Fetcher&) { Instance().KeepCookies(); });
  // The media queries of its pages see the viewport a script asked for.
  const settings::Viewport viewport = settings::PageViewport();
  web::css::SetViewportSize(viewport.width, viewport.height);
}

Engine::~Engine() {
  net::SetBrowserFetcher(nullptr);
  // Close every window without going through Close(), which would ask for the engine being
  // destroyed. A reference held elsewhere (the plug-in's shared browser) keeps its window object
  // alive, closed, until it is released.
  std::vector<ComPtr<BrowserWindow>> open = std::move(windows_);
  for (const ComPtr<BrowserWindow>& window : open) window->context()->Close();
  open.clear();
  KeepCookies();
  cookie_file_.reset();
  fetcher_.reset();
}

HRESULT Engine::OpenProfile() {
  if (profile_opened_) return profile_status_;
  profile_opened_ = true;
  const std::string folder = profile_folder::Configured();
  if (folder.empty()) return profile_status_ = S_OK;
  std::string error;
  cookie_file_ = CookieFile::Open(folder, fetcher(), &error);
  if (!cookie_file_) {
    OutputDebugStringA(("Larkspur: " + error + "\n").c_str());
    return profile_status_ = E_ACCESSDENIED;
  }
  return profile_status_ = S_OK;
}

void Engine::KeepCookies() {
  if (cookie_file_ && fetcher_) cookie_file_->Save(*fetcher_);
}

net::Fetcher& Engine::fetcher() {
  if (!fetcher_) fetcher_ = std::make_unique<net::Fetcher>();
  return *fetcher_;
}

void Engine::AddWindow(BrowserWindow* window) { windows_.push_back(ComPtr<BrowserWindow>(window)); }

void Engine::RemoveWindow(BrowserWindow* window) {
  auto it = std::find_if(windows_.begin(), windows_.end(),
                         [window](const ComPtr<BrowserWindow>& w) { return w.get() == window; });
  if (it == windows_.end()) return;
  ComPtr<BrowserWindow> keep = *it;  // released after the list no longer holds it
  windows_.erase(it);
}

SHANDLE_PTR Engine::NewWindowHandle() {
  SHANDLE_PTR handle = next_handle_;
  next_handle_ += 0x10;
  return handle;
}

}  // namespace engines::embedded
