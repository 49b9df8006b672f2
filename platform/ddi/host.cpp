// The graphics host: loads a graphics module by file name, takes its entry
// table and runs a device (PDEV) of it in the order GDI does.
#include <cstring>
#include <set>

#include "ddi_internal.h"
#include "errhandlingapi.h"
#include "libloaderapi.h"
#include "vx/module.h"
#include "vx/text.h"
#include "winerror.h"

namespace vx::ddi {

namespace {
typedef DWORD (*PFN_QueryFunctionTblPtr)(DRVFN* table, DWORD count);
}  // namespace

// From the point where `m` holds the handle, every refusal just drops `m`; its destructor then
// frees the library, so no path here calls FreeLibrary itself.
std::shared_ptr<GraphicsModule> GraphicsModule::Load(const std::u16string& file, std::string* error) {
  // A module that loads but is no graphics module is one of the wrong kind.
  auto fail = [&](const std::string& why) -> std::shared_ptr<GraphicsModule> {
    if (error) *error = why;
    SetLastError(ERROR_BAD_DRIVER_LEVEL);
    return nullptr;
  };
  HMODULE h = LoadLibraryW(file.c_str());
  // The error code is read before the message is built, since later calls may overwrite it, and
  // set again at the end for the caller.
  if (!h) {
    // The loader's own reason stays (a file that is no module, one missing).
    const DWORD loadError = GetLastError();
    if (error) *error = "cannot load graphics module " + vx::ToUtf8(file) + " (error " + std::to_string(loadError) + ")";
    SetLastError(loadError);
    return nullptr;
  }
  auto m = std::shared_ptr<GraphicsModule>(new GraphicsModule);
  m->module_ = h;
  // One slot per index from 0 to INDEX_LAST. Slots the module does not offer stay null, which is
  // what the required-entry test below relies on. Indexes above INDEX_LAST are dropped, and a
  // repeated index keeps its last pointer.
  m->fns_.assign(INDEX_LAST + 1, nullptr);
  auto take = [&](const DRVFN* fns, ULONG count) {
    for (ULONG i = 0; i < count; ++i)
      if (fns[i].iFunc <= INDEX_LAST) m->fns_[fns[i].iFunc] = fns[i].pfn;
  };
  if (auto enable = reinterpret_cast<PFN_DrvEnableDriver>(reinterpret_cast<void*>(GetProcAddress(h, "DrvEnableDriver")))) {
    DRVENABLEDATA ded{};
    if (!enable(DDI_DRIVER_VERSION_NT5_01, sizeof(ded), &ded) || !ded.pdrvfn || ded.c > 1024)
      return fail("graphics module " + vx::ToUtf8(file) + " refused DrvEnableDriver");
    m->version_ = ded.iDriverVersion;
    take(ded.pdrvfn, ded.c);
    m->enabled_by_entry_ = true;
  } else if (auto query = reinterpret_cast<PFN_QueryFunctionTblPtr>(reinterpret_cast<void*>(GetProcAddress(h, "QueryFunctionTblPtr")))) {
    // Asked twice: with no buffer for the entry count, then with a table of that size. The second
    // answer may be smaller but not larger than the buffer.
    DWORD n = query(nullptr, 0);
    if (n == 0 || n > 1024) return fail("graphics module " + vx::ToUtf8(file) + " offers no entry table");
    std::vector<DRVFN> table(n);
    DWORD got = query(table.data(), n);
    if (got == 0 || got > n) return fail("graphics module " + vx::ToUtf8(file) + " refused its entry table");
    m->version_ = DDI_DRIVER_VERSION_NT5_01;
    take(table.data(), got);
  } else {
    return fail("graphics module " + vx::ToUtf8(file) + " exports neither DrvEnableDriver nor QueryFunctionTblPtr");
  }
  // Device calls these five without a null test, so a module lacking one must be refused here.
  if (!m->Fn(INDEX_DrvEnablePDEV) || !m->Fn(INDEX_DrvCompletePDEV) || !m->Fn(INDEX_DrvDisablePDEV) ||
      !m->Fn(INDEX_DrvEnableSurface) || !m->Fn(INDEX_DrvDisableSurface))
    return fail("graphics module " + vx::ToUtf8(file) + " lacks a required entry point");
  return m;
}

GraphicsModule::~GraphicsModule() {
  // Must come before FreeLibrary, because the entry's code lives in the library.
  if (auto disable = Get<PFN_DrvDisableDriver>(INDEX_DrvDisableDriver)) disable();
  if (module_) FreeLibrary(module_);
}

Device::Device(std::shared_ptr<GraphicsModule> module, HANDLE printer) : module_(std::move(module)), printer_(printer) {
  std::lock_guard lk(EngineLock());
  Devices().insert(this);
}

// Teardown runs in reverse of setup: surface, PDEV, registration. The shared module reference goes
// last, after this body, so the library is still loaded for both calls.
Device::~Device() {
  DisableSurface();
  if (enabled_) module_->Get<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(dhpdev_);
  std::lock_guard lk(EngineLock());
  Devices().erase(this);
}

bool Device::Enable(DEVMODEW* devmode, LPWSTR deviceName) {
  auto enable = module_->Get<PFN_DrvEnablePDEV>(INDEX_DrvEnablePDEV);
  // Zeroed first so that fields the module leaves alone read as 0.
  std::memset(&gdi_, 0, sizeof(gdi_));
  std::memset(&devinfo_, 0, sizeof(devinfo_));
  HSURF patterns[6] = {};
  dhpdev_ = enable(devmode, nullptr, 6, patterns, sizeof(gdi_), reinterpret_cast<ULONG*>(&gdi_), sizeof(devinfo_),
                   &devinfo_, hdev(), deviceName, printer_);
  if (!dhpdev_) return false;
  // Set as soon as there is a PDEV handle, since this flag is what makes the destructor hand it
  // back.
  enabled_ = true;
  module_->Get<PFN_DrvCompletePDEV>(INDEX_DrvCompletePDEV)(dhpdev_, hdev());
  // The palette is copied, so later lookups do not go through the module's handle.
  if (Palette* p = PaletteOf(devinfo_.hpalDefault)) palette_ = *p;
  else palette_.mode = PAL_RGB;
  return true;
}

bool Device::EnableSurface() {
  if (surfobj_) return true;
  if (!enabled_) return false;
  hsurf_ = module_->Get<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface)(dhpdev_);
  if (!hsurf_) return false;
  Surface* s = SurfaceOf(hsurf_);
  if (!s) return false;
  // The module's surface must belong to this device.
  if (!s->device) EngAssociateSurface(hsurf_, hdev(), 0);
  // Points into the Surface and doubles as the "surface enabled" flag that EnableSurface and
  // DisableSurface test.
  surfobj_ = &s->so;
  return true;
}

void Device::DisableSurface() {
  // Makes a second call harmless, such as the destructor's after an explicit one.
  if (!surfobj_) return;
  module_->Get<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface)(dhpdev_);
  surfobj_ = nullptr;
  hsurf_ = nullptr;
}

// Yields 0 when the handle names no surface.
FLONG Device::hooks() const {
  Surface* s = SurfaceOf(hsurf_);
  return s ? s->hooks : 0;
}

bool Device::banding() const {
  Surface* s = SurfaceOf(hsurf_);
  return s && s->banding;
}

}  // namespace vx::ddi
