// Two pages of a document sheet built from the Basics and Layout pages'
// control ids, run through the common hook chain: the controls the sample
// model lacks hide, a refused change shows the page's own hint lines, then
// the constraint engine's lines, and the information icon with its
// tooltip; the tabs get their tooltips once; refreshing a page never adds
// tooltip windows; and the first dialog fixes the hint panel's layout.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "availability/availability.h"
#include "commctrl.h"
#include "dialog_helpers/dialog_helpers.h"
#include "hint_panel/hint_panel.h"
#include "model_data/model_data.h"
#include "page_header/page_header.h"
#include "page_hooks/page_hooks.h"
#include "page_hooks/tests/page_fixture.h"
#include "prsht.h"
#include "page_hooks/tests/resource_module.h"
#include "stop_icons/stop_icons.h"
#include "text_blocks/text_block.h"
#include "vx/gdi_surface.h"
#include "vx/module.h"

namespace {

constexpr int kCollate = 1014, kCollateIcon = 1111;
// The optional controls of the test pages.
const int kOptional[] = {1014, 1013, 1165, 1026, 1029, 3433, 1304, 1000, 0};

std::string PageTemplate(int id, const char *title) {
  return std::to_string(id) + " DIALOG 0, 0, 440, 245\nSTYLE DS_SETFONT | WS_CHILD | WS_CAPTION\nCAPTION \"" + title +
         R"("
FONT 9, "MS Shell Dlg"
BEGIN
    CONTROL "", 1199, "Static", SS_SUNKEN, 7, 30, 150, 184
    CONTROL "Summary", 1235, "Button", BS_OWNERDRAW | WS_DISABLED, 10, 33, 144, 98
    PUSHBUTTON "Printer Figure", 1130, 7, 219, 73, 14
    PUSHBUTTON "Printer Info", 1201, 84, 219, 73, 14
    CONTROL "", 1015, "Button", BS_OWNERDRAW | WS_DISABLED, 164, 218, 18, 18
    EDITTEXT 1016, 186, 217, 190, 22, ES_MULTILINE | ES_READONLY | NOT WS_BORDER | NOT WS_TABSTOP
    AUTOCHECKBOX "Collate", 1014, 170, 40, 80, 10
    CONTROL "", 1111, "Button", BS_OWNERDRAW | WS_DISABLED, 252, 36, 14, 15
    LTEXT "Resolution", 1165, 170, 60, 60, 8
    COMBOBOX 1013, 232, 58, 90, 80, CBS_DROPDOWNLIST | WS_VSCROLL
    AUTOCHECKBOX "Staple", 1026, 170, 80, 80, 10
    AUTOCHECKBOX "Punch", 1029, 170, 96, 80, 10
    AUTOCHECKBOX "Print Preview", 3433, 170, 112, 80, 10
    AUTOCHECKBOX "Pattern", 1304, 170, 128, 80, 10
    COMBOBOX 1000, 232, 144, 90, 80, CBS_DROPDOWNLIST | WS_VSCROLL
END
)";
}

const char kOtherDialog[] = R"(
9101 DIALOG 0, 0, 300, 200
STYLE DS_SETFONT | WS_POPUP | WS_CAPTION
CAPTION "Other"
FONT 9, "MS Shell Dlg"
BEGIN
    CONTROL "", 1015, "Button", BS_OWNERDRAW | WS_DISABLED, 10, 10, 18, 18
    EDITTEXT 1016, 30, 10, 120, 30, ES_MULTILINE | ES_READONLY
END
)";

ModelContext *g_model = nullptr;
int g_refusals = 0;

// The constraint engine of the test: collate is refused on the Layout page
// with two hint texts and a remark on the collate icon.
unsigned WINAPI Engine(int, HWND page, HWND tooltip, WORD control, int, void *) {
  for (PageHintEntry *e = g_model->pageHintEntries; e && e->id; ++e) e->flag = 0;
  if (control != kCollate) return kCstCompleted;
  ++g_refusals;
  for (PageHintEntry *e = g_model->pageHintEntries; e && e->id; ++e) {
    if (e->id != 101) continue;
    auto *list = static_cast<int32_t *>(GlobalLock(e->hintList));
    list[0] = 1;
    list[1] = 2;
    GlobalUnlock(e->hintList);
    e->count = 2;
    e->flag = 1;
  }
  HintRecord *table = Ctx_HintRecords(g_model);
  for (int i = 0; table[i].controlId; ++i) {
    if (table[i].controlId != kCollateIcon) continue;
    table[i].shown = 1;
    std::char_traits<char16_t>::copy(table[i].text, u"Collate needs the hard disk.", 29);
    Tip_AddControlTool(page, tooltip, table[i].text, table, i);
  }
  return kCstRefused;
}

template <int PageId>
INT_PTR CALLBACK TestPage(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  static const PageHookChain chain = Page_ChainFor(PageId);
  INT_PTR result = 0;
  if (Page_RunHookChain(chain, page, message, wParam, lParam, &result)) return result;
  const auto *context = reinterpret_cast<const PageContext *>(GetWindowLongPtrW(page, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(page, DWLP_USER, lParam);
      context = reinterpret_cast<const PageContext *>(lParam);
      StopIcon_CreateToolWnd(page);
      StopIcon_StoreRects(page, Ctx_HintRecords(g_model));
      DispHintControl_Impl(page, context, PageId);
      Page_ShowAvailableControls(page, context, kOptional);
      Page_UpdatePrinterInfoButton(page, context);
      return FALSE;
    case WM_COMMAND:
      if (LOWORD(wParam) == kCollate && HIWORD(wParam) == BN_CLICKED) {
        Page_ApplyControlChange(page, StopIcon_CreateToolWnd(page), kCollate, -1,
                                [](HWND p, WORD id, void *) {
                                  CheckDlgButton(p, id, IsDlgButtonChecked(p, id) ? BST_UNCHECKED : BST_CHECKED);
                                },
                                nullptr);
        DispHintControl_Impl(page, context, PageId);
        StopIcon_Draw(page, kCollateIcon, nullptr, Ctx_HintRecords(g_model));
      }
      return TRUE;
    case WM_DRAWITEM: {
      const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
      if (item->CtlID == kHintIconControl) Page_DrawHintIcon(item);
      else if (item->CtlID == kCollateIcon) StopIcon_Draw(page, kCollateIcon, item, Ctx_HintRecords(g_model));
      return TRUE;
    }
    default:
      return FALSE;
  }
}

class PageServices : public pagetest::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    Ctx_AllocHintText(&ctx->hintStrBlock);
    Ctx_AllocPageHintLists(ctx->pageHintEntries);
    ModelDataServices services = Qmd_ModelDataServices();
    savedServices_ = services;
    services.loadTabTips = TabTip_LoadTexts;
    Qmd_SetModelDataServices(services);
    LoadSample(u"VX-C4030");
    g_model = ctx;
    Hint(1, u"Collate is not available.");
    Hint(2, u"Install the hard disk.");
    Hint(75, u"Booklet binds on the long edge.");

    images_ = LoadLibraryW(u"VORDEX_R.DLL");
    ASSERT_NE(images_, nullptr);
    previousImages_ = Module_GetImageResModule();
    Module_SetImageResModule(images_);
    const std::string script =
        "#include <windows.h>\n" + PageTemplate(100, "Basics") + PageTemplate(101, "Layout") + kOtherDialog;
    ASSERT_TRUE(resources_.Load(script, u"VXPAGES.DLL"));
    templates_ = resources_.get();

    PageHooks_Install();
    Page_SetConstraintRunner(Engine);
    std::strcpy(Work().szDeviceAddress, "192.168.10.20");
    Work().services.bAddressResolved = 1;  // the address is the test's
    Oem().nDuplex = 3;  // booklet: the Layout page's own hint line
  }
  void TearDown() override {
    if (sheetWindow_) DestroyWindow(sheetWindow_);
    Page_SetConstraintRunner(nullptr);
    Page_SetServices({});
    Qmd_SetModelDataServices(savedServices_);
    Module_SetImageResModule(previousImages_);
    if (images_) FreeLibrary(images_);
    Ctx_FreePageHintLists(ctx->pageHintEntries);
    Ctx_FreeHintText(&ctx->hintStrBlock);
    g_model = nullptr;
    PageTest::TearDown();
  }
  void Hint(int n, const char16_t *text) {
    auto *block = static_cast<WCHAR *>(GlobalLock(ctx->hintStrBlock));
    std::char_traits<char16_t>::copy(Ctx_TextEntrySlot(block, static_cast<DWORD>(n)), text,
                                     std::char_traits<char16_t>::length(text) + 1);
    GlobalUnlock(ctx->hintStrBlock);
  }
  HWND Sheet() {
    PROPSHEETPAGEW pages[2]{};
    DLGPROC procs[2] = {TestPage<100>, TestPage<101>};
    for (int i = 0; i < 2; ++i) {
      pages[i].dwSize = sizeof pages[i];
      pages[i].hInstance = templates_;
      pages[i].pszTemplate = MAKEINTRESOURCEW(100 + i);
      pages[i].pfnDlgProc = procs[i];
      pages[i].lParam = reinterpret_cast<LPARAM>(state.get());
    }
    PROPSHEETHEADERW h{};
    h.dwSize = sizeof h;
    h.dwFlags = PSH_PROPSHEETPAGE | PSH_MODELESS;
    h.pszCaption = u"VX-C4030 Printing Preferences";
    h.nPages = 2;
    h.ppsp = pages;
    sheetWindow_ = reinterpret_cast<HWND>(PropertySheetW(&h));
    return sheetWindow_;
  }
  static std::u16string Text(HWND dialog, int id) {
    WCHAR t[600] = {};
    GetDlgItemTextW(dialog, id, t, 600);
    return t;
  }
  // The client area of a control in its dialog's client coordinates.
  static RECT ClientPlace(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    RECT r{};
    GetClientRect(item, &r);
    POINT p[2] = {{r.left, r.top}, {r.right, r.bottom}};
    for (POINT &q : p) {
      ClientToScreen(item, &q);
      ScreenToClient(dialog, &q);
    }
    return {p[0].x, p[0].y, p[1].x, p[1].y};
  }
  static RECT Place(HWND dialog, int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    Cmn_RectScreenToClient(dialog, &r);
    return r;
  }
  // Tooltip windows owned by `owner` (a pop-up is owned by its parent's
  // top-level window).
  static int TooltipsOwnedBy(HWND owner) {
    int n = 0;
    // Owned pop-ups may be kept as top-level windows or under their owner.
    for (HWND root : {static_cast<HWND>(nullptr), owner})
      for (HWND w = FindWindowExW(root, nullptr, nullptr, nullptr); w; w = FindWindowExW(root, w, nullptr, nullptr)) {
        WCHAR name[32] = {};
        GetClassNameW(w, name, 32);
        if (std::u16string(name) == u"tooltips_class32" && (GetWindow(w, GW_OWNER) == owner || GetParent(w) == owner))
          ++n;
      }
    return n;
  }
  HWND Page(int index) {
    PropSheet_SetCurSel(sheetWindow_, nullptr, index);
    return reinterpret_cast<HWND>(SendMessageW(sheetWindow_, PSM_GETCURRENTPAGEHWND, 0, 0));
  }

  ModelDataServices savedServices_{};
  HMODULE images_ = nullptr, previousImages_ = nullptr, templates_ = nullptr;
  pagetest::ResourceModule resources_;
  HWND sheetWindow_ = nullptr;
};

TEST_F(PageServices, ARefusedChangeShowsTheHintsAndTheIconAndTheSheetHasItsTips) {
  ASSERT_NE(Sheet(), nullptr);
  HWND basics = Page(0);
  ASSERT_NE(basics, nullptr);
  // The sample keeps collate, has no print preview, offers stapling.
  for (const int *id = kOptional; *id; ++id)
    EXPECT_EQ(IsWindowVisible(GetDlgItem(basics, *id)) != 0, Page_IsControlAvailable(&context, *id) != 0) << *id;
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(basics, 1014)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(basics, 3433)));
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(basics, 1000)));
  // Nothing to say on the Basics page: the panel is collapsed.
  const RECT collapsed = Place(basics, kHintTextControl);
  EXPECT_EQ(collapsed.right - collapsed.left, 0);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(basics, kPrinterInfoButton)));

  HWND layout = Page(1);
  ASSERT_NE(layout, nullptr);
  ASSERT_NE(layout, basics);
  EXPECT_EQ(Text(layout, kHintTextControl), u"Booklet binds on the long edge.");
  const RECT panel = Place(layout, kHintTextControl);
  EXPECT_GT(panel.right - panel.left, 100);
  // The icon stays collapsed until the engine has a remark.
  StopIcon_Draw(layout, kCollateIcon, nullptr, Ctx_HintRecords(g_model));
  EXPECT_EQ(Place(layout, kCollateIcon).right - Place(layout, kCollateIcon).left, 0);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(layout, kCollateIcon)));

  ASSERT_TRUE(vx::ui::Click(GetDlgItem(layout, kCollate)));
  EXPECT_EQ(g_refusals, 1);
  EXPECT_EQ(IsDlgButtonChecked(layout, kCollate), BST_UNCHECKED);  // put back
  EXPECT_EQ(Text(layout, kHintTextControl),
            u"Booklet binds on the long edge.\r\nCollate is not available.\r\nInstall the hard disk.");
  HWND icon = GetDlgItem(layout, kCollateIcon);
  const RECT iconPlace = Place(layout, kCollateIcon);
  EXPECT_GT(iconPlace.right - iconPlace.left, 0);
  EXPECT_TRUE(IsWindowEnabled(icon));
  vx::ui::TooltipState tip;
  ASSERT_TRUE(vx::ui::TooltipInfo(StopIcon_CreateToolWnd(layout), &tip));
  bool found = false;
  for (const auto &tool : tip.tools) found |= tool.hwnd == icon && tool.text == u"Collate needs the hard disk.";
  EXPECT_TRUE(found);
  EXPECT_EQ(tip.maxWidth, 1024);
  EXPECT_EQ(tip.autoPop, 30000);

  // The tabs: one tooltip window, one tool per tab with a tip, attached by
  // the first page only.
  HWND tab = reinterpret_cast<HWND>(SendMessageW(sheetWindow_, PSM_GETTABCONTROL, 0, 0));
  HWND tabTips = reinterpret_cast<HWND>(SendMessageW(tab, TCM_GETTOOLTIPS, 0, 0));
  ASSERT_NE(tabTips, nullptr);
  vx::ui::TooltipState tabState;
  ASSERT_TRUE(vx::ui::TooltipInfo(tabTips, &tabState));
  ASSERT_EQ(tabState.tools.size(), 2u);
  EXPECT_EQ(tabState.tools[0].text, u"Paper size, orientation, copies and paper source.");
  EXPECT_EQ(tabState.tools[1].text, u"Pages per sheet, two-sided printing\r\nand binding.");
  EXPECT_EQ(tabState.tools[1].id, 1u);

  // Fifty refreshes keep the page's one tooltip window: the sheet owns one
  // per page and the tabs' one.
  const int before = TooltipsOwnedBy(sheetWindow_);
  EXPECT_EQ(before, 3);
  for (int i = 0; i < 50; ++i) Page_RefreshAfterChange(layout, &context, 101, 1, 1, 0xFF);
  EXPECT_EQ(TooltipsOwnedBy(sheetWindow_), before);

  // A picture of the sheet to look at.
  ASSERT_TRUE(vx::ui::Click(GetDlgItem(layout, kCollate)));
  HBITMAP picture = vx::ui::PaintWindow(sheetWindow_);
  ASSERT_NE(picture, nullptr);
  EXPECT_TRUE(vx::gdi::WritePng(picture, "page_services_layout.png"));
}

TEST_F(PageServices, TheFirstDialogFixesThePanelLayout) {
  HWND other = CreateDialogParamW(templates_, MAKEINTRESOURCEW(9101), nullptr,
                                  [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
  ASSERT_NE(other, nullptr);
  // Hidden before it was ever placed: the template's places are taken first.
  const RECT own = ClientPlace(other, kHintTextControl);
  Hint_HidePanel(other, nullptr, 101);
  EXPECT_EQ(Place(other, kHintTextControl).right, 0);
  ASSERT_NE(Sheet(), nullptr);
  HWND layout = Page(1);
  Hint_ShowPageHint(other, &context, 101, 0);
  // The Layout page shows its panel where the first dialog had it.
  const RECT moved = Place(layout, kHintTextControl);
  EXPECT_EQ(moved.left, own.left);
  EXPECT_EQ(moved.top, own.top);
  EXPECT_EQ(moved.right - moved.left, own.right - own.left);
  EXPECT_EQ(Text(other, kHintTextControl), u"Booklet binds on the long edge.");
  // An id without a managed panel never moves.
  Hint_HidePanel(layout, &context, 2531);
  EXPECT_EQ(Place(layout, kHintTextControl).left, own.left);
  DestroyWindow(other);
}

}  // namespace
