// Control, text, list, point and owner-draw helpers on windows of the
// headless window manager.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "context/ctx_heap.h"
#include "context/instances.h"
#include "context/model_context.h"
#include "dialog_helpers/dialog_helpers.h"
#include "lookup_misses/lookup_misses.h"
#include "temp_sysroot.h"
#include "vx/ui_script.h"

namespace {

// Each test gets its own system root and a visible 400 by 300 popup at screen position (100, 50).
// The root is made before the window and dropped after it. Destroying the popup also destroys the
// children, so tests never free the controls they make.
class Dialog : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::make_unique<vx::test::TempSysRoot>();
    InitCommonControls();
    dialog_ = CreateWindowExW(0, u"STATIC", u"Old title", WS_POPUP | WS_VISIBLE, 100, 50, 400, 300, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(dialog_, nullptr);
  }
  void TearDown() override {
    DestroyWindow(dialog_);
    root_.reset();
  }
  // The rectangle holds edges in the dialog's client coordinates, while CreateWindowExW wants a
  // size, hence the subtractions. For a child window the menu argument carries the control id,
  // which is what the id-based helpers look up.
  HWND Child(int id, const char16_t* cls = u"BUTTON", bool visible = true, RECT r = {10, 10, 60, 30}) {
    return CreateWindowExW(0, cls, u"", WS_CHILD | (visible ? WS_VISIBLE : 0), r.left, r.top, r.right - r.left,
                           r.bottom - r.top, dialog_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr,
                           nullptr);
  }
  std::u16string Text(HWND w) {
    WCHAR t[128] = {};
    GetWindowTextW(w, t, 128);
    return t;
  }
  std::unique_ptr<vx::test::TempSysRoot> root_;
  HWND dialog_ = nullptr;
};

// Showing also enables and hiding also disables, while enabling a hidden control must not leave it
// reachable. Control 2 is created enabled, so finding it disabled after a request to enable it
// proves that the helper turned it off itself.
TEST_F(Dialog, ShowAndEnableKeepHiddenControlsHidden) {
  HWND shown = Child(1), hidden = Child(2, u"BUTTON", false);
  Dlg_EnableItem(dialog_, 1, 1);
  Dlg_EnableItem(dialog_, 2, 1);
  EXPECT_TRUE(IsWindowVisible(shown));
  EXPECT_TRUE(IsWindowEnabled(shown));
  EXPECT_FALSE(IsWindowVisible(hidden));
  EXPECT_FALSE(IsWindowEnabled(hidden));
  Dlg_EnableItem(dialog_, 1, 0);
  EXPECT_FALSE(IsWindowEnabled(shown));
  EXPECT_EQ(Dlg_ShowItem(dialog_, 2, 1), 1);
  EXPECT_TRUE(IsWindowVisible(hidden));
  EXPECT_TRUE(IsWindowEnabled(hidden));
  EXPECT_EQ(Dlg_ShowItem(dialog_, 1, 0), 1);
  EXPECT_FALSE(IsWindowVisible(shown));
  EXPECT_FALSE(IsWindowEnabled(shown));
  // The result tells whether the control exists: 1 for ids 1 and 2 above, 0 for id 99, which was
  // never made.
  EXPECT_EQ(Dlg_ShowItem(dialog_, 99, 1), 0);
  Cmn_EnableWindowIfVisible(nullptr, 1);  // no window: nothing
}

// Fills a zeroed record with at most 31 key characters, 15 ids and 63 text characters. Shorter
// input therefore ends in zeros, and an empty id list leaves a first id of 0, which the table
// walkers treat as the end.
ControlTextRecord Rec(const char* key, const char16_t* text, std::vector<int32_t> ids) {
  ControlTextRecord r{};
  strncpy(r.key, key, 31);
  for (size_t i = 0; i < ids.size() && i < 15; ++i) r.controls[i] = ids[i];
  for (size_t i = 0; text[i] && i < 63; ++i) r.text[i] = text[i];
  return r;
}

// Six records aim at control 1130 and only the first may win. Were the other view records written
// too, the control would end up with the last one, Quality. The -1 in front of 1201 is an id to
// pass over, not the end of the id list.
TEST_F(Dialog, ControlTextsSkipTheViewTextsAndStopAtTheEnd) {
  HWND view = Child(1130), info = Child(1201), ok = Child(1), other = Child(5);
  SetWindowTextW(other, u"keep");
  std::vector<ControlTextRecord> table = {
      Rec("ViewPrinter", u"Printer", {1130}), Rec("ViewPaper", u"Paper", {1130}), Rec("ViewCover", u"Cover", {1130}),
      Rec("ViewOverlay", u"Overlay", {1130}), Rec("ViewWatermark", u"Wmk", {1130}),
      Rec("ViewQuality", u"Quality", {1130}), Rec("PrinterInfo", u"Info", {-1, 1201}),
      Rec("Empty", u"", {5}),  // no text: the control keeps its own
      Rec("OK", u"OK", {1}),
      Rec("", u"After the end", {5}),  // an empty name ends the table
      Rec("Later", u"Never", {5}),
  };
  EXPECT_EQ(Dlg_SetControlTexts(dialog_, table.data()), 1);
  EXPECT_EQ(Text(view), u"Printer");
  EXPECT_EQ(Text(info), u"Info");
  EXPECT_EQ(Text(ok), u"OK");
  EXPECT_EQ(Text(other), u"keep");
  // A first control id of 0 ends a table too.
  std::vector<ControlTextRecord> zeroEnd = {Rec("A", u"A text", {5}), Rec("B", u"B text", {}), Rec("C", u"C", {1})};
  // The control is set to a lower-case text first, so that a write from record C, which stands
  // behind the end, would show as C.
  SetWindowTextW(ok, u"ok");
  Dlg_SetControlTexts(dialog_, zeroEnd.data());
  EXPECT_EQ(Text(other), u"A text");
  EXPECT_EQ(Text(ok), u"ok");
  // The dialog form titles the window from record 0 and skips nothing.
  Dlg_SetDialogTexts(dialog_, table.data());
  // Record 0 supplies the title here, in addition to the control texts.
  EXPECT_EQ(Text(dialog_), u"Printer");
  // All six records of control 1130 are written in table order this time, so the last one stays.
  EXPECT_EQ(Text(view), u"Quality");
}

// A record the model left empty keeps the control's own wording and is a
// miss of the node the table was filled from, where the window has one of
// its controls; a record of a control the window lacks is no miss, nor the
// second record of a name, which never takes the model's text.
TEST_F(Dialog, EmptyRecordsOfShownControlsAreMissesOfTheTablesNode) {
  HWND shown = Child(5);
  SetWindowTextW(shown, u"template");
  HWND twice = Child(7);
  // Record 0 counts as a miss through the window title, although control 77 does not exist.
  // Control 5 is named twice: the empty record leaves its wording alone, and the later Given
  // record then replaces it.
  std::vector<ControlTextRecord> table = {Rec("Dlg_Title", u"", {77}), Rec("Shown", u"", {-1, 5}),
                                          Rec("Absent", u"", {6}),     Rec("Given", u"Given", {5}),
                                          Rec("Given", u"", {7}),  // a name's second record: the dialog's own
                                          Rec("", u"", {})};
  // The node name has to be attached to the table before the texts are set, as misses are filed
  // under it during that call.
  Lookup_NameTable(table.data(), "Dlg_Sample");
  // The recorded place is the caller's file and line, so this statement must stay directly above
  // the call. A line put between the two makes the expected number one too small.
  const int line = __LINE__ + 1;
  Dlg_SetDialogTexts(dialog_, table.data());
  // The name goes with the table's address, so it is withdrawn while the vector still exists.
  Lookup_NameTable(table.data(), nullptr);
  EXPECT_EQ(Text(shown), u"Given");
  EXPECT_EQ(Text(dialog_), u"Old title");
  std::set<std::string> keys;
  // Other nodes may have misses of their own in the shared list, so only those of this table's
  // node are compared.
  for (const LookupMiss& m : Lookup_Misses())
    if (m.node == "Dlg_Sample") {
      keys.insert(m.key);
      EXPECT_EQ(m.place, "tests/dialog_helpers_test.cpp:" + std::to_string(line));
    }
  EXPECT_EQ(keys, (std::set<std::string>{"Dlg_Title", "Shown"}));
  EXPECT_NE(twice, nullptr);
}

// Runs on a private model context, so that the preview text and the list selection can be set
// without touching the one that was current.
TEST_F(Dialog, PageNumberAndNumberTexts) {
  ModelInstanceSlot slot{};
  slot.context = static_cast<ModelContext*>(CtxHeap_Alloc(Ctx_BlockBytes()));
  Ctx_InitDefaults(&slot);
  // The 10 bytes are four characters and the terminator at two bytes each.
  memcpy(slot.context->pageNumberPreviewText, u"%s%n", 10);  // a model text is data, not a format
  ModelContext* previous = Ctx_Current();
  Ctx_SetCurrent(slot.context);
  auto o = std::make_unique<OEMDEV>();
  memset(o.get(), 0, sizeof(OEMDEV));
  o->DateTimePageNo.nPN_StartNum = 7;
  o->DateTimePageNo.nPN_ChapterNum = 2;
  // With start number 7 and chapter 2, format 1 appends the model's preview text after a slash, 2
  // gives the bare number, 3 puts dashes around it and 4 puts the chapter in front. Both 9 and 0
  // give the P form.
  struct Case {
    BYTE format;
    std::u16string text;
  } cases[] = {{1, u"7/%s%n"}, {2, u"7"}, {3, u"-7-"}, {4, u"2-7"}, {9, u"P7"}, {0, u"P7"}};
  for (const Case& c : cases) {
    o->DateTimePageNo.bPN_PageNumFormat = c.format;
    WCHAR out[64];
    Dm_FormatPageNumber(o.get(), out, 64);
    EXPECT_EQ(std::u16string(out), c.text) << int(c.format);
  }
  // Holds two characters and the terminator, so P12345 must come out as P1 and still be
  // terminated.
  WCHAR tiny[3];
  o->DateTimePageNo.bPN_PageNumFormat = 9;
  o->DateTimePageNo.nPN_StartNum = 12345;
  Dm_FormatPageNumber(o.get(), tiny, 3);
  EXPECT_EQ(std::u16string(tiny), u"P1");  // cut to the length given

  HWND label = Child(40, u"STATIC");
  std::vector<ControlTextRecord> table = {Rec("CPE_CP_Density_Light", u"", {41}), Rec("CPE_CP_Density_Dark", u"", {42}),
                                          Rec("CPE_Fmt", u"%d%% %s", {43}), Rec("", u"", {})};
  // The number after the key is the key's length, 20 characters here and 19 for the next. Both
  // records have an empty text, so the label shows the number alone: 2 in this call, +2 in the
  // next, which differs in key and in last argument.
  Dlg_SetNumberText(dialog_, nullptr, "CPE_CP_Density_Light", 20, table.data(), 2, 40, 1);
  EXPECT_EQ(Text(label), u"2");
  Dlg_SetNumberText(dialog_, nullptr, "CPE_CP_Density_Dark", 19, table.data(), 2, 40, 0);
  EXPECT_EQ(Text(label), u"+2");
  // Only the number is put into the text: %d becomes 5 and %% becomes a single percent sign, while
  // %s stays as it is because no string goes with it.
  Dlg_SetNumberText(dialog_, nullptr, "CPE_Fmt", 7, table.data(), 5, 40, 0);
  EXPECT_EQ(Text(label), u"5% %s");
  SetWindowTextW(label, u"same");
  // A key that the table lacks leaves the label untouched instead of clearing it.
  Dlg_SetNumberText(dialog_, nullptr, "CPE_Missing", 11, table.data(), 5, 40, 0);
  EXPECT_EQ(Text(label), u"same");

  // The row comes from the context's listSelection, not from the list box, whose own selection is
  // never set here. With -1, or with 5 in a list of one row, the answer is 0; row 0 gives its item
  // data, 1234.
  slot.context->listSelection = -1;
  HWND list = Child(1547, u"LISTBOX");
  EXPECT_EQ(Dlg_GetListSelectionData(dialog_), 0);
  SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"A"));
  SendMessageW(list, LB_SETITEMDATA, 0, 1234);
  slot.context->listSelection = 0;
  EXPECT_EQ(Dlg_GetListSelectionData(dialog_), 1234);
  slot.context->listSelection = 5;
  EXPECT_EQ(Dlg_GetListSelectionData(dialog_), 0);

  // The previous context becomes current again before this one is released, so the current pointer
  // never refers to freed memory. Ctx_Release works on the slot and needs the block, which is
  // therefore freed last.
  Ctx_SetCurrent(previous);
  Ctx_Release(&slot);
  CtxHeap_Free(slot.context);
}

// A list row is tied to an option through its item data, which equals the entry's head.value. Both
// vectors keep one zeroed element behind the filled ones.
TEST_F(Dialog, DeviceOptionSelections) {
  std::vector<DeviceOptionValue> values(3);
  strcpy(values[0].head.keyword, "DevUserAuthentic_Ena");
  strcpy(values[1].head.keyword, "DevUserAuthentic_Dis");
  std::vector<DeviceOptionEntry> table(4);
  strcpy(table[0].head.keyword, "DevPublicUser");
  table[0].head.value = 10;
  // The lower-case spelling is deliberate: row 1, with data 11, must still count as the
  // authentication option.
  strcpy(table[1].head.keyword, "devuserauthentication");
  table[1].head.value = 11;
  strcpy(table[2].head.keyword, "DevUserAuthentication");
  table[2].head.value = 12;
  table[2].list = reinterpret_cast<OptionRecord*>(values.data());
  HWND list = Child(1078, u"LISTBOX");
  for (int v : {10, 11, 99}) {
    LRESULT i = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"x"));
    SendMessageW(list, LB_SETITEMDATA, i, v);
  }
  EXPECT_EQ(Dlg_IsAuthOptionSelected(dialog_, table.data()), 0);  // nothing selected
  // Row 0 holds value 10, the public user, and row 1 holds 11, the authentication option. Row 2
  // holds 99, which is in no entry, so both questions are answered with 0.
  struct Case {
    int index, auth, publicUser;
  } cases[] = {{0, 0, 1}, {1, 1, 0}, {2, 0, 0}};
  for (const Case& c : cases) {
    SendMessageW(list, LB_SETCURSEL, c.index, 0);
    EXPECT_EQ(Dlg_IsAuthOptionSelected(dialog_, table.data()), c.auth) << c.index;
    EXPECT_EQ(Dlg_IsPublicUserSelected(dialog_, table.data()), c.publicUser) << c.index;
  }
  auto d = std::make_unique<DevOption>();
  memset(d.get(), 0, sizeof(DevOption));
  // The choice array is indexed by the option's place in the table, and the choice then indexes
  // that option's value list. Entry 2 with choice 1 reaches DevUserAuthentic_Dis, so the answer is
  // 1; choice 0 reaches the Ena value and gives 0.
  d->nOptionChoice[2] = 1;
  EXPECT_EQ(Ctx_IsUserAuthDisabled(d.get(), table.data()), 1);
  d->nOptionChoice[2] = 0;
  EXPECT_EQ(Ctx_IsUserAuthDisabled(d.get(), table.data()), 0);
  d->nOptionChoice[2] = 7;  // past the value list
  EXPECT_EQ(Ctx_IsUserAuthDisabled(d.get(), table.data()), 0);
  EXPECT_EQ(Ctx_IsUserAuthDisabled(nullptr, table.data()), 0);
  // The same question through the current model's option table.
  ModelContext* model = Ctx_Current();
  // The model only borrows the local table, so its own pointer is kept here and put back before
  // the test ends.
  void* saved = model->deviceOptionTable;
  model->deviceOptionTable = table.data();
  d->nOptionChoice[2] = 1;
  EXPECT_EQ(IsDeviceOptionValue(d.get(), "DevUserAuthentication", "DevUserAuthentic_Dis"), 1);
  EXPECT_EQ(IsDeviceOptionValue(d.get(), "DevUserAuthentication", "DevAccountTrack"), 0);
  // A model without an option table answers 0 for the same option and value that gave 1 above.
  model->deviceOptionTable = nullptr;
  EXPECT_EQ(IsDeviceOptionValue(d.get(), "DevUserAuthentication", "DevUserAuthentic_Dis"), 0);
  model->deviceOptionTable = saved;
}

TEST_F(Dialog, PointsWindowsAndTrackbarLabels) {
  HWND a = Child(11, u"BUTTON", true, {10, 10, 60, 30});
  ShowWindow(a, SW_HIDE);
  EXPECT_EQ(Dlg_IsItemHidden(dialog_, 11), 1);
  ShowWindow(a, SW_SHOW);
  // A control that does not exist counts as hidden.
  EXPECT_EQ(Dlg_IsItemHidden(dialog_, 4711), 1);
  Child(12, u"BUTTON", true, {100, 10, 160, 30});
  // Id lists end at the first 0. The 13 here and the 11 in the next list stand behind that end and
  // must never match.
  const int ids[] = {12, 11, 0, 13};
  const int none[] = {0, 11};
  RECT dr{};
  GetWindowRect(dialog_, &dr);
  // Packs a dialog-relative point as screen coordinates. With the dialog at (100, 50), the point
  // (120, 20) becomes (220, 70), which lies on control 12; (80, 20) falls into the gap between
  // controls 11 and 12.
  auto pos = [&](int x, int y) { return static_cast<DWORD>(MAKELONG(dr.left + x, dr.top + y)); };
  // A listed control passed as the window matches by itself, so the point may be 0. When the
  // dialog is passed, the point decides.
  EXPECT_EQ(Dlg_IsPointOnListedControl(dialog_, a, 0, ids), 1);
  EXPECT_EQ(Dlg_IsPointOnListedControl(dialog_, a, 0, none), 0);
  EXPECT_EQ(Dlg_IsPointOnListedControl(dialog_, dialog_, pos(120, 20), ids), 1);
  EXPECT_EQ(Dlg_IsPointOnListedControl(dialog_, dialog_, pos(80, 20), ids), 0);
  EXPECT_EQ(Dlg_IsPointOnListedControl(dialog_, dialog_, pos(120, 20), none), 0);

  // Right clicks on the page's shared buttons.
  HWND view = Child(1130, u"BUTTON", true, {200, 200, 260, 220});
  HWND info = Child(1201, u"BUTTON", true, {300, 200, 360, 220});
  // A window other than the dialog is returned as it is, even though the point lies over control
  // 1130. Only for the dialog itself is the point tested against the shared buttons, and a point
  // on neither gives the dialog back.
  EXPECT_EQ(Dlg_HitTestHintControls(dialog_, a, pos(210, 210)), a);
  EXPECT_EQ(Dlg_HitTestHintControls(dialog_, dialog_, pos(210, 210)), view);
  EXPECT_EQ(Dlg_HitTestHintControls(dialog_, dialog_, pos(310, 210)), info);
  EXPECT_EQ(Dlg_HitTestHintControls(dialog_, dialog_, pos(5, 290)), dialog_);

  // Centred on the desktop's client area.
  RECT desk{};
  GetClientRect(GetDesktopWindow(), &desk);
  Cmn_CenterWindowOnDesktop(dialog_);
  RECT now{};
  GetWindowRect(dialog_, &now);
  // Half the dialog's width of 400 and half its height of 300 are taken off the centre of the
  // desktop.
  EXPECT_EQ(now.left, (desk.left + desk.right) / 2 - 200);
  EXPECT_EQ(now.top, (desk.top + desk.bottom) / 2 - 150);
  EXPECT_EQ(now.right - now.left, 400);

  // A label centred under the trackbar's thumb at position 0.
  HWND bar = Child(50, TRACKBAR_CLASSW, true, {20, 100, 220, 130});
  SendMessageW(bar, TBM_SETRANGE, TRUE, MAKELONG(0, 10));
  // Starting at 6 makes the later check for 0 meaningful: it proves that the helper moved the
  // thumb.
  SendMessageW(bar, TBM_SETPOS, TRUE, 6);
  HWND label = Child(51, u"STATIC", true, {0, 140, 31, 160});
  Dlg_AlignToTrackbar(dialog_, nullptr, 50, 51);
  EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), 0);
  RECT thumb{};
  SendMessageW(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  RECT lr{};
  GetWindowRect(label, &lr);
  POINT tl{lr.left, lr.top};
  ScreenToClient(dialog_, &tl);
  // The thumb rectangle is relative to the trackbar, whose left edge is at 20 in the dialog. The
  // label is 31 wide, and its half rounded up, (31 + 1) / 2, is the 16 taken off below.
  const int thumbCentre = 20 + thumb.left + (thumb.right - thumb.left + 1) / 2;
  EXPECT_EQ(tl.x, thumbCentre - 16);
  EXPECT_EQ(tl.y, 140);
  EXPECT_EQ(lr.right - lr.left, 31);
}

// Draws into a memory bitmap and reads pixels back, so both the colour set on the device context
// and the ink itself are checked.
TEST_F(Dialog, OwnerDrawnItemsDrawTheirTextInTheStateColour) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, 200, 40);
  HGDIOBJ old = SelectObject(dc, bmp);
  ReleaseDC(nullptr, screen);
  RECT all{0, 0, 200, 40};
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  struct Case {
    UINT state;
    int sysColour;
  } cases[] = {{0, COLOR_WINDOWTEXT}, {ODS_SELECTED, COLOR_HIGHLIGHTTEXT}, {ODS_DISABLED, COLOR_GRAYTEXT}};
  // Three different colours let a matching pixel tell which state's colour was used.
  vx::ui::SetSysColorSetting(COLOR_WINDOWTEXT, RGB(10, 20, 30));
  vx::ui::SetSysColorSetting(COLOR_HIGHLIGHTTEXT, RGB(200, 0, 0));
  vx::ui::SetSysColorSetting(COLOR_GRAYTEXT, RGB(0, 200, 0));
  for (const Case& c : cases) {
    FillRect(dc, &all, white);
    DRAWITEMSTRUCT item{};
    item.hDC = dc;
    item.rcItem = {0, 0, 200, 20};
    item.itemState = c.state;
    SetBkMode(dc, OPAQUE);
    Cmn_DrawIconText(&item, 0, u"MMMM");
    EXPECT_EQ(GetTextColor(dc), GetSysColor(c.sysColour));
    EXPECT_EQ(GetBkMode(dc), OPAQUE);  // restored
    bool inked = false;
    // One pixel of the exact text colour is enough. The scan starts at column 20, to the right of
    // where the text of the indent check below begins.
    for (int x = 20; x < 60 && !inked; ++x)
      for (int y = 1; y < 20 && !inked; ++y) inked = GetPixel(dc, x, y) == GetSysColor(c.sysColour);
    EXPECT_TRUE(inked) << c.state;
    // The combo box's edit field without an icon starts at left + 4.
    FillRect(dc, &all, white);
    item.itemState = c.state | ODS_COMBOBOXEDIT;
    EXPECT_TRUE(Cmn_DrawIconTextFixedIndent(&item, 0, u"M"));
    bool early = false;
    // Columns 4 to 13 lie left of the scan above, so ink here can only come from the smaller
    // indent.
    for (int x = 4; x < 14 && !early; ++x)
      for (int y = 1; y < 20 && !early; ++y) early = GetPixel(dc, x, y) != RGB(255, 255, 255);
    EXPECT_TRUE(early);
  }
  DRAWITEMSTRUCT item{};
  item.hDC = dc;
  item.rcItem = {0, 0, 200, 40};
  EXPECT_TRUE(Cmn_DrawIconTextFixedIndent(&item, 0, nullptr));  // no text: 1
  // Neither this call nor the next has a result to check; they show that picture ids of 0 and a
  // null text are put up with.
  Cmn_DrawBitmapItem(&item, 0, 0, 0, u"No pictures");       // nothing loads: only the text
  Cmn_DrawBitmapPairItem(&item, 0, 0, 0, nullptr, 0, 0);
  DeleteObject(white);
  // The bitmap has to be out of the device context before it is deleted, as GDI does not delete a
  // selected one.
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
}

}  // namespace
