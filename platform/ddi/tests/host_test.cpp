// The graphics host: loading a graphics module, taking its table and running
// a device in GDI's order.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "temp_sysroot.h"
#include "vx/ddi.h"
#include "vx/module.h"
#include "windows.h"

using namespace vx::ddi;

namespace {

// Keeps the first word of each log line, the name of the function called, so that tests compare
// the order and not the arguments. A missing log export gives an empty list.
std::vector<std::string> RecLog(HMODULE rec) {
  auto log = reinterpret_cast<const char* (*)()>(reinterpret_cast<void*>(GetProcAddress(rec, "VxRecGfx_Log")));
  std::vector<std::string> lines;
  std::istringstream in(log ? log() : "");
  for (std::string l; std::getline(in, l);) lines.push_back(l.substr(0, l.find(' ')));
  return lines;
}

// Calls the export without a null check, so `rec` must be a module that has it.
void RecClear(HMODULE rec) {
  reinterpret_cast<void (*)()>(reinterpret_cast<void*>(GetProcAddress(rec, "VxRecGfx_Clear")))();
}

TEST(GraphicsHost, RunsADeviceInOrder) {
  vx::test::TempSysRoot root;
  HMODULE rec = LoadLibraryW(u"VXRECGFX.DLL");  // keeps the log alive between loads
  ASSERT_NE(rec, nullptr);
  // Starts the log afresh, so it holds just what follows from the load below.
  RecClear(rec);
  std::string error;
  auto module = GraphicsModule::Load(u"VXRECGFX.DLL", &error);
  ASSERT_NE(module, nullptr) << error;
  EXPECT_EQ(module->version(), static_cast<ULONG>(DDI_DRIVER_VERSION_NT5_01));
  EXPECT_NE(module->Fn(INDEX_DrvTextOut), nullptr);
  // A function the module does not offer comes back as null, which callers have to test for.
  EXPECT_EQ(module->Fn(INDEX_DrvPlgBlt), nullptr);
  {
    Device dev(module, nullptr);
    ASSERT_TRUE(dev.Enable(nullptr, const_cast<LPWSTR>(u"Rec")));
    EXPECT_EQ(dev.gdiinfo().ulTechnology, static_cast<ULONG>(DT_RASPRINTER));
    EXPECT_EQ(dev.gdiinfo().ulLogPixelsX, 300u);
    EXPECT_EQ(dev.palette().mode, static_cast<ULONG>(PAL_RGB));
    ASSERT_TRUE(dev.EnableSurface());
    EXPECT_EQ(dev.surface()->iType, STYPE_DEVICE);
    EXPECT_EQ(dev.surface()->dhpdev, dev.dhpdev());
    // Masked, because the module may hook more than these three.
    EXPECT_EQ(dev.hooks() & (HOOK_BITBLT | HOOK_TEXTOUT | HOOK_GRADIENTFILL),
              static_cast<FLONG>(HOOK_BITBLT | HOOK_TEXTOUT | HOOK_GRADIENTFILL));
    // Fetched from the module's table and called directly, without going through the device.
    auto startDoc = module->Get<PFN_DrvStartDoc>(INDEX_DrvStartDoc);
    ASSERT_TRUE(startDoc(dev.surface(), const_cast<LPWSTR>(u"doc"), 7));
  }
  // The device went out of scope first, and its end logged the surface and then the PDEV being
  // disabled. Dropping the module here adds DrvDisableDriver as the last call.
  module.reset();
  std::vector<std::string> want{"DrvEnableDriver", "DrvEnablePDEV",     "DrvCompletePDEV", "DrvEnableSurface",
                                "DrvStartDoc",     "DrvDisableSurface", "DrvDisablePDEV",  "DrvDisableDriver"};
  EXPECT_EQ(RecLog(rec), want);
  FreeLibrary(rec);
}

// A rendering module that offers its table only through QueryFunctionTblPtr.
int g_enabled = 0;
DHPDEV APIENTRY TblEnablePDEV(DEVMODEW*, LPWSTR, ULONG, HSURF*, ULONG, ULONG* caps, ULONG, DEVINFO*, HDEV, LPWSTR,
                              HANDLE) {
  // The capabilities arrive as a ULONG buffer that is laid out as a GDIINFO.
  reinterpret_cast<GDIINFO*>(caps)->ulLogPixelsX = 600;
  ++g_enabled;
  return reinterpret_cast<DHPDEV>(&g_enabled);
}
VOID APIENTRY TblComplete(DHPDEV, HDEV) {}
VOID APIENTRY TblDisable(DHPDEV) { --g_enabled; }
HSURF APIENTRY TblSurface(DHPDEV) { return nullptr; }
VOID APIENTRY TblNoSurface(DHPDEV) {}
// The casts hide the signature, so the compiler cannot tell whether a function fits its index.
#define FN(i, f) {INDEX_##i, reinterpret_cast<PFN>(reinterpret_cast<void*>(&f))}
const DRVFN kTable[] = {FN(DrvEnablePDEV, TblEnablePDEV), FN(DrvCompletePDEV, TblComplete),
                        FN(DrvDisablePDEV, TblDisable), FN(DrvEnableSurface, TblSurface),
                        FN(DrvDisableSurface, TblNoSurface)};
// A null table asks for the number of entries, a buffer with room for fewer than five gets 0 and
// nothing written, and otherwise the table is copied.
DWORD QueryTable(DRVFN* table, DWORD count) {
  if (!table) return 5;
  if (count < 5) return 0;
  std::copy(kTable, kTable + 5, table);
  return 5;
}

TEST(GraphicsHost, TableThroughQueryFunctionTblPtrAndRefusals) {
  vx::ScopedStandInModule tbl(u"TBLGFX.DLL", {{"QueryFunctionTblPtr", reinterpret_cast<void*>(&QueryTable)}});
  std::string error;
  auto module = GraphicsModule::Load(u"TBLGFX.DLL", &error);
  ASSERT_NE(module, nullptr) << error;
  {
    Device dev(module, nullptr);
    ASSERT_TRUE(dev.Enable(nullptr, nullptr));
    EXPECT_EQ(dev.gdiinfo().ulLogPixelsX, 600u);
    EXPECT_EQ(g_enabled, 1);
    EXPECT_FALSE(dev.EnableSurface());  // the module made no surface
  }
  // Although no surface was made, the end of the device must still disable the PDEV once.
  EXPECT_EQ(g_enabled, 0);

  struct Case {
    const char16_t* file;
    const char* why;
  } cases[] = {{u"NOSUCHGFX.DLL", "cannot load"}, {u"EMPTYGFX.DLL", "exports neither"}};
  // Exports a name the loader does not look for, so the module loads and is refused for its
  // exports.
  vx::ScopedStandInModule empty(u"EMPTYGFX.DLL", {{"Other", reinterpret_cast<void*>(&QueryTable)}});
  for (auto& c : cases) {
    // Emptied so that the text checked below comes from this case.
    error.clear();
    EXPECT_EQ(GraphicsModule::Load(c.file, &error), nullptr);
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
  }
}

}  // namespace
