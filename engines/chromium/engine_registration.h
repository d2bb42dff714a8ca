// The Chromium engine's classes in the class registry: "InternetExplorer.Application" opens a
// new page of the browser (starting or attaching to it first), CLSID_ShellWindows lists pages.
#pragma once

namespace engines::chromium {

void RegisterChromiumEngine();

}  // namespace engines::chromium
