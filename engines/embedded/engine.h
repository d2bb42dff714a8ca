// The embedded engine of the process: its open windows in opening order, the fetcher they share
// (so cookies live as long as the engine), and the switches of the test hooks. It lives for the
// module's life; windows stay open until they are quit, whoever holds references to them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engines/embedded/cookie_file.h"
#include "platform/com/com_ptr.h"
#include "platform/net/fetcher.h"
#include "web/dom/node.h"

namespace engines::embedded {

class BrowserWindow;

class Engine {
 public:
  static Engine& Instance();
  ~Engine();

  net::Fetcher& fetcher();
  // The kept profile (LARKSPUR_PROFILE), opened before the first window: S_OK without one or once
  // it is open; E_ACCESSDENIED, with a debug line saying why, when another process uses it or
  // it cannot be used. Asked again, the answer stays.
  HRESULT OpenProfile();
  // The jar's kept cookies go to the profile's file when they changed (nothing without a profile).
  void KeepCookies();
  // Test hook: a fetcher with other limits (null: one with the settings' limits, made on use).
  void ReplaceFetcher(std::unique_ptr<net::Fetcher> fetcher) { fetcher_ = std::move(fetcher); }

  // The window list. A window joins it when it is made and leaves it when it is quit or closed.
  const std::vector<ComPtr<BrowserWindow>>& windows() const { return windows_; }
  void AddWindow(BrowserWindow* window);
  void RemoveWindow(BrowserWindow* window);
  // A distinct, non-zero handle for each window.
  SHANDLE_PTR NewWindowHandle();

 private:
  Engine();
  std::unique_ptr<net::Fetcher> fetcher_;
  std::unique_ptr<CookieFile> cookie_file_;
  bool profile_opened_ = false;
  HRESULT profile_status_ = S_OK;
  std::vector<ComPtr<BrowserWindow>> windows_;
  SHANDLE_PTR next_handle_ = 0x10010;
};

}  // namespace engines::embedded
