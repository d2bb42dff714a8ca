// Handlers not built yet: each returns -1 and sets nothing, so no placeholder reports success.
// Delete a line when its handler lands.
#include "../plugin/handlers.h"

// Gives the handlers named here a body that reads no argument and touches neither the browser nor
// the result. The casts to void mark the parameters as used, which keeps warnings about unused
// parameters away. A function can have only one definition in a linked program, which is why a
// stub has to go when the real body arrives.
LARKSPUR_HANDLER(Lksp_InputText) { (void)function_id; (void)env; (void)arguments; (void)result; return -1; }
LARKSPUR_HANDLER(Lksp_InputTextItem) { (void)function_id; (void)env; (void)arguments; (void)result; return -1; }
LARKSPUR_HANDLER(Lksp_TextArea) { (void)function_id; (void)env; (void)arguments; (void)result; return -1; }
LARKSPUR_HANDLER(Lksp_Button) { (void)function_id; (void)env; (void)arguments; (void)result; return -1; }
LARKSPUR_HANDLER(Lksp_Submit) { (void)function_id; (void)env; (void)arguments; (void)result; return -1; }
LARKSPUR_HANDLER(Lksp_Click) { (void)function_id; (void)env; (void)arguments; (void)result; return -1; }
LARKSPUR_HANDLER(Lksp_ClickByKeyword) { (void)function_id; (void)env; (void)arguments; (void)result; return -1; }
LARKSPUR_HANDLER(Lksp_Setfocus) { (void)function_id; (void)env; (void)arguments; (void)result; return -1; }
LARKSPUR_HANDLER(Lksp_Boolean) { (void)function_id; (void)env; (void)arguments; (void)result; return -1; }
LARKSPUR_HANDLER(Lksp_SelectBox) { (void)function_id; (void)env; (void)arguments; (void)result; return -1; }
