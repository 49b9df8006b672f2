// The two resource libraries as the driver's modules load them: by file name,
// every resource by its numeric id.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <set>
#include <vector>

#include "temp_sysroot.h"
#include "vx/gdi_surface.h"
#include "windows.h"

namespace {

const int kTemplates[] = {
    100,  101,  102,  104,  105,  106,  107,  108,  109,  110,  111,  112,  113,  115,  116,  117,  119,  121,
    122,  123,  124,  125,  126,  127,  128,  129,  130,  131,  132,  134,  135,  136,  137,  138,  139,  140,
    141,  142,  143,  144,  145,  146,  147,  148,  149,  151,  152,  153,  154,  155,  156,  157,  158,  159,
    160,  161,  162,  163,  164,  165,  166,  167,  168,  169,  170,  171,  172,  173,  174,  175,  176,  177,
    178,  179,  180,  181,  182,  183,  184,  185,  186,  187,  188,  189,  190,  191,  192,  193,  194,  195,
    196,  197,  198,  199,  200,  201,  202,  203,  204,  205,  206,  207,  208,  209,  210,  211,  212,  213,
    214,  215,  216,  217,  218,  219,  220,  221,  223,  224,  800,  802,  820,  840,  861,  2055, 2083, 2090,
    2103, 2124, 2126, 2145, 2171, 2178, 2288, 2297, 2308, 2309, 2322, 2505, 2506, 2507, 2508, 2524, 2529, 2530,
    2531, 2551, 2575, 2589, 2590, 3002, 3108, 3141, 3151, 3154, 3155, 3229, 3270, 3309, 3315, 3328, 3362, 3369,
    3370, 3371, 3372, 3501};
const std::set<int> kExtended = {210, 217, 2297, 3002, 3141, 3151, 3229};
// Pages the document sheet shows, and which of them put 1236 or 2501 in the
// frame.  The Version page (106) carries only the version texts, which it
// centres on the whole page.
const int kDocumentPages[] = {800, 100, 101, 110, 109, 202, 113, 112, 203, 2288, 104, 190,
                              105, 196, 205, 2531, 187, 206, 161, 171, 200, 201, 204};
const std::set<int> kQuality = {105, 196, 205, 2531};
const std::set<int> kOther = {187, 206};
const int kDevicePages[] = {156, 102, 207, 157, 107, 208, 177, 184};

INT_PTR CALLBACK Quiet(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

class ResourceModules : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::make_unique<vx::test::TempSysRoot>();
    dialogs_ = LoadLibraryW(u"VORDEX_S.DLL");
    images_ = LoadLibraryW(u"VORDEX_R.DLL");
    ASSERT_NE(dialogs_, nullptr) << GetLastError();
    ASSERT_NE(images_, nullptr) << GetLastError();
  }
  void TearDown() override {
    if (dialogs_) {
      EXPECT_TRUE(FreeLibrary(dialogs_));
    }
    if (images_) {
      EXPECT_TRUE(FreeLibrary(images_));
    }
  }
  std::unique_ptr<vx::test::TempSysRoot> root_;
  HMODULE dialogs_ = nullptr, images_ = nullptr;
};

TEST_F(ResourceModules, EveryTemplateLoadsByIdInItsFormat) {
  EXPECT_EQ(std::size(kTemplates), 166u);
  for (int id : kTemplates) {
    HRSRC res = FindResourceW(dialogs_, MAKEINTRESOURCEW(id), RT_DIALOG);
    ASSERT_NE(res, nullptr) << id;
    const auto* bytes = static_cast<const WORD*>(LockResource(LoadResource(dialogs_, res)));
    ASSERT_NE(bytes, nullptr) << id;
    ASSERT_GE(SizeofResource(dialogs_, res), 18u) << id;
    const bool extended = bytes[0] == 1 && bytes[1] == 0xFFFF;
    EXPECT_EQ(extended, kExtended.count(id) == 1) << id;
  }
  // Ids outside the inventory are not there.
  EXPECT_EQ(FindResourceW(dialogs_, MAKEINTRESOURCEW(103), RT_DIALOG), nullptr);
  EXPECT_EQ(FindResourceW(dialogs_, MAKEINTRESOURCEW(222), RT_DIALOG), nullptr);
}

TEST_F(ResourceModules, DocumentPagesCarryTheFrame) {
  for (int id : kDocumentPages) {
    HWND page = CreateDialogParamW(dialogs_, MAKEINTRESOURCEW(id), nullptr, Quiet, 0);
    ASSERT_NE(page, nullptr) << id;
    for (int control : {1199, 1123, 1131, 1132, 1133, 1134, 1069, 1015, 1016, 1130, 1201, 1032})
      EXPECT_NE(GetDlgItem(page, control), nullptr) << id << " lacks " << control;
    // The function-icon panel lies inside the picture panel's frame.
    RECT frame{}, placed{}, both{};
    GetWindowRect(GetDlgItem(page, 1199), &frame);
    GetWindowRect(GetDlgItem(page, 1123), &placed);
    EXPECT_TRUE(IntersectRect(&both, &frame, &placed) && EqualRect(&both, &placed)) << id;
    const int picture = kQuality.count(id) ? 1236 : 1235;
    EXPECT_NE(GetDlgItem(page, picture), nullptr) << id;
    EXPECT_EQ(GetDlgItem(page, picture == 1235 ? 1236 : 1235), nullptr) << id;
    const bool separator = !kOther.count(id) && id != 800;
    EXPECT_EQ(GetDlgItem(page, 1135) != nullptr, separator) << id;
    EXPECT_EQ(GetDlgItem(page, 2501) != nullptr, kOther.count(id) == 1) << id;
    // The hint icon is owner drawn and never takes input.
    HWND bulb = GetDlgItem(page, 1015);
    EXPECT_EQ(GetWindowLongW(bulb, GWL_STYLE) & 0xF, BS_OWNERDRAW) << id;
    EXPECT_FALSE(IsWindowEnabled(bulb)) << id;
    EXPECT_TRUE(GetWindowLongW(GetDlgItem(page, 1016), GWL_STYLE) & ES_READONLY) << id;
    DestroyWindow(page);
  }
  for (int id : kDevicePages) {
    HWND page = CreateDialogParamW(dialogs_, MAKEINTRESOURCEW(id), nullptr, Quiet, 0);
    ASSERT_NE(page, nullptr) << id;
    for (int control : {1104, 1015, 1016}) EXPECT_NE(GetDlgItem(page, control), nullptr) << id;
    EXPECT_EQ(GetDlgItem(page, 1132), nullptr) << id;
    DestroyWindow(page);
  }
}

// The Color Setting templates for sheets of other hosts hold the colour
// lists of their counterpart on the driver's own sheet, and add the
// simulation group, the destination profiles and the profile buttons.
TEST_F(ResourceModules, ColorSettingTemplatesOfOtherHostsHoldTheirControls) {
  struct Pair {
    int other, core;
    std::vector<int> destinations;
  } pairs[] = {{122, 123, {1525}},         {124, 125, {1525}},  {128, 123, {1599, 1592, 1584}},
               {2505, 2506, {1599, 1592, 1584}}, {2507, 2508, {1525}}, {2529, 2530, {1525}},
               {2589, 2590, {1525}}};
  auto ids = [&](int id) {
    std::set<int> out;
    HWND w = CreateDialogParamW(dialogs_, MAKEINTRESOURCEW(id), nullptr, Quiet, 0);
    EXPECT_NE(w, nullptr) << id;
    for (HWND c = w ? GetWindow(w, GW_CHILD) : nullptr; c; c = GetWindow(c, GW_HWNDNEXT)) out.insert(GetDlgCtrlID(c));
    if (w) DestroyWindow(w);
    return out;
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.other);
    const std::set<int> other = ids(p.other), core = ids(p.core);
    for (int id : core) {
      if (p.other == 128 && (id == 1477 || id == 1475)) continue;  // type 3: graphics lists instead
      EXPECT_TRUE(other.count(id)) << id;
    }
    for (int id : {1523, 1524, 1526, 1627, 1528, 1529, 1393, 1530, 1069, IDOK, IDCANCEL, 1032, 9})
      EXPECT_TRUE(other.count(id)) << id;
    for (int id : p.destinations) EXPECT_TRUE(other.count(id)) << id;
  }
  // Type 3 gives graphics lists of their own.
  const std::set<int> type3 = ids(128);
  for (int id : {1513, 1516, 1519, 1522}) EXPECT_TRUE(type3.count(id)) << id;
}

TEST_F(ResourceModules, CaptionsAndFileDialogExtensions) {
  struct Case {
    int id;
    const char16_t* caption;
  } cases[] = {{800, u"My TAB"}, {100, u"Basics"}, {113, u"Cover Page"}, {156, u"Configure"},
               {157, u"Setting"}, {107, u"Settings"}, {3229, u"ChkBlankRatio"}, {211, u"Wait..."}};
  for (const Case& c : cases) {
    HWND w = CreateDialogParamW(dialogs_, MAKEINTRESOURCEW(c.id), nullptr, Quiet, 0);
    ASSERT_NE(w, nullptr) << c.id;
    WCHAR text[64] = {};
    GetWindowTextW(w, text, 64);
    EXPECT_EQ(std::u16string(text), c.caption) << c.id;
    DestroyWindow(w);
  }
  // A child template opens inside a host window.
  HWND host = CreateDialogParamW(dialogs_, MAKEINTRESOURCEW(167), nullptr, Quiet, 0);
  ASSERT_NE(host, nullptr);
  HWND form = CreateDialogParamW(dialogs_, MAKEINTRESOURCEW(108), host, Quiet, 0);
  ASSERT_NE(form, nullptr);
  EXPECT_NE(GetDlgItem(form, 1281), nullptr);
  EXPECT_NE(GetDlgItem(form, 1282), nullptr);
  EXPECT_TRUE(GetWindowLongW(form, GWL_STYLE) & WS_CHILD);
  DestroyWindow(host);
  // The My Tab icons at their sizes.
  for (auto [id, w, h] : std::vector<std::tuple<int, int, int>>{
           {920, 16, 16}, {921, 16, 16}, {922, 16, 16}, {923, 16, 16}, {927, 16, 16}, {925, 14, 11}, {926, 14, 11}}) {
    HICON icon = static_cast<HICON>(LoadImageW(dialogs_, MAKEINTRESOURCEW(id), IMAGE_ICON, 0, 0, 0));
    ASSERT_NE(icon, nullptr) << id;
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info)) << id;
    BITMAP bm{};
    GetObjectW(info.hbmColor, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, w) << id;
    EXPECT_EQ(bm.bmHeight, h) << id;
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    DestroyIcon(icon);
  }
  HMENU menu = LoadMenuW(dialogs_, MAKEINTRESOURCEW(900));
  ASSERT_NE(menu, nullptr);
  DestroyMenu(menu);
}

// The edit dialog's button icons point the way their buttons move an entry:
// 921 (up) is mirrored left to right and heavier below; 922 (add left, add
// right, down) is the same each way; 923 (to the other column) is the same
// turned half round but not mirrored.
TEST_F(ResourceModules, MyTabButtonIconsPointTheWayTheirButtonsMove) {
  auto silhouette = [&](int id) {
    std::vector<std::vector<bool>> shown;
    HICON icon = static_cast<HICON>(LoadImageW(dialogs_, MAKEINTRESOURCEW(id), IMAGE_ICON, 0, 0, 0));
    ICONINFO info{};
    vx::gdi::Image mask;
    if (icon && GetIconInfo(icon, &info) && vx::gdi::Snapshot(info.hbmMask, mask)) {
      shown.assign(static_cast<size_t>(mask.height), std::vector<bool>(static_cast<size_t>(mask.width)));
      for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
          shown[size_t(y)][size_t(x)] = (mask.pixels[size_t(y) * size_t(mask.width) + size_t(x)] & 0xFFFFFF) == 0;
    }
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (icon) DestroyIcon(icon);
    return shown;
  };
  using Picture = std::vector<std::vector<bool>>;
  auto mirrored = [](Picture p) {
    for (auto& row : p) std::reverse(row.begin(), row.end());
    return p;
  };
  auto flipped = [](Picture p) {
    std::reverse(p.begin(), p.end());
    return p;
  };
  auto count = [](const Picture& p, size_t from, size_t to) {
    int n = 0;
    for (size_t y = from; y < to && y < p.size(); ++y)
      for (bool b : p[y]) n += b;
    return n;
  };
  const Picture up = silhouette(921), move = silhouette(922), other = silhouette(923);
  ASSERT_EQ(up.size(), 16u);
  ASSERT_EQ(move.size(), 16u);
  ASSERT_EQ(other.size(), 16u);
  EXPECT_EQ(up, mirrored(up));
  EXPECT_NE(up, flipped(up));
  EXPECT_GT(count(up, 0, 4), 0);  // the head reaches the top
  EXPECT_EQ(move, mirrored(move));
  EXPECT_EQ(move, flipped(move));
  EXPECT_NE(other, mirrored(other));
  EXPECT_EQ(other, flipped(mirrored(other)));
}

// In the Paper Source Settings dialogs of the device module no list box
// reaches into, or butts against, the row of buttons below it.
TEST_F(ResourceModules, MediaTypeDialogsKeepTheirListsClearOfTheButtons) {
  for (int id : {155, 165, 166}) {
    HWND dialog = CreateDialogParamW(dialogs_, MAKEINTRESOURCEW(id), nullptr, Quiet, 0);
    ASSERT_NE(dialog, nullptr) << id;
    for (HWND a = GetWindow(dialog, GW_CHILD); a; a = GetWindow(a, GW_HWNDNEXT)) {
      WCHAR cls[32] = {};
      GetClassNameW(a, cls, 32);
      if (std::u16string_view(cls) != u"ComboBox") continue;
      RECT combo;
      GetWindowRect(a, &combo);
      InflateRect(&combo, 2, 2);  // a list butting against a button is too close
      for (int button : {IDOK, IDCANCEL, 9}) {
        RECT b, overlap;
        GetWindowRect(GetDlgItem(dialog, button), &b);
        EXPECT_FALSE(IntersectRect(&overlap, &combo, &b))
            << "dialog " << id << ": list " << GetDlgCtrlID(a) << " over button " << button;
      }
    }
    DestroyWindow(dialog);
  }
}

// The information balloons of Watermark Setting and Binding Margin Setting
// sit beside what they speak of: none lies on another control, and none
// touches a control but its own.
TEST_F(ResourceModules, BalloonsSitBesideTheirOwnControls) {
  const struct {
    int dialog, balloon, own;
  } balloons[] = {{111, 1439, 1697}, {111, 1440, 1696}, {111, 2217, 1602},
                  {111, 2218, 0}, {111, 2219, 1581}, {117, 1399, 1365}};
  for (auto [number, balloon, own] : balloons) {
    HWND dialog = CreateDialogParamW(dialogs_, MAKEINTRESOURCEW(number), nullptr, Quiet, 0);
    ASSERT_NE(dialog, nullptr) << number;
    RECT b;
    GetWindowRect(GetDlgItem(dialog, balloon), &b);
    RECT touching = b;
    InflateRect(&touching, 1, 1);
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      const int id = GetDlgCtrlID(c);
      if (id == balloon) continue;
      WCHAR cls[32] = {};
      GetClassNameW(c, cls, 32);
      if (std::u16string_view(cls) == u"Button" && (GetWindowLongW(c, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX)
        continue;
      RECT r, overlap;
      GetWindowRect(c, &r);
      EXPECT_FALSE(IntersectRect(&overlap, &b, &r)) << balloon << " lies on " << id;
      if (id != own) {
        EXPECT_FALSE(IntersectRect(&overlap, &touching, &r)) << balloon << " touches " << id;
      }
    }
    DestroyWindow(dialog);
  }
}

TEST_F(ResourceModules, ImageModuleBitmapsAndKeywords) {
  // The bulb and its mask are 32 x 32; EasySet strips hold 16-pixel icons.
  for (auto [id, w, h] : std::vector<std::tuple<int, int, int>>{
           {410, 32, 32}, {411, 32, 32}, {480, 1280, 16}, {481, 1280, 16}, {482, 64, 16}, {10034, 15, 45}, {10035, 15, 45}}) {
    HBITMAP bmp = LoadBitmapW(images_, MAKEINTRESOURCEW(id));
    ASSERT_NE(bmp, nullptr) << id;
    BITMAP info{};
    ASSERT_NE(GetObjectW(bmp, sizeof info, &info), 0) << id;
    EXPECT_EQ(info.bmWidth, w) << id;
    EXPECT_EQ(info.bmHeight, h) << id;
    DeleteObject(bmp);
  }
  struct Case {
    int id;
    const char16_t* text;
  } cases[] = {{9002, u"InstalledMemory"}, {9062, u"MemoryCard1"},  {9950, u"PaperCassette1"},
               {9955, u"PaperCassette5"},  {9004, u"OptionalDuplexer"}, {9005, u"ManualFeeder"},
               {9006, u"HardDisk"},        {9015, u"None"},          {9016, u"DuplexNoTumble"},
               {9017, u"DuplexTumble"}};
  for (const Case& c : cases) {
    WCHAR text[32] = {};
    ASSERT_GT(LoadStringW(images_, c.id, text, 32), 0) << c.id;
    EXPECT_EQ(std::u16string(text), c.text) << c.id;
  }
  WCHAR none[8] = {};
  EXPECT_EQ(LoadStringW(images_, 9954, none, 8), 0);
}

}  // namespace
