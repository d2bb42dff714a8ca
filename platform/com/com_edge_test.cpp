/*
 * Drives ComEdge with bodies that return or throw, and checks the status that comes back.
 */
#include "platform/com/com_edge.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace {

TEST(ComEdge, PassesTheBodysStatusAndMapsEveryExceptionToAStatus) {
  EXPECT_EQ(ComEdge([] { return S_FALSE; }), S_FALSE);
  EXPECT_EQ(ComEdge([] { return RPC_E_DISCONNECTED; }), RPC_E_DISCONNECTED);
  EXPECT_EQ(ComEdge([]() -> HRESULT { throw std::bad_alloc(); }), E_OUTOFMEMORY);
  EXPECT_EQ(ComEdge([]() -> HRESULT { throw std::runtime_error("x"); }), E_FAIL);
  // An int is no std::exception, so this reaches only the catch-all handler.
  EXPECT_EQ(ComEdge([]() -> HRESULT { throw 7; }), E_FAIL);
}

}  // namespace
