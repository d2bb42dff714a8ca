/*
 * Registers a creation function for each of the two classes. Creating the browser application
 * connects the engine, opens a page and returns that page's window object, so every successful
 * creation has a page of its own.
 */
#include "engines/chromium/engine_registration.h"

#include "engines/chromium/engine.h"
#include "engines/chromium/page_session.h"
#include "engines/chromium/shell_windows.h"
#include "engines/chromium/window.h"
#include "platform/com/com_runtime.h"

namespace engines::chromium {

void RegisterChromiumEngine() {
  com_registry::Register(
      CLSID_BrowserApplication, u"InternetExplorer.Application", [](IUnknown** object) -> HRESULT {
        *object = nullptr;
        HRESULT status = S_OK;
        Browser* browser = Engine::Instance().Connected(&status);
        // Connected has already put the reason in the thread's error object, so its status goes
        // back unchanged.
        if (!browser) return status;
        std::shared_ptr<PageSession> page = browser->NewPage(&status);
        if (!page) return status;
        *object = static_cast<IWebBrowser2*>(Engine::Instance().WindowOf(page).detach());
        return S_OK;
      });
  com_registry::Register(CLSID_ShellWindows, u"Shell.Application.Windows", [](IUnknown** object) {
    *object = static_cast<IShellWindows*>(ShellWindows::Make().detach());
    return S_OK;
  });
}

}  // namespace engines::chromium
