// The common hooks each page offers its messages to before its own switch,
// in the order the page table fixes for each page, and the installation of
// the page services (hint panel, stop icons, position masks, header,
// popups) into the framework's refresh.
#pragma once
#include "windows.h"

#include "page_framework/page_framework.h"

// The first hook: it only reads the sheet's printer at WM_INITDIALOG.
INT_PTR PageHook_InitDestroy(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// WM_INITDIALOG: the checks the first page of a sheet runs.
INT_PTR PageHook_UserSettings(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// The hook chain of a page: Basics 100, Layout 101, Finish 110, Cover Page
// 113, Other 187, Stamp/Composition 104, Quality 105, My Tab 800 (which
// runs the header and device hooks as page 100), Initialize 161, Version
// 106, Settings 157 and Configure 156.  Another id gets an empty chain.
PageHookChain Page_ChainFor(int pageId);

// The EasySet area's hook (its combo and the sheet's EasySet list).  Until
// the EasySet area is installed the chain runs a stand-in that keeps the
// page context in DWLP_USER at WM_INITDIALOG and runs the combo hook, as a
// sheet without EasySet lists would.
void PageHooks_SetEasySetHook(PageHookFn hook);

// Takes the device's header/footer answer into the model at each page's
// WM_INITDIALOG on a model that prints the device's header/footer settings
// (switch "HeaderFooterNumber" "HeaderFooter"); nothing until installed.
void PageHooks_SetHeaderFooterHook(void (*take)(HWND page, const PageContext *context));

// Installs the page services into the framework's refresh and checks.
void PageHooks_Install();
