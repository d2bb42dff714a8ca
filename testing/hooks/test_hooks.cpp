#include "testing/hooks/test_hooks.h"

#include "engines/embedded/browser_window.h"
#include "engines/embedded/engine.h"

namespace engines::embedded {

bool TestHook_CloseWindow(IWebBrowser2* window) {
  for (const ComPtr<BrowserWindow>& open : Engine::Instance().windows()) {
    if (static_cast<IWebBrowser2*>(open.get()) == window) {
      ComPtr<BrowserWindow> keep = open;
      keep->Close();
      return true;
    }
  }
  return false;
}

std::vector<ComPtr<IWebBrowser2>> TestHook_ListWindows() {
  std::vector<ComPtr<IWebBrowser2>> list;
  for (const ComPtr<BrowserWindow>& open : Engine::Instance().windows())
    list.push_back(ComPtr<IWebBrowser2>(open.get()));
  return list;
}

void TestHook_UseFetchLimits(const net::FetchLimits& limits) {
  Engine::Instance().ReplaceFetcher(std::make_unique<net::Fetcher>(limits));
}

void TestHook_UseDefaultFetchLimits() { Engine::Instance().ReplaceFetcher(nullptr); }

void TestHook_QuitAllWindows() {
  while (!Engine::Instance().windows().empty()) {
    ComPtr<BrowserWindow> window = Engine::Instance().windows().front();
    window->Close();
  }
}

}  // namespace engines::embedded
