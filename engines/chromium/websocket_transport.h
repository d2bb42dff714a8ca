// The DevTools transport to a browser that is already running: a WebSocket (RFC 6455) to its
// DevTools endpoint, one message a text frame. Built on Boost.Beast, which stays inside
// websocket_transport.cpp.
#pragma once

#include <memory>
#include <string>

#include "engines/chromium/transport.h"

namespace engines::chromium {

// The WebSocket address of a DevTools endpoint: a "ws://" address as it is; for
// "http://host:port", the browser's own address as its /json/version answer names it. Empty,
// with `error` set, when there is none.
std::string ResolveEndpoint(const std::string& endpoint, Deadline deadline, std::string* error);

// A connection to a "ws://host:port/path" address; null, with `error` set, when it cannot be
// made before `deadline`.
std::unique_ptr<Transport> ConnectWebSocket(const std::string& address, Deadline deadline,
                                            std::string* error);

}  // namespace engines::chromium
