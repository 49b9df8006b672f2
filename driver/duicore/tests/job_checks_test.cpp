// Checks around a job: other computers' jobs, blank pages, and the stored
// per-page setting list as the graphics module gets it.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <tuple>
#include <vector>

#include "temp_sysroot.h"
#include "checks/job_checks.h"
#include "job/job_data.h"
#include "job/per_page_list.h"
#include "checks/restrictions.h"
#include "checks/form_file.h"
#include "checks/auth.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "module/module.h"
#include "qmd/qmd_file.h"
#include "text_blocks/text_block.h"
#include "sample_printer.h"
#include "vx/paths.h"
#include "windows.h"
#include "winreg.h"

namespace {

TEST(JobChecks, ComputerNamesCompareWithoutCase) {
  struct Case {
    // The job and server names carry two leading backslashes while this computer's name has none,
    // so the row with OFFICE-PC matches only if that prefix is left out of the comparison. A null
    // server makes this computer the one to compare with.
    const char16_t *job, *server, *self;
    BOOL other;
  } cases[] = {
      {u"\\\\Office-PC", u"\\\\OFFICE-PC", u"X", FALSE},  // the printer's server, another case
      {u"\\\\office-pc", nullptr, u"OFFICE-PC", FALSE},   // a local printer, this computer
      {u"\\\\laptop", nullptr, u"OFFICE-PC", TRUE},
      {u"\\\\laptop", u"\\\\server", u"LAPTOP", TRUE},    // the server counts, not this computer
      {u"", u"\\\\server", u"X", FALSE},                  // no computer named
      {nullptr, nullptr, u"X", FALSE},
  };
  for (const Case& c : cases) EXPECT_EQ(Udc_IsOtherHost(c.job, c.server, c.self), c.other);
}

// Each page record takes 544 bytes, with the page number at 4 and the drawn share as a float at
// 540. A page is listed when its blank share in percent reaches the limit: 0.05 drawn is 95%
// blank, which passes 90 but not 100.
TEST(JobChecks, BlankPagesAreListedByTheirBlankShare) {
  std::vector<uint8_t> pages(3 * 544);
  const float drawn[] = {0.05f, 0.2f, 0.0f};
  for (uint32_t i = 0; i < 3; ++i) {
    // The numbers 1, 3 and 5 differ from the record positions, so the list must take the stored
    // number and not count the records.
    const uint32_t number = 2 * i + 1;
    std::memcpy(pages.data() + i * 544 + 4, &number, 4);
    std::memcpy(pages.data() + i * 544 + 540, &drawn[i], 4);
  }
  EXPECT_EQ(Udc_BlankPageList(pages.data(), 3, 90), "1,5");
  EXPECT_EQ(Udc_BlankPageList(pages.data(), 3, 100), "5");
  EXPECT_EQ(Udc_BlankPageList(pages.data(), 3, 0), "1,3,5");
  EXPECT_EQ(Udc_BlankPageList(pages.data(), 0, 0), "");
}

// The stored count is a claim: the list holds the entries that are there.
TEST(PerPageList, CountFollowsTheStoredEntries) {
  vx::test::TempSysRoot root;
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\T\\D\\P\\InterSheetList1", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const char16_t name[] = u"Chapters";
  // The size takes in the terminating null, 18 bytes for eight letters, so the later comparison of
  // the name checks the terminator too.
  RegSetValueExW(key, u"InterSheetListName", 0, REG_SZ, reinterpret_cast<const BYTE*>(name), sizeof name);
  DWORD claimed = 0xFFFFFFFF;  // would wrap the block's size
  RegSetValueExW(key, u"ISPageListNum", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&claimed), 4);
  std::vector<uint8_t> entry(578, 0);
  // Eight bytes are the three characters and their null; the rest of the entry stays zero.
  std::memcpy(entry.data(), u"1-3", 8);
  RegSetValueExW(key, u"ISPageListData1", 0, REG_BINARY, entry.data(), 578);
  RegSetValueExW(key, u"ISPageListData2", 0, REG_BINARY, entry.data(), 577);  // torn: ends the list
  // Nine 32-bit values make 36 bytes. Placed at 46 they end at 82, just where the first entry
  // starts.
  const uint32_t tab[9] = {1, 2230, 2970, 130, 5, 10, 10, 2, 3};
  RegSetValueExW(key, u"TabSettingData", 0, REG_BINARY, reinterpret_cast<const BYTE*>(tab), sizeof tab);

  std::vector<uint8_t> list = Udc_ReadPerPageList(key);
  RegCloseKey(key);
  ASSERT_EQ(list.size(), 82u + 578u);
  uint32_t count;
  // The count lies at offset 34, which is not a multiple of four, so it is copied out instead of
  // read through a pointer. It must be the one whole entry, not the claimed number.
  std::memcpy(&count, list.data() + 34, 4);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(std::memcmp(list.data(), name, sizeof name), 0);
  EXPECT_EQ(std::memcmp(list.data() + 46, tab, sizeof tab), 0);
  EXPECT_EQ(std::memcmp(list.data() + 82, entry.data(), 578), 0);
}

}  // namespace

namespace {

// The record takes the credentials byte for byte, as the settings hold them
// (passwords stay enciphered), and nothing past its fields.
TEST(JobUserData, AuthRecordCopiesTheSettingsFields) {
  std::vector<uint8_t> oem(8256);
  // Since 7 is odd, the byte values repeat only every 256 bytes. A field taken from an offset
  // wrong by less than that would not match.
  for (size_t i = 0; i < oem.size(); ++i) oem[i] = static_cast<uint8_t>(i * 7 + 3);
  // The 0xEE fill shows which bytes were written: the zeros expected at the end can only come from
  // the builder, not from a fresh buffer.
  std::vector<uint8_t> rec(1146, 0xEE);
  Udc_BuildAuthInfoRecord(oem.data(), rec.data());
  EXPECT_EQ(rec[0], oem[7552]);
  EXPECT_EQ(std::memcmp(rec.data() + 1, oem.data() + 7554, 162), 0);    // user name
  EXPECT_EQ(std::memcmp(rec.data() + 163, oem.data() + 7716, 162), 0);  // password as stored
  EXPECT_EQ(std::memcmp(rec.data() + 519, oem.data() + 1364, 162), 0);  // department
  EXPECT_EQ(std::memcmp(rec.data() + 699, oem.data() + 1544, 146), 0);
  // These two bytes change places: the one at 8076 goes before the one at 8075, so they cannot be
  // copied as one block.
  EXPECT_EQ(rec[847], oem[8076]);
  EXPECT_EQ(rec[848], oem[8075]);
  EXPECT_EQ(std::memcmp(rec.data() + 853, oem.data() + 8084, 37), 0);
  // The field before this ends at 853 + 37 = 890, and the remaining 256 bytes up to 1146 must be
  // cleared.
  EXPECT_EQ(std::vector<uint8_t>(rec.begin() + 890, rec.end()), std::vector<uint8_t>(256, 0));
}

}  // namespace

namespace {

// Reads ten records of 588 bytes, each with its id at 0 and its flag at 584, so the buffer must
// hold at least 5880 bytes. The ids come back in record order, and the expected lists must keep
// that order.
std::vector<int> FlaggedIds(const std::vector<uint8_t>& r) {
  std::vector<int> ids;
  for (size_t i = 0; i < 10; ++i) {
    uint32_t id, flag;
    std::memcpy(&id, r.data() + i * 588, 4);
    std::memcpy(&flag, r.data() + i * 588 + 584, 4);
    if (flag) ids.push_back(static_cast<int>(id));
  }
  return ids;
}

// Which settings a job loses in the 32-bit print host, by where its settings
// were made and what it uses.
TEST(Restrictions, FlagsFollowTheJobsSettings) {
  struct Case {
    const char* what;
    // Facts that a row does not name stay unset, so a row without newDevMode stands for old
    // settings. Comparing rows shows which facts work together: a watermark is lost only with old
    // settings through a connection, and form creation is not flagged without EMF.
    RestrictionFacts f;
    std::vector<int> ids;
  } cases[] = {
      {"nothing in use", {}, {}},
      {"new settings, local printer, spreadsheet control", {.newDevMode = true, .excel = true}, {205}},
      {"new settings, connection, spreadsheet control", {.newDevMode = true, .connection = true, .excel = true}, {}},
      {"new settings, connection, EMF, overlay form",
       {.newDevMode = true, .connection = true, .emf = true, .overlayForm = true},
       {209}},
      {"new settings, connection, overlay form alone", {.newDevMode = true, .connection = true, .overlayForm = true}, {}},
      {"new settings, watermark and white backgrounds", {.newDevMode = true, .pptWhite = true, .watermark = true}, {206}},
      {"old settings, connection, everything",
       {.connection = true, .emf = true, .overlayForm = true, .formCreation = true, .tabList = true, .excel = true,
        .pptWhite = true, .watermark = true, .copyProtect = true, .perPageSet = true},
       {201, 202, 204, 205, 206, 208, 209, 210}},
      {"old settings, connection without EMF", {.connection = true, .formCreation = true, .watermark = true}, {201}},
      {"old settings, local printer", {.excel = true, .watermark = true}, {205}},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh record, so no flag carries over from the row before.
    std::vector<uint8_t> r(kRestrictionBytes);
    Udc_InitRestrictionRecord(r.data());
    Udc_MarkRestrictions(r.data(), c.f);
    EXPECT_EQ(FlaggedIds(r), c.ids) << c.what;
  }
}

TEST(Restrictions, MessageListsTheFlaggedSettings) {
  std::vector<uint8_t> r(kRestrictionBytes);
  Udc_InitRestrictionRecord(r.data());
  const std::u16string qmd = vx::WindowsPath(vx::test::SampleModuleDir() + "/VORDEX_D.QMD");
  QmdFile* model = Qmd_OpenFile(qmd.c_str(), u"VX-C4030");
  ASSERT_TRUE(Udc_LoadRestrictionTexts(r.data(), model));
  // The model is closed before any message is composed, so by then the record must hold the texts
  // itself and not lead into the file.
  Qmd_Close(model);
  std::u16string caption, text;
  // With texts loaded but nothing flagged there is no message to show: the call returns false and
  // leaves the text empty.
  EXPECT_FALSE(Udc_ComposeRestrictionMessage(r.data(), &caption, &text));
  EXPECT_TRUE(text.empty());
  // As newDevMode is not named, these count as old settings through a connection, which flags both
  // the watermark and the tab text. The message gives each its own line, in record order.
  Udc_MarkRestrictions(r.data(), {.connection = true, .tabList = true, .watermark = true});
  ASSERT_TRUE(Udc_ComposeRestrictionMessage(r.data(), &caption, &text));
  EXPECT_EQ(caption, u"VX-C Series");
  EXPECT_EQ(text,
            u"When printed from this application, these settings are not used: \n- Watermarks\n- Text on tab "
            u"paper\n\nDo you want to print anyway?\n");
  // A model without all the texts has none of them.
  EXPECT_FALSE(Udc_LoadRestrictionTexts(r.data(), nullptr));
}

// A job on a sample printer: the model data found by the printer's hardware
// id, and copy protect restricted only where the model offers its dialog.
TEST(Restrictions, PrinterModelDataAndCopyProtectDialog) {
  vx::test::SamplePrinters env;
  ASSERT_TRUE(env.installed());
  HANDLE printer = env.Add(u"Restricted");
  ASSERT_NE(printer, nullptr);
  HMODULE beside = LoadLibraryW((env.DriverDir() + u"\\VORDEX_C.DLL").c_str());
  ASSERT_NE(beside, nullptr);
  // The previous instance is kept because the switch lasts only for the model lookup.
  const HINSTANCE before = Module_SetInstance(beside);
  QmdFile* model = Udc_OpenModelDataForPrinter(printer);
  // An ASSERT would leave the test here, before the instance is put back and the library freed, so
  // the checks in this stretch only record a failure.
  EXPECT_NE(model, nullptr);
  std::vector<uint8_t> r(kRestrictionBytes);
  Udc_InitRestrictionRecord(r.data());
  EXPECT_TRUE(Udc_LoadRestrictionTexts(r.data(), model));
  if (model) Qmd_Close(model);
  EXPECT_EQ(Udc_OpenModelDataForPrinter(nullptr), nullptr);
  // The instance goes back before the library is freed; otherwise the current instance would name
  // an unloaded module.
  Module_SetInstance(before);
  FreeLibrary(beside);

  auto ctx = std::make_unique<ModelContext>();
  CmnDevCap cap{};
  ctx->devCap = &cap;
  ModelContext* current = Ctx_Current();
  Ctx_SetCurrent(ctx.get());
  cap.nCapCopyProtect = 256;
  OEMDEV dev{};
  dev.bCopyProtect = 1;
  dev.bPrinterConnection = 1;  // settings made on an older system, through a connection
  // Type 1 comes first on purpose of the check: the same buffer is built again for type 0, so the
  // empty list also shows that building clears the 204 flag of the first round.
  for (int32_t dialogType : {1, 0}) {
    cap.nCapCopyProtect_DlgType = dialogType;
    ASSERT_TRUE(Udc_BuildRestrictionRecord(r.data(), dev, printer, false, 0));
    EXPECT_EQ(FlaggedIds(r), dialogType == 1 ? std::vector<int>{204} : std::vector<int>{}) << dialogType;
  }
  // The context and its capabilities end with this test, so the earlier context must be current
  // again before they go.
  Ctx_SetCurrent(current);
}

}  // namespace

namespace {

// A list of entries with page ranges, tab use, print type and tab text.
std::vector<uint8_t> RangeList(std::initializer_list<std::tuple<const char16_t*, bool, int32_t>> entries) {
  std::vector<uint8_t> list(82, 0);
  uint32_t n = 0;
  for (auto [pages, tab, type] : entries) {
    std::vector<uint8_t> e(578, 0);
    // The terminator is not copied; the zeroed entry supplies it. The print type starts at 66, so
    // a range text may have at most 32 characters.
    std::memcpy(e.data(), pages, std::char_traits<char16_t>::length(pages) * 2);
    const uint32_t use = tab ? 1 : 0;
    std::memcpy(e.data() + 82, &use, 4);
    std::memcpy(e.data() + 66, &type, 4);
    std::memcpy(e.data() + 86, u"Tab", 6);
    list.insert(list.end(), e.begin(), e.end());
    ++n;
  }
  // The count is written last, through a pointer taken after the inserts, because each insert may
  // move the list's memory.
  std::memcpy(list.data() + 34, &n, 4);
  return list;
}

TEST(PerPageList, PageRangesFindTheirEntry) {
  // The text "x" is no number and is found as page 0. The search does not look at tab use or print
  // type, as entries with and without them are found alike.
  const auto list = RangeList({{u"1-3,5", false, 0}, {u"4", true, 4}, {u"x", true, 0}, {u"7-9", true, 1}});
  struct Case {
    uint32_t page;
    int entry;  // -1: none
  } cases[] = {{1, 0}, {3, 0}, {5, 0}, {4, 1}, {0, 2}, {8, 3}, {6, -1}, {10, -1}};
  for (const Case& c : cases) {
    uint32_t index = 99;
    const uint8_t* e = Udc_FindPageEntry(list, 0, c.page, &index);
    EXPECT_EQ(e ? static_cast<int>(index) : -1, c.entry) << c.page;
  }
  // An item with two hyphens ends the search for the page.
  const auto bad = RangeList({{u"2", false, 0}, {u"1-2-3", false, 0}, {u"5", false, 0}});
  uint32_t index = 0;
  // Page 2 is found because its entry stands before the malformed one; page 5 stands after it and
  // is never reached.
  EXPECT_NE(Udc_FindPageEntry(bad, 0, 2, &index), nullptr);
  EXPECT_EQ(Udc_FindPageEntry(bad, 0, 5, &index), nullptr);
  // The count never reaches past the entries that are there.
  auto claimed = list;
  const uint32_t many = 1000;
  std::memcpy(claimed.data() + 34, &many, 4);
  // Page 10 is in no entry, so the search has to run to the end, where a trusted count of 1000
  // would lead it beyond the four entries.
  EXPECT_EQ(Udc_FindPageEntry(claimed, 0, 10, &index), nullptr);
}

TEST(PerPageList, TabEntriesByTypeFromAPosition) {
  const auto list = RangeList({{u"2", false, 1}, {u"1-3", true, 1}, {u"2", true, 4}, {u"2", true, 1}});
  uint32_t pos = 0;
  ASSERT_NE(Udc_NextTabEntry(list, 2, &pos, 1), nullptr);
  EXPECT_EQ(pos, 1u);
  // The position comes back as the index of the found entry, and the caller moves it on before
  // asking again. The first search passes over entry 0, which uses no tab, and this one passes
  // over entry 2, which has type 4.
  ++pos;
  ASSERT_NE(Udc_NextTabEntry(list, 2, &pos, 1), nullptr);
  EXPECT_EQ(pos, 3u);
  pos = 0;
  ASSERT_NE(Udc_NextTabEntry(list, 2, &pos, 4), nullptr);
  EXPECT_EQ(pos, 2u);
  pos = 0;
  // With -1 the type is no bar, but entry 0 is still skipped for want of a tab.
  ASSERT_NE(Udc_NextTabEntry(list, 2, &pos, -1), nullptr);
  EXPECT_EQ(pos, 1u);
  pos = 0;
  EXPECT_EQ(Udc_NextTabEntry(list, 4, &pos, -1), nullptr);
}

}  // namespace

namespace {

// Each test stores a numbered form list under one user key, registers a file and reads the values
// back. The list keeps the forms of the shared folder first, and SharedFormCount tells where they
// end.
class FormList : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&opt_, 0, sizeof opt_);
    opt_.Overlay_Shared = 1;
    const std::u16string folder = u"\\\\srv\\Forms";
    std::memcpy(opt_.szSharedFormFolder, folder.data(), folder.size() * 2);
  }
  // Names are built with a single digit, so the count may not go above 9. The first entries, as
  // many as shared says, lie in the shared folder and the others on D:, as in D:\fForm3.vfm for
  // Form3.
  void Store(DWORD count, DWORD shared) {
    Udc_WriteUserDword(key_, u"", u"FormCount", count);
    Udc_WriteUserDword(key_, u"", u"SharedFormCount", shared);
    HKEY k = nullptr;
    // This opens the key without creating it, so it relies on the two writes above having made it.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, key_.c_str(), 0, KEY_ALL_ACCESS, &k), ERROR_SUCCESS);
    for (DWORD i = 1; i <= count; ++i) {
      const std::u16string name = u"Form" + std::u16string(1, char16_t(u'0' + i));
      const std::u16string path = i <= shared ? u"\\\\srv\\Forms\\f" + name + u".vfm" : u"D:\\f" + name + u".vfm";
      RegSetValueExW(k, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                     static_cast<DWORD>(path.size() * 2));
    }
    RegCloseKey(k);
  }
  std::u16string Entry(int n) {
    HKEY k = nullptr;
    RegOpenKeyExW(HKEY_CURRENT_USER, key_.c_str(), 0, KEY_READ, &k);
    // The values are stored without a terminating null, so the zeroed buffer supplies it: 520
    // bytes fill at most 260 of the 261 characters. A missing value reads as an empty text.
    char16_t text[261] = {};
    DWORD type = 0, size = 520;
    const std::u16string name = u"Form" + std::u16string(1, char16_t(u'0' + n));
    RegQueryValueExW(k, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(k);
    return text;
  }
  // The default 99 tells a missing value from a stored 0.
  DWORD Value(const char16_t* name) { return Udc_ReadUserDword(key_, u"", name, 99); }

  vx::test::TempSysRoot root_;
  std::u16string key_ = u"Software\\T\\D\\P";
  DevOption opt_;
};

TEST_F(FormList, AFileAlreadyListedKeepsItsPlace) {
  Store(4, 0);
  // This is the stored D:\fForm3.vfm in another case, so it counts as the same file: only the
  // last-accessed number changes, to 3, and no fifth entry appears.
  ASSERT_TRUE(Udc_RegisterFormFile(key_, opt_, false, u"d:\\FFORM3.VFM"));
  EXPECT_EQ(Value(u"FormLastAccessed"), 3u);
  EXPECT_EQ(Value(u"FormCount"), 4u);
  EXPECT_EQ(Entry(5), u"");
}

TEST_F(FormList, AFileInTheSharedFolderJoinsTheSharedOnes) {
  Store(5, 2);
  // The new file takes place 3, right after the two shared ones, and the old entries 3 to 5 move
  // up to 4 to 6. Both counts grow by one, and the path is stored in the case it was given.
  ASSERT_TRUE(Udc_RegisterFormFile(key_, opt_, true, u"\\\\SRV\\forms\\new.vfm"));
  EXPECT_EQ(Entry(3), u"\\\\SRV\\forms\\new.vfm");
  EXPECT_EQ(Entry(4), u"D:\\fForm3.vfm");
  EXPECT_EQ(Entry(6), u"D:\\fForm5.vfm");
  EXPECT_EQ(Entry(2), u"\\\\srv\\Forms\\fForm2.vfm");
  EXPECT_EQ(Value(u"FormLastAccessed"), 3u);
  EXPECT_EQ(Value(u"FormCount"), 6u);
  EXPECT_EQ(Value(u"SharedFormCount"), 3u);
}

TEST_F(FormList, OtherFilesGoLastAndNoListMeansNoHeader) {
  Store(2, 1);
  // A file in a subfolder does not count as one of the shared folder, so it goes to the end and
  // the shared count stays 1.
  ASSERT_TRUE(Udc_RegisterFormFile(key_, opt_, false, u"\\\\srv\\Forms\\sub\\deep.vfm"));
  EXPECT_EQ(Entry(3), u"\\\\srv\\Forms\\sub\\deep.vfm");
  EXPECT_EQ(Value(u"FormLastAccessed"), 3u);
  EXPECT_EQ(Value(u"SharedFormCount"), 1u);
  EXPECT_FALSE(Udc_RegisterFormFile(u"Software\\T\\D\\Q", opt_, false, u"D:\\x.vfm"));
  // Reading back the default shows that the refused call wrote no last-accessed number under the
  // key without a list.
  EXPECT_EQ(Udc_ReadUserDword(u"Software\\T\\D\\Q", u"", u"FormLastAccessed", 99), 99u);
}

TEST(FormHeader, NameSizeColourOrientationAndResolution) {
  OEMDEV dev{};
  // A negative width shows that the size is stored signed and unchanged, not clamped.
  dev.sizOutPaper.cx = -5;
  dev.sizOutPaper.cy = 2970;
  dev.nColorMode = 1;
  dev.nOrientation = 2;
  dev.nResoH = 600;
  uint8_t h[kFormHeaderBytes];
  Form_BuildFileHeader(u"Letterhead", dev, h);
  // The expected bytes contain zeros, so they are compared by length and not as a string.
  EXPECT_EQ(std::memcmp(h, "VFM1\x02\x00\xE0\x00", 8), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(h + 16), "Letterhead");
  int32_t w, l;
  std::memcpy(&w, h + 80, 4);
  std::memcpy(&l, h + 84, 4);
  EXPECT_EQ(w, -5);
  EXPECT_EQ(l, 2970);
  EXPECT_EQ(h[88] | h[89] << 8, 1);
  EXPECT_EQ(h[90] | h[91] << 8, 2);
  // The 16-bit fields are stored low byte first: 600 is 0x0258, so byte 92 holds 0x58 and byte 93
  // holds 0x02.
  EXPECT_EQ(h[92] | h[93] << 8, 600);
  EXPECT_EQ(h[96] | h[97], 0);  // the name has its ANSI form
}

}  // namespace
