// The image module as the driver loads it: every bitmap, icon group, cursor,
// the waiting animation and the string table by numeric id, both modules'
// version blocks, masks that fit their pictures, pictures free of stray
// numbers, the pictures a user chooses between told apart, and a few
// pictures compared with stored ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "commctrl.h"
#include "temp_sysroot.h"
#include "version_block.h"
#include "vx/gdi_surface.h"
#include "windows.h"

namespace {

std::string DataDir() {
  return std::string(VX_TESTS_DIR) + "/data";
}

// The bitmap ids by run, as the module carries them.
struct IdRun {
  int first, last;
  std::set<int> missing;
};
const IdRun kBitmapRuns[] = {
    {178, 231, {186, 187}}, {236, 326, {286}}, {331, 350, {}},     {369, 411, {407}},
    {415, 452, {}},         {455, 472, {462}},                     {480, 540, {}},
    {551, 782, {}},         {801, 957, {}},    {963, 1008, {}},    {1012, 1012, {}},
    {1015, 1016, {}},       {1019, 1053, {}},  {1063, 1089, {1088}}, {1093, 1102, {}},
    {1118, 1121, {}},       {1124, 1138, {}},  {5190, 5191, {}},   {6050, 6051, {}},
    {6069, 6077, {}},       {9956, 10031, {}}, {10034, 10061, {}}, {11000, 11065, {}},
    {11100, 11101, {}},     {11104, 11157, {}}, {19988, 19991, {}}};

std::vector<int> BitmapIds() {
  std::vector<int> ids;
  for (const IdRun& r : kBitmapRuns)
    for (int id = r.first; id <= r.last; ++id)
      if (!r.missing.count(id)) ids.push_back(id);
  return ids;
}

class ImageModule : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::make_unique<vx::test::TempSysRoot>();
    images_ = LoadLibraryW(u"VORDEX_R.DLL");
    ASSERT_NE(images_, nullptr) << GetLastError();
  }
  void TearDown() override {
    if (images_) {
      EXPECT_TRUE(FreeLibrary(images_));
    }
  }
  std::unique_ptr<vx::test::TempSysRoot> root_;
  HMODULE images_ = nullptr;
};

TEST_F(ImageModule, EveryBitmapLoadsByIdWithTheSizeAndDepthItsUsersExpect) {
  const std::vector<int> ids = BitmapIds();
  EXPECT_EQ(ids.size(), 1091u);
  for (int id : ids) {
    EXPECT_NE(FindResourceW(images_, MAKEINTRESOURCEW(id), RT_BITMAP), nullptr) << id;
    HANDLE bmp = LoadImageW(images_, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, 0);
    ASSERT_NE(bmp, nullptr) << id;
    DeleteObject(bmp);
  }
  EXPECT_EQ(FindResourceW(images_, MAKEINTRESOURCEW(407), RT_BITMAP), nullptr);
  // Sizes and depths the pages and dialogs rely on.
  struct Case {
    int id, w, h, bpp;
  } cases[] = {{410, 32, 32, 4},   {411, 32, 32, 4},    {198, 21, 22, 4},     {199, 21, 22, 4},
               {202, 26, 17, 4},   {403, 21, 22, 4},    {406, 21, 22, 4},     {369, 144, 135, 8},
               {402, 144, 135, 8}, {236, 65, 93, 4},    {237, 93, 65, 4},     {801, 39, 34, 4},
               {1093, 39, 34, 8},  {1118, 33, 46, 24},  {1120, 183, 166, 8},  {204, 204, 200, 4},
               {10034, 15, 45, 1}, {10035, 15, 45, 1}, {5190, 32, 512, 4},  {6050, 896, 32, 4},   {19988, 115, 10, 4},
               {9968, 146, 96, 4}, {11052, 91, 60, 4},  {527, 19, 13, 4},    {524, 11, 13, 4},
               {1082, 144, 135, 8}, {1086, 39, 34, 4},  {11156, 21, 27, 4},  {331, 99, 71, 4},
               // The layout combos' strips: 32 x 32 cells side by side.
               {6051, 896, 32, 4}, {6069, 256, 32, 4}, {6072, 256, 32, 4}, {449, 128, 32, 4}, {452, 128, 32, 4},
               {779, 32, 32, 4},   {977, 32, 32, 4},   {999, 32, 32, 4},    {1006, 32, 32, 4},
               // Pictures drawn at the size of their place: the Basics
               // page's 32-pixel cells, the output-method rows, the strips
               // of 32-pixel cells of Style Setting, copy protect and the
               // stamp positions, the index-paper summary and the tab sheets.
               {6073, 32, 32, 4},  {6076, 32, 32, 4},  {194, 32, 32, 4},    {192, 32, 32, 4},   {408, 32, 32, 4},
               {767, 32, 32, 4},   {782, 32, 32, 4},   {5191, 32, 512, 4},  {1008, 32, 128, 4}, {11100, 32, 96, 4},
               {11104, 32, 64, 4}, {11107, 32, 64, 4}, {11142, 32, 256, 4}, {1064, 32, 576, 4}, {1065, 32, 576, 1},
               {463, 174, 183, 8}, {465, 174, 183, 8}, {466, 174, 183, 8},  {1121, 183, 166, 8}, {1016, 183, 166, 4},
               {1012, 214, 186, 8}, {1024, 83, 109, 4}, {1027, 109, 83, 4}, {1080, 109, 83, 4}, {469, 109, 83, 4},
               {471, 19, 17, 4},   {1124, 16, 16, 4},  {1063, 16, 16, 4},   {198, 21, 22, 4},   {202, 26, 17, 4}};
  for (const Case& c : cases) {
    HRSRC res = FindResourceW(images_, MAKEINTRESOURCEW(c.id), RT_BITMAP);
    ASSERT_NE(res, nullptr) << c.id;
    const auto* info = static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(images_, res)));
    EXPECT_EQ(info->biWidth, c.w) << c.id;
    EXPECT_EQ(info->biHeight, c.h) << c.id;
    EXPECT_EQ(info->biBitCount, c.bpp) << c.id;
  }
}

// Painted with AND (mask) and XOR (picture), a pair leaves the background
// where the mask is white: the picture is black there.
TEST_F(ImageModule, MasksCoverExactlyWhatThePicturesShow) {
  // Most masks follow their picture; the shift-mode pictures 1024 to 1035
  // have theirs twelve ids on; strips of the style dialog, the colour
  // swatches, the index-paper summaries and the large tab sheets share or
  // place theirs elsewhere.
  std::vector<std::pair<int, int>> pairs;
  for (int id : {181, 198, 202, 403, 405, 213, 307, 433, 415, 480, 801, 901, 9996, 11030, 1082, 1020, 1022, 1074,
                 1080, 6073, 6075, 194, 196, 192, 408, 431, 469, 471, 767, 769, 781, 11100, 11104, 11106, 11142,
                 1064, 188})
    pairs.push_back({id, id + 1});
  for (int id : {1024, 1030, 1033, 1035}) pairs.push_back({id, id + 12});
  for (int id = 1124; id <= 1138; ++id) pairs.push_back({id, 1063});
  for (int id : {1067, 1068, 1072, 1073}) pairs.push_back({id, 1063});
  for (int id : {463, 464, 466, 467, 468}) pairs.push_back({id, 465});
  for (int id : {1120, 1121, 1015}) pairs.push_back({id, 1016});
  pairs.insert(pairs.end(), {{5191, 5190}, {1008, 1007}});
  for (const auto& [id, maskId] : pairs) {
    vx::gdi::Image picture, mask;
    HBITMAP p = static_cast<HBITMAP>(LoadImageW(images_, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, 0));
    HBITMAP m = static_cast<HBITMAP>(LoadImageW(images_, MAKEINTRESOURCEW(maskId), IMAGE_BITMAP, 0, 0, 0));
    ASSERT_TRUE(vx::gdi::Snapshot(p, picture) && vx::gdi::Snapshot(m, mask)) << id;
    ASSERT_EQ(picture.width, mask.width) << id;
    ASSERT_EQ(picture.height, mask.height) << id;
    size_t shown = 0;
    for (size_t i = 0; i < mask.pixels.size(); ++i) {
      ASSERT_TRUE(mask.pixels[i] == 0 || mask.pixels[i] == 0xFFFFFF) << id;
      if (mask.pixels[i] == 0xFFFFFF) {
        EXPECT_EQ(picture.pixels[i], 0u) << id << " at " << i;
      }
      shown += mask.pixels[i] == 0;
    }
    EXPECT_GT(shown, 0u) << id;
    // A shift-mode or print-position picture is drawn in colour, never as
    // a second mask.
    if ((id >= 1020 && id <= 1047) || (id >= 1074 && id <= 1081)) {
      EXPECT_TRUE(std::any_of(picture.pixels.begin(), picture.pixels.end(),
                            [](uint32_t px) { return px != 0 && px != 0xFFFFFF; }))
        << id;
    }
    DeleteObject(p);
    DeleteObject(m);
  }
}

// The places of a picture's pixels where a digit of the pictures' 3 x 5
// font stands alone: every pixel of the digit in one colour, the rest of
// its cell and the ring round it in others.
std::vector<std::pair<int, int>> DigitsIn(const vx::gdi::Image& image) {
  static const uint16_t kDigits[10] = {0x7B6F, 0x2C97, 0x73E7, 0x73CF, 0x5BC9,
                                       0x79CF, 0x79EF, 0x7249, 0x7BEF, 0x7BCF};
  std::vector<std::pair<int, int>> found;
  const int w = image.width, h = image.height;
  auto at = [&](int x, int y) { return image.pixels[size_t(y) * w + x]; };
  for (int y = 0; y + 5 <= h; ++y)
    for (int x = 0; x + 3 <= w; ++x)
      for (uint16_t bits : kDigits) {
        auto on = [&](int r, int k) { return r >= 0 && r < 5 && k >= 0 && k < 3 && (bits & (1 << (14 - (r * 3 + k)))); };
        const int first = __builtin_clz(uint32_t(bits) << 17);  // the first pixel of the digit, row by row
        const uint32_t ink = at(x + first % 3, y + first / 3);
        bool digit = true;
        for (int r = -1; r <= 5 && digit; ++r)
          for (int k = -1; k <= 3 && digit; ++k) {
            if (x + k < 0 || y + r < 0 || x + k >= w || y + r >= h) continue;
            digit = (at(x + k, y + r) == ink) == on(r, k);
          }
        if (digit) found.push_back({x, y});
      }
  return found;
}

// No picture carries a number that is not part of what it shows: only the
// pictures of page numbers, page orders and collated sets show digits.
TEST_F(ImageModule, NoPictureShowsNumbersOutsideItsSubject) {
  std::set<int> mayShowDigits = {194, 196, 5191, 11124, 11128};
  for (int id = 11024; id <= 11060; id += 2) mayShowDigits.insert(id);
  // The scan finds the digits a picture is meant to show.
  std::set<int> showing;
  for (int id : BitmapIds()) {
    HBITMAP bmp = static_cast<HBITMAP>(LoadImageW(images_, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, 0));
    ASSERT_NE(bmp, nullptr) << id;
    vx::gdi::Image image;
    ASSERT_TRUE(vx::gdi::Snapshot(bmp, image)) << id;
    DeleteObject(bmp);
    const auto digits = DigitsIn(image);
    if (!digits.empty()) showing.insert(id);
    EXPECT_TRUE(digits.empty() || mayShowDigits.count(id))
        << id << " shows a digit at " << digits[0].first << ", " << digits[0].second;
  }
  for (int id : {194, 196, 5191, 11024}) EXPECT_TRUE(showing.count(id)) << id;
}

// The pictures among which a user chooses (or that tell a setting's
// states apart) all differ from each other.
TEST_F(ImageModule, PicturesOfOneChoiceDiffer) {
  const std::vector<std::vector<int>> choices = {
      {6073, 6075},                                           // job offset on, off
      {194, 196},                                             // collated, not
      {192, 408},                                             // portrait, landscape
      {767, 769, 771, 773, 775, 777, 781},                    // output methods
      {1024, 1025, 1026, 1074, 1030, 1031, 1032, 1078},       // binding shift, portrait
      {1027, 1028, 1029, 1076, 1033, 1034, 1035, 1080},       // binding shift, landscape
      {469, 1020, 1022},                                      // print position
      {1118, 1119},                                           // printed and blank tab sheet, small
      {1120, 1121},                                           // and large
      {463, 466, 467, 468, 464},                              // index paper, 2 to 5 and more tabs
      {1124, 1125, 1126, 1127, 1128, 1129, 1130, 1131, 1132, 1133, 1134, 1135, 1136, 1137, 1138},
      {1067, 1068, 1069, 1070, 1071, 1072, 1073},             // stamp colours
      {198, 202, 403, 405}};                                  // hint balloons
  for (const auto& ids : choices) {
    std::vector<vx::gdi::Image> pictures;
    for (int id : ids) {
      HBITMAP bmp = static_cast<HBITMAP>(LoadImageW(images_, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, 0));
      ASSERT_NE(bmp, nullptr) << id;
      pictures.emplace_back();
      ASSERT_TRUE(vx::gdi::Snapshot(bmp, pictures.back())) << id;
      DeleteObject(bmp);
    }
    for (size_t i = 0; i < ids.size(); ++i)
      for (size_t j = i + 1; j < ids.size(); ++j)
        EXPECT_NE(pictures[i].pixels, pictures[j].pixels) << ids[i] << " and " << ids[j];
  }
  // Cells of a strip differ from each other too: the copy-protect modes,
  // the page orders and the stamp positions.
  struct Strip {
    int id, cells;
  } strips[] = {{11142, 4}, {11100, 3}, {11104, 2}, {11106, 2}, {5191, 12}, {1008, 4}, {1064, 18}};
  for (const Strip& s : strips) {
    HBITMAP bmp = static_cast<HBITMAP>(LoadImageW(images_, MAKEINTRESOURCEW(s.id), IMAGE_BITMAP, 0, 0, 0));
    ASSERT_NE(bmp, nullptr) << s.id;
    vx::gdi::Image strip;
    ASSERT_TRUE(vx::gdi::Snapshot(bmp, strip)) << s.id;
    DeleteObject(bmp);
    ASSERT_GE(strip.height, 32 * s.cells) << s.id;
    const size_t cell = size_t(32) * strip.width;
    for (int i = 0; i < s.cells; ++i)
      for (int j = i + 1; j < s.cells; ++j)
        EXPECT_FALSE(std::equal(strip.pixels.begin() + i * cell, strip.pixels.begin() + (i + 1) * cell,
                                strip.pixels.begin() + j * cell))
            << s.id << " cells " << i << " and " << j;
  }
}

TEST_F(ImageModule, IconGroupsCursorsAndTheAnimation) {
  struct Group {
    int id, images, size;
  };
  std::vector<Group> groups;
  for (int id : {135, 136, 137, 138, 143, 144, 145, 146, 1091, 1092, 1122, 1123}) groups.push_back({id, 1, 32});
  for (int id : {140, 142}) groups.push_back({id, 2, 32});
  for (int id : {147, 148, 149, 150, 151, 152, 154, 155, 453, 454, 456, 458, 460, 477, 478, 479, 1054, 1055, 1056,
                 1057, 1058})
    groups.push_back({id, 1, 16});
  groups.push_back({153, 9, 16});
  for (int id : {473, 474}) groups.push_back({id, 2, 32});
  ASSERT_EQ(groups.size(), 38u);
  int images = 0;
  for (const Group& g : groups) {
    HRSRC res = FindResourceW(images_, MAKEINTRESOURCEW(g.id), RT_GROUP_ICON);
    ASSERT_NE(res, nullptr) << g.id;
    const auto* dir = static_cast<const WORD*>(LockResource(LoadResource(images_, res)));
    EXPECT_EQ(dir[2], g.images) << g.id;
    images += dir[2];
    HICON icon = static_cast<HICON>(LoadImageW(images_, MAKEINTRESOURCEW(g.id), IMAGE_ICON, g.size, g.size, 0));
    ASSERT_NE(icon, nullptr) << g.id;
    DestroyIcon(icon);
  }
  EXPECT_EQ(images, 50);
  for (int id : {10032, 10033}) {
    HCURSOR cursor = static_cast<HCURSOR>(LoadImageW(images_, MAKEINTRESOURCEW(id), IMAGE_CURSOR, 32, 32, 0));
    ASSERT_NE(cursor, nullptr) << id;
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(cursor, &info)) << id;
    EXPECT_EQ(info.xHotspot, 12u);
    EXPECT_EQ(info.yHotspot, 6u);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    DestroyIcon(cursor);
  }
  HRSRC avi = FindResourceW(images_, MAKEINTRESOURCEW(11141), u"AVI");
  ASSERT_NE(avi, nullptr);
  EXPECT_EQ(SizeofResource(images_, avi), 39424u);
  const auto* riff = static_cast<const char*>(LockResource(LoadResource(images_, avi)));
  EXPECT_EQ(std::string(riff, 4), "RIFF");
  EXPECT_EQ(std::string(riff + 8, 4), "AVI ");
  uint32_t length = 0;
  std::memcpy(&length, riff + 4, 4);
  EXPECT_EQ(length + 8, 39424u);
  // The "Wait..." window's control plays it by id.
  HWND player = CreateWindowExW(0, ANIMATE_CLASSW, u"", WS_POPUP | ACS_AUTOPLAY, 0, 0, 40, 40, nullptr, nullptr,
                                images_, nullptr);
  ASSERT_NE(player, nullptr);
  EXPECT_TRUE(SendMessageW(player, ACM_OPENW, reinterpret_cast<WPARAM>(images_), 11141));
  DestroyWindow(player);
}

TEST_F(ImageModule, StringTableInItsRanges) {
  const std::vector<std::pair<int, int>> ranges = {
      {1, 17},      {2001, 2051}, {4008, 4047}, {6027, 6111}, {6201, 6215}, {7227, 7247}, {7301, 7308},
      {7501, 7523}, {7900, 7901}, {8001, 8975}, {9001, 9062}, {9950, 9955}};
  int count = 0;
  std::set<int> blocks;
  for (auto [first, last] : ranges)
    for (int id = first; id <= last; ++id) {
      WCHAR text[300];
      if (LoadStringW(images_, id, text, 300) > 0) {
        ++count;
        blocks.insert(id / 16);
      }
    }
  EXPECT_EQ(count, 512);
  EXPECT_LE(blocks.size(), 90u);
  WCHAR text[64];
  ASSERT_GT(LoadStringW(images_, 3, text, 64), 0);
  EXPECT_EQ(std::u16string(text), u"\u30b9\u30c6\u30fc\u30d7\u30eb");  // "staple" in Japanese
  HRSRC block = FindResourceExW(images_, RT_STRING, MAKEINTRESOURCEW(9015 / 16 + 1), 1041);
  EXPECT_NE(block, nullptr);
}

// Both resource libraries describe themselves in a US English version block.
TEST_F(ImageModule, VersionBlocksOfBothModules) {
  HMODULE dialogs = LoadLibraryW(u"VORDEX_S.DLL");
  ASSERT_NE(dialogs, nullptr);
  for (auto [module, description] : {std::pair<HMODULE, std::u16string>{dialogs, u"Dialog Resource"},
                                     std::pair<HMODULE, std::u16string>{images_, u"Dialog & Image Resource"}}) {
    HRSRC res = FindResourceExW(module, RT_VERSION, MAKEINTRESOURCEW(1), 1033);
    ASSERT_NE(res, nullptr);
    vx::test::VersionBlock block(LockResource(LoadResource(module, res)), SizeofResource(module, res));
    auto fixed = block.Fixed();
    ASSERT_TRUE(fixed);
    EXPECT_EQ((*fixed)[2], 0x00010000u);  // 1,0
    EXPECT_EQ((*fixed)[3], 0x00000001u);  // 0,1
    EXPECT_EQ(block.Text({u"StringFileInfo", u"040904b0", u"FileDescription"}), description);
    EXPECT_EQ(block.Words({u"VarFileInfo", u"Translation"}), (std::vector<uint16_t>{0x409, 1200}));
  }
  FreeLibrary(dialogs);
}

// A few pictures as they come out of the module, against stored ones.  Set
// VX_UPDATE_PICTURES=1 to write the stored pictures anew after a change of
// the artwork (and look at them before committing).
TEST_F(ImageModule, PicturesMatchTheStoredOnes) {
  for (int id : {410, 236, 369, 801, 1093, 198}) {
    HBITMAP bmp = static_cast<HBITMAP>(LoadImageW(images_, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, 0));
    ASSERT_NE(bmp, nullptr) << id;
    vx::gdi::Image made, stored;
    ASSERT_TRUE(vx::gdi::Snapshot(bmp, made));
    DeleteObject(bmp);
    const std::string path = DataDir() + "/bitmap_" + std::to_string(id) + ".png";
    if (std::getenv("VX_UPDATE_PICTURES")) {
      ASSERT_TRUE(vx::gdi::WritePng(made, path));
    }
    ASSERT_TRUE(vx::gdi::ReadPng(path, stored)) << path;
    EXPECT_EQ(vx::gdi::MaxChannelDifference(made, stored), 0) << id;
  }
}

}  // namespace
