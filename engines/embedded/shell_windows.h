// The window list (IShellWindows): the engine's open windows, in opening order.
#pragma once

#include "platform/com/browser_interfaces.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_runtime.h"

namespace engines::embedded {

// Keeps no list or other state of its own, so several objects would show the same windows.
class ShellWindows final : public ComObjectBase, public IShellWindows {
 public:
  static ComPtr<ShellWindows> Create();

  HRESULT QueryInterface(REFIID iid, void** object) override;
  LARKSPUR_COM_REFCOUNT
  HRESULT Invoke(DISPID member, REFIID reserved, LCID locale, WORD flags, DISPPARAMS* params,
                 VARIANT* result, EXCEPINFO* exception, UINT* argument_error) override;

  HRESULT get_Count(LONG* count) override;
  HRESULT Item(VARIANT index, IDispatch** window) override;

 private:
  // Private, so that callers have to go through Create, which hands the new object over already
  // held by a ComPtr.
  ShellWindows() = default;
};

}  // namespace engines::embedded
