// What the renderer reads of the printing user's printer key: the user's
// per-page setting lists, whether a job through the 32-bit bridge is
// journalled, and the output method a reset PDEV takes from the user.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "ddi_entries.h"
#include "jobcmd_fixture.h"
#include "page/features/per_page_job.h"
#include "pdev_internal.h"
#include "test_printer.h"
#include "user_helpers/user_helpers.h"
#include "device/user_values.h"
#include "vx/module.h"
#include "winreg.h"

namespace vx::render {
namespace {

// Bytes in one stored entry. Page text starts at 0, the tab flag is at 82, the tab text at 86 and
// the unused mark at 574; the last two bytes stay zero.
constexpr size_t kEntry = 578;

// A per-page entry: its page text, and a tab text when given.
std::vector<uint8_t> Entry(const std::u16string& pages, const std::u16string& tab = u"", uint16_t unused = 0) {
  // The zero fill also ends both texts, since the copies below leave out the terminator. Page text
  // has 82 bytes before the tab flag, so 40 characters is the most that still leaves room for its
  // ending zero.
  std::vector<uint8_t> e(kEntry, 0);
  std::memcpy(e.data(), pages.c_str(), pages.size() * 2);
  if (!tab.empty()) {
    // The flag is set only together with a tab text, so an entry built without one keeps both at
    // zero.
    const int32_t useTab = 1;
    std::memcpy(e.data() + 82, &useTab, 4);
    std::memcpy(e.data() + 86, tab.c_str(), tab.size() * 2);
  }
  std::memcpy(e.data() + 574, &unused, 2);
  return e;
}

// Gives each test a printer of its own and the path of the user's key for it. Tests write values
// below that key with Sub and Set, then call the renderer code that reads them through the same
// printer and vendor key name.
class UserValues : public jobcmd_test::SampleJob {
 protected:
  void SetUp() override {
    SampleJob::SetUp();
    // The process id keeps test processes that run side by side out of each other's directory.
    dir_ = std::filesystem::temp_directory_path() / ("vx_uval_" + std::to_string(getpid()));
    vx::test::AddTestDriver((dir_ / "drv").string(), u"Test Driver");
    printer_ = vx::test::AddTestPrinter(u"Lists", u"Test Driver");
    ASSERT_NE(printer_, nullptr);
    pdev()->printer = printer_;
    // sizeof a u"" literal counts bytes with the terminator, here 12 for five characters, so the
    // name arrives terminated.
    std::memcpy(pdev()->printerName, u"Lists", sizeof u"Lists");
    ASSERT_TRUE(Cmn_BuildPrinterUserKey(printer_, ctx()->vendorKeyName, key_, kPrinterUserKeyChars));
  }
  void TearDown() override {
    // The executable path is not part of the fixture, so it is put back here; otherwise the bridge
    // path would carry over into later tests.
    vx::SetExecutableWindowsPath(u"");
    ClosePrinter(printer_);
    SampleJob::TearDown();
    // With an error code, a failed removal does not throw out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // A subkey of the user's printer key, created.
  HKEY Sub(const std::u16string& name) {
    HKEY h = nullptr;
    const std::u16string path = std::u16string(key_) + u"\\" + name;
    // An existing key is simply opened. EXPECT is needed because ASSERT cannot be used in a
    // function that returns a value. The caller closes the handle.
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    return h;
  }
  void Set(HKEY h, const char16_t* name, DWORD type, const void* data, size_t size) {
    EXPECT_EQ(RegSetValueExW(h, name, 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size)),
              ERROR_SUCCESS);
  }
  // The caller owns the returned block and releases it with std::free.
  void* Read(int32_t number) {
    return Job_ReadUserPerPageList(printer_, 0, ctx()->vendorKeyName, u"Lists", u"Test Driver", number);
  }

  std::filesystem::path dir_;
  HANDLE printer_ = nullptr;
  WCHAR key_[kPrinterUserKeyChars] = {};
};

TEST_F(UserValues, PerPageListKeepsTheEntriesInUseUpToTheFirstGap) {
  HKEY h = Sub(u"InterSheetList3");
  Set(h, u"InterSheetListName", REG_SZ, u"Chapters", sizeof u"Chapters");
  // The count promises five entries, so it is the missing fourth, not the count, that ends the
  // list.
  const DWORD count = 5;
  Set(h, u"ISPageListNum", REG_DWORD, &count, 4);
  uint8_t tab[36];
  // The bytes run from 1 to 36, all different and none zero, so a shifted or shortened copy fails
  // the comparison.
  for (size_t i = 0; i < sizeof tab; ++i) tab[i] = static_cast<uint8_t>(i + 1);
  Set(h, u"TabSettingData", REG_BINARY, tab, sizeof tab);
  const auto first = Entry(u"1-2"), unused = Entry(u"3", u"", 1), third = Entry(u"4", u"Intro");
  Set(h, u"ISPageListData1", REG_BINARY, first.data(), kEntry);
  Set(h, u"ISPageListData2", REG_BINARY, unused.data(), kEntry);
  Set(h, u"ISPageListData3", REG_BINARY, third.data(), kEntry);
  // The fourth is missing: the fifth is never reached.
  Set(h, u"ISPageListData5", REG_BINARY, first.data(), kEntry);
  RegCloseKey(h);

  auto* list = static_cast<uint8_t*>(Read(3));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(list)), u"Chapters");
  EXPECT_EQ(Pps_EntryCount(list), 2u);
  EXPECT_EQ(std::memcmp(list + 46, tab, sizeof tab), 0);
  const uint8_t* entries = Pps_Entries(list);
  // The 36 tab bytes start at 46, which puts the first entry at 46 + 36 = 82.
  ASSERT_EQ(entries, list + 82);
  EXPECT_EQ(std::memcmp(entries, first.data(), kEntry), 0);
  // The third stored entry directly follows the first: the unused one is dropped without leaving a
  // hole, hence the count of 2.
  EXPECT_EQ(std::memcmp(entries + kEntry, third.data(), kEntry), 0);
  EXPECT_EQ(Job_HasPerPageText(list), 1);
  std::free(list);

  // A list the user never kept is empty (its key is made); a number out of
  // range reads nothing.
  auto* empty = static_cast<uint8_t*>(Read(4));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(Pps_EntryCount(empty), 0u);
  std::free(empty);
  EXPECT_EQ(Read(0), nullptr);
  EXPECT_EQ(Read(11), nullptr);
}

TEST_F(UserValues, BridgeJobsWithDecorationsAreJournalled) {
  HKEY h = Sub(u"InterSheetList2");
  const DWORD one = 1;
  // List 2 holds one entry with a tab text. Every case selects this list, but only the one with
  // perPage set makes use of it.
  Set(h, u"ISPageListNum", REG_DWORD, &one, 4);
  const auto tabbed = Entry(u"1", u"Intro");
  Set(h, u"ISPageListData1", REG_BINARY, tabbed.data(), kEntry);
  RegCloseKey(h);

  struct Case {
    const char* what;
    bool bridge;
    uint8_t watermark, copyProtect, perPage;
    bool journalled;
  } cases[] = {
      {"a bridge job without decorations", true, 0, 0, 0, false},
      {"a bridge job with a watermark", true, 1, 0, 0, true},
      {"a bridge job with the device's copy protect", true, 0, 1, 0, true},
      {"a bridge job with a tab text of the user's list", true, 0, 0, 1, true},
      {"a watermark in a 64-bit application", false, 1, 0, 0, false},
  };
  for (const Case& c : cases) {
    vx::SetExecutableWindowsPath(c.bridge ? u"C:\\Windows\\SysWOW64\\SplWow64.exe" : u"C:\\Apps\\Writer.exe");
    EXPECT_EQ(Pdev_IsSplWow64(), c.bridge ? 1 : 0) << c.what;
    reinterpret_cast<uint8_t*>(&devOption())[956] = 0;
    ctx()->devCap->nCapCopyProtect = 0x100;
    ctx()->devCap->nCapCopyProtect_DlgType = 1;
    // Each case writes all of these settings, so nothing is left over from the case before it.
    oem().bWmk = c.watermark;
    oem().bCopyProtect = c.copyProtect;
    oem().CoverMFP.bUsePerPageSet = c.perPage;
    oem().CoverMFP.nPerPageList = 2;
    DEVINFO di;
    Pdev_FillDevInfo(pdev(), &di, sizeof di);
    // The flag means "do not journal", so a journalled job is one where the bit is clear.
    EXPECT_EQ((di.flGraphicsCaps & GCAPS_DONTJOURNAL) == 0, c.journalled) << c.what;
  }
  // Copy protect that the device does not draw from the driver's dialog
  // leaves the job as it is.
  ctx()->devCap->nCapCopyProtect_DlgType = 0;
  vx::SetExecutableWindowsPath(u"C:\\Windows\\SysWOW64\\splwow64.exe");
  // The last case of the table left the watermark on, which alone would get a bridge job
  // journalled. It is cleared so that copy protect is the only decoration left.
  oem().bWmk = 0;
  oem().bCopyProtect = 1;
  oem().CoverMFP.bUsePerPageSet = 0;
  DEVINFO di;
  Pdev_FillDevInfo(pdev(), &di, sizeof di);
  EXPECT_NE(di.flGraphicsCaps & GCAPS_DONTJOURNAL, 0u);
}

TEST_F(UserValues, ResetTakesTheUsersOutputMethodWhenTheDeviceKeepsIt) {
  HKEY method = Sub(u"OutputMethod");
  const BYTE box = 4;
  Set(method, u"OutputMethodValue", REG_BINARY, &box, 1);
  RegCloseKey(method);
  HKEY name = Sub(u"BoxFileName");
  Set(name, u"BoxFileNameValue", REG_SZ, u"Plans", sizeof u"Plans");
  RegCloseKey(name);

  for (const uint16_t keeps : {uint16_t{0}, uint16_t{1}}) {
    SCOPED_TRACE(keeps);
    oem().nOutputMethod = 0;
    // The job starts with method 0 and box 77. Both must survive when keeps is 0, and both must
    // give way to the user's values when it is 1.
    std::memcpy(oem().szBoxNumber, u"77", sizeof u"77");
    auto next = std::make_unique<PDEV>();
    // The copy is taken before keeps is written, so the new record gets the flag only if the reset
    // carries the device options over from the old one.
    std::memcpy(static_cast<void*>(next.get()), pdev(), sizeof(PDEV));
    // The job's device options go on with it to the new record.
    std::memcpy(reinterpret_cast<uint8_t*>(&pdev()->settings.devDMode.devOption) + 982, &keeps, 2);
    ASSERT_TRUE(DrvResetPDEV(reinterpret_cast<DHPDEV>(pdev()), reinterpret_cast<DHPDEV>(next.get())));
    const OEMDEV& s = next->settings.docDMode.oemDev;
    if (keeps) {
      EXPECT_EQ(s.nOutputMethod, 4);
      EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(s.szBoxFileName)), u"Plans");
      // A box number the user never stored is made empty, and so taken.
      EXPECT_EQ(s.szBoxNumber[0], 0);
      HKEY number = nullptr;
      // This opens without creating, so it succeeds only because the reset itself made the key.
      EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (std::u16string(key_) + u"\\BoxNumber").c_str(), 0, KEY_READ, &number),
                ERROR_SUCCESS);
      RegCloseKey(number);
    } else {
      EXPECT_EQ(s.nOutputMethod, 0);
      EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(s.szBoxNumber)), u"77");
    }
  }
}

}  // namespace
}  // namespace vx::render
