// Puts the embedded engine's classes into the class registry: the browser window under
// CLSID_BrowserApplication ("InternetExplorer.Application") and the window list under
// CLSID_ShellWindows.
#pragma once

namespace engines::embedded {

void RegisterEmbeddedEngine();

}  // namespace engines::embedded
