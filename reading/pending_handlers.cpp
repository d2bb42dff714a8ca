// Handlers not built yet: each returns -1 and sets nothing, so no placeholder reports success.
// Delete a line when its handler lands.
#include "../plugin/handlers.h"

LARKSPUR_HANDLER(Lksp_GetHTML) { (void)function_id; (void)env; (void)arguments; (void)result; return -1; }
LARKSPUR_HANDLER(Lksp_GetHTMLItem) { (void)function_id; (void)env; (void)arguments; (void)result; return -1; }
LARKSPUR_HANDLER(Lksp_SetHTML) { (void)function_id; (void)env; (void)arguments; (void)result; return -1; }
LARKSPUR_HANDLER(Lksp_GetInputTagText) { (void)function_id; (void)env; (void)arguments; (void)result; return -1; }
LARKSPUR_HANDLER(Lksp_GetImgProp) { (void)function_id; (void)env; (void)arguments; (void)result; return -1; }
LARKSPUR_HANDLER(Lksp_GetItemNumByKeyword) { (void)function_id; (void)env; (void)arguments; (void)result; return -1; }
