// The module's entry: process attach and detach, the DDI table handed to the
// graphics host and the small exports every driver module offers.
#include <cstring>

#include "context/instances.h"
#include "ddi_entries.h"
#include "job.h"
#include "pdev_internal.h"
#include "windows.h"
#include "winerror.h"

namespace vx::render {

namespace {
template <typename F>
PFN Fn(F f) {
  return reinterpret_cast<PFN>(reinterpret_cast<void*>(f));
}
}  // namespace

const DRVFN kDrvFnTable[kDrvFnCount] = {
    {INDEX_DrvDisableDriver, Fn(DrvDisableDriver)},
    {INDEX_DrvEnablePDEV, Fn(DrvEnablePDEV)},
    {INDEX_DrvResetPDEV, Fn(DrvResetPDEV)},
    {INDEX_DrvCompletePDEV, Fn(DrvCompletePDEV)},
    {INDEX_DrvDisablePDEV, Fn(DrvDisablePDEV)},
    {INDEX_DrvEnableSurface, Fn(DrvEnableSurface)},
    {INDEX_DrvDisableSurface, Fn(DrvDisableSurface)},
    {INDEX_DrvBitBlt, Fn(DrvBitBlt)},
    {INDEX_DrvStretchBlt, Fn(DrvStretchBlt)},
    {INDEX_DrvCopyBits, Fn(DrvCopyBits)},
    {INDEX_DrvGradientFill, Fn(DrvGradientFill)},
    {INDEX_DrvStretchBltROP, Fn(DrvStretchBltROP)},
    {INDEX_DrvTextOut, Fn(DrvTextOut)},
    {INDEX_DrvGetGlyphMode, Fn(DrvGetGlyphMode)},
    {INDEX_DrvRealizeBrush, Fn(DrvRealizeBrush)},
    {INDEX_DrvPaint, Fn(DrvPaint)},
    {INDEX_DrvFillPath, Fn(DrvFillPath)},
    {INDEX_DrvStrokeAndFillPath, Fn(DrvStrokeAndFillPath)},
    {INDEX_DrvLineTo, Fn(DrvLineTo)},
    {INDEX_DrvStrokePath, Fn(DrvStrokePath)},
    {INDEX_DrvStartDoc, Fn(DrvStartDoc)},
    {INDEX_DrvStartPage, Fn(DrvStartPage)},
    {INDEX_DrvSendPage, Fn(DrvSendPage)},
    {INDEX_DrvEndDoc, Fn(DrvEndDoc)},
    {INDEX_DrvStartBanding, Fn(DrvStartBanding)},
    {INDEX_DrvNextBand, Fn(DrvNextBand)},
    {INDEX_DrvQueryFont, Fn(DrvQueryFont)},
    {INDEX_DrvQueryFontTree, Fn(DrvQueryFontTree)},
    {INDEX_DrvQueryFontData, Fn(DrvQueryFontData)},
    {INDEX_DrvDestroyFont, Fn(DrvDestroyFont)},
    {INDEX_DrvQueryTrueTypeOutline, Fn(DrvQueryTrueTypeOutline)},
    {INDEX_DrvEscape, Fn(DrvEscape)},
};

VOID APIENTRY DrvDisableDriver() {}

}  // namespace vx::render

// Process attach creates the model-instance table and the job semaphore;
// detach tears both down.  Thread attach and detach do nothing.
VX_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    vx::render::Pdev_InstallModelLoader();
    Module_OnAttachDetach(instance, reason, reserved);
    vx::render::Job_CreateSemaphore();
  } else if (reason == DLL_PROCESS_DETACH) {
    Module_OnAttachDetach(instance, reason, reserved);
    vx::render::Job_DeleteSemaphore();
  }
  return TRUE;
}

// Answers the table size for a null table; copies the 32 entries when the
// caller has room for all of them.
VX_EXPORT DWORD WINAPI QueryFunctionTblPtr(DRVFN* table, DWORD count) {
  if (!table) return vx::render::kDrvFnCount;
  if (count < vx::render::kDrvFnCount) {
    SetLastError(ERROR_BAD_DRIVER_LEVEL);
    return 0;
  }
  std::memcpy(table, vx::render::kDrvFnTable, sizeof vx::render::kDrvFnTable);
  return vx::render::kDrvFnCount;
}

VX_EXPORT DWORD WINAPI SetChildInfo() { return 0; }

// The calling thread's model-instance name, at most 64 characters, zero
// padded; the copy always ends in a zero within the count.
VX_EXPORT LPWSTR WINAPI CopyDriverName(LPWSTR buffer, size_t count) {
  if (!buffer || count == 0) return buffer;
  const size_t n = count < 64 ? count : 64;
  Ctx_CopyDriverName(buffer, n);
  buffer[n - 1] = u'\0';
  return buffer;
}
