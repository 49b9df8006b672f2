// The three option painters, from synthetic DRAWITEMSTRUCTs on a recorded
// device context with the built image module: which pictures, icons and
// texts each draws for each item state.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialog_helpers/option_painters.h"
#include "temp_sysroot.h"
#include "text_blocks/text_block.h"
#include "vx/gdi_surface.h"
#include "windows.h"

namespace {

// Builds a list entry as the painters read it from the item data. A mark other than 0 makes the
// icon a candidate for drawing. The display text is copied with its terminator and without a
// length check, so test texts must be short.
OptionEntryHead Entry(LONG value, DWORD mark, const char16_t* text) {
  OptionEntryHead e{};
  e.dwSize = 144;
  std::strcpy(e.szKeyword, "Opt");
  e.nValue = value;
  e.dwMark = mark;
  e.dwIcon = 32515;
  std::u16string t(text);
  std::memcpy(e.szDisplay, t.c_str(), (t.size() + 1) * sizeof(char16_t));
  return e;
}

// The painters take no image module as an argument, so the fixture loads one and registers it for
// them. They draw into a memory bitmap whose device context records each call, which lets a test
// compare operations instead of pixels.
class OptionPainters : public ::testing::Test {
 protected:
  void SetUp() override {
    images_ = LoadLibraryW(u"VORDEX_R.DLL");
    ASSERT_NE(images_, nullptr);
    Module_SetImageResModule(images_);
    HDC screen = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen);
    bmp_ = CreateCompatibleBitmap(screen, 240, 40);
    old_ = SelectObject(dc_, bmp_);
    ReleaseDC(nullptr, screen);
    rec_ = vx::gdi::StartRecording(dc_);
  }
  void TearDown() override {
    // The registration is withdrawn before the module is unloaded, so that it never names an
    // unloaded module.
    Module_SetImageResModule(nullptr);
    if (images_) FreeLibrary(images_);
    SelectObject(dc_, old_);
    DeleteObject(bmp_);
    DeleteDC(dc_);
  }
  // The recorded calls of one paint, one line each.
  std::vector<std::string> Paint(void (*painter)(HWND, const DRAWITEMSTRUCT*), const OptionEntryHead* entry,
                                 UINT id, UINT action, UINT state) {
    // Drops the calls of the previous paint, as the recorder is shared by all paints of a test.
    rec_->Clear();
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_COMBOBOX;
    item.itemID = id;
    item.itemAction = action;
    item.itemState = state;
    item.hDC = dc_;
    item.rcItem = {0, 0, 240, 32};
    item.itemData = reinterpret_cast<ULONG_PTR>(entry);
    painter(nullptr, &item);
    return rec_->Lines();
  }
  vx::test::TempSysRoot root_;
  HMODULE images_ = nullptr;
  HDC dc_ = nullptr;
  HBITMAP bmp_ = nullptr;
  HGDIOBJ old_ = nullptr;
  std::shared_ptr<vx::gdi::Recorder> rec_;
};

// The calls of a paint reduced to what tells the painters apart: the
// operation and the resource drawn, or the text.
std::string Summary(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) {
    std::string op = l.substr(0, l.find(' '));
    // These calls only select, measure or set up, and would clutter the comparison without telling
    // the painters apart.
    if (op == "SelectObject" || op == "SetTextColor" || op == "SetBkMode" || op == "GetTextExtentPoint32W" ||
        op == "CreateCompatibleDC" || op == "DeleteDC")
      continue;
    std::string item = op;
    // Takes the value between the id mark and the next space, or up to the line's end when no
    // space follows. A DrawIcon line with id=32515 becomes DrawIcon:32515.
    if (auto p = l.find(" id="); p != std::string::npos) item += ":" + l.substr(p + 4, l.find(' ', p + 1) - p - 4);
    // Only the first quoted text of a line is kept.
    if (auto p = l.find('"'); p != std::string::npos) item += ":" + l.substr(p + 1, l.find('"', p + 1) - p - 1);
    out += (out.empty() ? "" : " ") + item;
  }
  return out;
}

// Item id -1 and the focus action leave nothing but the focus rectangle. A mark replaces the
// colour swatch with the icon but does not change a position item. Values without a picture differ
// too: colour 12 falls back to the black swatch 1068, while position 10 draws its text alone.
TEST_F(OptionPainters, WhatEachPainterDrawsByEntryAndAction) {
  const OptionEntryHead red = Entry(2, 0, u"Red"), markedRed = Entry(2, 1, u"Red");
  const OptionEntryHead odd = Entry(12, 0, u"Odd"), centre = Entry(5, 0, u"Centre");
  const OptionEntryHead markedCentre = Entry(5, 1, u"Centre"), beyond = Entry(10, 0, u"Beyond");
  struct Case {
    const char* what;
    void (*painter)(HWND, const DRAWITEMSTRUCT*);
    const OptionEntryHead* entry;
    UINT id, action;
    std::vector<std::string> want;     // in this order
    std::vector<std::string> absent;
  } cases[] = {
      {"plain text", Stamp_DrawOwnerItem, &red, 0, ODA_DRAWENTIRE, {"FillRect", "Red"}, {"DrawIcon", "FocusRect"}},
      {"marked text", Stamp_DrawOwnerItem, &markedRed, 0, ODA_DRAWENTIRE, {"FillRect", "32515", "Red"}, {}},
      {"empty combo", Stamp_DrawOwnerItem, &red, static_cast<UINT>(-1), ODA_DRAWENTIRE, {"DrawFocusRect"},
       {"FillRect", "Red"}},
      {"focus only", Stamp_DrawOwnerItem, &red, 0, ODA_FOCUS, {"DrawFocusRect"}, {"FillRect", "Red"}},
      {"red swatch", Stamp_DrawColorItem, &red, 0, ODA_SELECT, {"FillRect", "1063", "1072", "Red"}, {"32515"}},
      {"value outside 1-7 is black", Stamp_DrawColorItem, &odd, 0, ODA_DRAWENTIRE, {"1063", "1068", "Odd"}, {}},
      {"marked colour shows the icon", Stamp_DrawColorItem, &markedRed, 0, ODA_DRAWENTIRE, {"32515", "Red"},
       {"1063", "1072"}},
      {"centre picture", Stamp_DrawPositionItem, &centre, 0, ODA_DRAWENTIRE, {"1065", "1064", "Centre"}, {"32515"}},
      {"marked position keeps its picture", Stamp_DrawPositionItem, &markedCentre, 0, ODA_DRAWENTIRE,
       {"1065", "1064", "Centre"}, {"32515"}},
      {"position beyond the strip", Stamp_DrawPositionItem, &beyond, 0, ODA_DRAWENTIRE, {"Beyond"},
       {"1064", "1065"}},
  };
  for (const Case& c : cases) {
    const std::string s = Summary(Paint(c.painter, c.entry, c.id, c.action, 0));
    // The search goes on behind the last match, so the wanted items must appear in the order
    // given. An item that is not found leaves the position alone, and the later ones are still
    // checked.
    size_t at = 0;
    for (const std::string& w : c.want) {
      const size_t p = s.find(w, at);
      EXPECT_NE(p, std::string::npos) << c.what << ": " << w << " in " << s;
      if (p != std::string::npos) at = p + w.size();
    }
    // Unwanted items are looked for in the whole summary, wherever they might stand.
    for (const std::string& a : c.absent) EXPECT_EQ(s.find(a), std::string::npos) << c.what << ": " << a << " in " << s;
  }
}

TEST(OptionPainterTables, SwatchesAndPositionCells) {
  // The index is the entry's value. Values 0 and 8 lie just outside the range 1 to 7 and get 1068,
  // the same swatch as value 1.
  const int swatches[] = {1068, 1068, 1072, 1070, 1067, 1073, 1071, 1069, 1068};
  for (LONG v = 0; v <= 8; ++v) EXPECT_EQ(Stamp_SwatchBitmapOf(v), swatches[v]) << v;
  EXPECT_EQ(Stamp_SwatchBitmapOf(-1), 1068);
  // Each position takes two cells, so 1 starts at cell 0, 5 at 8 and 9 at 16.
  for (LONG v = 1; v <= 9; ++v) EXPECT_EQ(Stamp_PositionCellOf(v), 2 * v - 2);
  // Anything outside 1 to 9 gives -1. The largest value would overflow if it were doubled before
  // the range is tested.
  for (LONG v : {0L, 10L, -3L, 0x7FFFFFFFL}) EXPECT_EQ(Stamp_PositionCellOf(v), -1) << v;
}

}  // namespace
