// Owner-drawn option items and hint-icon buttons from synthetic
// DRAWITEMSTRUCTs on a bitmap.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstring>
#include <memory>
#include <string>

#include "popup_draw/popup_draw.h"
#include "temp_sysroot.h"
#include "vx/ui_script.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
// The height also serves as the side of the icon square: a text that follows the square begins at
// 20 + 4 = 24 or a little later.
constexpr int kWidth = 200, kHeight = 20;

// The system colours set here differ from each other and from the white of Clear, so the colour of
// a pixel tells whether background, text or nothing was painted there.
class PopupDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::make_unique<vx::test::TempSysRoot>();
    vx::ui::SetSysColorSetting(COLOR_WINDOW, RGB(240, 240, 200));
    vx::ui::SetSysColorSetting(COLOR_WINDOWTEXT, RGB(10, 20, 30));
    HDC screen = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen);
    bmp_ = CreateCompatibleBitmap(screen, kWidth, kHeight);
    old_ = SelectObject(dc_, bmp_);
    ReleaseDC(nullptr, screen);
  }
  void TearDown() override {
    // The first bitmap goes back before the delete, since GDI does not delete a bitmap while it is
    // selected into a device context.
    SelectObject(dc_, old_);
    DeleteObject(bmp_);
    DeleteDC(dc_);
    root_.reset();
  }
  void Clear() {
    RECT all{0, 0, kWidth, kHeight};
    HBRUSH white = CreateSolidBrush(kWhite);
    FillRect(dc_, &all, white);
    DeleteObject(white);
  }
  // The leftmost column holding a pixel of `colour` away from the border.
  int FirstColumnOf(COLORREF colour) {
    // Columns form the outer loop, so the first hit is the leftmost one. The outermost pixels are
    // left out to keep a focus rectangle from counting as text.
    for (int x = 1; x < kWidth - 1; ++x)
      for (int y = 1; y < kHeight - 1; ++y)
        if (GetPixel(dc_, x, y) == colour) return x;
    return -1;
  }
  // Looks at the top and bottom rows only. A background fill changes them as much as a focus
  // rectangle does, so the result alone does not tell the two apart.
  bool BorderTouched() {
    for (int x = 0; x < kWidth; ++x)
      if (GetPixel(dc_, x, 0) != kWhite || GetPixel(dc_, x, kHeight - 1) != kWhite) return true;
    return false;
  }
  std::unique_ptr<vx::test::TempSysRoot> root_;
  HDC dc_ = nullptr;
  HBITMAP bmp_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

OptionEntryHead Option(const char16_t *text, DWORD mark) {
  OptionEntryHead e{};
  e.dwSize = 144;
  strcpy(e.szKeyword, "Opt");
  e.dwMark = mark;
  e.dwIcon = 32515;
  std::u16string t(text);
  // The size is in bytes and takes in the terminator: "MMMM" copies (4 + 1) * 2 = 10 bytes. The
  // text has to fit szDisplay, as nothing here checks it.
  memcpy(e.szDisplay, t.c_str(), (t.size() + 1) * 2);
  return e;
}

TEST_F(PopupDraw, ItemsByActionAndState) {
  const OptionEntryHead plain = Option(u"MMMM", 0);
  const OptionEntryHead marked = Option(u"MMMM", 1);
  const COLORREF window = GetSysColor(COLOR_WINDOW), text = GetSysColor(COLOR_WINDOWTEXT);
  struct Case {
    const char *what;
    UINT id;
    UINT action;
    UINT state;
    const OptionEntryHead *entry;
    bool background;   // the window colour fills the item
    // The range is half open, from textFrom up to but not including textTo: 24 to 27 after the
    // icon square, 4 to 7 without it. The slack allows for the blank pixels at the left of the
    // glyph.
    int textFrom, textTo;  // where the text begins (-1: no text)
    bool focus;
  } cases[] = {
      {"empty combo box", UINT(-1), ODA_DRAWENTIRE, ODS_FOCUS, &plain, false, -1, -1, true},
      {"list item", 0, ODA_DRAWENTIRE, 0, &plain, true, kHeight + 4, kHeight + 8, false},
      {"selection field", 0, ODA_DRAWENTIRE, ODS_COMBOBOXEDIT, &plain, true, 4, 8, false},
      {"marked selection field", 0, ODA_DRAWENTIRE, ODS_COMBOBOXEDIT, &marked, true, kHeight + 4, kHeight + 8, false},
      {"focus change only", 0, ODA_FOCUS, ODS_FOCUS, &plain, false, -1, -1, true},
      {"no entry", 0, ODA_DRAWENTIRE, 0, nullptr, true, -1, -1, false},
  };
  for (const Case &c : cases) {
    Clear();
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_COMBOBOX;
    item.itemID = c.id;
    item.itemAction = c.action;
    item.itemState = c.state;
    item.hDC = dc_;
    item.rcItem = {0, 0, kWidth, kHeight};
    item.itemData = reinterpret_cast<ULONG_PTR>(c.entry);
    Popup_DrawOwnerItem(nullptr, &item);
    // The sample point (195, 10) lies right of the short text and inside the border, so only the
    // background fill can give it the window colour.
    EXPECT_EQ(GetPixel(dc_, kWidth - 5, kHeight / 2) == window, c.background) << c.what;
    const int first = FirstColumnOf(text);
    if (c.textFrom < 0) {
      EXPECT_EQ(first, -1) << c.what;
    } else {
      EXPECT_GE(first, c.textFrom) << c.what;
      EXPECT_LT(first, c.textTo) << c.what;
    }
    EXPECT_EQ(BorderTouched(), c.focus || (c.background)) << c.what;
  }
}

TEST_F(PopupDraw, MarkedEntriesShowTheirIconInTheItemSquare) {
  Clear();
  const OptionEntryHead marked = Option(u"M", 1);
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_COMBOBOX;
  item.itemAction = ODA_DRAWENTIRE;
  item.hDC = dc_;
  item.rcItem = {0, 0, kWidth, kHeight};
  item.itemData = reinterpret_cast<ULONG_PTR>(&marked);
  ColorAdj_DrawComboItem(nullptr, &item);
  const COLORREF window = GetSysColor(COLOR_WINDOW);
  int inked = 0;
  // Counts the pixels in the 20 by 20 square at the left that differ from the background. The text
  // of a marked entry starts right of the square, so what is counted comes from the icon.
  for (int x = 0; x < kHeight; ++x)
    for (int y = 0; y < kHeight; ++y) inked += GetPixel(dc_, x, y) != window;
  EXPECT_GT(inked, 10);
}

TEST_F(PopupDraw, HintIconOfAMissingControlAnswers0) {
  DRAWITEMSTRUCT item{};
  item.CtlID = 1500;
  item.hDC = dc_;
  // A null dialog has no control 1500, while the second call stops at the check for a null item.
  EXPECT_EQ(Popup_PlaceHintIcon(nullptr, &item), 0);
  EXPECT_EQ(Popup_PlaceHintIcon(nullptr, nullptr), 0);
}

}  // namespace
