// The one place that knows the browser engines. Whoever starts the module hands
// RegisterConfiguredBrowserEngine to com_registry::SetDefaultClasses.
#pragma once

// Registers the classes of the engine LARKSPUR_BROWSER names ("embedded", the default, or
// "chromium") into the class registry: "InternetExplorer.Application" and the window list. An
// engine that is not available registers nothing and writes one debug line.
void RegisterConfiguredBrowserEngine();
