// The user's colour-profile lists in the registry and the device's profiles
// turned into list entries.
#include <gtest/gtest.h>

#include <winreg.h>
#include <winspool.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "devcom/auth/device_values.h"
#include "profile_list/acquisition_hooks.h"
#include "devcom/lists/device_profiles.h"
#include "profile_list/profile_list.h"
#include "temp_sysroot.h"
#include "test_printer.h"
#include "transfer/document/settings_image.h"
#include "transfer/transfer_store.h"

namespace {

// Starts from a zeroed record, so the units after each name stay 0 and whole records can be
// compared with memcmp. The copy includes the terminator and has no length check, so a name and
// its terminator must fit the field.
ColorProfileEntry Entry(const char16_t *name, const char16_t *download, DWORD location, DWORD space = 0) {
  ColorProfileEntry e{};
  std::u16string n(name), d(download);
  memcpy(e.szProfileName, n.c_str(), (n.size() + 1) * 2);
  memcpy(e.szDownloadName, d.c_str(), (d.size() + 1) * 2);
  e.dwSrcType = location;
  e.dwColorSpace = space;
  return e;
}

// Reads up to the first zero unit, so the field must be terminated.
std::u16string Name(const WCHAR *field) { return std::u16string(field); }

// Each test gets a temporary system root with one driver, reached through a local queue Q and a
// connection \\S\Q, plus a hand-made model context. The registry and item-text tests and the
// device-list tests share the three locations set up here.
class ProfileLists : public ::testing::Test {
 protected:
  void SetUp() override {
    // The root comes first because the driver is placed below its path.
    root_ = std::make_unique<vx::test::TempSysRoot>();
    vx::test::AddTestDriver(root_->path() + "/drv", u"Test Driver");
    local_ = vx::test::AddTestPrinter(u"Q", u"Test Driver");
    ASSERT_TRUE(AddPrinterConnectionW(const_cast<LPWSTR>(u"\\\\S\\Q")));
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"\\\\S\\Q"), &connection_, nullptr));
    ctx_ = std::make_unique<ModelContext>();
    cap_ = std::make_unique<CmnDevCap>();
    std::u16string vendor = u"Test Vendor";
    memcpy(ctx_->vendorKeyName, vendor.c_str(), (vendor.size() + 1) * 2);
    // Three elements get a keyword and the fourth stays blank. The capability receives just the
    // pointer, with no count beside it.
    locations_.resize(4);
    const char *keywords[] = {"Prof_HDD", "Prof_Memory", "Prof_Flash"};
    for (int i = 0; i < 3; ++i) {
      strcpy(locations_[i].h.szKeyword, keywords[i]);
      // Gives Prof_HDD 10, Prof_Memory 11 and Prof_Flash 12. These are the dwSrcType values the
      // tests below expect, and 99 is used where no location should match.
      locations_[i].h.nValue = 10 + i;
    }
    // A raw pointer into the vector: a test may edit the elements in place, but resizing
    // locations_ after this would leave the capability pointing at freed memory.
    cap_->pProf_Location = locations_.data();
    ctx_->devCap = cap_.get();
    Ctx_SetCurrent(ctx_.get());
  }
  // Also runs after a failed assertion, so a test that stops halfway cannot leave FailingWriter or
  // a pointer to its own context behind for the next one. A handle is still null if SetUp stopped
  // before opening it.
  void TearDown() override {
    ProfList_SetValueWriter(nullptr);
    Ctx_SetCurrent(nullptr);
    for (HANDLE h : {local_, connection_})
      if (h) ClosePrinter(h);
    root_.reset();
  }
  // Creates the key when it is missing, so a test can plant values before any writer has run. The
  // caller closes the key; null means it could not be opened.
  HKEY OpenList(const char16_t *path) {
    HKEY k = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &k, nullptr);
    return k;
  }
  // Sets the count to 0 first because the reader leaves it alone when nothing is stored; a count
  // from an earlier read would otherwise look like a result.
  std::vector<ColorProfileEntry> Read(int kind, HANDLE printer, DWORD *count) {
    ColorProfileEntry *block = nullptr;
    *count = 0;
    EXPECT_EQ(ProfList_Read(kind, printer, &block, count), 0);
    EXPECT_NE(block, nullptr);
    // Copies all 12 records whatever the count says, so tests can also look at slots beyond it.
    // The block itself belongs to the caller and is released with LocalFree.
    std::vector<ColorProfileEntry> out(block, block + kProfileBlockEntries);
    LocalFree(block);
    return out;
  }

  std::unique_ptr<vx::test::TempSysRoot> root_;
  HANDLE local_ = nullptr, connection_ = nullptr;
  // The context points at cap_ and cap_ at locations_, so all three must live until TearDown has
  // cleared the current context.
  std::unique_ptr<ModelContext> ctx_;
  std::unique_ptr<CmnDevCap> cap_;
  std::vector<DevCapOption> locations_;
};

// The connection name \\S\Q loses its leading backslashes and becomes two key levels, S and Q.
constexpr const char16_t *kConnectionRgb =
    u"Software\\Test Vendor\\Test Driver\\S\\Q\\Printer Resident\\RGB Source Profiles\\";

TEST_F(ProfileLists, RoundTripUnderTheServerAndQueueKeys) {
  const ColorProfileEntry rgb[2] = {Entry(u"Scan", u"SCAN01", 10, 6), Entry(u"Screen", u"SCR", 11, 6)};
  const ColorProfileEntry dest[1] = {Entry(u"Press", u"PRESS", 12, 10)};
  EXPECT_EQ(ProfList_WriteRgbSource(connection_, rgb, 2), 0);
  EXPECT_EQ(ProfList_WriteDestination(connection_, dest, 1), 0);

  WCHAR path[600];
  ASSERT_TRUE(ProfList_KeyPath(kProfRgbSource, connection_, path, 600));
  EXPECT_EQ(std::u16string(path), kConnectionRgb);
  HKEY k = nullptr;
  // RegOpenKeyExW does not create keys, so success shows that the writer made exactly this path.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kConnectionRgb, 0, KEY_READ, &k), 0);
  RegCloseKey(k);

  DWORD n = 0;
  auto got = Read(kProfRgbSource, connection_, &n);
  ASSERT_EQ(n, 2u);
  // Compares both records byte for byte, including the units after the names.
  EXPECT_EQ(memcmp(&got[0], &rgb[0], sizeof rgb), 0);
  got = Read(kProfDestination, connection_, &n);
  ASSERT_EQ(n, 1u);
  EXPECT_EQ(Name(got[0].szProfileName), u"Press");
  EXPECT_EQ(got[0].dwColorSpace, 10u);
  // Nothing stored: the caller's count stays and the block is empty.
  got = Read(kProfSimulation, connection_, &n);
  EXPECT_EQ(n, 0u);
  // The local queue has the same driver and the same queue name Q, yet must not see the
  // connection's list: the server level keeps the two apart.
  got = Read(kProfRgbSource, local_, &n);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(got[0].szProfileName[0], 0);
}

TEST_F(ProfileLists, StoredCountsAreHeldToTheBlock) {
  HKEY k = OpenList(kConnectionRgb);
  ASSERT_NE(k, nullptr);
  // Fourteen records on file, the middle of the first three missing.
  for (DWORD i = 0; i < 14; ++i) {
    if (i == 1) continue;
    const std::string a = "RGBSc" + std::to_string(i);
    const std::u16string n(a.begin(), a.end());
    // The location carries the record's index, so a check can tell which stored value ended up in
    // which slot.
    ColorProfileEntry e = Entry(u"P", u"D", i);
    RegSetValueExW(k, n.c_str(), 0, REG_BINARY, reinterpret_cast<BYTE *>(&e), sizeof e);
  }
  // Counts up to 12 are taken as they are; 13 and 0xFFFFFFFF are both held to 12, although a
  // record with index 12 is on file.
  struct Case {
    DWORD stored;
    DWORD expected;
  } cases[] = {{0, 0}, {3, 3}, {12, 12}, {13, 12}, {0xFFFFFFFF, 12}};
  for (const Case &c : cases) {
    RegSetValueExW(k, u"RGBScNum", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&c.stored), 4);
    DWORD n = 0;
    auto got = Read(kProfRgbSource, connection_, &n);
    EXPECT_EQ(n, c.expected) << c.stored;
    if (c.expected >= 3) {
      EXPECT_EQ(got[1].szProfileName[0], 0);  // missing value: zero-filled
      EXPECT_EQ(got[1].dwSrcType, 0u);
      // Record 2 stays in slot 2: the gap at index 1 is not closed by moving later records down.
      EXPECT_EQ(got[2].dwSrcType, 2u);
    }
  }
  RegCloseKey(k);
}

TEST_F(ProfileLists, UnterminatedNamesAreCutAtTheirField) {
  HKEY k = OpenList(kConnectionRgb);
  ColorProfileEntry e;
  // The loops fill both fields to their last unit, leaving no terminator. The 40 characters
  // expected back show that the reader gives up the last unit for one.
  for (auto &c : e.szProfileName) c = u'A';
  for (auto &c : e.szDownloadName) c = u'B';
  e.dwSrcType = 10;
  e.dwColorSpace = 6;
  RegSetValueExW(k, u"RGBSc0", 0, REG_BINARY, reinterpret_cast<BYTE *>(&e), sizeof e);
  DWORD one = 1;
  RegSetValueExW(k, u"RGBScNum", 0, REG_DWORD, reinterpret_cast<BYTE *>(&one), 4);
  RegCloseKey(k);
  DWORD n = 0;
  auto got = Read(kProfRgbSource, connection_, &n);
  ASSERT_EQ(n, 1u);
  EXPECT_EQ(Name(got[0].szProfileName), std::u16string(40, u'A'));
  EXPECT_EQ(Name(got[0].szDownloadName), std::u16string(40, u'B'));
  // Terminating the names must not touch the fields stored beside them.
  EXPECT_EQ(got[0].dwSrcType, 10u);
}

// Fails every value write after the first `g_allowed`.
int g_allowed = 0;
LSTATUS WINAPI FailingWriter(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE *data, DWORD size) {
  // With g_allowed at 2 the calls see 2, 1 and then 0, so the third is refused. The counter goes
  // on below zero, which keeps every later call failing too.
  if (g_allowed-- <= 0) return ERROR_ACCESS_DENIED;
  return RegSetValueExW(key, name, reserved, type, data, size);
}

TEST_F(ProfileLists, ShorterListsLeaveNoStaleEntriesAndFailedWritesStayReadable) {
  std::vector<ColorProfileEntry> five;
  for (DWORD i = 0; i < 5; ++i) five.push_back(Entry(u"Old", u"OLD", 10));
  ASSERT_EQ(ProfList_WriteSimulation(connection_, five.data(), 5), 0);
  const ColorProfileEntry two[2] = {Entry(u"New1", u"N1", 11), Entry(u"New2", u"N2", 12)};
  ASSERT_EQ(ProfList_WriteSimulation(connection_, two, 2), 0);
  DWORD n = 0;
  auto got = Read(kProfSimulation, connection_, &n);
  EXPECT_EQ(n, 2u);
  HKEY k = nullptr;
  WCHAR path[600];
  ASSERT_TRUE(ProfList_KeyPath(kProfSimulation, connection_, path, 600));
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &k), 0);
  DWORD type = 0, size = 0;
  // Passing no data buffer asks just whether the value exists. Indexes 2 and 4 come from the list
  // of five and must be gone once the list of two is stored.
  EXPECT_NE(RegQueryValueExW(k, u"ICCSm2", nullptr, &type, nullptr, &size), 0);
  EXPECT_NE(RegQueryValueExW(k, u"ICCSm4", nullptr, &type, nullptr, &size), 0);
  RegCloseKey(k);

  // A write of five that fails at the third record: the stored count still
  // names only records that are there, none of them a blank phantom.
  g_allowed = 2;
  ProfList_SetValueWriter(FailingWriter);
  // Records 0 and 1 are overwritten with the "Old" entries before the third write fails. The count
  // is written last, so the 2 of the previous list still stands and covers two filled records.
  EXPECT_EQ(ProfList_WriteSimulation(connection_, five.data(), 5), ERROR_ACCESS_DENIED);
  ProfList_SetValueWriter(nullptr);
  got = Read(kProfSimulation, connection_, &n);
  ASSERT_EQ(n, 2u);
  for (DWORD i = 0; i < n; ++i) EXPECT_NE(got[i].szProfileName[0], 0) << i;
}

TEST_F(ProfileLists, SheetListsLoadOnceAndWriteBack) {
  const ColorProfileEntry rgb[1] = {Entry(u"Scan", u"SCAN", 10)};
  ASSERT_EQ(ProfList_WriteRgbSource(local_, rgb, 1), 0);
  // The work area starts zeroed, and a null sheet pointer is what makes the load read a list.
  auto work = std::make_unique<PageWorkArea>();
  ProfList_LoadSheetLists(local_, work.get());
  ProfileListSlots &s = work->profileLists;
  // Packed record fields are compared by value (+), never bound to a reference.
  ASSERT_NE(+s.pSheet[0], nullptr);
  ASSERT_NE(+s.pSheet[2], nullptr);
  EXPECT_EQ(+s.nSheet[0], 1);
  EXPECT_EQ(+s.nSheet[2], 0);
  // Nothing is stored for this kind, but the load still allocated its 12-record block, so an entry
  // can be added in place. The count has to be raised by hand with it.
  s.pSheet[2][0] = Entry(u"Dest", u"DEST", 11);
  s.nSheet[2] = 1;
  ProfList_StoreSheetLists(local_, work.get());
  ProfList_FreeSheetLists(work.get());
  // The pointer must be null again, since the next load skips any list that still has a block and
  // would then not read the stored entry.
  EXPECT_EQ(+s.pSheet[0], nullptr);
  ProfList_LoadSheetLists(local_, work.get());
  EXPECT_EQ(+s.nSheet[2], 1);
  EXPECT_EQ(Name(s.pSheet[2][0].szProfileName), u"Dest");
  ProfList_FreeSheetLists(work.get());
}

TEST_F(ProfileLists, SettingsImagesTakeTheSheetsListsOrTheStoredOnes) {
  const ColorProfileEntry stored[2] = {Entry(u"Stored1", u"S1", 10), Entry(u"Stored2", u"S2", 11)};
  ASSERT_EQ(ProfList_WriteSimulation(local_, stored, 2), 0);
  SettingsImage image{};
  // Without a work area the lists come from the registry.
  Store_LoadProfileLists(local_, nullptr, &image);
  EXPECT_EQ(image.profileCounts[0], 0u);
  ASSERT_EQ(image.profileCounts[1], 2u);
  EXPECT_EQ(Name(image.profiles[1][1].szProfileName), u"Stored2");

  // A sheet that holds its lists gives them, edits included.
  auto work = std::make_unique<PageWorkArea>();
  ProfList_LoadSheetLists(local_, work.get());
  // This edit exists in the sheet's block alone and is never written back, so finding "Edited" in
  // the image shows that the sheet's list won over the stored one.
  work->profileLists.pSheet[1][0] = Entry(u"Edited", u"E", 12);
  Store_LoadProfileLists(local_, work.get(), &image);
  ASSERT_EQ(image.profileCounts[1], 2u);
  EXPECT_EQ(Name(image.profiles[1][0].szProfileName), u"Edited");
  ProfList_FreeSheetLists(work.get());
  SetImage_Clear(&image);
  EXPECT_EQ(image.profiles[1], nullptr);
}

TEST_F(ProfileLists, ItemTextsNameTheLocationAndFitTheirBuffer) {
  const std::u16string hdd = u"Hard disk";
  memcpy(locations_[0].szDisplay, hdd.c_str(), (hdd.size() + 1) * 2);
  ColorProfileEntry full;  // both names fill their fields without terminator
  for (auto &c : full.szProfileName) c = u'P';
  for (auto &c : full.szDownloadName) c = u'D';
  full.dwSrcType = 10;
  full.dwColorSpace = 0;
  // With capacity 8 the text is cut to 7 units, "PH01 (P", plus the terminator. An unknown
  // location such as 99 adds no text, but the space before it remains.
  struct Case {
    ColorProfileEntry record;
    size_t capacity;
    std::u16string expected;
  } cases[] = {
      {Entry(u"Photo", u"PH01", 10), 264, u"PH01 (Photo) Hard disk"},
      {Entry(u"", u"PH02", 10), 264, u"PH02 Hard disk"},
      {Entry(u"Photo", u"PH03", 99), 264, u"PH03 (Photo) "},  // no such location
      {Entry(u"Photo", u"PH01", 10), 8, u"PH01 (P"},
      {full, 264, std::u16string(40, u'D') + u" (" + std::u16string(40, u'P') + u") Hard disk"},
  };
  for (const Case &c : cases) {
    // Four marker units follow the capacity handed to the formatter, so a write just past the end
    // changes a '#' instead of foreign memory.
    std::vector<WCHAR> buf(c.capacity + 4, u'#');
    EXPECT_EQ(ProfList_FormatItem(&c.record, buf.data(), c.capacity), 1);
    EXPECT_EQ(std::u16string(buf.data()), c.expected);
    EXPECT_EQ(buf[c.capacity], u'#');  // nothing past the buffer
  }
  WCHAR one[1];
  EXPECT_EQ(ProfList_FormatItem(&cases[0].record, one, 0), 0);
}

// ---- Device lists.

IccProfileRow Row(const char *state, const char *name, const char *storage, const char *cls, const char *space) {
  IccProfileRow r{};
  strncpy(r.szState, state, sizeof r.szState - 1);
  strncpy(r.szProfileName, name, sizeof r.szProfileName - 1);
  // The longest name used is 60 characters; with "dl-" it makes 63, which just fits the 64-byte
  // field with its terminator.
  strncpy(r.szDownloadName, (std::string("dl-") + name).c_str(), sizeof r.szDownloadName - 1);
  strncpy(r.szStorage, storage, sizeof r.szStorage - 1);
  strncpy(r.szClass, cls, sizeof r.szClass - 1);
  strncpy(r.szColorSpace, space, sizeof r.szColorSpace - 1);
  return r;
}

TEST_F(ProfileLists, StorageWordsAndLocations) {
  EXPECT_STREQ(ProfList_MapStorageKeyword("DownloadHdd"), "Prof_HDD");
  EXPECT_STREQ(ProfList_MapStorageKeyword("DownloadFlashRom"), "Prof_Flash");
  EXPECT_STREQ(ProfList_MapStorageKeyword("DownloadRam"), "Prof_Memory");
  // The storage words are matched with their case, and an unknown word gives an empty string
  // rather than null.
  EXPECT_STREQ(ProfList_MapStorageKeyword("downloadram"), "");
  EXPECT_STREQ(ProfList_MapStorageKeyword(nullptr), "");
  LONG v = -1;
  EXPECT_TRUE(ProfList_FindLocationValue("Prof_Memory", &v));
  EXPECT_EQ(v, 11);
  EXPECT_FALSE(ProfList_FindLocationValue("prof_memory", &v));
  EXPECT_FALSE(ProfList_FindLocationValue("", &v));
  cap_->pProf_Location = nullptr;
  EXPECT_FALSE(ProfList_FindLocationValue("Prof_HDD", &v));
}

// A canned profile table in place of the web service.
IccProfileTable g_table;
int CannedTable(HWND, HANDLE, void *, DevOption *, OEMDEV *, PageWorkArea *, IccProfileTable *table) {
  *table = g_table;
  return 1;
}

TEST_F(ProfileLists, WebServiceTableBecomesDeviceLists) {
  g_table = IccProfileTable{};
  // Longer than the 40 characters a list entry keeps, but short enough for the table's field.
  g_table.wCount = 25;  // more than the table holds: its 20 rows are read
  const std::string longName(60, 'L');
  g_table.rows[0] = Row("On", "Scanner", "DownloadHdd", "Scnr", "RGB");
  g_table.rows[1] = Row("Off", "Unused", "DownloadHdd", "Scnr", "RGB");
  // An RGB profile of class Prtr belongs to no list: the RGB sources here are Scnr or Mntr, and a
  // printer profile has to be CMYK.
  g_table.rows[2] = Row("On", "PrinterRgb", "DownloadHdd", "Prtr", "RGB");
  g_table.rows[3] = Row("On", "Press", "DownloadRam", "Prtr", "CMYK");
  g_table.rows[4] = Row("On", "Monitor", "DownloadSomewhere", "Mntr", "RGB");  // unknown storage
  g_table.rows[5] = Row("on", "Lower", "DownloadHdd", "Scnr", "RGB");
  g_table.rows[19] = Row("On", longName.c_str(), "DownloadFlashRom", "Mntr", "RGB");
  // An unterminated state field is not "On".
  memset(g_table.rows[6].szState, 'O', sizeof g_table.rows[6].szState);

  DevCom_SetIccProfileAcquirer(CannedTable);
  DeviceProfileList *list = nullptr;
  EXPECT_EQ(ProfList_RequestRelvaneProfiles(nullptr, nullptr, &list), 1);
  DevCom_SetIccProfileAcquirer(nullptr);
  ASSERT_NE(list, nullptr);
  // Rows 0, 4 and 19 qualify. Row 1 is off, row 5 has the wrong case and row 6 has no readable
  // state.
  ASSERT_EQ(+list->parts[0].count, 3u);
  EXPECT_STREQ(list->parts[0].entries[0].szProfileName, "Scanner");
  EXPECT_STREQ(list->parts[0].entries[0].szDownloadName, "dl-Scanner");
  // The conversion keeps a profile of unknown storage with an empty location; it is dropped later,
  // when the work area's list is built.
  EXPECT_STREQ(list->parts[0].entries[1].szLocation, "");
  EXPECT_STREQ(list->parts[0].entries[2].szLocation, "Prof_Flash");
  // The one CMYK printer profile is entered under both simulation and destination.
  for (int k : {1, 2}) {
    ASSERT_EQ(+list->parts[k].count, 1u);
    EXPECT_STREQ(list->parts[k].entries[0].szProfileName, "Press");
    EXPECT_STREQ(list->parts[k].entries[0].szLocation, "Prof_Memory");
  }

  auto work = std::make_unique<PageWorkArea>();
  for (int k = 0; k < kProfKinds; ++k) ProfList_BuildDevice(k, list, work.get());
  // Released before the checks, because the work area holds its own converted entries. One call is
  // enough, as the head and entries share one block.
  LocalFree(list);
  const ProfileListSlots &s = work->profileLists;
  ASSERT_EQ(+s.nDevice[0], 2);  // the entry of unknown storage is dropped
  EXPECT_EQ(Name(s.pDevice[0][0].szProfileName), u"Scanner");
  EXPECT_EQ(s.pDevice[0][0].dwSrcType, 10u);
  EXPECT_EQ(Name(s.pDevice[0][1].szProfileName), std::u16string(40, u'L'));
  EXPECT_EQ(s.pDevice[0][1].dwSrcType, 12u);
  EXPECT_EQ(+s.nDevice[1], 1);
  EXPECT_EQ(s.pDevice[2][0].dwSrcType, 11u);
  for (int k = 0; k < kProfKinds; ++k) ProfList_FreeDevice(k, work.get());
  EXPECT_EQ(+s.pDevice[0], nullptr);
  EXPECT_EQ(+s.nDevice[0], 0);

  // Nothing acquired: three empty parts.
  g_table = IccProfileTable{};
  // With no acquirer set the answer is 0, but a list is still handed out and has to be freed.
  EXPECT_EQ(ProfList_RequestRelvaneProfiles(nullptr, nullptr, &list), 0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->parts[0].count + list->parts[1].count + list->parts[2].count, 0u);
  LocalFree(list);
}

// The printer the canned acquisition was asked about.
HANDLE g_askedPrinter = nullptr;
int CannedTableFor(HWND, HANDLE printer, void *, DevOption *, OEMDEV *, PageWorkArea *, IccProfileTable *table) {
  g_askedPrinter = printer;
  *table = g_table;
  return 1;
}

TEST_F(ProfileLists, SheetDeviceListsFollowTheModelsProfileSource) {
  auto state = std::make_unique<SheetState>();
  memset(state.get(), 0, sizeof(SheetState));
  state->pSelf = state.get();
  state->dwSize = kSheetStateSize;
  state->hPrinter = local_;
  PROPSHEETPAGEW page{};
  // The loader gets to the sheet's state, and through it to the printer and work area, by the
  // page's lParam.
  page.lParam = reinterpret_cast<LPARAM>(state.get());
  const ProfileListSlots &s = state->sheetArea.workArea.profileLists;

  g_table = IccProfileTable{};
  g_table.wCount = 2;
  g_table.rows[0] = Row("On", "Scanner", "DownloadHdd", "Scnr", "RGB");
  g_table.rows[1] = Row("On", "Press", "DownloadRam", "Prtr", "CMYK");
  DevCom_SetIccProfileAcquirer(CannedTableFor);
  cap_->bCapColorProfileSource = 1;
  ProfList_LoadDeviceLists(nullptr, &page);
  // The acquisition must be asked about the printer of the sheet's state.
  EXPECT_EQ(g_askedPrinter, local_);
  EXPECT_EQ(+s.nDevice[0], 1);
  EXPECT_EQ(+s.nDevice[1], 1);
  EXPECT_EQ(+s.nDevice[2], 1);
  EXPECT_EQ(Name(s.pDevice[2][0].szProfileName), u"Press");

  // Over SNMP without the device module bound: the lists are not rebuilt.
  g_askedPrinter = nullptr;
  cap_->bCapColorProfileSource = 0;
  ProfList_LoadDeviceLists(nullptr, &page);
  // Still null, so the web-service acquirer was not called although it is still installed.
  EXPECT_EQ(g_askedPrinter, nullptr);
  DevCom_SetIccProfileAcquirer(nullptr);
  ProfList_FreeDeviceRgbSource(&page);
  ProfList_FreeDeviceSimulation(&page);
  ProfList_FreeDeviceDestination(&page);
  EXPECT_EQ(+s.pDevice[0], nullptr);
  EXPECT_EQ(+s.nDevice[2], 0);
}

TEST_F(ProfileLists, NegativeTableCountReadsTwentyRows) {
  IccProfileTable t{};
  // 0x8000 is 32768 in the unsigned field but negative as a signed 16-bit number. The profile sits
  // in the last row, so it is found just when all 20 rows are read.
  t.wCount = 0x8000;
  t.rows[19] = Row("On", "Last", "DownloadHdd", "Prtr", "CMYK");
  DeviceProfileList *list = nullptr;
  ProfList_ConvertIccTable(&t, &list);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(+list->parts[1].count, 1u);
  LocalFree(list);
}

TEST_F(ProfileLists, NoBuiltInSnmpCommunity) {
  char community[65];
  // The buffer is not initialised here, so the empty string checked next must come from the
  // failing call itself.
  EXPECT_FALSE(Bidi_GetSnmpReadCommunity(local_, community, sizeof community));
  EXPECT_STREQ(community, "");
  HKEY k = nullptr;
  // The setting is read per machine, under the vendor name of the current context, and not from
  // the user's registry where the lists are kept.
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Test Vendor", 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr), 0);
  const std::u16string value = u"site-read";
  RegSetValueExW(k, u"SNMPReadCommunity", 0, REG_SZ, reinterpret_cast<const BYTE *>(value.c_str()),
                 DWORD((value.size() + 1) * 2));
  RegCloseKey(k);
  EXPECT_TRUE(Bidi_GetSnmpReadCommunity(local_, community, sizeof community));
  EXPECT_STREQ(community, "site-read");
}

}  // namespace
