// Property sheets: activation, a page that refuses to be left, apply and
// cancel, and the sheet messages pages send.
#include <gmock/gmock.h>

#include "../../user/tests/ui_fixture.h"

using vx::test::DlgBuilder;
using vx::test::UiTest;

namespace {

// Runs property sheets under scripted input and checks which notifications reach the pages and in
// what order. PageProc and PageCallback are plain callbacks, so they record what they see through
// the global g_log, which the SheetTest constructor points at the fixture's own log before it
// creates the two page handles. The tests hand those pages to PropertySheetW and then compare the
// log with literal event lists. The last test uses neither log nor fixture pages: it opens a
// modeless sheet of its own and compares window rectangles.
enum : WORD { kValue = 50 };

struct PageLog {
  std::vector<std::string> events;
  HWND sheet = nullptr;
  // A slot stays null until that page gets WM_INITDIALOG, so null means the page window was never
  // made.
  HWND pages[2] = {nullptr, nullptr};
  LPARAM initParam[2] = {0, 0};
  DWORD extra[2] = {0, 0};
  int released = 0;
};
// Points into the running SheetTest, so PageProc and PageCallback may run only while such a
// fixture is alive.
PageLog* g_log;

// The caller's page record, with data of its own after it.
struct MyPage {
  // Must stay the first member: PageProc gets a pointer to the page record and casts it to MyPage.
  PROPSHEETPAGEW psp;
  DWORD cookie;
};

INT_PTR CALLBACK PageProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  // Any window other than pages[1] counts as page 0, so this works only once WM_INITDIALOG has
  // stored the handle; that case takes its index from lParam instead.
  auto which = [h]() { return h == g_log->pages[1] ? 1 : 0; };
  switch (m) {
    case WM_INITDIALOG: {
      auto* page = reinterpret_cast<MyPage*>(lp);
      int i = static_cast<int>(page->psp.lParam);
      g_log->pages[i] = h;
      g_log->initParam[i] = page->psp.lParam;
      g_log->extra[i] = page->cookie;
      g_log->sheet = GetParent(h);
      g_log->events.push_back("init " + std::to_string(i));
      return TRUE;
    }
    case WM_NOTIFY: {
      auto* pn = reinterpret_cast<PSHNOTIFY*>(lp);
      int i = which();
      switch (pn->hdr.code) {
        case PSN_SETACTIVE: g_log->events.push_back("setactive " + std::to_string(i)); return TRUE;
        case PSN_KILLACTIVE: {
          // Page 0 cannot be left while its value is empty.
          bool refuse = i == 0 && GetWindowTextLengthW(GetDlgItem(h, kValue)) == 0;
          g_log->events.push_back("killactive " + std::to_string(i) + (refuse ? " refused" : ""));
          // The return value of a dialog procedure only says the message was handled; the answer
          // itself travels in DWLP_MSGRESULT. It is written in both cases so that an earlier
          // refusal cannot linger.
          SetWindowLongPtrW(h, DWLP_MSGRESULT, refuse ? TRUE : FALSE);
          return TRUE;
        }
        case PSN_APPLY:
          // The lParam of PSN_APPLY is 1 when the sheet closes through OK, hence the expected
          // "apply 0 1".
          g_log->events.push_back("apply " + std::to_string(i) + " " + std::to_string(pn->lParam));
          SetWindowLongPtrW(h, DWLP_MSGRESULT, PSNRET_NOERROR);
          return TRUE;
        case PSN_RESET: g_log->events.push_back("reset " + std::to_string(i)); return TRUE;
      }
      return FALSE;
    }
    case WM_COMMAND:
      // Typing into the edit marks the page as changed, which is what enables the Apply button.
      if (LOWORD(wp) == kValue && HIWORD(wp) == EN_CHANGE)
        SendMessageW(GetParent(h), PSM_CHANGED, reinterpret_cast<WPARAM>(h), 0);
      return TRUE;
    case PSM_QUERYSIBLINGS:
      g_log->events.push_back("query " + std::to_string(which()) + " " + std::to_string(wp));
      // The sheet asks its pages in turn until one answers nonzero. Page 0 gives 0, so the query
      // moves on to page 1, whose 99 becomes the result of the sender's call.
      SetWindowLongPtrW(h, DWLP_MSGRESULT, which() == 1 ? 99 : 0);
      return TRUE;
    case WM_DESTROY: g_log->events.push_back("destroy " + std::to_string(which())); return FALSE;
  }
  return FALSE;
}

UINT CALLBACK PageCallback(HWND, UINT msg, PROPSHEETPAGEW*) {
  if (msg == PSPCB_RELEASE) ++g_log->released;
  return 1;
}

class SheetTest : public UiTest {
 protected:
  SheetTest() {
    g_log = &log_;
    DlgBuilder& a = templates_.emplace_back(DS_CONTROL | WS_CHILD, 180, 90, u"General");
    a.Static(0, SS_LEFT, 5, 5, 40, 8, u"Value:").Edit(kValue, 0, 50, 4, 60, 12);
    // Growing the vector may move the first builder, so the reference a must not be used from here
    // on. Build is called only once both builders are in place.
    DlgBuilder& b = templates_.emplace_back(DS_CONTROL | WS_CHILD, 150, 100, u"Advanced");
    b.Button(60, BS_AUTOCHECKBOX | WS_TABSTOP, 5, 5, 80, 10, u"Option");
    for (int i = 0; i < 2; ++i) {
      MyPage& p = records_[i];
      p = MyPage{};
      // The size covers the cookie too, so the copy made of the record carries it; with the size
      // of PROPSHEETPAGEW alone PageProc would read past the copy.
      p.psp.dwSize = sizeof(MyPage);
      // Only page 1 takes its tab title from pszTitle; without PSP_USETITLE page 0 keeps the title
      // of its template, "General".
      p.psp.dwFlags = PSP_DLGINDIRECT | PSP_USECALLBACK | (i == 1 ? PSP_USETITLE : 0);
      p.psp.pResource = templates_[static_cast<size_t>(i)].Build();
      p.psp.pszTitle = u"Second";
      p.psp.pfnDlgProc = PageProc;
      p.psp.lParam = i;
      p.psp.pfnCallback = PageCallback;
      p.cookie = 0xC0DE0000u + static_cast<DWORD>(i);
      pages_[i] = CreatePropertySheetPageW(&p.psp);
    }
    header_.dwSize = sizeof header_;
    // With no flags the sheet is modal, has an Apply button and reads its pages as handles from
    // phpage.
    header_.dwFlags = 0;
    header_.pszCaption = u"Printer";
    header_.nPages = 2;
    header_.phpage = pages_;
  }
  PageLog log_;
  std::vector<DlgBuilder> templates_;
  MyPage records_[2];
  // Ownership passes to the sheet when PropertySheetW takes them; a page that no sheet took has to
  // be destroyed by the test.
  HPROPSHEETPAGE pages_[2];
  PROPSHEETHEADERW header_{};
};

TEST_F(SheetTest, APageRefusingToBeLeftKeepsTheSheetOnIt) {
  std::vector<std::string> during;
  HWND tab = nullptr;
  bool applyEnabled = false;
  // The steps are queued first because the modal PropertySheetW returns only after the sheet has
  // closed.
  vx::ui::AnswerDialog({
      vx::ui::Do([&](HWND sheet) {
        tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
        EXPECT_EQ(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), 2);
        // The empty value refuses the tab change and PSM_SETCURSEL alike.
        EXPECT_TRUE(vx::ui::ClickTab(tab, 1));
        EXPECT_FALSE(SendMessageW(sheet, PSM_SETCURSEL, 1, 0));
        EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 0);
        EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)), g_log->pages[0]);
        EXPECT_EQ(g_log->pages[1], nullptr);  // never shown, never made
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(sheet, ID_APPLY_NOW)));
      }),
      vx::ui::Do([&](HWND) { vx::ui::Type(GetDlgItem(g_log->pages[0], kValue), u"3"); }),
      vx::ui::Do([&](HWND sheet) {
        applyEnabled = IsWindowEnabled(GetDlgItem(sheet, ID_APPLY_NOW));
        EXPECT_TRUE(vx::ui::ClickTab(tab, 1));
        EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)), g_log->pages[1]);
        EXPECT_FALSE(IsWindowVisible(g_log->pages[0]));
        EXPECT_TRUE(IsWindowVisible(g_log->pages[1]));
        EXPECT_EQ(SendMessageW(sheet, PSM_QUERYSIBLINGS, 7, 0), 99);
        EXPECT_EQ(SendMessageW(sheet, PSM_IDTOINDEX, 0, 800), -1) << "no page of template resource 800";
        // Splits the log here, so that what remains in it afterwards comes from pressing OK alone.
        during = g_log->events;
        g_log->events.clear();
      }),
      vx::ui::Press(IDOK),
  });
  EXPECT_EQ(PropertySheetW(&header_), 1);
  EXPECT_TRUE(applyEnabled);
  // The two refusals are the tab click and PSM_SETCURSEL. The third killactive follows the typed
  // "3" and succeeds, and only then is page 1 created and activated.
  EXPECT_EQ(during, (std::vector<std::string>{"init 0", "setactive 0", "killactive 0 refused", "killactive 0 refused",
                                              "killactive 0", "init 1", "setactive 1", "query 0 7", "query 1 7"}));
  // Both pages are destroyed once after the apply; their order is not part of
  // what pages may rely on.
  ASSERT_EQ(g_log->events.size(), 5u);
  // OK asks only the active page 1 to give up activation, then applies both pages: one event and
  // two, with two destroys after them, make the five.
  EXPECT_EQ(std::vector<std::string>(g_log->events.begin(), g_log->events.begin() + 3),
            (std::vector<std::string>{"killactive 1", "apply 0 1", "apply 1 1"}));
  EXPECT_THAT(std::vector<std::string>(g_log->events.begin() + 3, g_log->events.end()),
              ::testing::UnorderedElementsAre("destroy 0", "destroy 1"));
  // Pages saw their own copy of the record, including the caller's data.
  EXPECT_EQ(g_log->initParam[1], 1);
  EXPECT_EQ(g_log->extra[0], 0xC0DE0000u);
  EXPECT_EQ(g_log->extra[1], 0xC0DE0001u);
  EXPECT_EQ(g_log->released, 2);
  ASSERT_EQ(vx::ui::Dialogs().size(), 1u);
  EXPECT_EQ(vx::ui::Dialogs()[0].caption, u"Printer");
}

// Page 1 is never shown, so it logs no init, reset or destroy, yet its handle is still released
// and the count reaches 2.
TEST_F(SheetTest, CancelResetsTheCreatedPagesOnly) {
  // No answer: the sheet is cancelled.
  EXPECT_EQ(PropertySheetW(&header_), 0);
  EXPECT_EQ(g_log->events, (std::vector<std::string>{"init 0", "setactive 0", "reset 0", "destroy 0"}));
  EXPECT_EQ(g_log->released, 2);
}

TEST_F(SheetTest, BadHeadersAreRefused) {
  PROPSHEETHEADERW h = header_;
  h.dwSize = 8;
  EXPECT_EQ(PropertySheetW(&h), -1);
  h = header_;
  // The second entry is the address of a local header, not a page handle. Page 0 can be used again
  // here because the refusal for a bad dwSize left the pages alone.
  HPROPSHEETPAGE bogus[2] = {pages_[0], reinterpret_cast<HPROPSHEETPAGE>(&h)};
  h.phpage = bogus;
  EXPECT_EQ(PropertySheetW(&h), -1);
  PROPSHEETPAGEW small{};
  small.dwSize = 12;
  EXPECT_EQ(CreatePropertySheetPageW(&small), nullptr);
  // The pages handed to a refused sheet went with it; the other one is ours.
  EXPECT_EQ(g_log->released, 1);
  EXPECT_TRUE(DestroyPropertySheetPage(pages_[1]));
  EXPECT_EQ(g_log->released, 2);
}

// The sheet counts its dialog units in its pages' font: a page of a larger
// font fits the tab area, and the buttons below it show whole.
TEST_F(UiTest, PagesOfALargerFontFitAboveTheButtons) {
  DlgBuilder page(DS_CONTROL | WS_CHILD, 150, 80, u"Large");
  // The button ends at 62 + 14 = 76 of the page's 80 units, so a tab area measured in a smaller
  // font would cut it off.
  page.PointSize(12).Button(70, BS_PUSHBUTTON | WS_TABSTOP, 100, 62, 46, 14, u"Default");
  PROPSHEETPAGEW psp{};
  psp.dwSize = sizeof psp;
  psp.dwFlags = PSP_DLGINDIRECT;
  psp.pResource = page.Build();
  psp.pfnDlgProc = [](HWND, UINT m, WPARAM, LPARAM) -> INT_PTR { return m == WM_INITDIALOG; };
  PROPSHEETHEADERW h{};
  h.dwSize = sizeof h;
  // PSH_PROPSHEETPAGE makes the sheet build its page from the record in ppsp. PSH_MODELESS makes
  // the call return the sheet window at once, so it can be measured without a scripted answer.
  h.dwFlags = PSH_PROPSHEETPAGE | PSH_MODELESS;
  h.pszCaption = u"Sheet";
  h.nPages = 1;
  h.ppsp = &psp;
  HWND sheet = Keep(reinterpret_cast<HWND>(PropertySheetW(&h)));
  ASSERT_NE(sheet, nullptr);
  HWND current = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
  RECT pageButton, tab, ok, client;
  GetWindowRect(GetDlgItem(current, 70), &pageButton);
  GetWindowRect(reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0)), &tab);
  GetWindowRect(GetDlgItem(sheet, IDOK), &ok);
  GetClientRect(sheet, &client);
  // The client rectangle is converted as two points to screen coordinates, which GetWindowRect
  // already uses for the others.
  MapWindowPoints(sheet, nullptr, reinterpret_cast<POINT*>(&client), 2);
  EXPECT_LE(pageButton.bottom, tab.bottom);
  EXPECT_LE(tab.bottom, ok.top);
  EXPECT_LE(ok.bottom, client.bottom);
}

}  // namespace
