/*
 * Registers two factories that run when an object is created, each handing its caller one detached
 * reference to release.
 */
#include "engines/embedded/engine_registration.h"

#include "engines/embedded/browser_window.h"
#include "engines/embedded/engine.h"
#include "engines/embedded/shell_windows.h"

namespace engines::embedded {

void RegisterEmbeddedEngine() {
  com_registry::Register(CLSID_BrowserApplication, u"InternetExplorer.Application",
                         [](IUnknown** object) {
                           // A kept profile another process uses opens no window.
                           const HRESULT profile = Engine::Instance().OpenProfile();
                           // The engine remembers this status, so after one failure every later
                           // creation fails the same way, with no window made and the caller's
                           // pointer left unwritten.
                           if (FAILED(profile)) return profile;
                           *object = static_cast<IWebBrowser2*>(BrowserWindow::Open().detach());
                           return S_OK;
                         });
  com_registry::Register(CLSID_ShellWindows, u"Shell.Application.Windows", [](IUnknown** object) {
    *object = static_cast<IShellWindows*>(ShellWindows::Create().detach());
    return S_OK;
  });
}

}  // namespace engines::embedded
