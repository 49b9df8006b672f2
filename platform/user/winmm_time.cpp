// timeGetTime: the window manager's clock, which tests can move on.
#include "timeapi.h"
#include "vx/ui_script.h"

extern "C" DWORD WINAPI timeGetTime(void) { return vx::ui::Now(); }
