// The application object of the process, which the application object's
// construction sets and the resource-module chain reads.
#pragma once
#include "afxwin.h"

namespace vx::afx {

extern CWinApp* g_app;

}  // namespace vx::afx
