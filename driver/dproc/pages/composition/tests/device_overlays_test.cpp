// The table of the overlays stored on the device, filled from the list the
// device reports, and the two device acquisitions behind it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "composition/device_overlays.h"
#include "context/model_context.h"
#include "sample_model.h"
#include "temp_sysroot.h"

namespace {

// Builds one row of the dialog text table. The record starts zeroed, so the key stays terminated
// when strncpy fills it up to the last byte, and the text ends in a zero although memcpy copies
// only its characters, two bytes each. The text isn't checked against the field, so a literal must
// be shorter than it.
ControlTextRecord Text(const char* key, const char16_t* text) {
  ControlTextRecord r{};
  r.controls[0] = 3108;
  std::strncpy(r.key, key, sizeof r.key - 1);
  std::memcpy(r.text, text, std::char_traits<char16_t>::length(text) * 2);
  return r;
}

// The same for an option name, with the record's own size in its head; the record that closes the
// list in SetUp keeps a size of zero.
OptionTextRecord Name(const char* key, const char16_t* text) {
  OptionTextRecord r{};
  r.head.size = sizeof r;
  std::strncpy(r.head.keyword, key, sizeof r.head.keyword - 1);
  std::memcpy(r.text, text, std::char_traits<char16_t>::length(text) * 2);
  return r;
}

// Copies a fixed field up to its first zero. The array length is not used as a limit, so the field
// must be terminated. It compiles only where WCHAR is char16_t.
template <size_t N>
std::u16string S(const WCHAR (&text)[N]) {
  return std::u16string(text, std::char_traits<char16_t>::length(text));
}

// Sets up one sheet whose work area borrows the list and header/footer buffers of the fixture, and
// swaps two tables of the shared model context for test tables. TearDown must put both tables
// back, as the context outlives the vectors behind them.
class DeviceOverlays : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx_ = Ctx_Static();
    // The table is passed on as a bare pointer, so the row with the empty key has to stay last.
    // There is no row for DevOvlRLVA_Landscape, on which the "Sef" case below depends.
    texts_ = {Text("DevOvl_Unknown", u"Unknown"), Text("DevOvl_OFF", u"Off"), Text("DevOvlRLVA_A4", u"A4"),
              Text("DevOvlRLVA_Portrait", u"Portrait"), Text("DevOvlRLVA_Black", u"Black"),
              Text("DevOvlRLVA_600dpi", u"600 dpi"), Text("", u"")};
    savedTexts_ = ctx_->controlTextTables[CT_Dlg_DevOverlayInfo];
    ctx_->controlTextTables[CT_Dlg_DevOverlayInfo] = texts_.data();
    // All hundred names share one keyword, so only the position tells them apart: the fifth record
    // is "Form 5".
    for (int i = 1; i <= 100; ++i) {
      const std::string digits = std::to_string(i);
      const std::u16string n = u"Form " + std::u16string(digits.begin(), digits.end());
      names_.push_back(Name("DevOvlNo", n.c_str()));
    }
    names_.push_back(OptionTextRecord{});
    savedNames_ = ctx_->firstRunLists[BL_DevOvlSurfaceSelName];
    // Taken after the last push_back, because a growing vector moves its records and would leave
    // this pointer dangling.
    ctx_->firstRunLists[BL_DevOvlSurfaceSelName] = names_.data();
    state_->wMarker = kSheetMarkerDocument;
    // The functions under test get a null window and this page context, so the sheet is reached
    // through lParam alone.
    page_.lParam = reinterpret_cast<LPARAM>(state_.get());
    work_ = &state_->sheetArea.workArea;
    work_->pOverlayListBuffer = list_.get();
    // The byte counts are part of the contract: the acquisition test lowers them by one and
    // expects a refusal.
    work_->cbOverlayListBuffer = sizeof(RlvaOverlayList);
    work_->pHeaderFooterBuffer = headerFooter_.data();
    work_->cbHeaderFooterBuffer = static_cast<DWORD>(headerFooter_.size());
  }
  void TearDown() override {
    // Comes first, while the work area that holds the names still exists; the members are
    // destroyed after TearDown.
    WO_ReleaseDeviceOverlayNames(work_);
    ctx_->controlTextTables[CT_Dlg_DevOverlayInfo] = savedTexts_;
    ctx_->firstRunLists[BL_DevOvlSurfaceSelName] = savedNames_;
    // Installed services are not tied to the sheet, so they are replaced by empty ones, or a later
    // test would still reach the stubs below.
    WO_SetDeviceServices(WO_DeviceServices{});
  }
  // Marks the list entry at position i as present for overlay `number`; position and number are
  // independent. The strings of the entry stay as they were.
  RlvaOverlayEntry& Entry(int i, uint32_t number) {
    RlvaOverlayEntry& e = list_->entries[i];
    e.nNumber = number;
    e.bPresent = 1;
    return e;
  }
  // Overlay numbers start at 1 and the name table at 0, so overlay 5 is read from index 4.
  std::u16string NameOf(int number) { return WO_DeviceOverlayNames(work_)[number - 1]; }

  vx::test::TempSysRoot root_;
  ModelContext* ctx_ = nullptr;
  std::vector<ControlTextRecord> texts_;
  std::vector<OptionTextRecord> names_;
  ControlTextRecord* savedTexts_ = nullptr;
  void* savedNames_ = nullptr;
  std::unique_ptr<SheetState> state_ = std::make_unique<SheetState>();
  std::unique_ptr<RlvaOverlayList> list_ = std::make_unique<RlvaOverlayList>();
  std::vector<uint8_t> headerFooter_ = std::vector<uint8_t>(kRlvaHeaderFooterBytes);
  PageWorkArea* work_ = nullptr;
  PageContext page_{};
};

TEST_F(DeviceOverlays, TextLookupAndKeywordMapping) {
  WCHAR out[8];
  WO_LookupDevOvlText(texts_.data(), "devovl_off", out, 8);
  EXPECT_EQ(S(out), u"Off");
  // Four units hold three letters and the terminator, so "Unknown" is cut to "Unk".
  WO_LookupDevOvlText(texts_.data(), "DevOvl_Unknown", out, 4);
  EXPECT_EQ(S(out), u"Unk");
  // The buffer still holds "Unk" here, so the empty result shows that a miss clears it.
  WO_LookupDevOvlText(texts_.data(), "Nothing", out, 8);
  EXPECT_EQ(S(out), u"");
  WO_LookupDevOvlText(nullptr, "DevOvl_OFF", out, 8);
  EXPECT_EQ(S(out), u"");
  // The device's words are matched without regard to case, as "a4" shows. A word outside the
  // mapping, "Letter" or the empty one, gets the key of the unknown text and not a null pointer.
  struct Case {
    const char* device;
    const char* key;
  } cases[] = {{"a4", "DevOvlRLVA_A4"},       {"PhotoL", "DevOvlRLVA_L_Sise"},
               {"In225x325", "DevOvlRLVA__2qtr13qtr1"}, {"SEF", "DevOvlRLVA_Landscape"},
               {"Unidentified", "DevOvl_Unknown"}, {"Letter", "DevOvl_Unknown"}, {"", "DevOvl_Unknown"}};
  for (const Case& c : cases) EXPECT_STREQ(WO_DevOvlTextKey(c.device), c.key) << c.device;
}

TEST_F(DeviceOverlays, ParsedListFillsItsRowsAndSwitchesTheOthersOff) {
  list_->nCount = 4;
  RlvaOverlayEntry& five = Entry(0, 5);
  // The two bytes are UTF-8 for U+00E9. The name expected below is decoded and has an asterisk in
  // front, which sets a device name apart from a model name.
  std::strcpy(five.szName, "Logo \xC3\xA9");
  std::strcpy(five.szPaper, "a4");
  // "Lef" leads to the Portrait text and "Sef" to the Landscape key.
  std::strcpy(five.szOrientation, "Lef");
  std::strcpy(five.szColor, "Black");
  std::strcpy(five.szResolution, "Dpi600x600");
  five.nYear = 2026;
  std::strcpy(five.szMonth, "12");
  std::strcpy(five.szDay, "14");
  Entry(1, 0);                                   // no number 0
  Entry(2, 101);                                 // nor 101
  RlvaOverlayEntry& seven = Entry(3, 7);          // a date without a day
  seven.nYear = 2025;
  std::strcpy(seven.szMonth, "1");
  std::strcpy(seven.szPaper, "Letter");
  std::strcpy(seven.szOrientation, "Sef");       // known, but the model gives it no text
  Entry(4, 9);                                   // beyond the count
  // The reset comes first and leaves the rows unknown; the parse then fills the rows the list
  // names and sets the others to "Off".
  WO_ResetDeviceOverlayTable(nullptr, &page_);
  WO_ParseDeviceOverlayList(nullptr, &page_);

  // The rows lie at odd addresses in the packed work area: read a copy.
  alignas(4) DeviceOverlayRow row;
  // Overlay n has row n - 1, whatever its position in the list: overlay 5 came from entry 0 and is
  // row 4.
  std::memcpy(&row, &work_->devOvlRows[4], sizeof row);
  EXPECT_EQ(row.bPresent, 1u);
  EXPECT_EQ(S(row.szPaper), u"A4");
  EXPECT_EQ(S(row.szOrientation), u"Portrait");
  EXPECT_EQ(S(row.szColor), u"Black");
  EXPECT_EQ(S(row.szResolution), u"600 dpi");
  EXPECT_EQ(S(row.szDate), u"2026/12/14");
  EXPECT_EQ(NameOf(5), u"*Logo \u00e9");
  // Overlay 7 has a year and a month, but without a day the whole date is unknown. Its other two
  // texts fail differently: "Letter" has no key, while "Sef" has a key without a row in the table.
  EXPECT_EQ(S(work_->devOvlRows[6].szDate), u"Unknown");
  EXPECT_EQ(S(work_->devOvlRows[6].szPaper), u"Unknown");
  EXPECT_EQ(S(work_->devOvlRows[6].szOrientation), u"Unknown");
  int present = 0;
  for (const DeviceOverlayRow& r : work_->devOvlRows) present += r.bPresent;
  // Of the five entries prepared, 0 and 101 are out of range and 9 lies at position 4, outside a
  // count of 4, which leaves 5 and 7.
  EXPECT_EQ(present, 2);
  EXPECT_EQ(S(work_->devOvlRows[0].szPaper), u"Off");
  EXPECT_EQ(S(work_->devOvlRows[8].szColor), u"Off");
  EXPECT_EQ(NameOf(1), u"Form 1");
  EXPECT_EQ(NameOf(100), u"Form 100");

  // A later list without overlay 5 gives it back its model name.
  list_->nCount = 0;
  WO_ResetDeviceOverlayTable(nullptr, &page_);
  EXPECT_EQ(NameOf(5), u"*Logo \u00e9") << "a reset keeps a name";
  WO_ParseDeviceOverlayList(nullptr, &page_);
  EXPECT_EQ(NameOf(5), u"Form 5");
}

TEST_F(DeviceOverlays, DamagedCountsStayInsideTheList) {
  // A negative count is read as an empty list, and 30000 is held to the hundred entries the list
  // has.
  for (int16_t count : {int16_t(-3), int16_t(30000)}) {
    list_->nCount = count;
    // The numbers run down from 100 to 1, so entry 0 fills row 99. Each number occurs once, hence
    // a hundred present rows means that no row was missed.
    for (int i = 0; i < 100; ++i) Entry(i, static_cast<uint32_t>(100 - i));
    WO_ResetDeviceOverlayTable(nullptr, &page_);
    WO_ParseDeviceOverlayList(nullptr, &page_);
    int present = 0;
    for (const DeviceOverlayRow& r : work_->devOvlRows) present += r.bPresent;
    EXPECT_EQ(present, count < 0 ? 0 : 100) << count;
  }
}

int g_calls = 0;
// Plays a device that holds overlay 3 under the name "Device". It writes into the caller's buffer,
// so the work area must have one when this is called.
int Answer(HWND, HANDLE, void*, DevOption*, OEMDEV*, PageWorkArea* work) {
  ++g_calls;
  auto* list = static_cast<RlvaOverlayList*>(work->pOverlayListBuffer);
  list->nCount = 1;
  list->entries[0].nNumber = 3;
  list->entries[0].bPresent = 1;
  std::strcpy(list->entries[0].szName, "Device");
  return 1;
}
int Refuse(HWND, HANDLE, void*, DevOption*, OEMDEV*, PageWorkArea*) {
  ++g_calls;
  return 0;
}
int g_taken = 0;
void Take(HWND, const PageContext*) { ++g_taken; }

TEST_F(DeviceOverlays, AcquisitionsAnswerAsAPrinterWithoutThemUntilInstalled) {
  EXPECT_EQ(DevOvl_LoadDeviceList(nullptr, &page_, 0), 0);
  EXPECT_EQ(WO_AcquireHeaderFooter(nullptr, &page_, 0), 0);
  // The row of overlay 3, which stays unknown rather than "Off" because no list was parsed.
  EXPECT_EQ(S(work_->devOvlRows[2].szPaper), u"Unknown") << "the table stays reset";

  g_calls = g_taken = 0;
  // Slots one and two serve the overlay list, three and four the header and footer. A last
  // argument of 0 reaches the first of a pair and 1 the second, so the call with 1 meets Refuse.
  WO_SetDeviceServices({Answer, Refuse, Answer, Refuse, Take});
  EXPECT_EQ(DevOvl_LoadDeviceList(nullptr, &page_, 1), 0);
  // The plus passes a copied value, so EXPECT_EQ binds no reference to a field of the packed work
  // area.
  EXPECT_EQ(+work_->bOverlaysAcquired, 0);
  EXPECT_EQ(DevOvl_LoadDeviceList(nullptr, &page_, 0), 1);
  EXPECT_EQ(+work_->bOverlaysAcquired, 1);
  EXPECT_EQ(NameOf(3), u"*Device");
  EXPECT_EQ(WO_AcquireHeaderFooter(nullptr, &page_, 0), 1);
  EXPECT_EQ(+work_->bHeaderFooterAcquired, 1);
  EXPECT_EQ(g_taken, 1);
  // Two list loads and one header/footer acquisition, the refused one included.
  EXPECT_EQ(g_calls, 3);
  // Buffers smaller than the device's records are not handed out.
  work_->cbOverlayListBuffer = sizeof(RlvaOverlayList) - 1;
  work_->cbHeaderFooterBuffer = kRlvaHeaderFooterBytes - 1;
  EXPECT_EQ(DevOvl_LoadDeviceList(nullptr, &page_, 0), 0);
  EXPECT_EQ(WO_AcquireHeaderFooter(nullptr, &page_, 0), 0);
  // The count still stands at three, so a short buffer is turned down before the device is asked.
  EXPECT_EQ(g_calls, 3);
}

// Every paper the device may name for a stored overlay has its text on
// every sample model.
TEST(DeviceOverlayTexts, EveryPaperOfTheDeviceIsNamedOnEverySampleModel) {
  const char* papers[] = {"A3",      "B4",         "A4",           "B5",          "A5",
                          "B6",      "A6",         "Fls1",         "Fls2",        "Fls3",
                          "Fls4",    "Fls5",       "Fls6",         "In11x17",     "In8_1_2x14",
                          "In8_1_2x11", "In7_1_4x10_1_2", "In5_1_2x8_1_2", "JapanesePostCard", "PostCard4x6",
                          "8K_3",    "16K_3",      "PhotoE",       "PhotoL",      "9x13",
                          "10x15",   "13x18",      "In4x6",        "In3x5",       "In225x325",
                          "Custom"};
  // A keyword added or dropped without a change to this number stops the build.
  static_assert(std::size(papers) == 31);
  for (const char16_t* model : {u"VX-C3020", u"VX-C4030", u"VX-C5040", u"VX-C6050", u"VX-C7060", u"VX-M4030", u"VX-C8070", u"VX-C9080", u"VX-M3020"}) {
    SCOPED_TRACE(std::string(model, model + std::char_traits<char16_t>::length(model)));
    vx::test::SampleModel sample;
    // The fixture is not used here, so the texts come from the selected model's own tables.
    ASSERT_TRUE(sample.Select(model));
    auto state = std::make_unique<SheetState>();
    state->wMarker = kSheetMarkerDocument;
    PageContext page{};
    page.lParam = reinterpret_cast<LPARAM>(state.get());
    PageWorkArea* work = &state->sheetArea.workArea;
    auto list = std::make_unique<RlvaOverlayList>();
    list->nCount = static_cast<int16_t>(std::size(papers));
    for (size_t i = 0; i < std::size(papers); ++i) {
      // Paper i becomes overlay i + 1 and so lands in row i, which lets the check below use the
      // same index.
      list->entries[i].nNumber = static_cast<uint32_t>(i + 1);
      list->entries[i].bPresent = 1;
      std::strcpy(list->entries[i].szPaper, papers[i]);
    }
    work->pOverlayListBuffer = list.get();
    work->cbOverlayListBuffer = sizeof(RlvaOverlayList);
    WO_ResetDeviceOverlayTable(nullptr, &page);
    WO_ParseDeviceOverlayList(nullptr, &page);
    for (size_t i = 0; i < std::size(papers); ++i) {
      alignas(4) DeviceOverlayRow row;
      std::memcpy(&row, &work->devOvlRows[i], sizeof row);
      const std::u16string paper = S(row.szPaper);
      EXPECT_FALSE(paper.empty()) << papers[i];
      // "Unknown" would mean that the keyword has no mapping or that this model has no text for
      // its key.
      EXPECT_NE(paper, u"Unknown") << papers[i];
    }
    // Each round has its own sheet and no TearDown, so the names are released before the sheet
    // goes. The ASSERT above can leave earlier, but no list has been parsed by then.
    WO_ReleaseDeviceOverlayNames(work);
  }
}

}  // namespace
