// Lksp_SetFile: choosing the file a form's file input sends.
#include "browser/browser_calls.h"
#include "browser/element_state.h"
#include "browser/lookups.h"
#include "browser/page.h"
#include "plugin/argument_conversion.h"
#include "plugin/handler_guard.h"
#include "plugin/handlers.h"

namespace {

bool IsFileInput(const ComPtr<IDispatch>& control) {
  auto input = Query<IHTMLInputElement>(control);
  if (!input) return false;
  BStr type;
  Check<IHTMLInputElement>(input->get_type(type.put()));
  return WideToNarrow(type.get()) == "file";
}

}  // namespace

LARKSPUR_HANDLER(Lksp_SetFile) {
  return GuardHandler("Lksp_SetFile", [&]() -> int16_t {
    ArgumentBuffer form_name;
    ArgumentBuffer input_name;
    ArgumentBuffer local_path;
    ReadArgumentText(arguments, 0, form_name);
    ReadArgumentText(arguments, 1, input_name);
    ReadArgumentText(arguments, 2, local_path);

    // Found as Lksp_InputText finds its input: in the named form, or anywhere without a name. A
    // file input is often hidden behind a label of its own: it need only be there.
    ComPtr<IDispatch> control = AwaitActionable(
        [&] {
          ComPtr<IHTMLDocument2> document = ResolveDocument<IHTMLDocument2>();
          return ControlNamed(document, form_name.c_str(), input_name.c_str());
        },
        Actionable::kAttached);
    if (!control) {
      WriteDebugLine("Lksp_SetFile", "no input of that name");
      return 0;
    }
    auto input = Query<IHTMLInputFileElement>(control);
    if (!input) {
      // A file input of an engine that cannot choose files, or another control.
      if (IsFileInput(control)) throw FunctionError(kNotSupportedCode, "no file choice");
      throw FunctionError(kBadArgumentCode, "the input of that name takes no file");
    }
    BStr path = NarrowToWide(local_path.c_str());
    const HRESULT status = input->SelectFile(path.get());
    // A file that is not there is the script's to handle, as a failed download is.
    SetResultNumber(result, SUCCEEDED(status) ? 0 : status);
    return 0;
  });
}
