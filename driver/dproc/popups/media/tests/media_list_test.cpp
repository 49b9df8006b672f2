// The device media list (list view 1844) hosted in a dialog of its own over
// a document sheet of the sample printer: columns by the model's switches,
// the model's headers, rows and their icons, a read-only sheet, a model
// with more trays than rows, and repeated builds.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "media_list/media_list.h"
#include "media_list/tray_walk.h"
#include "qmdc/qmdc.h"
#include "records/devoption.h"
#include "records/sheet_state.h"
#include "sample_model.h"
#include "sample_sheet.h"
#include "text_blocks/text_block.h"
#include "vx/gdi_surface.h"
#include "vx/module.h"
#include "vx/paths.h"
#include "vx/ui_script.h"
#include "rc.h"

namespace {

constexpr int kList = 1844;

// A dialog holding only the list, as the pages and popups lay it out.
const char kHostScript[] =
    "1 DIALOG 0, 0, 330, 110\n"
    "STYLE DS_SETFONT | WS_POPUP | WS_CAPTION\n"
    "CAPTION \"Media Type Info\"\n"
    "FONT 9, \"MS Shell Dlg\"\n"
    "BEGIN\n"
    "    GROUPBOX \"Media Type Info\", 1845, 7, 5, 316, 98\n"
    "    CONTROL \"\", 1844, \"SysListView32\", LVS_REPORT | LVS_SINGLESEL | LVS_NOSORTHEADER | "
    "LVS_OWNERDRAWFIXED | WS_BORDER, 14, 17, 302, 80\n"
    "END\n";

struct Host {
  int columns = 0;
  BOOL grey = FALSE;
};
Host g_host;

INT_PTR CALLBACK HostProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: SetWindowLongPtrW(dialog, DWLP_USER, lParam); return FALSE;
    case WM_DRAWITEM:
      MediaList_DrawItem(dialog, reinterpret_cast<const DRAWITEMSTRUCT *>(lParam), g_host.columns, kList, FALSE,
                         g_host.grey);
      return TRUE;
    case WM_DESTROY: MediaList_ReleaseImages(dialog, kList); return FALSE;
  }
  return FALSE;
}

// The sample model's source with the VX-C4030's trays grown to `trays`
// besides the automatic one, compiled.
qmdc::Bytes ManyTrays(int trays) {
  std::ifstream in(VX_SAMPLE_MODEL_SOURCE);
  std::stringstream text;
  text << in.rdbuf();
  std::string source = text.str();
  const size_t group = source.find("group trays-c4030");
  // After the group's last tray, whatever its line carries after the keyword.
  const size_t lct = group == std::string::npos ? group : source.find("intray keyword=\"InTrayLCT\"", group);
  const size_t end = lct == std::string::npos ? lct : source.find('\n', lct);
  if (end == std::string::npos) return {};
  std::string more;
  for (int n = 7; n <= trays; ++n)
    more += "    intray keyword=\"InTrayX" + std::to_string(n) + "\" text=\"Extra " + std::to_string(n) +
            "\" value=" + std::to_string(400 + n) + " present=1\n";
  source.insert(end + 1, more);
  return qmdc::CompileText(source);
}

class MediaListHost : public ::testing::Test {
 protected:
  void SetUp() override { Install(0); }
  void Install(int trays) {
    sample_ = std::make_unique<vx::test::SampleModel>();
    if (!trays) {
      ASSERT_TRUE(sample_->Select());
    } else {
      ASSERT_TRUE(sample_->SelectVariant(ManyTrays(trays)));
    }
    ASSERT_TRUE(sheet_.Init(sample_->printer, false));
    images_ = LoadLibraryW((sample_->env->DriverDir() + u"\\VORDEX_R.DLL").c_str());
    ASSERT_NE(images_, nullptr);
    keptImages_ = Module_GetImageResModule();
    Module_SetImageResModule(images_);
    vxrc::Result rc = vxrc::CompileText(kHostScript, "host.rc", ".", {});
    ASSERT_TRUE(rc.ok) << (rc.errors.empty() ? "" : rc.errors[0]);
    blob_ = rc.blob;
    blobSize_ = blob_.size();
    module_ = std::make_unique<vx::ScopedStandInModule>(
        u"VXMEDIAHOST.DLL", vx::ModuleExports{{"vx_resources", blob_.data()}, {"vx_resources_size", &blobSize_}});
    templates_ = LoadLibraryW(u"VXMEDIAHOST.DLL");
    ASSERT_NE(templates_, nullptr);
    cap_ = Ctx_Current()->devCap;
    keptCap_ = *cap_;
    g_host = {};
  }
  void TearDown() override { Uninstall(); }
  void Uninstall() {
    if (dialog_) DestroyWindow(dialog_);
    dialog_ = nullptr;
    if (cap_) *cap_ = keptCap_;
    cap_ = nullptr;
    Module_SetImageResModule(keptImages_);
    if (templates_) FreeLibrary(templates_);
    templates_ = nullptr;
    module_.reset();
    if (images_) FreeLibrary(images_);
    images_ = nullptr;
    sample_.reset();
  }
  // Opens the host and builds the list as the pages do.
  HWND Open() {
    dialog_ = CreateDialogParamW(templates_, MAKEINTRESOURCEW(1), nullptr, HostProc,
                                 reinterpret_cast<LPARAM>(&sheet_.context));
    EXPECT_NE(dialog_, nullptr);
    MediaList_InitColumns(dialog_, kList, TRUE);
    g_host.columns = MediaList_FillRows(dialog_, &sheet_.context, kList);
    return dialog_;
  }
  HWND list() const { return GetDlgItem(dialog_, kList); }
  // Every tray reports media the sample's lists name.
  void ReportKnownMedia() {
    for (DevTrayMedia &t : options().TrayMedia) {
      t.nMediaSize = 9;
      t.nMediaOrient = 1;
      t.nMediaType = 257;
      t.nMediaWeight = 257;
      t.nMediaColor = 1;
      t.byMediaHole = 1;
    }
  }
  DevOption &options() { return *Sheet_GetDeviceOptions(&sheet_.context); }
  std::vector<std::u16string> Headers() const {
    std::vector<std::u16string> out;
    HWND header = reinterpret_cast<HWND>(SendMessageW(list(), LVM_GETHEADER, 0, 0));
    const int n = int(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      WCHAR text[64] = {};
      LVCOLUMNW col{};
      col.mask = LVCF_TEXT;
      col.pszText = text;
      col.cchTextMax = 63;
      SendMessageW(list(), LVM_GETCOLUMNW, i, reinterpret_cast<LPARAM>(&col));
      out.push_back(text);
    }
    return out;
  }
  std::u16string Cell(int row, int column) const {
    WCHAR t[128] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = t;
    item.cchTextMax = 127;
    SendMessageW(list(), LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    return t;
  }
  // The pixels of a 16x16 icon area at the left of `column` of `row`,
  // drawn through the list's WM_DRAWITEM into a bitmap of its own.
  std::vector<uint32_t> IconArea(int row, int column) {
    RECT r{};
    r.left = LVIR_BOUNDS;
    SendMessageW(list(), LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&r));
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, r.right + 8, r.bottom + 8);
    HGDIOBJ old = SelectObject(dc, bitmap);
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_LISTVIEW;
    item.CtlID = kList;
    item.itemID = UINT(row);
    item.hwndItem = list();
    item.hDC = dc;
    item.rcItem = r;
    SendMessageW(dialog_, WM_DRAWITEM, kList, reinterpret_cast<LPARAM>(&item));
    int left = r.left;
    for (int c = 0; c < column; ++c) left += int(SendMessageW(list(), LVM_GETCOLUMNWIDTH, c, 0));
    vx::gdi::Image image;
    vx::gdi::SnapshotDC(dc, image);
    std::vector<uint32_t> area;
    const int top = r.top + (r.bottom - r.top - 16) / 2;
    for (int y = top; y < top + 16; ++y)
      for (int x = left; x < left + 16; ++x) area.push_back(image.pixels[size_t(y) * size_t(image.width) + size_t(x)]);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return area;
  }
  static bool Plain(const std::vector<uint32_t> &area) {
    for (uint32_t p : area)
      if (p != area.front()) return false;
    return true;
  }

  std::unique_ptr<vx::test::SampleModel> sample_;
  vx::test::SampleSheet sheet_;
  HMODULE images_ = nullptr, keptImages_ = nullptr, templates_ = nullptr;
  std::vector<uint8_t> blob_;
  size_t blobSize_ = 0;
  std::unique_ptr<vx::ScopedStandInModule> module_;
  HWND dialog_ = nullptr;
  CmnDevCap *cap_ = nullptr;
  CmnDevCap keptCap_{};
};

TEST_F(MediaListHost, ColumnsFollowTheMediaTypeSwitchWithTheModelsHeaders) {
  struct Case {
    int type;
    BOOL weight, color, hole;
    std::vector<std::u16string> headers;
    int filled;
  };
  // The sample's "Dlg_PaperSourceTraySetting" renames Tray, Type and Hole;
  // its empty Weight text keeps the built-in one.
  const std::vector<std::u16string> all = {u"Paper Tray", u"Size", u"Orientation", u"Paper Type",
                                           u"Weight",     u"Color", u"Punched"};
  const Case cases[] = {
      {1, 1, 1, 1, all, 7},
      {2, 1, 1, 1, {u"Paper Tray", u"Size", u"Orientation", u"Paper Type", u"Color", u"Punched"}, 6},
      {3, 1, 1, 1, {u"Paper Tray", u"Size", u"Orientation", u"Paper Type"}, 4},
      {1, 0, 1, 0, {u"Paper Tray", u"Size", u"Orientation", u"Paper Type", u"Color"}, 5},
  };
  ReportKnownMedia();
  for (const Case &c : cases) {
    cap_->nCapDlg_MediaType = c.type;
    cap_->bCapMediaWeight = c.weight;
    cap_->bCapMediaColor = c.color;
    cap_->bCapMediaPrePunched = c.hole;
    Open();
    EXPECT_EQ(Headers(), c.headers) << "TYPE" << c.type;
    EXPECT_EQ(g_host.columns, c.filled) << "TYPE" << c.type;
    // The hidden columns leave no gap: the last shown column holds text.
    EXPECT_FALSE(Cell(0, c.filled - 1).empty()) << "TYPE" << c.type;
    DestroyWindow(dialog_);
    dialog_ = nullptr;
  }
  // Which attributes take part in the paper choice (TYPE2: all but weight).
  cap_->nCapDlg_MediaType = 2;
  cap_->bCapMediaWeight = cap_->bCapMediaColor = cap_->bCapMediaPrePunched = 1;
  EXPECT_EQ(MediaList_IsAttributeUsed("MediaTypeList_Weight"), 0);
  EXPECT_EQ(MediaList_IsAttributeUsed("MediaTypeList_Color"), 1);
  EXPECT_EQ(MediaList_IsAttributeUsed("MediaTypeList_Size"), 0);
  cap_->bCapMediaColor = 0;
  EXPECT_EQ(MediaList_IsAttributeUsed("MediaTypeList_Color"), 0);
  // A list mode other than TYPE1-3: the tray table still shows its columns,
  // but no attribute takes part in the paper dialogs, nor do they show one.
  cap_->nCapDlg_MediaType = 0;
  cap_->bCapMediaColor = 1;
  Open();
  EXPECT_EQ(Headers(), all);
  DestroyWindow(dialog_);
  dialog_ = nullptr;
  for (const char *k : {"MediaTypeList_Tray", "MediaTypeList_Type", "MediaTypeList_Weight", "MediaTypeList_Color",
                        "MediaTypeList_Hole"}) {
    EXPECT_EQ(MediaList_IsAttributeUsed(k), 0) << k;
    EXPECT_EQ(MediaList_ColumnIndex(k), 0) << k;
  }
}

TEST_F(MediaListHost, RowsShowTheReportedMediaWithOrientationIcons) {
  ReportKnownMedia();
  for (DevTrayMedia &t : options().TrayMedia) {
    std::memset(t.szKeyword, 0, sizeof t.szKeyword);
    t.nValue = 0;
  }
  options().TrayMedia[1].nMediaOrient = 2;
  options().TrayMedia[2].nMediaOrient = 3;
  options().TrayMedia[3].nMediaType = 777;  // no such media type
  Open();
  const CmnDevCap *cap = Ctx_Current()->devCap;
  int trays = 0;
  while (media::PhysicalTray(cap, trays)) ++trays;
  ASSERT_EQ(SendMessageW(list(), LVM_GETITEMCOUNT, 0, 0), trays);
  for (int row = 0; row < trays; ++row) {
    EXPECT_EQ(MediaList_GetItemParam(dialog_, row, 0, kList), row);
    // The fill writes each tray's identity into its record.
    EXPECT_STREQ(options().TrayMedia[row].szKeyword, media::PhysicalTray(cap, row)->h.szKeyword);
    EXPECT_EQ(options().TrayMedia[row].nValue, media::PhysicalTray(cap, row)->h.nValue);
  }
  EXPECT_EQ(MediaList_GetItemParam(dialog_, trays, 0, kList), -1);
  // No row for the automatic tray.
  for (int row = 0; row < trays; ++row) EXPECT_NE(Cell(row, 0), u"Auto");
  EXPECT_EQ(Cell(1, 2), u"Landscape");
  EXPECT_EQ(Cell(2, 2), u"");
  EXPECT_EQ(Cell(3, 3), u"");        // unknown media type: an empty cell
  EXPECT_FALSE(Cell(3, 4).empty());  // and the next column keeps its place
  const auto portrait = IconArea(0, 2), landscape = IconArea(1, 2), none = IconArea(2, 2);
  EXPECT_FALSE(Plain(portrait));
  EXPECT_FALSE(Plain(landscape));
  EXPECT_NE(portrait, landscape);
  EXPECT_TRUE(Plain(none));
  EXPECT_TRUE(Plain(IconArea(0, 0)));  // no warning mark on the sample's trays

  std::filesystem::create_directories("pictures");
  ShowWindow(dialog_, SW_SHOWNA);
  HBITMAP shot = vx::ui::PaintWindow(dialog_);
  EXPECT_TRUE(shot && vx::gdi::WritePng(shot, "pictures/media_list_1844.png"));
  if (shot) DeleteObject(shot);
}

TEST_F(MediaListHost, AReadOnlySheetsViewChangesNoDeviceOption) {
  for (DevTrayMedia &t : options().TrayMedia) {
    std::memset(t.szKeyword, 0, sizeof t.szKeyword);
    std::strcpy(t.szKeyword, "Stale");
    t.nValue = 99;
  }
  const DevOption before = options();
  sheet_.state->bPermission = 0;
  Open();
  EXPECT_GT(SendMessageW(list(), LVM_GETITEMCOUNT, 0, 0), 0);
  EXPECT_EQ(std::memcmp(&before, &options(), sizeof before), 0);
}

TEST_F(MediaListHost, RepeatedBuildsKeepTheHandleCountFlat) {
  Open();
  const size_t objects = vx::gdi::LiveObjectCount();
  for (int i = 0; i < 100; ++i) {
    MediaList_InitColumns(dialog_, kList, FALSE);
    g_host.columns = MediaList_FillRows(dialog_, &sheet_.context, kList);
  }
  EXPECT_EQ(vx::gdi::LiveObjectCount(), objects);
  EXPECT_NE(SendMessageW(list(), LVM_GETIMAGELIST, LVSIL_SMALL, 0), 0);
  // The host's teardown takes the last icons too.
  DestroyWindow(dialog_);
  dialog_ = nullptr;
  EXPECT_LT(vx::gdi::LiveObjectCount(), objects);
}

// The columns share the list's width: each at least as wide as its title
// with the header's margins and as its widest cell (the icon area of the tray
// and orientation columns counted), together exactly the list's width; in a
// list too narrow for that they keep what they need and scroll sideways.
TEST_F(MediaListHost, ColumnsShareTheListsWidthAndScrollWhenTheyCannot) {
  ReportKnownMedia();
  Open();
  HWND header = reinterpret_cast<HWND>(SendMessageW(list(), LVM_GETHEADER, 0, 0));
  const int margin = int(SendMessageW(header, HDM_GETBITMAPMARGIN, 0, 0));
  const int rows = int(SendMessageW(list(), LVM_GETITEMCOUNT, 0, 0));
  const std::vector<std::u16string> titles = Headers();
  ASSERT_EQ(titles.size(), 7u);
  auto check = [&](const char *where) {
    int total = 0;
    for (int c = 0; c < int(titles.size()); ++c) {
      const int width = int(SendMessageW(list(), LVM_GETCOLUMNWIDTH, c, 0));
      const auto text = [&](const std::u16string &t) {
        return int(SendMessageW(list(), LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(t.c_str())));
      };
      EXPECT_GE(width, text(titles[size_t(c)]) + 2 * margin) << where << " column " << c;
      for (int r = 0; r < rows; ++r)
        EXPECT_GE(width, text(Cell(r, c)) + (c == 0 || c == 2 ? 16 : 0) + 4) << where << " column " << c << " row " << r;
      total += width;
    }
    return total;
  };
  RECT client{};
  GetClientRect(list(), &client);
  EXPECT_EQ(check("wide"), client.right);
  EXPECT_FALSE(GetWindowLongW(list(), GWL_STYLE) & WS_HSCROLL);

  RECT frame{};
  GetWindowRect(list(), &frame);
  MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT *>(&frame), 2);
  MoveWindow(list(), frame.left, frame.top, 200, frame.bottom - frame.top, FALSE);
  g_host.columns = MediaList_FillRows(dialog_, &sheet_.context, kList);
  GetClientRect(list(), &client);
  EXPECT_GT(check("narrow"), client.right);
  EXPECT_TRUE(GetWindowLongW(list(), GWL_STYLE) & WS_HSCROLL);
}

TEST_F(MediaListHost, TwelveTraysShowTen) {
  Uninstall();
  Install(12);
  const CmnDevCap *cap = Ctx_Current()->devCap;
  ASSERT_NE(media::PhysicalTray(cap, 11), nullptr);
  // The trays left out are named in the debugger output, once per build.
  setenv("VX_DEBUG_OUTPUT", "1", 1);
  testing::internal::CaptureStderr();
  Open();
  const std::string log = testing::internal::GetCapturedStderr();
  unsetenv("VX_DEBUG_OUTPUT");
  const std::string line = "media list: 2 trays past the first 10 are not shown\n";
  EXPECT_NE(log.find(line), std::string::npos) << log;
  EXPECT_EQ(log.find(line), log.rfind(line)) << log;
  EXPECT_EQ(SendMessageW(list(), LVM_GETITEMCOUNT, 0, 0), kDevTrayMediaSlots);
  for (int row = 0; row < kDevTrayMediaSlots; ++row)
    EXPECT_EQ(options().TrayMedia[row].nValue, media::PhysicalTray(cap, row)->h.nValue);
  EXPECT_EQ(Cell(9, 0), media::PhysicalTray(cap, 9)->szDisplay);
}

}  // namespace
