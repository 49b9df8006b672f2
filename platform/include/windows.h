// The umbrella header of the platform stand-in: base types, kernel, NLS,
// registry, GDI, user and spooler declarations.  Headers outside this set
// (commctrl.h, prsht.h, compstui.h, winddi.h, setupapi.h, ...) are included
// on their own, as on Windows.
#pragma once
#include "winnt.h"
#include "windef.h"
#include "winerror.h"
#if __has_include("winbase.h")
#include "winbase.h"
#endif
#if __has_include("winnls.h")
#include "winnls.h"
#endif
#if __has_include("winreg.h")
#include "winreg.h"
#endif
#include "wingdi.h"
#if __has_include("winuser.h")
#include "winuser.h"
#endif
#if __has_include("winspool.h")
#include "winspool.h"
#endif
