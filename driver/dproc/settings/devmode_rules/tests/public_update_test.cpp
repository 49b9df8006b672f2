// The public DEVMODE fields written from the private part: colour, duplex
// and the whole update (device name, form name, flags, TrueType option).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "devmode_rules/public_update.h"
#include "paper_lists/public_paper.h"
#include "temp_sysroot.h"

namespace {

// The current context with a capability record of the test's own.
class PublicFields : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both the current context and the static context's capability record are replaced, so both
    // are saved. The duplex rule reads its record through Ctx_Current(), which is why setting
    // devCap alone isn't enough.
    saved_ = Ctx_Current();
    ctx_ = Ctx_Static();
    savedCap_ = ctx_->devCap;
    ctx_->devCap = &cap_;
    Ctx_SetCurrent(ctx_);
    cap_.nCapSelectColorUI = 1;
    papers_.resize(2);
    DevCapPaperSize& a4 = papers_[0];
    a4.h.dwSize = sizeof a4;
    strcpy(a4.h.szKeyword, "A4");
    a4.h.nValue = 9;
    // Copies the 17 characters without a terminator; the zeros from resize() end the string.
    memcpy(a4.szDisplay, u"A4 (210 x 297 mm)", 17 * sizeof(char16_t));
    a4.nPaperWidth = 2100;
    a4.nPaperLength = 2970;
    // The record holds a bare pointer into the vector, which must not grow after this.
    cap_.pPaperSize = papers_.data();
    priv_->nOrientation = 1;
    priv_->nBinding = 0;  // long edge
  }
  void TearDown() override {
    // The static context lives on after the fixture, so its pointer to cap_ has to go before cap_
    // is destroyed.
    ctx_->devCap = savedCap_;
    Ctx_SetCurrent(saved_);
  }

  vx::test::TempSysRoot root_;
  ModelContext* saved_ = nullptr;
  ModelContext* ctx_ = nullptr;
  CmnDevCap* savedCap_ = nullptr;
  CmnDevCap cap_{};
  std::vector<DevCapPaperSize> papers_;
  // Value-initialised, so fields that a test doesn't set are zero.
  std::unique_ptr<OEMDEV> priv_ = std::make_unique<OEMDEV>();
};

TEST_F(PublicFields, ColourFollowsTheModelsColourSetting) {
  // The black and white rows with dmColor 3 also need both UI types that DevMode_SetPublicColor
  // asks about to be disabled. The row with the choice disabled keeps nColorMode 1 and still
  // expects colour, since the private part counts only when the model offers the choice.
  struct Case {
    const char* what;
    bool withCap;
    uint8_t dmColor;  // 1 other, 2 monochrome, 3 colour chosen in the UI
    int32_t selectColorUI;
    bool withPriv;
    int16_t colourMode;
    short expected;
  } cases[] = {
      {"monochrome model", true, 2, 1, true, 2, DMCOLOR_MONOCHROME},
      {"monochrome model, no private part", true, 2, 1, false, 0, DMCOLOR_MONOCHROME},
      {"chosen in the UI: black and white", true, 3, 1, true, 1, DMCOLOR_MONOCHROME},
      {"chosen in the UI: radio buttons, black and white", true, 3, 2, true, 1, DMCOLOR_MONOCHROME},
      {"chosen in the UI: colour", true, 3, 1, true, 2, DMCOLOR_COLOR},
      {"chosen in the UI: auto", true, 3, 1, true, 0, DMCOLOR_COLOR},
      {"colour choice disabled", true, 3, 0, true, 1, DMCOLOR_COLOR},
      {"chosen in the UI, no private part", true, 3, 1, false, 0, DMCOLOR_COLOR},
      {"other colour setting", true, 1, 1, true, 1, DMCOLOR_COLOR},
      {"no capability record", false, 0, 0, true, 1, DMCOLOR_COLOR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cap_.byDevInfo_dmColor = c.dmColor;
    cap_.nCapSelectColorUI = c.selectColorUI;
    priv_->nColorMode = c.colourMode;
    DEVMODEW dm{};
    // 77 is neither colour constant, so a path that forgot to write the field would show.
    dm.dmColor = 77;
    DevMode_SetPublicColor(c.withCap ? &cap_ : nullptr, &dm, c.withPriv ? priv_.get() : nullptr);
    EXPECT_EQ(dm.dmColor, c.expected);
  }
  DevMode_SetPublicColor(&cap_, nullptr, priv_.get());  // nothing to write
}

TEST_F(PublicFields, DuplexFromTheBindingAndTheSpreadsheetRule) {
  // The rule tests only whether this pointer is null, so an empty record is enough.
  const auto model = std::make_unique<OEMDEV>();
  // The private duplex value is picked to disagree with the spreadsheet rule. Host 14 has value 2
  // with long edge binding, which would otherwise give vertical, and still ends one-sided; host 13
  // has value 1, which would otherwise give one-sided, and keeps vertical. The two "neither" rows
  // differ in the four-edge flag: with it the old value is replaced by one-sided, without it the
  // old value stays.
  struct Case {
    const char* what;
    int excel;
    bool withModel;
    DWORD hostVersion;
    int32_t fourBind;
    int16_t duplex;
    int32_t musen;
    int16_t binding;
    short before;
    short expected;
  } cases[] = {
      // The spreadsheet rule decides alone: newer hosts print one-sided.
      {"spreadsheet host 14", 1, true, 14, 0, 2, 0, 0, DMDUP_VERTICAL, DMDUP_SIMPLEX},
      {"spreadsheet host 14, already one-sided", 1, true, 14, 0, 2, 0, 0, DMDUP_SIMPLEX, DMDUP_SIMPLEX},
      {"spreadsheet host 13 keeps the value", 1, true, 13, 0, 1, 0, 0, DMDUP_VERTICAL, DMDUP_VERTICAL},
      {"spreadsheet host 13, four-edge binding not applied", 1, true, 13, 1, 1, 0, 0, DMDUP_HORIZONTAL,
       DMDUP_HORIZONTAL},
      {"spreadsheet rule without the model default", 1, false, 14, 0, 1, 0, 0, DMDUP_VERTICAL, DMDUP_SIMPLEX},
      // Four-edge binding: always one of the three values.
      {"4Bind long edge", 0, true, 0, 1, 2, 0, 0, DMDUP_SIMPLEX, DMDUP_VERTICAL},
      {"4Bind short edge", 0, true, 0, 1, 2, 0, 4, DMDUP_SIMPLEX, DMDUP_HORIZONTAL},
      {"4Bind booklet", 0, true, 0, 1, 3, 0, 4, DMDUP_SIMPLEX, DMDUP_VERTICAL},
      {"4Bind one-sided", 0, true, 0, 1, 1, 0, 0, DMDUP_VERTICAL, DMDUP_SIMPLEX},
      {"4Bind neither", 0, true, 0, 1, 0, 0, 0, DMDUP_VERTICAL, DMDUP_SIMPLEX},
      // Other bindings.
      {"one-sided", 0, true, 0, 0, 1, 1, 0, DMDUP_VERTICAL, DMDUP_SIMPLEX},
      {"booklet", 0, true, 0, 0, 3, 0, 4, DMDUP_SIMPLEX, DMDUP_VERTICAL},
      {"perfect binding", 0, true, 0, 0, 4, 0, 4, DMDUP_SIMPLEX, DMDUP_VERTICAL},
      {"binding without stapling", 0, true, 0, 0, 0, 1, 4, DMDUP_SIMPLEX, DMDUP_VERTICAL},
      {"long edge", 0, true, 0, 0, 2, 0, 0, DMDUP_SIMPLEX, DMDUP_VERTICAL},
      {"short edge", 0, true, 0, 0, 2, 0, 4, DMDUP_SIMPLEX, DMDUP_HORIZONTAL},
      {"neither keeps the value", 0, true, 0, 0, 0, 0, 0, DMDUP_HORIZONTAL, DMDUP_HORIZONTAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cap_.bCapBindingEdge = c.fourBind;
    priv_->dwHostMajorVersion = c.hostVersion;
    priv_->nDuplex = c.duplex;
    priv_->bMusenToji = c.musen;
    priv_->nBinding = c.binding;
    DEVMODEW dm{};
    // The starting value matters twice: some rows expect it to survive, and the return value
    // reports a difference from it. Host 14 on a page that is already one-sided therefore returns
    // 0.
    dm.dmDuplex = c.before;
    EXPECT_EQ(DevMode_SetPublicDuplex(&dm, priv_.get(), c.excel, c.withModel ? model.get() : nullptr),
              c.expected != c.before ? 1 : 0);
    EXPECT_EQ(dm.dmDuplex, c.expected);
  }
  EXPECT_EQ(DevMode_SetPublicDuplex(nullptr, priv_.get(), 0, nullptr), 0);
}

TEST_F(PublicFields, UpdateWritesTheFieldsAndTheFormName) {
  priv_->nPaperSize = 9;
  priv_->sizPaper.cx = 2100;
  priv_->sizPaper.cy = 2970;
  // Landscape doesn't swap the public size: the checks below still expect width 2100 and length
  // 2970.
  priv_->nOrientation = 2;
  priv_->nCopies = 3;
  priv_->nDefaultSource = 7;
  priv_->nResoH = 600;
  priv_->nResoV = 1200;
  // A negative 16-bit value shows how it is widened: -2 must arrive as 0xFFFFFFFE, not as
  // 0x0000FFFE.
  priv_->nMediaType = -2;
  priv_->ColorICM.nMethod = 1;
  priv_->ColorICM.nIntent = 2;
  priv_->nDuplex = 1;
  // Makes the model monochrome, so dmColor is expected to be monochrome whatever the private
  // colour mode.
  cap_.byDevInfo_dmColor = 2;
  struct Case {
    const char* what;
    int32_t paper;
    int16_t ttFont;
    const char16_t* form;  // null: no form name
    short ttOption;
  } cases[] = {
      {"model paper, TrueType as device fonts", 9, 0, u"A4 (210 x 297 mm)", DMTT_SUBDEV},
      {"unknown paper, TrueType downloaded", 77, 1, nullptr, DMTT_DOWNLOAD},
      {"TrueType as graphics keeps the option", 9, 2, u"A4 (210 x 297 mm)", DMTT_BITMAP},
  };
  // A printer name the spooler does not know, longer than the field.
  const char16_t* name = u"A printer name of more than thirty-one characters";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    priv_->nPaperSize = c.paper;
    priv_->nTTFont = c.ttFont;
    DEVMODEW dm{};
    // The form name flag is set beforehand, so the unknown paper must actively remove it, while
    // the orientation flag has to survive.
    dm.dmFields = DM_FORMNAME | DM_ORIENTATION;
    // Matches what the graphics row expects, since that row must leave the option alone; the other
    // two rows must overwrite it.
    dm.dmTTOption = DMTT_BITMAP;
    dm.dmCollate = 5;
    dm.dmDuplex = DMDUP_VERTICAL;
    // Leaves an old name behind, so the row without a form name proves that the field is cleared
    // and not merely unflagged.
    memcpy(dm.dmFormName, u"Stale form", 10 * sizeof(char16_t));
    DevMode_UpdatePublic(&dm, priv_.get(), nullptr, 0, name);
    // dmDeviceName has 32 characters, so a longer name is cut to 31 and the terminator.
    EXPECT_EQ(std::u16string(dm.dmDeviceName), std::u16string(name, 31));
    EXPECT_EQ(dm.dmOrientation, 2);
    EXPECT_EQ(dm.dmPaperSize, c.paper);
    EXPECT_EQ(dm.dmPaperWidth, 2100);
    EXPECT_EQ(dm.dmPaperLength, 2970);
    EXPECT_EQ(dm.dmCopies, 3);
    EXPECT_EQ(dm.dmDefaultSource, 7);
    EXPECT_EQ(dm.dmPrintQuality, 600);
    EXPECT_EQ(dm.dmYResolution, 1200);
    EXPECT_EQ(dm.dmColor, DMCOLOR_MONOCHROME);
    EXPECT_EQ(dm.dmDuplex, DMDUP_SIMPLEX);
    EXPECT_EQ(dm.dmMediaType, 0xFFFFFFFEu) << "sign-extended";
    EXPECT_EQ(dm.dmICMMethod, 1u);
    EXPECT_EQ(dm.dmICMIntent, 2u);
    EXPECT_EQ(dm.dmTTOption, c.ttOption);
    EXPECT_EQ(dm.dmCollate, 5) << "only the flag is added";
    const DWORD form = c.form ? DWORD(DM_FORMNAME) : 0;
    // An exact comparison: collate is the one flag added, and a further flag would fail the test.
    EXPECT_EQ(dm.dmFields, DM_ORIENTATION | DM_COLLATE | form);
    if (c.form) {
      EXPECT_EQ(std::u16string(dm.dmFormName), c.form);
    } else {
      // Compares the whole field, so characters left behind an early terminator would be noticed
      // too.
      const DEVMODEW zero{};
      EXPECT_EQ(memcmp(dm.dmFormName, zero.dmFormName, sizeof zero.dmFormName), 0);
    }
  }
  DevMode_UpdatePublic(nullptr, priv_.get(), nullptr, 0, nullptr);  // nothing to write
}

}  // namespace
