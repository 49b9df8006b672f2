// The application object of the process and the chain of resource modules:
// what the application, its strings and its windows all read.
#include "afx_state.h"

namespace vx::afx {

CWinApp* g_app = nullptr;

}  // namespace vx::afx

namespace {

using vx::afx::g_app;

HINSTANCE g_resources = nullptr;

}  // namespace

HINSTANCE AfxGetInstanceHandle() {
  return g_app && g_app->m_hInstance ? g_app->m_hInstance : GetModuleHandleW(nullptr);
}
HINSTANCE AfxGetResourceHandle() { return g_resources ? g_resources : AfxGetInstanceHandle(); }
void AfxSetResourceHandle(HINSTANCE module) { g_resources = module; }
