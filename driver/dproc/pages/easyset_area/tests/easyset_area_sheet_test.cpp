// The EasySet area in the document sheet of a sample printer, opened the way
// an application opens it: choosing a favourite, a change showing the
// untitled item, the favourite kept in the settings the application gets
// back and selected again when they come back, and settings an application
// changed opening with none.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "doc_sheet_session.h"
#include "easyset/easyset_store.h"
#include "paper_lists/paper_lists.h"
#include "transfer/easyset_record.h"
#include "transfer/sections/oemdev_section.h"
#include "transfer/document/settings_doc.h"
#include "transfer/document/settings_header.h"
#include "vx/gdi_surface.h"
#include "vx/text.h"

namespace {

using vx::test::DocSheetSession;
using S = DocSheetSession;

enum : int { kCombo = 1132, kSave = 1133, kEdit = 1134, kCopies = 1011 };

std::u16string ComboText(HWND page) {
  const LRESULT at = SendDlgItemMessageW(page, kCombo, CB_GETCURSEL, 0, 0);
  WCHAR text[64] = {};
  if (at != CB_ERR) SendDlgItemMessageW(page, kCombo, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
  return text;
}

class EasySetAreaSheet : public ::testing::Test {
 protected:
  void SetUp() override { vx::ui::ResetScript(); }
  void TearDown() override {
    EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
    vx::ui::ResetScript();
  }
  // Stores a shared favourite named `name` of the printer's defaults with
  // the duplex setting changed, and whatever else `change` changes, with
  // the groups `restore` names restored when it is chosen.
  template <typename Change>
  static BYTE StoreFavourite(DocSheetSession& session, const char16_t* name, Change change, RestoreItems restore = {}) {
    std::unique_ptr<DocDMode> defaults = session.Defaults();
    OEMDEV dev = defaults->oemDev;
    dev.nDuplex = dev.nDuplex == 1 ? 2 : 1;
    change(dev);
    SettingsDoc* doc = SetDoc_Create();
    SettingsHeader header{};
    SetIO_FillHeader(&header, name, u"Both sides", u"VX-C4030", u"");
    EXPECT_TRUE(SetIO_WriteHeader(doc, &header));
    EXPECT_TRUE(SetIO_WriteOEMDEV(doc, &dev));
    EasySetRecord* record = EasySet_BlobFromDoc(doc);
    SetDoc_Free(doc);
    EXPECT_NE(record, nullptr);
    if (record) record->header.restoreItems = restore;
    EasySetList* list = EasySet_CreateList();
    EXPECT_TRUE(EasySet_Append(list, record, 0));
    EXPECT_TRUE(EasySet_WriteSharedList(list, session.printer()));
    EasySet_FreeList(list);
    return dev.nDuplex;
  }
  static BYTE StoreFavourite(DocSheetSession& session, const char16_t* name) {
    return StoreFavourite(session, name, [](OEMDEV&) {});
  }
};

TEST_F(EasySetAreaSheet, AChosenFavouriteIsAppliedKeptAndSelectedAgain) {
  DocSheetSession session;
  ASSERT_TRUE(session.ready());
  const BYTE duplex = StoreFavourite(session, u"Two sided");

  // Choosing it applies it to both parts of the settings; a change then
  // shows the untitled item and lets the user save.
  auto out = std::make_unique<DocDMode>();
  int defaultAt = -1;
  bool saveWhenChosen = true, saveAfterChange = false;
  std::u16string afterChange;
  session.Run(S::kBasics, out.get(), [&](HWND sheet, HWND page) {
    defaultAt = S::FindItem(page, kCombo, u"Printer Default");
    const int at = S::FindItem(page, kCombo, u"Two sided");
    ASSERT_GE(at, 0);
    ASSERT_TRUE(vx::ui::Pick(GetDlgItem(page, kCombo), at));
    EXPECT_EQ(ComboText(page), u"Two sided");
    saveWhenChosen = S::Enabled(page, kSave);
    if (const char* dir = std::getenv("VX_SHOT_DIR")) {
      HBITMAP shot = vx::ui::PaintWindow(sheet);
      EXPECT_TRUE(shot && vx::gdi::WritePng(shot, std::string(dir) + "/easyset_area.png"));
      SendDlgItemMessageW(page, kCombo, CB_SHOWDROPDOWN, TRUE, 0);
      shot = vx::ui::PaintWindow(sheet);
      EXPECT_TRUE(shot && vx::gdi::WritePng(shot, std::string(dir) + "/easyset_area_list.png"));
      SendDlgItemMessageW(page, kCombo, CB_SHOWDROPDOWN, FALSE, 0);
    }
    vx::ui::Press(IDOK)(sheet);
  });
  EXPECT_EQ(defaultAt, 0);  // the default entry comes first, then the favourite
  EXPECT_FALSE(saveWhenChosen);
  EXPECT_EQ(out->oemDev.nDuplex, duplex);
  EXPECT_EQ(out->dmPublic.dmDuplex == DMDUP_SIMPLEX, duplex == 1);  // the public part follows
  EXPECT_EQ(out->oemDev.byEasySetKind, 1);
  EXPECT_EQ(std::u16string(out->oemDev.szEasySetName), u"Two sided");

  // Reopened with those settings the favourite is selected again; a change
  // on the page turns the area to the untitled item with Save enabled.
  auto again = std::make_unique<DocDMode>();
  std::u16string reopened;
  session.Run(
      S::kBasics, again.get(),
      [&](HWND sheet, HWND page) {
        reopened = ComboText(page);
        ASSERT_TRUE(vx::ui::Type(GetDlgItem(page, kCopies), u"3"));
        afterChange = ComboText(page);
        saveAfterChange = S::Enabled(page, kSave);
        vx::ui::Press(IDOK)(sheet);
      },
      out.get());
  EXPECT_EQ(reopened, u"Two sided");
  EXPECT_EQ(afterChange, u"Untitled");
  EXPECT_TRUE(saveAfterChange);
  EXPECT_EQ(again->oemDev.byEasySetKind, 3);

  // Settings an application changed behind the sheet's back (one sided
  // again in the public part) open with none.
  auto changed = std::make_unique<DocDMode>(*out);
  changed->dmPublic.dmDuplex = DMDUP_SIMPLEX;
  auto third = std::make_unique<DocDMode>();
  std::u16string shown;
  session.Run(S::kBasics, third.get(), [&](HWND, HWND page) { shown = ComboText(page); }, changed.get());
  EXPECT_EQ(shown, u"Untitled");
}

// A favourite's paper that the sheet adds to the model's list (the custom
// size, a custom paper the printer has registered) is the favourite's own:
// choosing it keeps the paper, with no word of fitting it to the printer.
TEST_F(EasySetAreaSheet, AChosenFavouriteKeepsTheSheetsOwnPaper) {
  DocSheetSession session;
  ASSERT_TRUE(session.ready());
  // A custom paper the printer has registered (its own id, 512 to 521).
  CustomPaperData registered{};
  registered.nCount = 1;
  CustomPaperEntry& flyer = registered.entries[0];
  memcpy(flyer.szPaperName, u"Flyer", 5 * sizeof(char16_t));
  flyer.nWidth = 200000, flyer.nLength = 250000;
  flyer.nImageLeft = flyer.nImageTop = 4200;
  flyer.nImageRight = flyer.nWidth - 4200, flyer.nImageBottom = flyer.nLength - 4200;
  flyer.nPaperId = 512;
  ASSERT_EQ(CustomPaper_Write(session.printer(), &registered), 1);
  const struct {
    const char16_t* name;
    int16_t paper;
  } papers[] = {{u"Custom size", 256}, {u"Flyer paper", 512}};
  RestoreItems paperToo{};
  paperToo.item[kRestorePaperSize] = 1;
  for (const auto& p : papers) {
    SCOPED_TRACE(vx::ToUtf8(p.name));
    StoreFavourite(session, p.name, [&](OEMDEV& dev) {
      dev.nPaperSize = p.paper;
      dev.sizInUserDefPaperMM = {2000, 2800};
    }, paperToo);
    auto out = std::make_unique<DocDMode>();
    session.Run(S::kBasics, out.get(), [&](HWND sheet, HWND page) {
      const int at = S::FindItem(page, kCombo, p.name);
      ASSERT_GE(at, 0);
      ASSERT_TRUE(vx::ui::Pick(GetDlgItem(page, kCombo), at));
      EXPECT_EQ(ComboText(page), p.name);
      vx::ui::Press(IDOK)(sheet);
    });
    EXPECT_EQ(out->oemDev.nPaperSize, p.paper);
    EXPECT_EQ(std::u16string(out->oemDev.szEasySetName), p.name);
  }
  // A custom paper the printer no longer has is not the favourite's to
  // keep: chosen, the paper takes the model's own, and the user is told.
  StoreFavourite(session, u"Gone paper", [](OEMDEV& dev) { dev.nPaperSize = 519; }, paperToo);
  const size_t boxes = vx::ui::MessageBoxes().size();
  auto out = std::make_unique<DocDMode>();
  session.Run(S::kBasics, out.get(), [&](HWND sheet, HWND page) {
    const int at = S::FindItem(page, kCombo, u"Gone paper");
    ASSERT_GE(at, 0);
    ASSERT_TRUE(vx::ui::Pick(GetDlgItem(page, kCombo), at));
    vx::ui::Press(IDOK)(sheet);
  });
  EXPECT_EQ(out->oemDev.nPaperSize, session.Defaults()->oemDev.nPaperSize);
  EXPECT_GT(vx::ui::MessageBoxes().size(), boxes);
}

}  // namespace
