#include "engines/embedded/engine.h"

#include <algorithm>

#include "engines/embedded/browser_window.h"
#include "platform/system/settings.h"
#include "web/css/media_query.h"

namespace embedded {

Engine& Engine::Instance() {
  // Destroyed when the module is unloaded: the windows' objects live in this module's code and
  // cannot outlive it.
  static Engine engine;
  return engine;
}

Engine::Engine() {
  // Downloads go through this engine's fetcher, so that they carry its cookies.
  net::SetBrowserFetcher([]() -> net::Fetcher& { return Instance().fetcher(); });
  // The media queries of its pages see the viewport a script asked for.
  const settings::Viewport viewport = settings::PageViewport();
  css::SetViewportSize(viewport.width, viewport.height);
}

Engine::~Engine() {
  net::SetBrowserFetcher(nullptr);
  // Close every window without going through Close(), which would ask for the engine being
  // destroyed. A reference held elsewhere (the plug-in's shared browser) keeps its window object
  // alive, closed, until it is released.
  std::vector<ComPtr<BrowserWindow>> open = std::move(windows_);
  for (const ComPtr<BrowserWindow>& window : open) window->context()->Close();
  open.clear();
  fetcher_.reset();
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

}  // namespace embedded
