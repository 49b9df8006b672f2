// The Quality page's colour-matching list: what its choice stores and how a
// row is drawn.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "compstui.h"
#include "features/option_records.h"
#include "printoem.h"
#include "quality_controls/quality_controls.h"
#include "records/sheet_state.h"
#include "sheet/sheet.h"
#include "vx/gdi_surface.h"
#include "windows.h"

namespace {

constexpr int kList = 1028;

OptionTextRecord Entry(int32_t value, const char16_t *text, uint32_t showIcon = 0, uint32_t icon = 0) {
  OptionTextRecord r{};
  r.head.size = sizeof r;
  std::snprintf(r.head.keyword, sizeof r.head.keyword, "Color%d", value);
  r.head.value = value;
  r.head.mark = showIcon;
  r.head.icon = icon;
  std::memcpy(r.text, text, std::char_traits<char16_t>::length(text) * 2);
  return r;
}

// A page window with (or without) the list, its rows carrying the entries.
struct Page {
  HWND window = nullptr;
  std::vector<OptionTextRecord> entries;
  explicit Page(bool withList, std::vector<OptionTextRecord> rows = {}) : entries(std::move(rows)) {
    window = CreateWindowExW(0, u"Static", u"", WS_OVERLAPPED, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    if (!withList) return;
    HWND list = CreateWindowExW(0, u"ListBox", u"", WS_CHILD | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 0, 0, 200, 100,
                                window, reinterpret_cast<HMENU>(kList), nullptr, nullptr);
    for (auto &e : entries) {
      const LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.text));
      SendMessageW(list, LB_SETITEMDATA, at, reinterpret_cast<LPARAM>(&e));
    }
  }
  ~Page() { DestroyWindow(window); }
  void Select(int row) { SendDlgItemMessageW(window, kList, LB_SETCURSEL, row, 0); }
};

// The UI core's sheet and a sheet of another host with the ICM method item.
struct Sheets {
  SheetState core{};
  WorkDevMode work{};
  OptionHostContext host{};
  OEMUIPSPARAM ps{};
  OEMCUIPPARAM cui{};
  OEMDEV hostSettings{};
  OPTITEM items[2]{};
  PageContext coreContext{}, hostContext{};
  Sheets() {
    core.wMarker = kSheetMarkerDocument;
    core.pWorkDevMode = &work;
    coreContext.lParam = reinterpret_cast<LPARAM>(&core);
    host.byMarker = 1;
    host.byKind = kHostKindDocument;
    ps.cbSize = sizeof ps;
    ps.pOEMDM = &hostSettings;
    host.pPsParam = &ps;
    items[0].DMPubID = 9, items[1].DMPubID = 10;
    items[0].Sel = items[1].Sel = -5;
    cui.pDrvOptItems = items;
    cui.cDrvOptItems = 2;
    host.pCuiParam = &cui;
    hostContext.lParam = reinterpret_cast<LPARAM>(&host);
  }
};

TEST(ColorMatchList, TheChoiceIsStoredByTheRule) {
  struct Case {
    const char *what;
    bool host;
    int row;         // -1: none selected
    BYTE method;     // ICM method before
    int answer;
    BYTE match, methodAfter;
    LONG hostSel;    // -5: the item untouched
  } cases[] = {
      {"UI core: only the choice", false, 1, 1, 1, 7, 1, -5},
      {"host, choice 7, method 1 -> 2", true, 1, 1, 1, 7, 2, 1},
      {"host, choice 7, method 2 kept", true, 1, 2, 1, 7, 2, 1},
      {"host, another choice -> method 1", true, 0, 2, 1, 3, 1, 0},
      {"nothing selected", true, -1, 2, 0, 0, 2, -5},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Sheets s;
    Page page(true, {Entry(3, u"Off"), Entry(7, u"ICM")});
    page.Select(c.row);
    OEMDEV &oem = c.host ? s.hostSettings : s.work.docDMode.oemDev;
    oem.ColorICM.nMethod = c.method;
    EXPECT_EQ(QualityPage_StoreColorMatch(page.window, c.host ? &s.hostContext : &s.coreContext), c.answer);
    EXPECT_EQ(oem.nColorMatch, c.match);
    EXPECT_EQ(oem.ColorICM.nMethod, c.methodAfter);
    EXPECT_EQ(s.items[1].Sel, c.hostSel);
    EXPECT_EQ(s.items[0].Sel, -5);
  }
  // A page without the list has nothing to store.
  Sheets s;
  Page bare(false);
  s.hostSettings.nColorMatch = 9;
  EXPECT_EQ(QualityPage_StoreColorMatch(bare.window, &s.hostContext), 1);
  EXPECT_EQ(s.hostSettings.nColorMatch, 9);
}

// A row: the icon square (the system icon when the entry shows one) and the
// text behind it at the same indent either way; a focus change draws only
// the focus rectangle; the shared system icon is not destroyed.
TEST(ColorMatchList, RowsKeepTheirIndentWithOrWithoutIcon) {
  std::vector<OptionTextRecord> rows = {Entry(1, u"Auto"), Entry(7, u"ICM", 1, 32515)};
  HBITMAP surface = vx::gdi::CreateSurface(220, 48);
  HDC dc = vx::gdi::CreateSurfaceDC(surface, {0, 0}, RECT{0, 0, 220, 48});
  auto drawRows = [&] {
    for (int i = 0; i < 2; ++i) {
      DRAWITEMSTRUCT item{};
      item.CtlType = ODT_LISTBOX;
      item.CtlID = kList;
      item.itemID = i;
      item.itemAction = ODA_DRAWENTIRE;
      item.itemState = i == 1 ? ODS_SELECTED : 0;
      item.hDC = dc;
      item.rcItem = RECT{0, 24 * i, 220, 24 * i + 24};
      item.itemData = reinterpret_cast<ULONG_PTR>(&rows[i]);
      QualityList_DrawItem(nullptr, &item);
    }
  };
  // The first drawing loads the shared system icon; drawing again takes no
  // further objects.
  drawRows();
  const size_t objects = vx::gdi::LiveObjectCount();
  auto rec = vx::gdi::StartRecording(dc);
  drawRows();
  std::vector<LONG> textLeft;
  int icons = 0;
  for (const auto &call : rec->calls) {
    if (call.op == "DrawTextW") textLeft.push_back(call.args.empty() ? -1 : call.args[0]);
    if (call.op == "DrawIconEx") ++icons;
  }
  ASSERT_EQ(textLeft.size(), 2u);
  EXPECT_EQ(textLeft[0], textLeft[1]);
  EXPECT_EQ(icons, 1);
  EXPECT_EQ(vx::gdi::LiveObjectCount(), objects);

  rec->Clear();
  DRAWITEMSTRUCT focus{};
  focus.CtlType = ODT_LISTBOX;
  focus.itemAction = ODA_FOCUS;
  focus.hDC = dc;
  focus.rcItem = RECT{0, 0, 220, 24};
  focus.itemData = reinterpret_cast<ULONG_PTR>(&rows[0]);
  QualityList_DrawItem(nullptr, &focus);
  ASSERT_EQ(rec->calls.size(), 1u);
  EXPECT_EQ(rec->calls[0].op, "DrawFocusRect");

  const std::filesystem::path out = std::filesystem::current_path() / "quality_pictures";
  std::filesystem::create_directories(out);
  EXPECT_TRUE(vx::gdi::WritePng(surface, (out / "color_match_rows.png").string()));
  DeleteDC(dc);
  DeleteObject(surface);
}

}  // namespace
