// The resource functions on blocks made by hand: lookups by number, name and
// language, and blocks whose offsets or counts point outside them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "vx/gdi_surface.h"
#include "vx/resource_blob.h"
#include "windows.h"

namespace {

// Hand-made resource blocks go in, and the Win32 resource calls are checked against what comes
// out. Items pass through Build, which lays them out as one block of bytes. Module then registers
// the block for a fake module handle, and the tests call FindResourceW, LoadStringW or LoadBitmapW
// with that handle. A Module has to stay alive while its handle is used, since its destructor
// takes the registration back. The test of the system's icons needs no block and passes a null
// module instead.
struct Item {
  uint32_t type = 0;
  const char16_t* typeName = nullptr;
  uint32_t name = 0;
  const char16_t* nameName = nullptr;
  uint16_t lang = 0;
  std::vector<uint8_t> data;
};

// Lays out header, entry table, strings and data in that order, with offsets counted from the
// start of the block. The entries are filled in a separate vector because b grows and may move;
// they are copied into the space reserved for them at the end.
std::vector<uint8_t> Build(const std::vector<Item>& items) {
  std::vector<uint8_t> b(sizeof(vx::VxResHeader) + items.size() * sizeof(vx::VxResEntry));
  std::vector<vx::VxResEntry> e(items.size());
  // Appends a 16-bit count and then the characters without a terminator, and returns where the
  // count stands: "MAIN" takes 2 + 8 bytes. The header occupies offset 0, so 0 in an entry can
  // mean that it has no string.
  auto str = [&](const char16_t* s) {
    uint32_t off = static_cast<uint32_t>(b.size());
    std::u16string v(s);
    uint16_t n = static_cast<uint16_t>(v.size());
    b.insert(b.end(), reinterpret_cast<uint8_t*>(&n), reinterpret_cast<uint8_t*>(&n) + 2);
    b.insert(b.end(), reinterpret_cast<const uint8_t*>(v.data()), reinterpret_cast<const uint8_t*>(v.data()) + v.size() * 2);
    return off;
  };
  for (size_t i = 0; i < items.size(); ++i) {
    e[i].typeId = items[i].type;
    e[i].typeName = items[i].typeName ? str(items[i].typeName) : 0;
    e[i].nameId = items[i].name;
    e[i].nameName = items[i].nameName ? str(items[i].nameName) : 0;
    e[i].language = items[i].lang;
  }
  for (size_t i = 0; i < items.size(); ++i) {
    while (b.size() % 8) b.push_back(0);
    // The padding above puts each item's data at a multiple of 8. The size counts the item's own
    // bytes and not the padding.
    e[i].dataOffset = static_cast<uint32_t>(b.size());
    e[i].dataSize = static_cast<uint32_t>(items[i].data.size());
    b.insert(b.end(), items[i].data.begin(), items[i].data.end());
  }
  vx::VxResHeader h{{'V', 'X', 'R', 'S'}, vx::kVxResVersion, static_cast<uint32_t>(items.size()),
                    sizeof(vx::VxResHeader)};
  std::memcpy(b.data(), &h, sizeof h);
  std::memcpy(b.data() + sizeof h, e.data(), e.size() * sizeof(vx::VxResEntry));
  return b;
}

// Each test's block belongs to its own made-up module handle.
struct Module {
  // The registration is given a pointer into this vector, so the bytes are kept here for as long
  // as the handle is registered.
  std::vector<uint8_t> blob;
  HMODULE h;
  explicit Module(std::vector<uint8_t> b, uintptr_t id = 0x5a5a0000) : blob(std::move(b)) {
    h = reinterpret_cast<HMODULE>(id);
    vx::SetModuleResources(h, blob.data(), blob.size());
  }
  // Runs before the members are destroyed, so the registration is gone before the bytes are freed.
  ~Module() { vx::SetModuleResources(h, nullptr, 0); }
};

TEST(ResourceBlocks, LookupByNumberNameAndLanguage) {
  // The first three entries differ only in language, and their single data byte shows which one a
  // lookup chose.
  Module m(Build({
      {10, nullptr, 5, nullptr, 0x0411, {1}},
      {10, nullptr, 5, nullptr, 0x0000, {2}},
      {10, nullptr, 5, nullptr, 0x0409, {3}},
      {0, u"GLYPHSET", 0, u"MAIN", 0, {4, 4}},
      {259, nullptr, 7, nullptr, 0x0409, {5}},
  }));
  auto first = [&](HRSRC r) { return static_cast<const uint8_t*>(LockResource(LoadResource(m.h, r)))[0]; };
  HRSRC r = FindResourceW(m.h, MAKEINTRESOURCEW(5), RT_RCDATA);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(first(r), 2);  // the neutral one when no language is asked
  EXPECT_EQ(first(FindResourceExW(m.h, RT_RCDATA, MAKEINTRESOURCEW(5), 0x0411)), 1);
  EXPECT_EQ(first(FindResourceW(m.h, u"#5", u"#10")), 2);  // "#n" names the number n
  // Strings match without regard to case: the block holds "MAIN" and "GLYPHSET".
  HRSRC named = FindResourceW(m.h, u"main", u"GlyphSet");
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(SizeofResource(m.h, named), 2u);
  EXPECT_EQ(first(FindResourceW(m.h, MAKEINTRESOURCEW(7), MAKEINTRESOURCEW(259))), 5);  // only language present

  struct Miss {
    LPCWSTR name, type;
    DWORD error;
  } misses[] = {
      {MAKEINTRESOURCEW(6), RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND},
      {MAKEINTRESOURCEW(5), MAKEINTRESOURCEW(260), ERROR_RESOURCE_TYPE_NOT_FOUND},
      {u"OTHER", u"GLYPHSET", ERROR_RESOURCE_NAME_NOT_FOUND},
  };
  for (const Miss& k : misses) {
    // Clears the error so that one left by the previous miss cannot pass for this one.
    SetLastError(0);
    EXPECT_EQ(FindResourceW(m.h, k.name, k.type), nullptr);
    EXPECT_EQ(GetLastError(), k.error);
  }
  // A language asked for by number has to match: name 5 has a neutral entry, yet 0x0407 does not
  // fall back to it.
  EXPECT_EQ(FindResourceExW(m.h, RT_RCDATA, MAKEINTRESOURCEW(5), 0x0407), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_LANG_NOT_FOUND));
}

TEST(ResourceBlocks, DamagedBlocksAnswerNothing) {
  // The lookups below ask for entry 0. Some cases damage only entry 1 and still expect nothing, so
  // one bad entry makes the whole block unusable.
  std::vector<uint8_t> good = Build({{10, nullptr, 1, nullptr, 0, {1, 2, 3, 4}}, {0, u"T", 0, u"N", 0, {9}}});
  auto entry = [](std::vector<uint8_t>& b, size_t i) {
    return reinterpret_cast<vx::VxResEntry*>(b.data() + sizeof(vx::VxResHeader) + i * sizeof(vx::VxResEntry));
  };
  struct Case {
    const char* what;
    // Each function changes a fresh copy of the good block. In the wrapping case, offset
    // 0xFFFFFFFC plus size 4 is 0 in 32 bits, which a plain check of the sum against the block
    // size would accept.
    std::function<void(std::vector<uint8_t>&)> damage;
  } cases[] = {
      {"wrong magic", [](std::vector<uint8_t>& b) { b[0] = 'X'; }},
      {"wrong version", [](std::vector<uint8_t>& b) { b[4] = 9; }},
      {"count past the end", [](std::vector<uint8_t>& b) { b[8] = 200; }},
      {"data past the end", [&](std::vector<uint8_t>& b) { entry(b, 0)->dataSize = 1u << 30; }},
      {"data offset wraps", [&](std::vector<uint8_t>& b) { entry(b, 0)->dataOffset = 0xFFFFFFFC; }},
      {"name past the end", [&](std::vector<uint8_t>& b) { entry(b, 1)->nameName = static_cast<uint32_t>(b.size()); }},
      {"name length past the end",
       [&](std::vector<uint8_t>& b) {
         // The string's offset stays valid here and only its count is false: 32767 characters need
         // 65534 bytes.
         uint16_t big = 0x7FFF;
         std::memcpy(b.data() + entry(b, 1)->nameName, &big, 2);
       }},
      {"truncated", [](std::vector<uint8_t>& b) { b.resize(10); }},
  };
  uintptr_t id = 0x5b000000;
  for (auto& k : cases) {
    std::vector<uint8_t> b = good;
    k.damage(b);
    // Each case has its own handle, so no answer can come from a block registered earlier.
    Module m(b, id += 0x10000);
    EXPECT_EQ(FindResourceW(m.h, MAKEINTRESOURCEW(1), RT_RCDATA), nullptr) << k.what;
  }
  // The undamaged block answers the same lookup, which shows that the misses above come from the
  // damage.
  Module ok(good, id + 0x10000);
  EXPECT_NE(FindResourceW(ok.h, MAKEINTRESOURCEW(1), RT_RCDATA), nullptr);
}

TEST(ResourceBlocks, StringBlocksAreReadWithinTheirSize) {
  // Block 1 holds ids 0-15: id 0 "Hi", id 1 claims 200 characters it lacks.
  std::vector<uint8_t> block = {2, 0, 'H', 0, 'i', 0, 200, 0, 'x', 0};
  Module m(Build({{6, nullptr, 1, nullptr, 0, block}}));
  WCHAR buf[16];
  // The result counts characters without the terminator.
  EXPECT_EQ(LoadStringW(m.h, 0, buf, 16), 2);
  EXPECT_EQ(std::u16string(buf), u"Hi");
  EXPECT_EQ(LoadStringW(m.h, 1, buf, 16), 0);
  EXPECT_EQ(LoadStringW(m.h, 2, buf, 16), 0);  // beyond the data
  EXPECT_EQ(LoadStringW(m.h, 0, nullptr, 16), 0);
}

TEST(ResourceBlocks, SystemIconsAreThere) {
  HICON info = LoadIconW(nullptr, IDI_ASTERISK);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(LoadIconW(nullptr, IDI_ASTERISK), info);  // shared
  ICONINFO ii{};
  ASSERT_TRUE(GetIconInfo(info, &ii));
  BITMAP bm{};
  GetObjectW(ii.hbmColor, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 32);
  // GetIconInfo hands the caller its own bitmaps, so they are deleted here while the icon stays.
  DeleteObject(ii.hbmColor);
  DeleteObject(ii.hbmMask);
  EXPECT_EQ(LoadImageW(nullptr, IDI_ASTERISK, IMAGE_ICON, 0, 0, LR_SHARED), info);
  // Taken beforehand because the counter may already have risen, so only the difference is
  // checked.
  const size_t destroys = vx::gdi::SharedIconDestroyCount();
  DestroyIcon(info);  // the system keeps its icons, and counts the request
  EXPECT_EQ(LoadIconW(nullptr, IDI_ASTERISK), info);
  EXPECT_EQ(vx::gdi::SharedIconDestroyCount(), destroys + 1);
  EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCEW(1)), nullptr);
}

// An 8-bit run-length encoded bitmap resource loads as its plain pixels; a
// stream that stops early or runs past the picture reads nothing beyond it.
TEST(ResourceBlocks, RunLengthEncodedBitmaps) {
  auto dib = [](std::vector<uint8_t> runs) {
    // A packed bitmap: 40 bytes of header, two colours of 4 bytes each, then the runs from byte
    // 48. Setting biClrUsed to 2 keeps the colour table that short; 0 would mean 256 colours at
    // this depth.
    std::vector<uint8_t> d(40 + 2 * 4, 0);
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = 4;
    h.biHeight = 2;
    h.biPlanes = 1;
    h.biBitCount = 8;
    h.biCompression = BI_RLE8;
    h.biClrUsed = 2;
    std::memcpy(d.data(), &h, sizeof h);
    const uint8_t colors[] = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0};  // black, white
    std::memcpy(d.data() + 40, colors, sizeof colors);
    d.insert(d.end(), runs.begin(), runs.end());
    return d;
  };
  // Bottom row: white, black x2, white (a run, then a literal); top row white
  // with a run that overflows the row.
  Module m(Build({
      {2, nullptr, 1, nullptr, 0, dib({1, 1, 2, 0, 0, 3, 1, 0, 0, 0, 0, 0, 9, 1, 0, 1})},
      {2, nullptr, 2, nullptr, 0, dib({1, 1, 2})},  // truncated
      {2, nullptr, 3, nullptr, 0, dib({0, 4, 1, 1})},  // a literal longer than the data
  }));
  HBITMAP bm = LoadBitmapW(m.h, MAKEINTRESOURCEW(1));
  ASSERT_NE(bm, nullptr);
  vx::gdi::Image img;
  ASSERT_TRUE(vx::gdi::Snapshot(bm, img));
  ASSERT_EQ(img.width, 4);
  ASSERT_EQ(img.height, 2);
  // Image rows run from the top, while the stream starts at the bottom. 1,1 gives a white pixel,
  // 2,0 two black ones, and the literal 0,3,1,0,0 one more white; its last two pixels lie past the
  // width of 4 and are dropped. After the line end 0,0 the run 9,1 fills the top row and its other
  // five pixels are dropped.
  const std::vector<uint32_t> want = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0, 0, 0xFFFFFF};
  EXPECT_EQ(img.pixels, want);
  DeleteObject(bm);
  // The stream ends after a run's count, before its colour.
  EXPECT_EQ(LoadBitmapW(m.h, MAKEINTRESOURCEW(2)), nullptr);
  EXPECT_EQ(LoadBitmapW(m.h, MAKEINTRESOURCEW(3)), nullptr);
}

}  // namespace
