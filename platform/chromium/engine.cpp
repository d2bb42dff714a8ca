/*
 * Keeps one browser connection and a map of window objects that belongs to it. Connected replaces
 * a dead connection, and Forget drops everything tied to the old one first, so that windows never
 * outlive their browser in the map.
 */
#include "engine.h"

#include "../system/settings.h"
#include "../system/win32.h"
#include "download_cookies.h"
#include "page_session.h"
#include "window.h"

namespace chromium {

Engine& Instance_();

Engine& Engine::Instance() {
  // Destroyed with the module, which ends a browser the engine started: nothing is left behind
  // when the host exits.
  static Engine engine;
  return engine;
}

Engine::~Engine() { Shutdown(); }

void Engine::Forget() {
  // Downloads were handed a raw pointer to the browser, so it is withdrawn before the browser is
  // destroyed.
  ShareCookiesWithDownloads(nullptr);
  windows_.clear();
  browser_.reset();
}

Browser* Engine::Connected(HRESULT* status) {
  *status = S_OK;
  if (browser_ && browser_->alive()) return browser_.get();
  Forget();
  std::string error;
  browser_ = Browser::Connect(&error);
  if (!browser_) {
    OutputDebugStringA(("Larkspur: chromium: no browser: " + error + "\n").c_str());
    *status = E_FAIL;
    return nullptr;
  }
  ShareCookiesWithDownloads(browser_.get());
  return browser_.get();
}

Browser* Engine::Existing() {
  if (browser_ && browser_->alive()) return browser_.get();
  if (settings::Text("LARKSPUR_CDP_ENDPOINT", "").empty()) return nullptr;
  HRESULT status = S_OK;
  return Connected(&status);
}

ComPtr<Window> Engine::WindowOf(const std::shared_ptr<PageSession>& page) {
  ComPtr<Window>& known = windows_[page->target_id()];
  // The slot is new and null, or holds a window made for an earlier session of the same target;
  // both get a new window and handle.
  if (!known || known->page() != page) known = Window::Make(page, NewHandle());
  return known;
}

void Engine::CloseWindows() {
  for (auto& [id, window] : windows_)
    if (window->page()->alive()) window->page()->Close();
  windows_.clear();
}

void Engine::Shutdown() { Forget(); }

}  // namespace chromium
