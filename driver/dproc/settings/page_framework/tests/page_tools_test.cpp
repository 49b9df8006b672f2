// The clip test of control texts, the templates rewritten to the UI font and
// the message boxes whose texts come from the model.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "page_framework/clip_test.h"
#include "page_framework/dlg_template.h"
#include "page_framework/msg_box.h"
#include "temp_sysroot.h"
#include "test_printer.h"
#include "vx/ui_script.h"
#include "windows.h"
#include "winspool.h"

namespace {

// ---- Clip test.

TEST(ClipTest, UsableWidthAndFit) {
  // The margins are taken off first, then 5 % but at least 4. Fractions are lost downwards: 190 *
  // 0.95 = 180.5 gives 180. A control no wider than its margin ends up below zero, as with 23 and
  // 23.
  struct Case {
    int control, margin, extra, usable;
  } cases[] = {
      {200, 10, 0, 180},  // 190 less 5 %
      {50, 18, 0, 28},    // 32 less at least 4
      {23, 23, 0, -4},
      {INT32_MIN + 1, 0, 100, INT32_MIN},  // no overflow on wild widths
  };
  for (const Case& c : cases) EXPECT_EQ(ClipTest_UsableWidth(c.control, c.margin, c.extra), c.usable) << c.control;
  // The limit itself still fits: 180 is the usable width worked out above, and one more does not.
  EXPECT_EQ(Page_TextFits(180, 200, 10, 0), 1);
  EXPECT_EQ(Page_TextFits(181, 200, 10, 0), 0);
}

std::string Report(DWORD mode, int kind, int textWidth) {
  // The report goes to stderr only as debug output, so it is switched on before the capture
  // starts.
  setenv("VX_DEBUG_OUTPUT", "1", 1);
  testing::internal::CaptureStderr();
  ClipTest_Report(mode, kind, u"Paper", u"A4 (210 x 297 mm)", textWidth, 200, 23, 0);
  return testing::internal::GetCapturedStderr();
}

TEST(ClipTest, ReportModes) {
  // 200 - 23 = 177, less 5 %: 168 usable.
  EXPECT_EQ(Report(kClipOnlyMisfits, 6, 168), "");
  // One above the usable 168 is a misfit. Kind 6 puts the label "Paper" before the text, while
  // kinds 1 and 3 below print the text alone.
  EXPECT_EQ(Report(kClipOnlyMisfits, 6, 169), "Check!!   Paper -- \"A4 (210 x 297 mm)\"\n");
  // Mode 1 also reports texts that fit.
  EXPECT_EQ(Report(1, 1, 100), "Ok      \"A4 (210 x 297 mm)\"\n");
  EXPECT_EQ(Report(kClipMisfitsMeasured, 6, 100), "");
  EXPECT_EQ(Report(kClipAllMeasured, 3, 100),
            "Ok      \"A4 (210 x 297 mm)\"        #[DisplayWidth: 168, CharWidth: 100, Ctrl: 200, Mrgn: 23, "
            "MrgnAdd: 0]#\n");
  // Mode 0 prints nothing, not even for a text of 500 in a control of 200.
  EXPECT_EQ(Report(0, 6, 500), "");
}

TEST(ClipTest, ChecksShownTextsAndNeverAPassword) {
  vx::test::TempSysRoot root;
  setenv("VX_DEBUG_OUTPUT", "1", 1);
  HWND dialog = CreateWindowExW(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
  auto child = [&](const WCHAR* cls, const WCHAR* text, DWORD style, int id) {
    // For a child window the menu argument carries the control id, by which GetDlgItem finds it
    // later.
    return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 300, 20, dialog,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  };
  // A single ampersand only marks the access key and a doubled one is shown as one, so the report
  // has to read "Save & Close".
  child(u"BUTTON", u"&Save && Close", 0, 1);
  child(u"EDIT", u"secret-pass", ES_PASSWORD, 2);
  child(u"BUTTON", u"Hidden", 0, 3);
  // The helper creates each control visible, so this one is hidden afterwards.
  ShowWindow(GetDlgItem(dialog, 3), SW_HIDE);
  HWND combo = child(u"COMBOBOX", u"", CBS_DROPDOWNLIST, 4);
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Letter"));
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Legal"));
  testing::internal::CaptureStderr();
  Dbg_PrintSection(u"Basics", 1);
  // Only control 1 may leave a line in the report. Control 2 is a password field and control 3 is
  // hidden; the exact comparison below would catch a line from either.
  for (int id : {1, 2, 3}) ClipTest_CheckItem(dialog, id, 1, 0, 1);
  // Each entry of the list is checked, not just the selected one: two entries, two lines.
  ClipTest_CheckComboItems(dialog, 4, u"Paper Size", 0, 1);
  Dbg_PrintSection(u"Basics", 0);
  const std::string out = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out,
            "********** Basics Start  ********************\n"
            "Ok      \"Save & Close\"\n"
            "Ok        Paper Size -- \"Letter\"\n"
            "Ok        Paper Size -- \"Legal\"\n"
            "********** Basics Finish ********************\n");
  DestroyWindow(dialog);
}

TEST(ClipTest, OnlyWithTheThreeKeysHeldAndTheValueSet) {
  vx::test::TempSysRoot root;
  vx::test::AddTestDriver(root.path() + "/drv", u"Test Driver");
  HANDLE h = vx::test::AddTestPrinter(u"Clip Printer", u"Test Driver");
  ASSERT_NE(h, nullptr);
  DWORD value = 4;
  WCHAR name[] = u"ClipTest";
  ASSERT_EQ(SetPrinterDataW(h, name, REG_DWORD, reinterpret_cast<LPBYTE>(&value), 4), ERROR_SUCCESS);
  // The value 4 is stored but no key is down. Two of the three keys are not enough either; with
  // the third the stored value itself comes back, and a null printer handle gives 0 even then.
  EXPECT_EQ(ClipTest_IsEnabled(h), 0u);
  for (int vk : {VK_LCONTROL, VK_LSHIFT}) vx::ui::SetKeyState(vk, true);
  EXPECT_EQ(ClipTest_IsEnabled(h), 0u);
  vx::ui::SetKeyState(VK_LMENU, true);
  EXPECT_EQ(ClipTest_IsEnabled(h), 4u);
  EXPECT_EQ(ClipTest_IsEnabled(nullptr), 0u);
  // The scripted keys outlast the test, so they are released again.
  for (int vk : {VK_LCONTROL, VK_LSHIFT, VK_LMENU}) vx::ui::SetKeyState(vk, false);
  ClosePrinter(h);
}

// ---- Templates with the UI font.

// A classic template with a font and one item.
std::vector<BYTE> Classic(const std::u16string& face, DWORD style = DS_SETFONT | WS_POPUP) {
  std::vector<BYTE> b;
  // Words are written low byte first and u32 writes its low word first, the byte order of a dialog
  // template in memory.
  auto u16 = [&](uint16_t v) { b.push_back(BYTE(v)); b.push_back(BYTE(v >> 8)); };
  auto u32 = [&](uint32_t v) { u16(uint16_t(v)); u16(uint16_t(v >> 16)); };
  auto str = [&](const std::u16string& s) { for (char16_t c : s) u16(c); u16(0); };
  // The fixed header: two styles, the item count 1, the position and the size, 4 + 4 + 5 * 2 = 18
  // bytes. Other tests use this 18 in their offsets.
  u32(style); u32(0); u16(1); u16(0); u16(0); u16(100); u16(50);
  // No menu, the default class and the title "T": 2 + 2 + 4 = 8 bytes. The font therefore starts
  // at 18 + 8 = 26.
  u16(0); u16(0); str(u"T");
  // Point size and face name are present only with DS_SETFONT; without it the items follow the
  // title directly.
  if (style & DS_SETFONT) { u16(9); str(face); }
  while (b.size() % 4) b.push_back(0);
  const size_t item = b.size();
  u32(WS_CHILD | WS_VISIBLE); u32(0); u16(5); u16(5); u16(40); u16(12); u16(1);
  // 0xFFFF announces a class number instead of a name, and 0x0080 is the system's button class.
  // The last word says that no creation data follows.
  u16(0xFFFF); u16(0x0080); str(u"OK"); u16(0);
  EXPECT_EQ(item % 4, 0u);
  return b;
}

TEST(DlgTemplate, ConvertsTheFontAndMovesTheItems) {
  DlgUiFont font{};
  font.pointSize = 8;
  const std::u16string longFace = u"A Rather Long User Interface Face";  // 33 characters: cut to 32
  std::memcpy(font.face, longFace.data(), 32 * 2);
  const std::vector<BYTE> tiny = Classic(u"X");
  // A null buffer asks only for the size; the call below has to write exactly that much.
  const size_t needed = DlgTemplate_Convert(tiny.data(), tiny.size(), font, nullptr, 0);
  // The template grows by more than twice its size would allow for a tiny
  // one; the size is what the rewrite takes.
  EXPECT_GT(needed, tiny.size());
  // Eight spare bytes with a known fill stand behind the buffer, to show a write past the size
  // passed in.
  std::vector<BYTE> out(needed + 8, 0xEE);
  ASSERT_EQ(DlgTemplate_Convert(tiny.data(), tiny.size(), font, out.data(), needed), needed);
  EXPECT_EQ(out[needed], 0xEE);  // nothing past the size
  const size_t fontAt = 18 + 4 + 4;
  // Low byte of the new point size, which replaces the 9 of the source template.
  EXPECT_EQ(out[fontAt], 8);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(out.data() + fontAt + 2), 32), longFace.substr(0, 32));
  // The item is the same bytes at its new place.
  const size_t oldItem = (fontAt + 2 + 4 + 3) & ~size_t{3};
  // Items start on multiples of four. "X" and its terminator take 4 bytes, so the item was at (26
  // + 2 + 4 + 3) & ~3 = 32. With 32 characters and a terminator it moves to (26 + 2 + 66 + 3) & ~3
  // = 96.
  const size_t newItem = (fontAt + 2 + 33 * 2 + 3) & ~size_t{3};
  EXPECT_EQ(std::memcmp(out.data() + newItem, tiny.data() + oldItem, tiny.size() - oldItem), 0);
  // Without a font the template is copied as it stands.
  const std::vector<BYTE> plain = Classic(u"", WS_POPUP);
  EXPECT_EQ(DlgTemplate_Convert(plain.data(), plain.size(), font, nullptr, 0), plain.size());
}

TEST(DlgTemplate, DamagedTemplatesAreRefusedWithoutReadingPastThem) {
  DlgUiFont font{};
  font.face[0] = u'F';
  const std::vector<BYTE> full = Classic(u"MS Shell Dlg");
  // Every cut through header, names and face name is refused; a cut inside
  // the items only copies fewer item bytes.
  const size_t faceEnd = 18 + 4 + 4 + 2 + 13 * 2;
  // "MS Shell Dlg" takes 13 words with its terminator, so the face name ends at 26 + 2 + 26 = 54.
  // The lengths 0 to 53 each lack a part that has to be there.
  for (size_t cut = 0; cut < faceEnd; ++cut) {
    std::vector<BYTE> part(full.begin(), full.begin() + static_cast<long>(cut));
    EXPECT_EQ(DlgTemplate_Convert(part.data(), part.size(), font, nullptr, 0), 0u) << cut;
  }
  std::vector<BYTE> unterminated(full.begin(), full.begin() + 18);
  // Behind the bare header the menu field now reads as a name whose terminator never comes within
  // the 8 bytes. The scan for it has to stop at the given size.
  for (int i = 0; i < 8; ++i) unterminated.push_back('A');
  EXPECT_EQ(DlgTemplate_Convert(unterminated.data(), unterminated.size(), font, nullptr, 0), 0u);
}

TEST(DlgTemplate, LoadsTemplatesOfTheDialogModule) {
  vx::test::TempSysRoot root;
  HMODULE dialogs = LoadLibraryW(u"VORDEX_S.DLL");
  ASSERT_NE(dialogs, nullptr);
  for (int id : {100, 210}) {  // a classic and an extended template
    HRSRC res = FindResourceW(dialogs, MAKEINTRESOURCEW(id), RT_DIALOG);
    ASSERT_NE(res, nullptr);
    const uint32_t size = SizeofResource(dialogs, res);
    const uint32_t needed = DlgTemplate_LoadWithUiFont(dialogs, id, nullptr, 0);
    // The loader asks for twice the resource size, a simple upper bound, whereas
    // DlgTemplate_Convert reports the bytes it really needs.
    EXPECT_EQ(needed, 2 * size) << id;
    // One byte too few: the answer is again the needed size, and the untouched fill shows that
    // nothing was written.
    std::vector<BYTE> small(needed - 1, 0xEE);
    EXPECT_EQ(DlgTemplate_LoadWithUiFont(dialogs, id, small.data(), needed - 1), needed);
    EXPECT_EQ(small[0], 0xEE);
    std::vector<BYTE> buffer(needed);
    ASSERT_EQ(DlgTemplate_LoadWithUiFont(dialogs, id, buffer.data(), needed), needed);
    // The rewritten template makes the same dialog.
    HWND made = CreateDialogIndirectParamW(dialogs, reinterpret_cast<LPCDLGTEMPLATEW>(buffer.data()), nullptr,
                                           [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return 0; }, 0);
    ASSERT_NE(made, nullptr) << id;
    HWND original = CreateDialogParamW(dialogs, MAKEINTRESOURCEW(id), nullptr,
                                       [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return 0; }, 0);
    int a = 0, b = 0;
    // The children of both dialogs are counted. Equal numbers show that the items were still found
    // at their new offsets, and the check against 0 rules out two empty dialogs.
    for (HWND c = GetWindow(made, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) ++a;
    for (HWND c = GetWindow(original, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) ++b;
    EXPECT_EQ(a, b) << id;
    EXPECT_GT(a, 0) << id;
    DestroyWindow(made);
    DestroyWindow(original);
  }
  // The module has no dialog 99, and a missing template is reported as size 0.
  EXPECT_EQ(DlgTemplate_LoadWithUiFont(dialogs, 99, nullptr, 0), 0u);
  FreeLibrary(dialogs);
}

// ---- Message texts used as formats.

TEST(MsgBox, ModelTextsFormatOnlyWhenTheyTakeTheValues) {
  struct Case {
    const char16_t* format;
    const char16_t* expected;
  } ints[] = {
      {u"Enter %d to %d.", u"Enter 25 to 400."},
      {u"At most %d copies.", u"At most 25 copies."},
      {u"No numbers.", u"No numbers."},
      {u"Zoom  [25_400%]", u"Zoom  [25_400%]"},   // a bare percent sign
      {u"Name %s here", u"Name %s here"},         // asks for a text: shown as it stands
      {u"%d %d %d", u"%d %d %d"},                 // more values than given
      {u"100%% of %d", u"100% of 25"},
  };
  for (const Case& c : ints) {
    WCHAR out[312];
    // Each text gets the same two numbers, 25 and 400. One that uses fewer simply leaves the rest
    // out; one that asks for more, or for another type, is copied unformatted, since formatting it
    // would read arguments that do not match.
    Msg_Format(out, 312, c.format, 25, 400);
    EXPECT_EQ(std::u16string(out), std::u16string(c.expected));
  }
  WCHAR out[64];
  // The same function with two texts instead of two numbers; now %s is what fits.
  Msg_Format(out, 64, u"Printer %s: %s", u"P1", u"offline");
  EXPECT_EQ(std::u16string(out), u"Printer P1: offline");
  // Here %d meets a text, so the format is shown as it stands instead of printing a pointer as a
  // number.
  Msg_Format(out, 64, u"Count %d", u"P1", u"x");
  EXPECT_EQ(std::u16string(out), u"Count %d");
  // Room for 8 characters holds 7 and the terminator: "A long " with its space.
  Msg_Format(out, 8, u"A long text that is cut", 1, 2);
  EXPECT_EQ(std::u16string(out), u"A long ");
}

}  // namespace
