// IShellWindows of the Chromium engine: the browser's page targets in opening order (with a
// browser the user runs, the user's own pages). A page that is no HTML page (a PDF viewer, a
// browser page) is listed with a document that answers no document interface.
#pragma once

#include "platform/com/browser_interfaces.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_runtime.h"

namespace engines::chromium {

class ShellWindows final : public ComObjectBase, public IShellWindows {
 public:
  static ComPtr<ShellWindows> Make();

  HRESULT QueryInterface(REFIID iid, void** object) override;
  LARKSPUR_COM_REFCOUNT
  HRESULT Invoke(DISPID member, REFIID reserved, LCID locale, WORD flags, DISPPARAMS* params,
                 VARIANT* result, EXCEPINFO* exception, UINT* argument_error) override;

  HRESULT get_Count(LONG* count) override;
  HRESULT Item(VARIANT index, IDispatch** window) override;

 private:
  ShellWindows() = default;
};

}  // namespace engines::chromium
