// Chooses the browser engine behind "InternetExplorer.Application" and the window list, by
// LARKSPUR_BROWSER: "embedded" (the default) or "chromium".
#include "engines/selection/engine_selection.h"

#include <string>

#include "engines/chromium/engine_registration.h"
#include "engines/embedded/engine_registration.h"
#include "platform/com/com_runtime.h"
#include "platform/system/settings.h"
#include "platform/system/win32.h"

void RegisterConfiguredBrowserEngine() {
  std::string engine = settings::Text(settings::kBrowser);
  if (engine == "embedded") {
    engines::embedded::RegisterEmbeddedEngine();
    return;
  }
  if (engine == "chromium") {
    engines::chromium::RegisterChromiumEngine();
    return;
  }
  OutputDebugStringA(("Larkspur: unknown browser engine \"" + engine +
                      "\" in LARKSPUR_BROWSER; no browser classes are registered\n")
                         .c_str());
}
