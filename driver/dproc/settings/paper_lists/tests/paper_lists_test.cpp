// The papers a sheet offers: model papers, the printer's user-defined papers
// and the spooler forms a custom size allows; their publication to the
// constraint engine while the sheet is open.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "constraint/engine/cst_items.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "paper_lists/paper_lists.h"
#include "records/sheet_state.h"
#include "temp_sysroot.h"
#include "test_printer.h"

namespace {

class PaperLists : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx_ = Ctx_Static();
    savedCap_ = ctx_->devCap;
    savedItems_ = ctx_->constraintItemTable;
    savedCount_ = ctx_->constraintItemCount;
    ctx_->devCap = &cap_;
    // Model papers: A4 and the custom size entry; an output paper table.
    papers_.resize(3);
    Paper(0, "A4", 9, u"A4", 2100, 2970);
    Paper(1, "UserPaper", 256, u"Custom", 900, 1480);
    cap_.pPaperSize = papers_.data();
    outPapers_.resize(2);
    outPapers_[0].h.dwSize = sizeof(DevCapOutPaperSize);
    strcpy(outPapers_[0].h.szKeyword, "UsePaperSize");
    outPapers_[0].h.nValue = 357;
    cap_.pOutPaperSize = outPapers_.data();
    // Custom sizes: bounds 90-340 x 148-1200 mm; standard 300-310 x 500-600
    // mm; large 333-334 x 330-331 mm (no spooler form has these sizes).
    cap_.nUserPaperWidthMin = 900, cap_.nUserPaperWidthMax = 3400;
    cap_.nUserPaperLengthMin = 1480, cap_.nUserPaperLengthMax = 12000;
    cap_.wUserPaperWidthMin = 3000, cap_.wUserPaperWidthMax = 3100;
    cap_.wUserPaperLengthMin = 5000, cap_.wUserPaperLengthMax = 6000;
    cap_.bCapUseLargeCustomPaper = 1;
    cap_.wUserLargePaperWidthMin = 3330, cap_.wUserLargePaperWidthMax = 3340;
    cap_.wUserLargePaperLengthMin = 3300, cap_.wUserLargePaperLengthMax = 3310;
    cap_.bCapPaper_L_LargerThan_W = 1;
    for (int i = 0; i < 4; ++i) cap_.rcUserPaperMargin[i] = 40;
    // Constraint items whose option lists the sheet replaces.
    items_.resize(3);
    memcpy(items_[0].szKeyword, u"PaperSize", 20);
    memcpy(items_[1].szKeyword, u"OutPaperSize", 26);
    ctx_->constraintItemTable = items_.data();
    ctx_->constraintItemCount = 2;
    Ctx_ResetItemPositions(ctx_);

    vx::test::AddTestDriver(root_.path() + "/drv", u"Paper Driver");
    printer_ = vx::test::AddTestPrinter(u"Paper Printer", u"Paper Driver");
    // Two user-defined papers: 210 x 500 mm and 305 x 550 mm.
    CustomPaperData data{};
    data.nCount = 2;
    Slot(data.entries[0], u"My Paper 1", 210000, 500000, 512);
    Slot(data.entries[1], u"My Paper 2", 305000, 550000, 513);
    SetPrinterDataW(printer_, const_cast<LPWSTR>(u"CustomPaperData"), REG_BINARY, reinterpret_cast<BYTE*>(&data),
                    sizeof data);
    AddSpoolerForm(u"Banner", 305000, 550000);      // standard range
    AddSpoolerForm(u"My Paper 1", 305000, 550000);  // named like a user-defined paper
    AddSpoolerForm(u"Square", 333500, 330100);      // large range, wider than long
    AddSpoolerForm(u"Huge", 900000, 900000);        // outside the bounds

    state_->wMarker = kSheetMarkerDocument;
    state_->hPrinter = printer_;
    state_->pWorkDevMode = work_.get();
    work_->devDMode.devOption.UseServerForm = 1;
    page_.lParam = reinterpret_cast<LPARAM>(state_.get());
  }
  void TearDown() override {
    PageWorkArea& w = state_->sheetArea.workArea;
    if (w.customPapers) LocalFree(w.customPapers);
    if (w.serverForms) LocalFree(w.serverForms);
    ClosePrinter(printer_);
    ctx_->devCap = savedCap_;
    ctx_->constraintItemTable = savedItems_;
    ctx_->constraintItemCount = savedCount_;
    Ctx_ResetItemPositions(ctx_);
  }
  void Paper(size_t i, const char* key, LONG id, const char16_t* name, LONG w, LONG l) {
    DevCapPaperSize& p = papers_[i];
    p.h.dwSize = sizeof p;
    strcpy(p.h.szKeyword, key);
    p.h.nValue = id;
    memcpy(p.szDisplay, name, std::char_traits<char16_t>::length(name) * 2);
    p.nPaperWidth = w;
    p.nPaperLength = l;
    for (int m = 0; m < 4; ++m) p.rcMargin[m] = 50;
  }
  static void Slot(CustomPaperEntry& s, const char16_t* name, int32_t w, int32_t l, int16_t id) {
    memcpy(s.szPaperName, name, std::char_traits<char16_t>::length(name) * 2);
    s.nWidth = w, s.nLength = l, s.nPaperId = id;
    s.nImageLeft = 4000, s.nImageTop = 5000, s.nImageRight = w - 6000, s.nImageBottom = l - 7000;
  }
  void AddSpoolerForm(const char16_t* name, LONG w, LONG l) {
    FORM_INFO_1W f{};
    f.pName = const_cast<LPWSTR>(name);
    f.Size = {w, l};
    f.ImageableArea = {0, 0, w, l};
    ASSERT_TRUE(AddFormW(printer_, 1, reinterpret_cast<BYTE*>(&f)));
  }
  static std::vector<std::u16string> Names(const PaperListEntry* list) {
    std::vector<std::u16string> out;
    for (const PaperListEntry* e = list; e && e->head.size; ++e) out.emplace_back(e->name);
    return out;
  }

  vx::test::TempSysRoot root_;
  ModelContext* ctx_ = nullptr;
  CmnDevCap cap_{};
  CmnDevCap* savedCap_ = nullptr;
  ConstraintItem* savedItems_ = nullptr;
  int32_t savedCount_ = 0;
  std::vector<DevCapPaperSize> papers_;
  std::vector<DevCapOutPaperSize> outPapers_;
  std::vector<ConstraintItem> items_;
  HANDLE printer_ = nullptr;
  std::unique_ptr<SheetState> state_ = std::make_unique<SheetState>();
  std::unique_ptr<WorkDevMode> work_ = std::make_unique<WorkDevMode>();
  PageContext page_{};
};

TEST_F(PaperLists, SheetListsOfferExactlyTheAcceptedPapers) {
  ASSERT_EQ(Page_LoadPaperLists(nullptr, WM_INITDIALOG, 0, &page_), 1);
  EXPECT_EQ(Page_LoadPaperLists(nullptr, WM_INITDIALOG, 0, &page_), 0) << "built once per sheet";
  // The spooler's own "A4" is named like the model paper; its "A4 Small" is
  // exactly the model paper's size (as is "A4 Transverse") and so offered
  // outside every range.
  const std::vector<std::u16string> input = {u"A4",       u"Custom",        u"My Paper 1", u"My Paper 2",
                                             u"A4 Small", u"A4 Transverse", u"Banner"};
  EXPECT_EQ(Names(Page_GetCustomPaperList(&page_)), input);
  EXPECT_EQ(Page_GetCustomPaperCount(&page_), 7);
  const std::vector<std::u16string> output = {u"", u"My Paper 1", u"My Paper 2", u"Banner"};
  EXPECT_EQ(Names(Page_GetServerFormList(&page_)), output);

  const PaperListEntry* user = Page_GetCustomPaperList(&page_) + 2;
  EXPECT_EQ(user->paperId, 512);
  EXPECT_STREQ(user->head.keyword, "CustomPaper");
  EXPECT_EQ(user->width, 2100);
  EXPECT_EQ(user->width1000, 210000);
  const int32_t margins[4] = {40, 50, 60, 70};
  EXPECT_EQ(memcmp(user->margins, margins, sizeof margins), 0);
  const PaperListEntry* banner = Page_GetCustomPaperList(&page_) + 6;
  EXPECT_TRUE(banner->paperId & 0x1000);
  EXPECT_EQ(banner->head.value, banner->paperId);
  EXPECT_EQ(banner->inStandardRange, 1);
  EXPECT_EQ(banner->height, 5500);
  EXPECT_EQ(Page_GetCustomPaperList(&page_)[4].inStandardRange, 0) << "offered by its size alone";

  // The constraint engine sees the sheet's papers while the sheet is open.
  EXPECT_EQ(items_[0].pOptions, reinterpret_cast<OptionRecord*>(Page_GetCustomPaperList(&page_)));
  EXPECT_EQ(items_[1].pOptions, reinterpret_cast<OptionRecord*>(Page_GetServerFormList(&page_)));

  // Closing a page gives the model's lists back.
  HWND window = CreateWindowExW(0, u"STATIC", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(&page_));
  PageHook_PaperLists(window, WM_DESTROY, 0, &page_);
  DestroyWindow(window);
  EXPECT_EQ(Page_GetCustomPaperList(&page_), nullptr);
  EXPECT_EQ(items_[0].pOptions, reinterpret_cast<OptionRecord*>(papers_.data()));
  EXPECT_EQ(items_[1].pOptions, reinterpret_cast<OptionRecord*>(outPapers_.data()));
}

TEST_F(PaperLists, FormChecks) {
  struct Case {
    const char16_t* name;
    LONG w, l;
    int widerAllowed, accepted, inRange;
  } cases[] = {
      {u"Banner", 305000, 550000, 0, 1, 1},
      {u"A4", 305000, 550000, 0, 0, 0},          // a model paper's name
      {u"My Paper 2", 305000, 550000, 0, 0, 0},  // a user-defined paper's name
      {u"Square", 333500, 330100, 0, 0, 0},      // wider than long
      {u"Square", 333500, 330100, 1, 1, 0},      // large range: offered, but not on the output list
      {u"Exact", 210000, 297000, 0, 1, 0},       // a model paper's size
      {u"Huge", 900000, 900000, 1, 0, 0},
  };
  CustomPaperData data;
  ASSERT_EQ(CustomPaper_Read(printer_, &data), 1);
  for (const Case& c : cases) {
    cap_.bCapPaper_L_LargerThan_W = c.widerAllowed ? 0 : 1;
    FORM_INFO_1W f{};
    f.pName = const_cast<LPWSTR>(c.name);
    f.Size = {c.w, c.l};
    int32_t inRange = -1;
    EXPECT_EQ(Paper_CheckCustomSize(&data, &f, &inRange), c.accepted) << std::u16string(c.name).size();
    EXPECT_EQ(inRange, c.inRange);
  }
}

TEST_F(PaperLists, DamagedCustomPaperData) {
  // A count of 11 over a value too short for even one slot.
  std::vector<BYTE> shortData(60, 0x41);
  shortData[0] = 11, shortData[1] = 0;
  SetPrinterDataW(printer_, const_cast<LPWSTR>(u"CustomPaperData"), REG_BINARY, shortData.data(), 60);
  CustomPaperData data;
  ASSERT_EQ(CustomPaper_Read(printer_, &data), 1);
  EXPECT_EQ(CustomPaper_Count(&data), 0) << "the value holds no whole slot";
  PaperListEntry* list = nullptr;
  EXPECT_EQ(Paper_LoadCustomList(u"Paper Printer", &data, 0, &list), 2);
  LocalFree(list);
  // A whole value that claims 11 slots offers ten.
  data.nCount = 11;
  EXPECT_EQ(CustomPaper_Count(&data), 10);
  const int n = Paper_LoadCustomList(u"Paper Printer", &data, 0, &list);
  EXPECT_EQ(n, 12);
  LocalFree(list);
  EXPECT_EQ(CustomPaper_Read(printer_, nullptr), 0);
}

TEST_F(PaperLists, HostileCustomPaperDataReadsBounded) {
  // Whole values whose count is negative or far past the slots, and whose
  // names fill their fields without a terminator.
  for (const int16_t count : {int16_t(-1), int16_t(500)}) {
    std::vector<BYTE> value(sizeof(CustomPaperData), 0x41);
    memcpy(value.data(), &count, 2);
    SetPrinterDataW(printer_, const_cast<LPWSTR>(u"CustomPaperData"), REG_BINARY, value.data(),
                    static_cast<DWORD>(value.size()));
    CustomPaperData data;
    ASSERT_EQ(CustomPaper_Read(printer_, &data), 1);
    EXPECT_EQ(data.nCount, count < 0 ? 0 : 10);
    for (const CustomPaperEntry& e : data.entries) EXPECT_EQ(e.szPaperName[35], 0);
    PaperListEntry* list = nullptr;
    const int n = Paper_LoadCustomList(u"Paper Printer", &data, 0, &list);
    EXPECT_EQ(n, 2 + data.nCount);
    for (int i = 2; i < n; ++i) EXPECT_EQ(std::u16string(list[i].name).size(), 35u);
    LocalFree(list);
  }
  // A value larger than the record is not read at all.
  std::vector<BYTE> large(2000, 0);
  SetPrinterDataW(printer_, const_cast<LPWSTR>(u"CustomPaperData"), REG_BINARY, large.data(), 2000);
  CustomPaperData data;
  EXPECT_EQ(CustomPaper_Read(printer_, &data), 0);
  EXPECT_EQ(CustomPaper_Count(&data), 0);
}

TEST_F(PaperLists, CombinedComboAndScaledSizes) {
  OEMDEV dm{};
  dm.hPrinter = printer_;
  dm.nPaperSize = 9;
  DevOption options{};
  options.UseServerForm = 1;
  EXPECT_EQ(Paper_GetIndexOfId(nullptr, &dm, &options, nullptr, 513), 3);
  EXPECT_EQ(Paper_GetIdAtIndex(nullptr, &dm, &options, nullptr, 3, nullptr), 513);
  EXPECT_EQ(Paper_GetIdAtIndex(nullptr, &dm, &options, nullptr, 99, nullptr), 9) << "beyond the list: the paper";
  WCHAR name[8] = {};
  Paper_GetDisplayName(nullptr, &dm, &options, nullptr, 6, name, 8, nullptr);
  EXPECT_EQ(std::u16string(name), u"Banner");
  EXPECT_EQ(Paper_GetIndexOfId(nullptr, &dm, nullptr, nullptr, Paper_GetIdAtIndex(nullptr, &dm, &options, nullptr, 6,
                                                                                    nullptr)),
            -1)
      << "forms only with a device section that allows them";

  ASSERT_EQ(Page_LoadPaperLists(nullptr, WM_INITDIALOG, 0, &page_), 1);
  int32_t size[2] = {-1, -1};
  EXPECT_EQ(Paper_GetSizeScaled(&page_, nullptr, &dm, 512, 0, size), 1);
  EXPECT_EQ(size[0], 210000);
  size[0] = -1;
  EXPECT_EQ(Paper_GetSizeScaled(&page_, nullptr, &dm, 0x1FFF, 0, size), 1) << "an unknown form";
  EXPECT_EQ(size[0], -1);
  EXPECT_EQ(Paper_GetSizeScaled(&page_, nullptr, &dm, 9, 0, size), 1);
  EXPECT_EQ(size[0], 210000);
  // Custom size: the inch pair unless the millimetre pair says otherwise.
  dm.sizInUserDefPaperIN = {8500, 11000};  // 215.9 x 279.4 mm
  dm.sizInUserDefPaperMM = {2159, 3000};
  EXPECT_EQ(Paper_GetSizeScaled(&page_, nullptr, &dm, 256, 0, size), 1);
  EXPECT_EQ(size[0], 215900);
  EXPECT_EQ(size[1], 300000);
}

}  // namespace
