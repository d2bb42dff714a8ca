// Handlers not built yet: each returns -1 and sets nothing, so no placeholder reports success.
// Delete a line when its handler lands.
#include "../plugin/handlers.h"

LARKSPUR_HANDLER(Lksp_Navigate) { (void)function_id; (void)env; (void)arguments; (void)result; return -1; }
LARKSPUR_HANDLER(Lksp_GetActive) { (void)function_id; (void)env; (void)arguments; (void)result; return -1; }
LARKSPUR_HANDLER(Lksp_ieQuit) { (void)function_id; (void)env; (void)arguments; (void)result; return -1; }
LARKSPUR_HANDLER(Lksp_Version) { (void)function_id; (void)env; (void)arguments; (void)result; return -1; }
LARKSPUR_HANDLER(Lksp_TargetFrame) { (void)function_id; (void)env; (void)arguments; (void)result; return -1; }
LARKSPUR_HANDLER(Lksp_GetURL) { (void)function_id; (void)env; (void)arguments; (void)result; return -1; }
LARKSPUR_HANDLER(Lksp_URLDownloadToFile) { (void)function_id; (void)env; (void)arguments; (void)result; return -1; }
