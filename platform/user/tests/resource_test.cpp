// Dialogs, pages and menus taken from a module's resources, help and context
// menu requests, and popup menus answered from the script.
#include <cstring>

#include "resourceapi.h"
#include "ui_fixture.h"
#include "vx/resource_blob.h"

using vx::test::DlgBuilder;
using vx::test::Hook;
using vx::test::Log;
using vx::test::LoggingProc;
using vx::test::UiTest;

namespace {

// One resource to be packed by Blob: its type (5 for the dialogs below, 4 for the menus), the
// number it is looked up by, and its raw template bytes.
struct Res {
  WORD type;
  WORD id;
  std::vector<uint8_t> data;
};

// A module's resource block holding `items`, in the form the resource
// functions read.
std::vector<uint8_t> Blob(const std::vector<Res>& items) {
  // Room for the header and the whole entry table comes first, so every offset taken from b.size()
  // below already counts from the start of the block.
  std::vector<uint8_t> b(sizeof(vx::VxResHeader) + items.size() * sizeof(vx::VxResEntry));
  std::vector<vx::VxResEntry> e(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    while (b.size() % 8) b.push_back(0);
    // The padding must be added before this line, as the offset is the current end of the block.
    // An item of 10 bytes leaves the end 2 past a multiple of 8, so a following item would start
    // after 6 zero bytes; the recorded size stays 10.
    e[i] = vx::VxResEntry{items[i].type, 0, items[i].id, 0, 0, 0, static_cast<uint32_t>(b.size()),
                          static_cast<uint32_t>(items[i].data.size())};
    b.insert(b.end(), items[i].data.begin(), items[i].data.end());
  }
  vx::VxResHeader h{{'V', 'X', 'R', 'S'}, vx::kVxResVersion, static_cast<uint32_t>(items.size()),
                    sizeof(vx::VxResHeader)};
  // Header and entries are copied in last, because the offsets are known only once all data has
  // been appended.
  std::memcpy(b.data(), &h, sizeof h);
  std::memcpy(b.data() + sizeof h, e.data(), e.size() * sizeof(vx::VxResEntry));
  return b;
}

std::vector<uint8_t> Bytes(const void* p, size_t n) {
  auto* b = static_cast<const uint8_t*>(p);
  return std::vector<uint8_t>(b, b + n);
}

// Menu template words: the items of menu 900 (a popup holding 901, a
// separator, and a submenu with 902 and 906).
std::vector<uint8_t> MenuTemplate() {
  // The two leading words are the header of a classic menu template: version 0 and no extra header
  // bytes.
  std::vector<WORD> w = {0, 0};
  auto str = [&w](std::u16string_view s) {
    for (char16_t c : s) w.push_back(c);
    w.push_back(0);
  };
  // MF_END marks the last item of its own level, not of the whole template. Context is the only
  // item of the bar, My Tab the last of Context, and 906 the last of My Tab. A popup entry has no
  // id word: its text follows the flags, then its items.
  w.push_back(MF_POPUP | MF_END);
  str(u"Context");
  w.push_back(0);
  w.push_back(901);
  str(u"Help");
  w.push_back(0);
  w.push_back(0);
  str(u"");
  w.push_back(MF_POPUP | MF_END);
  str(u"My Tab");
  w.push_back(0);
  w.push_back(902);
  str(u"Add left");
  w.push_back(MF_END | MF_GRAYED);
  w.push_back(906);
  str(u"Delete");
  return Bytes(w.data(), w.size() * 2);
}

// Registers a block with a good and a damaged dialog (100, 101) and a good and a damaged menu
// (900, 901) under module_. The destructor body unregisters it before the member blob_ is freed.
class ResourceTest : public UiTest {
 protected:
  ResourceTest() {
    DlgBuilder d(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 120, 60, u"From resources", true);
    d.Edit(11, 0, 5, 5, 100, 12).Button(IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 5, 40, 50, 14, u"OK");
    const DLGTEMPLATE* t = d.Build();
    auto full = Bytes(t, d.Size());
    // Dropping the last 6 bytes cuts into the data of the last control, while the template's
    // header still announces both controls.
    std::vector<uint8_t> cut(full.begin(), full.end() - 6);
    // A popup whose items never end.
    const WORD endless[] = {0, 0, MF_POPUP, u'A', 0};
    blob_ = Blob({{5, 100, full}, {5, 101, cut}, {4, 900, MenuTemplate()}, {4, 901, Bytes(endless, sizeof endless)}});
    vx::SetModuleResources(module_, blob_.data(), blob_.size());
  }
  ~ResourceTest() override { vx::SetModuleResources(module_, nullptr, 0); }
  // No module is loaded for this handle; it only has to be the same in the registration and in the
  // calls that load from it.
  HMODULE module_ = reinterpret_cast<HMODULE>(0x6b6b0000);
  std::vector<uint8_t> blob_;
};

TEST_F(ResourceTest, DialogsComeFromTheModulesTemplates) {
  // The script is queued first because the modal call returns only when the dialog has ended. Its
  // 42 goes into edit 11, and the hook reads it back as the dialog's result, so both controls must
  // have come from the template.
  vx::ui::AnswerDialog({vx::ui::SetText(11, u"42"), vx::ui::Press(IDOK)});
  Hook() = [](HWND h, UINT m, WPARAM wp, LPARAM) -> INT_PTR {
    if (m == WM_COMMAND && LOWORD(wp) == IDOK) {
      EndDialog(h, GetDlgItemInt(h, 11, nullptr, FALSE));
      return TRUE;
    }
    return FALSE;
  };
  EXPECT_EQ(DialogBoxParamW(module_, MAKEINTRESOURCEW(100), nullptr, LoggingProc, 0), 42);
  HWND dlg = Keep(CreateDialogParamW(module_, MAKEINTRESOURCEW(100), nullptr, LoggingProc, 0));
  ASSERT_NE(dlg, nullptr);
  EXPECT_NE(GetDlgItem(dlg, IDOK), nullptr);
  // A template cut short is refused whole, not read past its end.
  EXPECT_EQ(DialogBoxParamW(module_, MAKEINTRESOURCEW(101), nullptr, LoggingProc, 0), -1);
  EXPECT_EQ(CreateDialogParamW(module_, MAKEINTRESOURCEW(101), nullptr, LoggingProc, 0), nullptr);
  // So is a page made from it.
  PROPSHEETPAGEW psp{};
  psp.dwSize = sizeof psp;
  psp.hInstance = module_;
  psp.pszTemplate = MAKEINTRESOURCEW(101);
  psp.pfnDlgProc = LoggingProc;
  EXPECT_EQ(CreatePropertySheetPageW(&psp), nullptr);
  // Only the template changes, so the refusal above can't be due to another field.
  psp.pszTemplate = MAKEINTRESOURCEW(100);
  HPROPSHEETPAGE page = CreatePropertySheetPageW(&psp);
  ASSERT_NE(page, nullptr);
  // The page was never handed to a property sheet, so the test has to destroy it itself.
  EXPECT_TRUE(DestroyPropertySheetPage(page));
}

TEST_F(ResourceTest, PopupMenusAreAnsweredFromTheScript) {
  HWND owner = Keep(CreateWindowExW(0, u"#32770", u"Owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                                    nullptr, nullptr));
  HMENU bar = LoadMenuW(module_, MAKEINTRESOURCEW(900));
  ASSERT_NE(bar, nullptr);
  HMENU menu = GetSubMenu(bar, 0);
  ASSERT_EQ(GetMenuItemCount(menu), 3);
  EXPECT_EQ(GetMenuItemID(menu, 0), 901u);
  EXPECT_TRUE(GetMenuState(menu, 1, MF_BYPOSITION) & MF_SEPARATOR);
  HMENU sub = GetSubMenu(menu, 2);
  ASSERT_NE(sub, nullptr);
  // A lookup by command also searches submenus, so 902 is found although it sits in My Tab and not
  // in menu itself.
  ModifyMenuW(menu, 902, MF_BYCOMMAND | MF_STRING, 902, u"To the left");
  DeleteMenu(menu, 1, MF_BYPOSITION);
  // Each TrackPopupMenu call uses up one queued answer, even one that can't be picked: the calls
  // below return 0 for 906, 902 for the second answer, and 0 once the queue is empty.
  vx::ui::AnswerMenu(906);  // grayed: cannot be picked
  vx::ui::AnswerMenu(902);
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, 10, 20, 0, owner, nullptr), 0);
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 10, 20, 0, owner, nullptr), 902);
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 10, 20, 0, owner, nullptr), 0);  // no answer left
  const auto& rec = vx::ui::Menus();
  ASSERT_EQ(rec.size(), 3u);
  // The record shows the menu as changed above: the separator is gone and 902 has its new text. A
  // plus sign marks a submenu, and its items are indented by two spaces.
  EXPECT_EQ(rec[1].items, (std::vector<std::string>{"901 Help", "+ My Tab", "  902 To the left", "  906 Delete (grayed)"}));
  EXPECT_EQ(rec[1].chosen, 902u);
  EXPECT_EQ(rec[0].chosen, 0u);
  // Without TPM_RETURNCMD the choice reaches the owner as a command.
  EnableMenuItem(menu, 906, MF_BYCOMMAND | MF_ENABLED);
  vx::ui::AnswerMenu(906);
  EXPECT_TRUE(TrackPopupMenu(menu, 0, 0, 0, 0, owner, nullptr));
  MSG msg;
  // The command is posted, not sent, so it waits in the queue until it is fetched here.
  ASSERT_TRUE(PeekMessageW(&msg, owner, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(LOWORD(msg.wParam), 906);
  // Destroying the bar destroys its submenus too, which is why sub is no longer a menu afterwards.
  EXPECT_TRUE(DestroyMenu(bar));
  EXPECT_FALSE(IsMenu(sub));
  // A menu template with a popup that never ends is refused.
  EXPECT_EQ(LoadMenuW(module_, MAKEINTRESOURCEW(901)), nullptr);
}

// Needs no module resources, so it runs on the plain fixture with a built template. The hook turns
// each request into a line of text, and the order of the lines is checked at the end.
TEST_F(UiTest, HelpAndContextMenuRequestsReachTheDialog) {
  DlgBuilder b(WS_POPUP | WS_VISIBLE | DS_CONTEXTHELP, 100, 50, u"Help");
  b.Edit(11, 0, 5, 5, 60, 12).Static(12, SS_LEFT, 5, 25, 60, 8, u"Label");
  std::vector<std::string> seen;
  Hook() = [&](HWND, UINT m, WPARAM wp, LPARAM lp) -> INT_PTR {
    if (m == WM_HELP) {
      auto* hi = reinterpret_cast<HELPINFO*>(lp);
      // Context type 1 is HELPINFO_WINDOW: help was asked for a control or window, not for a menu
      // item.
      seen.push_back("help " + std::to_string(hi->iCtrlId) + " " + std::to_string(hi->iContextType));
      return TRUE;
    }
    if (m == WM_CONTEXTMENU) {
      seen.push_back("context " + std::to_string(GetDlgCtrlID(reinterpret_cast<HWND>(wp))) + " " +
                     std::to_string(GET_X_LPARAM(lp)) + "," + std::to_string(GET_Y_LPARAM(lp)));
      return TRUE;
    }
    return FALSE;
  };
  HWND dlg = Open(b);
  HWND edit = GetDlgItem(dlg, 11);
  EXPECT_TRUE(vx::ui::AskHelp(GetDlgItem(dlg, 12)));
  EXPECT_TRUE(vx::ui::RightClick(edit, POINT{30, 40}));
  // F1 asks help for the control that has the focus, so the edit gets it first and the last line
  // names 11.
  SetFocus(edit);
  vx::ui::PressKey(edit, VK_F1);
  EXPECT_EQ(seen, (std::vector<std::string>{"help 12 1", "context 11 30,40", "help 11 1"}));
}

}  // namespace
