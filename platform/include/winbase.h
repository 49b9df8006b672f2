// Kernel services, grouped into one header per family as the newer SDK
// layout does; this header pulls them all in.
#pragma once
#include "winnt.h"
#include "windef.h"
#include "winerror.h"
#include "errhandlingapi.h"
#if __has_include("heapapi.h")
#include "heapapi.h"
#endif
#if __has_include("memoryapi.h")
#include "memoryapi.h"
#endif
#if __has_include("fileapi.h")
#include "fileapi.h"
#endif
#if __has_include("handleapi.h")
#include "handleapi.h"
#endif
#if __has_include("libloaderapi.h")
#include "libloaderapi.h"
#endif
#if __has_include("resourceapi.h")
#include "resourceapi.h"
#endif
#if __has_include("processthreadsapi.h")
#include "processthreadsapi.h"
#endif
#if __has_include("synchapi.h")
#include "synchapi.h"
#endif
#if __has_include("sysinfoapi.h")
#include "sysinfoapi.h"
#endif
#if __has_include("processenv.h")
#include "processenv.h"
#endif
#if __has_include("stringapiset.h")
#include "stringapiset.h"
#endif
#if __has_include("strformat.h")
#include "strformat.h"
#endif
#if __has_include("securitybaseapi.h")
#include "securitybaseapi.h"
#endif
#include "crt16.h"
