// Property sheets and the list view of the program framework, driven as a
// user drives them: values come through each page's data exchange, a page
// that refuses its values keeps the focus, and list texts keep their code
// page.
#include <gtest/gtest.h>

#include <string>

#include "../../user/tests/dlg_builder.h"
#include "afxcmn.h"
#include "afxdlgs.h"
#include "temp_sysroot.h"
#include "vx/sysroot.h"
#include "vx/ui_script.h"

namespace {

// Runs sheets, pages and a list view and checks what arrives in their members. NamePage and
// ColourPage each exchange one control, and the Sheet fixture lays out their templates. DoModal
// returns only when the sheet closes, so the answers are queued before it and run while it waits.
// The list test needs no script and talks to the control directly.
constexpr int kName = 1001, kColour = 1003;

class NamePage : public CPropertyPage {
 public:
  explicit NamePage(LPCDLGTEMPLATEW t) : CPropertyPage(t) {}
  CString m_name = "VX";
  // Tells a page that was applied from one whose sheet was cancelled.
  int applied = 0;

 protected:
  // The member is filled before its length is checked, so a refused text is still stored. With the
  // limit of 8, "VX-C" passes and "much too long", 13 long, does not.
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Text(dx, kName, m_name);
    DDV_MaxChars(dx, m_name, 8);
  }
  BOOL OnApply() override {
    ++applied;
    return TRUE;
  }
};

class ColourPage : public CPropertyPage {
 public:
  explicit ColourPage(LPCDLGTEMPLATEW t) : CPropertyPage(t) {}
  int m_colour = 0;

 protected:
  void DoDataExchange(CDataExchange* dx) override { DDX_Check(dx, kColour, m_colour); }
};

class Sheet : public ::testing::Test {
 protected:
  // The script is reset before and after each test, so that no test depends on what another
  // queued.
  void SetUp() override {
    vx::ui::ResetScript();
    nameT_.Edit(kName, ES_AUTOHSCROLL, 7, 7, 120, 14);
    colourT_.Button(kColour, BS_AUTOCHECKBOX | WS_TABSTOP, 7, 7, 80, 10, u"Colour");
  }
  void TearDown() override { vx::ui::ResetScript(); }
  // Asked anew at each use, because the current page changes with PropSheet_SetCurSel.
  static HWND Page(HWND sheet) { return PropSheet_GetCurrentPageHwnd(sheet); }
  vx::test::TempSysRoot root_;
  vx::test::DlgBuilder nameT_{WS_CHILD | WS_CAPTION, 200, 80, u"Name"};
  vx::test::DlgBuilder colourT_{WS_CHILD | WS_CAPTION, 200, 80, u"Colour"};
};

TEST_F(Sheet, ValuesComeBackThroughEachPage) {
  // The page keeps only a pointer to its template, which must stay valid until DoModal has used
  // it.
  NamePage name(nameT_.Build());
  ColourPage colour(colourT_.Build());
  CPropertySheet sheet("Printer Setup");
  sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
  sheet.AddPage(&name);
  sheet.AddPage(&colour);
  std::u16string shown;
  // The lambda runs inside DoModal, so the locals it captures by reference are still alive.
  vx::ui::AnswerDialog({vx::ui::Do([&](HWND s) {
                          WCHAR text[64] = {};
                          GetDlgItemTextW(Page(s), kName, text, 64);
                          shown = text;
                          vx::ui::Type(GetDlgItem(Page(s), kName), u"VX-C");
                          // With a null page handle the index decides, here the second page.
                          // ColourPage must be current before its check box can be clicked.
                          PropSheet_SetCurSel(s, nullptr, 1);
                          vx::ui::Click(GetDlgItem(Page(s), kColour));
                        }),
                        vx::ui::Press(IDOK)});
  EXPECT_EQ(sheet.DoModal(), IDOK);
  // Shows that the member's starting value reached the control before anything was typed.
  EXPECT_EQ(shown, u"VX");
  EXPECT_EQ(name.m_name, "VX-C");
  EXPECT_EQ(colour.m_colour, 1);
  EXPECT_EQ(name.applied, 1);
  // The index outlives the sheet's window: active_ keeps the page of the last PSN_SETACTIVE.
  EXPECT_EQ(sheet.GetActiveIndex(), 1);
  EXPECT_EQ(vx::ui::Dialogs().back().caption.find(u"Printer Setup"), 0u);
}

TEST_F(Sheet, RefusedValueKeepsItsPage) {
  NamePage name(nameT_.Build());
  ColourPage colour(colourT_.Build());
  CPropertySheet sheet("Printer Setup");
  sheet.AddPage(&name);
  sheet.AddPage(&colour);
  int pageAfter = -1;
  // The length check opens its box during the page switch below, so its answer must be waiting
  // already.
  vx::ui::AnswerMessageBox(IDOK);
  vx::ui::AnswerDialog({vx::ui::Do([&](HWND s) {
                          vx::ui::Type(GetDlgItem(Page(s), kName), u"much too long");
                          PropSheet_SetCurSel(s, nullptr, 1);
                          // Read while the sheet is still open: 0 shows that the second page was
                          // never activated.
                          pageAfter = sheet.GetActiveIndex();
                        }),
                        vx::ui::Press(IDCANCEL)});
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  EXPECT_EQ(pageAfter, 0);
  EXPECT_EQ(name.m_name, "much too long");  // exchanged, then refused by the length check
  EXPECT_EQ(name.applied, 0);
  // One box only: the switch validated once, and cancelling did not validate again.
  ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
  EXPECT_EQ(vx::ui::MessageBoxes()[0].text, u"Enter no more than 8 characters.");
}

TEST(AfxList, ItemsAndImagesInTheCodePage) {
  vx::test::TempSysRoot root;
  // The byte pairs below are characters only in code page 932, so it is set before any text is
  // converted.
  vx::SetSysSetting("nls.acp", "932");
  InitCommonControls();
  HWND parent = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
  CListCtrl list;
  list.m_hWnd = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | LVS_REPORT, 0, 0, 300, 200, parent, nullptr, nullptr,
                                nullptr);
  ASSERT_TRUE(list.m_hWnd);
  EXPECT_EQ(list.InsertColumn(0, "Printer", LVCFMT_LEFT, 120), 0);
  EXPECT_EQ(list.InsertColumn(1, "Port", LVCFMT_LEFT, 80), 1);
  EXPECT_EQ(list.InsertItem(0, "\x93\xfa\x96\x7b"), 0);  // Japanese, two characters
  EXPECT_TRUE(list.SetItemText(0, 1, "IP_127.0.0.1"));
  EXPECT_EQ(list.InsertItem(1, "VX-C Series"), 1);
  EXPECT_EQ(list.GetItemCount(), 2);
  // The same four bytes must return after the trip through UTF-16.
  EXPECT_EQ(list.GetItemText(0, 0), "\x93\xfa\x96\x7b");
  EXPECT_EQ(list.GetItemText(0, 1), "IP_127.0.0.1");
  CImageList images;
  ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32, 2, 2));
  EXPECT_EQ(list.SetImageList(&images, LVSIL_SMALL), nullptr);
  // The images come off before the window goes, since a list view without LVS_SHAREIMAGELISTS
  // destroys its image lists with itself, and CImageList owns this one.
  EXPECT_EQ(list.SetImageList(nullptr, LVSIL_SMALL), &images);
  EXPECT_TRUE(list.DeleteAllItems());
  EXPECT_EQ(list.GetItemCount(), 0);
  // Destroying the parent destroys the list view too.
  DestroyWindow(parent);
}

}  // namespace
