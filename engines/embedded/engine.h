// The embedded engine of the process: its open windows in opening order, the fetcher they share
// (so cookies live as long as the engine), and the switches of the test hooks. It lives for the
// module's life; windows stay open until they are quit, whoever holds references to them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/com/com_ptr.h"
#include "platform/net/fetcher.h"
#include "web/dom/node.h"

namespace embedded {

class BrowserWindow;

class Engine {
 public:
  static Engine& Instance();
  ~Engine();

  net::Fetcher& fetcher();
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
  std::vector<ComPtr<BrowserWindow>> windows_;
  SHANDLE_PTR next_handle_ = 0x10010;
};

}  // namespace embedded
