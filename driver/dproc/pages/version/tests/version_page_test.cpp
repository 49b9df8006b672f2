// The Version page on a host page made from template 106 with the exported
// procedure, added to a document sheet of the sample printer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "doc_sheet_session.h"
#include "sheet/sheet.h"
#include "vx/gdi_surface.h"
#include "vx/text.h"

namespace {

using vx::test::DocSheetSession;
using S = DocSheetSession;

// The callback takes the Basics page's context from DWLP_USER and hands its lParam to the added
// page. Texts and gaps are copied into locals while the windows exist and compared after Run
// returns. An ASSERT inside the lambda leaves only the lambda, so the expectations below still run
// and fail on the empty strings.
TEST(VersionPage, ShowsTheDriverAndItsVersionsCentred) {
  vx::ui::ResetScript();
  DocSheetSession session;
  ASSERT_TRUE(session.ready());
  auto out = std::make_unique<DocDMode>();
  std::u16string name, block, notice;
  int leftGap = -1, rightGap = -2;
  session.Run(S::kBasics, out.get(), [&](HWND sheet, HWND basics) {
    const auto *context = reinterpret_cast<const PageContext *>(GetWindowLongPtrW(basics, DWLP_USER));
    ASSERT_NE(context, nullptr);
    PROPSHEETPAGEW psp{};
    psp.dwSize = sizeof psp;
    psp.hInstance = GetModuleHandleW(u"VORDEX_S.DLL");
    psp.pszTemplate = MAKEINTRESOURCEW(106);
    psp.pfnDlgProc = reinterpret_cast<DLGPROC>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(u"VORDEX_U.DLL"), "Prc_DocVersionProc")));
    ASSERT_NE(psp.pfnDlgProc, nullptr);
    psp.lParam = context->lParam;
    HPROPSHEETPAGE added = CreatePropertySheetPageW(&psp);
    ASSERT_TRUE(SendMessageW(sheet, PSM_ADDPAGE, 0, reinterpret_cast<LPARAM>(added)));
    HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    // PSM_ADDPAGE appends, so the new tab has the index count - 1.
    ASSERT_TRUE(vx::ui::ClickTab(tabs, static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0)) - 1));
    HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    ASSERT_NE(page, nullptr);
    // The page centres its controls while it handles WM_PAINT, so the paint has to come before the
    // rectangles are measured.
    HBITMAP shot = vx::ui::PaintWindow(sheet);
    if (const char *dir = std::getenv("VX_SHOT_DIR")) {
      EXPECT_TRUE(shot && vx::gdi::WritePng(shot, std::string(dir) + "/version_page.png"));
    }
    name = S::Text(page, 1225);
    block = S::Text(page, 2227);
    notice = S::Text(page, 1174);
    RECT client{}, r{};
    GetClientRect(page, &client);
    GetWindowRect(GetDlgItem(page, 2227), &r);
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT *>(&r), 2);
    leftGap = r.left - client.left;
    rightGap = client.right - r.right;
  });
  EXPECT_EQ(name, u"VX-C Series");
  // rfind from position 0 can match only at the start, so this is a prefix test that leaves the
  // last two numbers of the model data open.
  EXPECT_EQ(block.rfind(u"Core\t: 2.06.40-0.12\r\nSub-version\t: 1.0.0\r\nModel data\t: 7.3.1.", 0), 0u)
      << vx::ToUtf8(block);
  EXPECT_EQ(notice, u"Sample model data for the VX-C series.");
  // Integer halving may leave one pixel over: 101 free pixels give gaps of 50 and 51.
  EXPECT_LE(std::abs(leftGap - rightGap), 1);
}

}  // namespace
