// Calls of the spooler's router for the code that runs inside the spooler
// (print processors, port monitors, the printer events of a driver).
#pragma once
#include "winnt.h"

extern "C" {

// The calling thread stops impersonating the spooler's client and runs as
// the spooler itself: answers the client's token (null when the thread
// impersonated no one, or on failure).
HANDLE WINAPI RevertToPrinterSelf(void);
// The thread impersonates the client of `token` again (a token
// RevertToPrinterSelf answered) and the token handle is closed.
BOOL WINAPI ImpersonatePrinterClient(HANDLE hToken);

}  // extern "C"
