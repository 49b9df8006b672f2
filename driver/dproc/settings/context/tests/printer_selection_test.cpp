// Selection by printer: the instance key comes from the printer's
// plug-and-play data, else from its driver's hardware id.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "context/instances.h"
#include "temp_sysroot.h"
#include "vx/module.h"
#include "vx/paths.h"
#include "windows.h"

namespace {

// Loader runs since SetUp reset it. The tests read it to tell a reused context from one loaded
// again.
int g_loads = 0;
// Marks the context loaded and reports success without reading any model data, so a selection that
// reaches it succeeds and leaves its trace in g_loads.
int32_t Load(ModelContext* ctx) {
  ++g_loads;
  ctx->modelLoaded = 1;
  return 1;
}
int32_t Unload() { return 1; }

class PrinterSelection : public ::testing::Test {
 protected:
  // The order matters: src_ lies inside the temporary root, the driver files must exist before
  // MakeDriver has them copied, and the loader is in place before a test makes its first
  // selection.
  void SetUp() override {
    root_ = std::make_unique<vx::test::TempSysRoot>();
    ui_ = std::make_unique<vx::ScopedStandInModule>(u"KEYUI.DLL", vx::ModuleExports{});
    src_ = root_->path() + "/src";
    std::filesystem::create_directories(src_);
    // Each file holds its own name as content. They only have to exist, because APD_COPY_ALL_FILES
    // copies them when a driver is added.
    for (const char* f : {"KEYDRV.DLL", "KEYUI.DLL", "KEY.QMD"}) std::ofstream(src_ + "/" + f) << f;
    MakeDriver(u"Driver A", u"HWID-A");
    MakeDriver(u"Driver Long", std::u16string(64, u'L').c_str());  // 64 characters: no key
    MakeDriver(u"Driver None", nullptr);
    g_loads = 0;
    Inst_SetModelLoader({Load, Unload});
    ASSERT_EQ(Inst_CreateTable(), 1);
    Ctx_SetCurrent(nullptr);
  }
  // The table goes while Load and Unload are still installed, and only then is the loader cleared.
  // Leaving either behind would carry one test's contexts or counter into the next.
  void TearDown() override {
    for (auto& [name, h] : printers_) ClosePrinter(h);
    Inst_DestroyTable();
    Inst_SetModelLoader({});
    Ctx_SetCurrent(nullptr);
  }

  // Returns void because ASSERT_TRUE leaves the function on failure. It ends this helper only, not
  // the test that called it. A null hwid registers a driver without a hardware id.
  void MakeDriver(const char16_t* name, const char16_t* hwid) {
    // Named strings rather than temporaries: di keeps raw pointers into them until
    // AddPrinterDriverExW returns.
    std::u16string drv = vx::WindowsPath(src_ + "/KEYDRV.DLL"), ui = vx::WindowsPath(src_ + "/KEYUI.DLL");
    DRIVER_INFO_6W di{};
    di.cVersion = 3;
    di.pName = const_cast<LPWSTR>(name);
    di.pDriverPath = drv.data();
    di.pDataFile = const_cast<LPWSTR>(u"KEY.QMD");
    di.pConfigFile = ui.data();
    di.pszHardwareID = const_cast<LPWSTR>(hwid);
    ASSERT_TRUE(AddPrinterDriverExW(nullptr, 6, reinterpret_cast<LPBYTE>(&di), APD_COPY_ALL_FILES)) << GetLastError();
  }

  // A printer of a driver, with a "PnPData"\"HardwareID" value when given
  // (`bytes` overrides the value's bytes).
  HANDLE MakePrinter(const char16_t* name, const char16_t* driver, const std::u16string* pnp = nullptr) {
    PRINTER_INFO_2W pi{};
    pi.pPrinterName = const_cast<LPWSTR>(name);
    pi.pPortName = const_cast<LPWSTR>(u"NUL:");
    pi.pDriverName = const_cast<LPWSTR>(driver);
    pi.pPrintProcessor = const_cast<LPWSTR>(u"winprint");
    pi.pDatatype = const_cast<LPWSTR>(u"RAW");
    HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&pi));
    EXPECT_NE(h, nullptr) << GetLastError();
    // The size is in bytes and includes the terminator, so "HWID-X" is stored as (6 + 1) * 2 = 14
    // bytes and an empty string as 2. An empty value is therefore present, unlike the null case,
    // which writes none.
    if (h && pnp) {
      EXPECT_EQ(SetPrinterDataExW(h, u"PnPData", u"HardwareID", REG_SZ,
                                  reinterpret_cast<BYTE*>(const_cast<char16_t*>(pnp->c_str())),
                                  static_cast<DWORD>((pnp->size() + 1) * 2)),
                static_cast<DWORD>(ERROR_SUCCESS));
    }
    // Tests look the handle up by printer name and TearDown closes it, so names must differ within
    // a test or the earlier handle is lost from the map.
    printers_[name] = h;
    return h;
  }

  std::unique_ptr<vx::test::TempSysRoot> root_;
  std::unique_ptr<vx::ScopedStandInModule> ui_;
  std::string src_;
  std::map<std::u16string, HANDLE> printers_;
};

TEST_F(PrinterSelection, KeyFromPlugAndPlayDataElseFromTheDriver) {
  const std::u16string shared = u"HWID-X", empty = u"", tooLong(70, u'P');
  MakePrinter(u"Driver key", u"Driver A");
  MakePrinter(u"PnP key", u"Driver A", &shared);
  // This driver has no hardware id, so the key can only come from the printer's own data. It
  // repeats HWID-X to show that sharing goes by key and not by driver.
  MakePrinter(u"Same PnP key", u"Driver None", &shared);
  // Driver A does have an id, yet the expected result is no key: a value that is present but empty
  // does not fall through to the driver.
  MakePrinter(u"Empty PnP", u"Driver A", &empty);
  MakePrinter(u"Oversized PnP", u"Driver A", &tooLong);  // larger than the buffer: the driver's id
  MakePrinter(u"Long driver id", u"Driver Long");
  MakePrinter(u"No key", u"Driver None");

  struct Case {
    const char16_t* printer;
    const char16_t* key;  // "" = fallback slot
  } cases[] = {
      {u"Driver key", u"HWID-A"}, {u"PnP key", u"HWID-X"}, {u"Same PnP key", u"HWID-X"},
      {u"Empty PnP", u""},         {u"Oversized PnP", u"HWID-A"}, {u"Long driver id", u""},
      {u"No key", u""},
  };
  std::map<std::u16string, ModelContext*> byKey;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.printer, c.printer + std::char_traits<char16_t>::length(c.printer)));
    // Cleared before each case, so a selection without a key must set the static context itself
    // instead of leaving the one from the previous case.
    Ctx_SetCurrent(nullptr);
    int32_t selected = Inst_SelectByPrinterHandle(printers_[c.printer]);
    if (!c.key[0]) {
      EXPECT_EQ(selected, 0);
      EXPECT_EQ(Ctx_Current(), Ctx_Static());
      continue;
    }
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(std::u16string(Ctx_Current()->instanceName), c.key);
    // emplace keeps the first context seen for a key. For the second HWID-X printer it inserts
    // nothing, and the comparison is with the context that "PnP key" got.
    auto [it, fresh] = byKey.emplace(c.key, Ctx_Current());
    EXPECT_EQ(it->second, Ctx_Current()) << "printers with one key share one context";
  }
  EXPECT_EQ(g_loads, 2);  // HWID-A and HWID-X, each once
  // The fallback selections add nothing to the count, though three of the seven printers end
  // there.
  EXPECT_EQ(Inst_Count(), 2u);
}

TEST_F(PrinterSelection, ByNameOpensThePrinterAndLoadsOnce) {
  MakePrinter(u"Office", u"Driver A");
  // The first argument tells the width of the name: 1 goes with a UTF-16 string, 0 with a narrow
  // one. Both forms and the handle must reach the same context, with a single load.
  EXPECT_EQ(Inst_SelectByPrinterName(1, u"Office"), 1);
  ModelContext* ctx = Ctx_Current();
  EXPECT_EQ(Inst_SelectByPrinterName(0, "Office"), 1);
  EXPECT_EQ(Ctx_Current(), ctx);
  EXPECT_EQ(Inst_SelectByPrinterHandle(printers_[u"Office"]), 1);
  EXPECT_EQ(g_loads, 1);
  Ctx_SetCurrent(nullptr);
  EXPECT_EQ(Inst_SelectByPrinterName(1, u"Nowhere"), 0);
  EXPECT_EQ(Ctx_Current(), Ctx_Static());
}

}  // namespace
