// Handlers not built yet: each returns -1 and sets nothing, so no placeholder reports success.
// Delete a line when its handler lands.
#include "../plugin/handlers.h"

LARKSPUR_HANDLER(XMpl_FormatNumber) { (void)function_id; (void)env; (void)arguments; (void)result; return -1; }
LARKSPUR_HANDLER(XMpl_NumToWords) { (void)function_id; (void)env; (void)arguments; (void)result; return -1; }
LARKSPUR_HANDLER(XMpl_Evaluate) { (void)function_id; (void)env; (void)arguments; (void)result; return -1; }
LARKSPUR_HANDLER(XMpl_StartScript) { (void)function_id; (void)env; (void)arguments; (void)result; return -1; }
