// The Chromium engine as a whole: the one browser it drives (started, or attached to, at first
// need, and again after the one there was is gone), and the window object of each page, so that
// a page keeps one identity whoever asks for it.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engines/chromium/browser_connection.h"
#include "platform/com/com_ptr.h"

namespace engines::chromium {

class PageSession;
class Window;

class Engine {
 public:
  static Engine& Instance();
  ~Engine();

  // The browser, connected now when there is none or the last one is gone; null when none can
  // be had, with CO_E_SERVER_EXEC_FAILURE and the reason in the thread's error object.
  Browser* Connected(HRESULT* status);
  // The browser while it lives, without starting one (attaching is no start: with
  // LARKSPUR_CDP_ENDPOINT set this connects, and a failure to has its status).
  Browser* Existing(HRESULT* status);

  // The window object of a page (a new reference).
  ComPtr<Window> WindowOf(const std::shared_ptr<PageSession>& page);
  SHANDLE_PTR NewHandle() { return next_handle_ += 0x10; }

  // Ends the browser and everything of it (tests; the engine's end).
  void Shutdown();

 private:
  Engine() = default;
  void Forget();

  std::unique_ptr<Browser> browser_;
  std::map<std::string, ComPtr<Window>> windows_;  // by target id, for the present browser
  SHANDLE_PTR next_handle_ = 0x30000;
};

}  // namespace engines::chromium
