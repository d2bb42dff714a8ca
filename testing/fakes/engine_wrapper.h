// A wrapper around a real browser engine, as leveldb's EnvWrapper wraps an Env: it puts itself in
// front of the classes registered for "InternetExplorer.Application" and the window list, and
// every object the engine hands out (windows, documents, frames, collections, elements) reaches
// the caller wrapped, each call going on to the real object. The engine itself keeps no test
// switch; what a test changes lives here: elements that refuse an interface, for the paths a real
// page cannot produce on demand.
//
// Only the interfaces of platform/com/browser_interfaces.h are answered; an object keeps one
// wrapper for as long as anyone holds it, so that identities compare as they do unwrapped.
#pragma once

#include <memory>
#include <string>

#include "platform/com/com_base.h"

namespace fake {

class ScopedEngineWrapper {
 public:
  // Wraps the classes registered now (the default classes, registered if they are due).
  ScopedEngineWrapper();
  // Registers the real classes again. Wrapped objects still held keep working.
  ~ScopedEngineWrapper();
  ScopedEngineWrapper(const ScopedEngineWrapper&) = delete;
  ScopedEngineWrapper& operator=(const ScopedEngineWrapper&) = delete;

  // Makes every element whose id attribute is `element_id` refuse `iid` (E_NOINTERFACE).
  void RefuseInterface(std::string element_id, const IID& iid);

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace fake
