// The resource compiler's output read back through the resource functions:
// dialog templates byte by byte, string tables, bitmaps, icons, data files,
// the errors of bad scripts, and a module built with vx_add_resources.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "rc.h"
#include "temp_sysroot.h"
#include "version_block.h"
#include "vx/gdi_surface.h"
#include "vx/paths.h"
#include "vx/text.h"
#include "windows.h"

namespace {

std::string DataDir() {
  return std::string(VX_TESTS_DIR) + "/data";
}

// A compiled script handed to a made-up module handle.
class Compiled {
 public:
  // Registers the member copy's bytes, not the argument's: a temporary such as
  // CompileTestModule()'s result is gone once the declaration ends, while result_ lives as long as
  // this object.
  explicit Compiled(const vxrc::Result& r) : result_(r) {
    vx::SetModuleResources(module(), result_.blob.data(), result_.blob.size());
  }
  // Runs before result_ is destroyed, so the handle is cleared while the bytes still exist.
  ~Compiled() { vx::SetModuleResources(module(), nullptr, 0); }
  // Only a key for the resource functions; no module is loaded at this value. Every instance
  // shares it, so keep one alive at a time.
  HMODULE module() const { return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x7e570000)); }

 private:
  vxrc::Result result_;
};

// Reads template fields in order.
class TemplateReader {
 public:
  // Borrows the bytes, which must outlive the reader.
  TemplateReader(const void* p, size_t n) : p_(static_cast<const uint8_t*>(p)), n_(n) {}
  // Copies the bytes instead of casting the pointer, so the read needs no alignment. The value is
  // in host order, which the tests expect to be little-endian.
  uint16_t U16() {
    EXPECT_LE(off_ + 2, n_);
    uint16_t v;
    std::memcpy(&v, p_ + off_, 2);
    off_ += 2;
    return v;
  }
  uint32_t U32() {
    // The low word comes first, read in its own statement because the operands of | have no fixed
    // evaluation order. Bytes 01 00 02 00 give 0x00020001.
    uint32_t lo = U16();
    return lo | (static_cast<uint32_t>(U16()) << 16);
  }
  uint8_t U8() { return p_[off_++]; }
  std::u16string Str() {
    // The terminating zero is consumed too, so the offset ends on the next field; an empty string
    // takes two bytes.
    std::u16string s;
    while (uint16_t c = U16()) s.push_back(c);
    return s;
  }
  // A name-or-ordinal field as text: "#n" for ordinals.
  std::u16string NameOrOrd() {
    // The first word settles the form: 0 is an empty field, 0xFFFF announces an ordinal in the
    // next word, and anything else is already the first character of a string.
    uint16_t first = U16();
    if (first == 0) return u"";
    if (first == 0xFFFF) {
      std::string n = "#" + std::to_string(U16());
      return std::u16string(n.begin(), n.end());
    }
    // Steps back over the character just read so that Str sees the whole text.
    off_ -= 2;
    return Str();
  }
  // Rounds up relative to the template's start, leaving multiples of four alone: 406 becomes 409 &
  // ~3 = 408, and 408 stays 408.
  void Align4() { off_ = (off_ + 3) & ~size_t(3); }
  size_t offset() const { return off_; }

 private:
  const uint8_t* p_;
  size_t n_;
  size_t off_ = 0;
};

vxrc::Result CompileTestModule() {
  vxrc::Result r = vxrc::CompileFile(DataDir() + "/testmod.rc", {});
  // EXPECT, because ASSERT returns without a value and cannot be used in a function that returns
  // one. The test for empty keeps errors[0] from being read when there is none.
  EXPECT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
  return r;
}

// The reader has no field names, so the checks must follow the template's layout exactly; a field
// left out here would shift every later one.
TEST(ResourceCompiler, DialogExTemplateHoldsEveryControlInOrder) {
  Compiled c(CompileTestModule());
  HRSRC res = FindResourceW(c.module(), MAKEINTRESOURCEW(100), RT_DIALOG);
  ASSERT_NE(res, nullptr);
  const void* data = LockResource(LoadResource(c.module(), res));
  TemplateReader t(data, SizeofResource(c.module(), res));
  EXPECT_EQ(t.U16(), 1);       // version
  EXPECT_EQ(t.U16(), 0xFFFF);  // extended-template signature
  EXPECT_EQ(t.U32(), 0u);      // help id
  EXPECT_EQ(t.U32(), 0u);      // extended style
  // DS_SETFONT is what announces the font fields after the title; without that bit the template
  // would have none.
  EXPECT_EQ(t.U32(), static_cast<uint32_t>(DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU));
  // Fatal on mismatch, because the loop below reads one item for each row of the table and would
  // run into the wrong bytes.
  ASSERT_EQ(t.U16(), 11);
  EXPECT_EQ(t.U16(), 0);
  EXPECT_EQ(t.U16(), 0);
  EXPECT_EQ(t.U16(), 186);
  EXPECT_EQ(t.U16(), 96);
  EXPECT_EQ(t.NameOrOrd(), u"");  // menu
  EXPECT_EQ(t.NameOrOrd(), u"");  // class
  EXPECT_EQ(t.Str(), u"Print Settings");
  // Font fields of an extended template: point size, weight, an italic byte, a character set byte,
  // then the face name.
  EXPECT_EQ(t.U16(), 8);
  EXPECT_EQ(t.U16(), 400);
  EXPECT_EQ(t.U8(), 0);
  EXPECT_EQ(t.U8(), 1);
  EXPECT_EQ(t.Str(), u"MS Shell Dlg");
  const DWORD cv = WS_CHILD | WS_VISIBLE;
  // Expected controls in script order. An id of 0xFFFFFFFF is -1 in 32 bits. Classes are the
  // predefined ordinals: #128 button, #129 edit, #130 static, #133 combo box. Some style names add
  // no bits: SS_LEFT and ES_LEFT are 0, and CBS_SIMPLE | CBS_DROPDOWNLIST is 1 | 3 = 3.
  struct Item {
    DWORD id, style;
    const char16_t* cls;
    const char16_t* title;
    short x, y, cx, cy;
  } items[] = {
      {0xFFFFFFFF, cv | SS_LEFT | WS_GROUP, u"#130", u"&Name:", 7, 9, 40, 8},
      {1001, cv | ES_LEFT | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, u"#129", u"", 50, 7, 129, 14},
      {0xFFFFFFFF, cv | SS_LEFT | WS_GROUP, u"#130", u"&Copies:", 7, 27, 40, 8},
      {1002, cv | CBS_SIMPLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, u"#133", u"", 50, 25, 60, 60},
      {1003, cv | BS_AUTOCHECKBOX | WS_TABSTOP, u"#128", u"Print in &colour", 7, 45, 90, 10},
      {1004, cv | BS_GROUPBOX, u"#128", u"Duplex", 100, 40, 79, 34},
      {1006, cv | BS_AUTORADIOBUTTON | WS_GROUP, u"#128", u"&One side", 106, 51, 68, 10},
      {1007, cv | BS_AUTORADIOBUTTON, u"#128", u"&Two sides", 106, 61, 68, 10},
      {1008, cv | SS_ETCHEDHORZ, u"#130", u"", 7, 70, 90, 1},
      {IDOK, cv | BS_DEFPUSHBUTTON | WS_TABSTOP, u"#128", u"OK", 75, 77, 50, 14},
      {IDCANCEL, cv | BS_PUSHBUTTON | WS_TABSTOP, u"#128", u"Cancel", 129, 77, 50, 14},
  };
  for (const Item& it : items) {
    // Items start on four-byte boundaries, and the padding belongs to no field. The header ends at
    // 92 and needs none; the "&One side" item ends at 406, so the next one starts at 408.
    t.Align4();
    EXPECT_EQ(t.offset() % 4, 0u);
    EXPECT_EQ(t.U32(), 0u);  // help id
    EXPECT_EQ(t.U32(), 0u);  // extended style
    EXPECT_EQ(t.U32(), it.style) << vx::ToUtf8(it.title);
    // Coordinates are signed words; without the cast a negative one would compare as a large
    // positive number.
    EXPECT_EQ(static_cast<short>(t.U16()), it.x);
    EXPECT_EQ(static_cast<short>(t.U16()), it.y);
    EXPECT_EQ(static_cast<short>(t.U16()), it.cx);
    EXPECT_EQ(static_cast<short>(t.U16()), it.cy);
    EXPECT_EQ(t.U32(), it.id);
    EXPECT_EQ(t.NameOrOrd(), it.cls);
    EXPECT_EQ(t.NameOrOrd(), it.title);
    // A zero count means no extra bytes follow, so the item ends here.
    EXPECT_EQ(t.U16(), 0);  // creation data
  }
  // Nothing may follow the last item, not even alignment padding.
  EXPECT_EQ(t.offset(), SizeofResource(c.module(), res));
}

TEST(ResourceCompiler, ClassicDialogTemplateAndNotInStyles) {
  Compiled c(CompileTestModule());
  HRSRC res = FindResourceW(c.module(), MAKEINTRESOURCEW(101), RT_DIALOG);
  ASSERT_NE(res, nullptr);
  TemplateReader t(LockResource(LoadResource(c.module(), res)), SizeofResource(c.module(), res));
  // The classic layout opens with the style and the extended style; it has no version, signature
  // or help id in front.
  EXPECT_EQ(t.U32(), static_cast<uint32_t>(WS_POPUP | WS_BORDER | DS_SETFONT));
  EXPECT_EQ(t.U32(), 0u);
  EXPECT_EQ(t.U16(), 1);
  EXPECT_EQ(t.U16(), 10);
  EXPECT_EQ(t.U16(), 20);
  EXPECT_EQ(t.U16(), 100);
  EXPECT_EQ(t.U16(), 40);
  // Menu and class are read only to move past them.
  t.NameOrOrd();
  t.NameOrOrd();
  EXPECT_EQ(t.Str(), u"");
  EXPECT_EQ(t.U16(), 8);  // no weight or italic in a classic template
  EXPECT_EQ(t.Str(), u"MS Shell Dlg");
  t.Align4();
  EXPECT_EQ(t.U32(), static_cast<uint32_t>(WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON));  // NOT removed the tab stop
  EXPECT_EQ(t.U32(), 0u);
  // Position and size, skipped so that the next read lands on the id.
  t.U16();
  t.U16();
  t.U16();
  t.U16();
  EXPECT_EQ(t.U16(), IDCANCEL);  // a word in classic templates
  EXPECT_EQ(t.NameOrOrd(), u"#128");
  EXPECT_EQ(t.NameOrOrd(), u"Close");
}

TEST(ResourceCompiler, MenusNestWithTheEndFlagOnEachLevelsLastItem) {
  Compiled c(CompileTestModule());
  HRSRC res = FindResourceW(c.module(), MAKEINTRESOURCEW(900), RT_MENU);
  ASSERT_NE(res, nullptr);
  TemplateReader t(LockResource(LoadResource(c.module(), res)), SizeofResource(c.module(), res));
  // Menu header: the version and the size of extra header data, both zero.
  EXPECT_EQ(t.U16(), 0);
  EXPECT_EQ(t.U16(), 0);
  // A popup entry has flags and text but no id word, so the text is read straight after the flags.
  // Ordinary items have flags, id and text.
  EXPECT_EQ(t.U16(), 0x10 | 0x80);  // the only popup of the bar
  EXPECT_EQ(t.Str(), u"&Tab");
  EXPECT_EQ(t.U16(), 0);
  EXPECT_EQ(t.U16(), 910);
  EXPECT_EQ(t.Str(), u"&Rename");
  EXPECT_EQ(t.U16(), 0);  // separator
  EXPECT_EQ(t.U16(), 0);
  EXPECT_EQ(t.Str(), u"");
  EXPECT_EQ(t.U16(), 0x1 | 0x80);  // grayed, last of the popup
  EXPECT_EQ(t.U16(), 911);
  EXPECT_EQ(t.Str(), u"&Delete");
  EXPECT_EQ(t.offset(), SizeofResource(c.module(), res));
}

// Strings are stored in blocks of sixteen: the block is id / 16 + 1 and the slot is id % 16. Id 7
// is slot 7 of block 1, id 31 is slot 15 of block 2, and id 4000 would need block 251.
TEST(ResourceCompiler, StringTablesReadBackByLoadString) {
  Compiled c(CompileTestModule());
  WCHAR buf[64];
  EXPECT_EQ(LoadStringW(c.module(), 7, buf, 64), 14);
  EXPECT_EQ(std::u16string(buf), u"Print Settings");
  EXPECT_EQ(LoadStringW(c.module(), 8, buf, 64), 17);
  EXPECT_EQ(std::u16string(buf), u"Quote \"x\" and\ttab");
  EXPECT_EQ(LoadStringW(c.module(), 31, buf, 64), 17);  // the second block
  // Id 9 shares block 1 with 7 and 8, so the block is found but the slot has length zero; the
  // buffer must still be terminated.
  EXPECT_EQ(LoadStringW(c.module(), 9, buf, 64), 0);     // empty slot of a block
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(LoadStringW(c.module(), 4000, buf, 64), 0);  // no such block
  // Truncated to the buffer, always terminated.
  EXPECT_EQ(LoadStringW(c.module(), 7, buf, 6), 5);
  EXPECT_EQ(std::u16string(buf), u"Print");
  // A zero-sized buffer receives a pointer to the text itself.
  const WCHAR* direct = nullptr;
  EXPECT_EQ(LoadStringW(c.module(), 7, reinterpret_cast<LPWSTR>(&direct), 0), 14);
  // Text inside a block is counted, not terminated, so the length has to be passed.
  EXPECT_EQ(std::u16string(direct, 14), u"Print Settings");
}

TEST(ResourceCompiler, BitmapsIconsAndDataFiles) {
  Compiled c(CompileTestModule());
  HBITMAP bm = LoadBitmapW(c.module(), MAKEINTRESOURCEW(204));
  ASSERT_NE(bm, nullptr);
  BITMAP info{};
  GetObjectW(bm, sizeof info, &info);
  EXPECT_EQ(info.bmWidth, 8);
  EXPECT_EQ(info.bmHeight, 8);
  HDC dc = CreateCompatibleDC(nullptr);
  // The previous bitmap is kept to be put back later, since a bitmap still selected into a DC
  // cannot be deleted.
  HGDIOBJ old = SelectObject(dc, bm);
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dc, 6, 1), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 1, 7), RGB(0, 0, 0));  // the file's first row is the bottom
  // A blit from it is recorded with the bitmap's id.
  HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
  HDC target = CreateCompatibleDC(screen);
  // Made compatible with the screen, not with target: a new memory DC holds a monochrome bitmap,
  // and a canvas matching that would lose the colours.
  HBITMAP canvas = CreateCompatibleBitmap(screen, 16, 16);
  HGDIOBJ oldCanvas = SelectObject(target, canvas);
  // Painted before recording starts, so the blit is the only call counted below.
  PatBlt(target, 0, 0, 16, 16, WHITENESS);
  auto rec = vx::gdi::StartRecording(target);
  BitBlt(target, 4, 4, 8, 8, dc, 0, 0, SRCCOPY);
  ASSERT_EQ(rec->calls.size(), 1u);
  EXPECT_EQ(rec->calls[0].sourceId, 204u);

  HICON icon = LoadIconW(c.module(), MAKEINTRESOURCEW(300));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(LoadIconW(c.module(), MAKEINTRESOURCEW(300)), icon);  // shared: made once
  // A white ground makes transparency visible: pixels the icon leaves alone stay white. Recording
  // is still on, so the icon's call is looked up with back().
  PatBlt(target, 0, 0, 16, 16, WHITENESS);
  ASSERT_TRUE(DrawIconEx(target, 0, 0, icon, 16, 16, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(GetPixel(target, 0, 0), RGB(255, 255, 255));  // transparent edge
  EXPECT_EQ(GetPixel(target, 8, 8), RGB(0, 200, 0));
  EXPECT_EQ(rec->calls.back().op, "DrawIconEx");
  EXPECT_EQ(rec->calls.back().sourceId, 300u);

  // A file of another type, named: found by name and type in any case.
  HRSRC avi = FindResourceW(c.module(), u"waitanim", u"Avi");
  ASSERT_NE(avi, nullptr);
  EXPECT_EQ(SizeofResource(c.module(), avi), 102u);
  // The "BM" signature shows that the file is stored whole; an RT_BITMAP resource would have lost
  // its file header.
  EXPECT_EQ(std::memcmp(LockResource(LoadResource(c.module(), avi)), "BM", 2), 0);
  EXPECT_EQ(FindResourceW(c.module(), MAKEINTRESOURCEW(999), RT_BITMAP), nullptr);
  // Read right after the failed lookup, before another call can replace the error.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));

  // Both bitmaps must leave their DCs before they are deleted.
  SelectObject(target, oldCanvas);
  SelectObject(dc, old);
  DeleteObject(canvas);
  DeleteObject(bm);
  DestroyIcon(icon);  // a shared icon stays
  EXPECT_TRUE(DrawIconEx(target, 0, 0, icon, 16, 16, 0, nullptr, DI_NORMAL));
  DeleteDC(target);
  DeleteDC(screen);
  DeleteDC(dc);
}

TEST(ResourceCompiler, ImagesLoadFromFilesToo) {
  vx::test::TempSysRoot root;
  std::u16string ico = vx::WindowsPath(DataDir() + "/dot.ico");
  // With LR_LOADFROMFILE the name is a path and no module is needed. The icon is not shared, so
  // the test destroys it.
  HICON icon = static_cast<HICON>(LoadImageW(nullptr, ico.c_str(), IMAGE_ICON, 16, 16, LR_LOADFROMFILE));
  ASSERT_NE(icon, nullptr);
  ICONINFO ii{};
  ASSERT_TRUE(GetIconInfo(icon, &ii));
  BITMAP bm{};
  GetObjectW(ii.hbmColor, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 16);
  EXPECT_EQ(bm.bmHeight, 16);
  // GetIconInfo hands out new bitmaps that the caller owns.
  DeleteObject(ii.hbmColor);
  DeleteObject(ii.hbmMask);
  DestroyIcon(icon);
  std::u16string bmp = vx::WindowsPath(DataDir() + "/square.bmp");
  HBITMAP dib = static_cast<HBITMAP>(
      LoadImageW(nullptr, bmp.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  ASSERT_NE(dib, nullptr);
  DIBSECTION ds{};
  // The full DIBSECTION size is returned only for a DIB section; an ordinary bitmap fills just the
  // smaller BITMAP.
  ASSERT_EQ(GetObjectW(dib, sizeof ds, &ds), static_cast<int>(sizeof ds));
  EXPECT_EQ(ds.dsBm.bmBitsPixel, 4);  // a DIB section keeps the file's depth
  DeleteObject(dib);
  std::u16string missing = vx::WindowsPath(DataDir() + "/missing.bmp");
  EXPECT_EQ(LoadImageW(nullptr, missing.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
}

TEST(ResourceCompiler, VersionBlockWithFixedPartStringsAndTranslation) {
  const char* script =
      "LANGUAGE 0x09, 0x01\n"
      "1 VERSIONINFO\n"
      "FILEVERSION 1,0,0,1\nPRODUCTVERSION 2,3\nFILEFLAGSMASK 0x3F\nFILEOS 0x40004\nFILETYPE 0x2\n"
      "BEGIN\n"
      "  BLOCK \"StringFileInfo\"\n  BEGIN\n    BLOCK \"040904b0\"\n    BEGIN\n"
      "      VALUE \"FileDescription\", \"Dialog Resource\"\n"
      "      VALUE \"FileVersion\", \"1.0.0.1\"\n"
      "    END\n  END\n"
      "  BLOCK \"VarFileInfo\"\n  BEGIN\n    VALUE \"Translation\", 0x409, 1200\n  END\n"
      "END\n";
  vxrc::Result r = vxrc::CompileText(script, "v.rc", DataDir(), {});
  ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
  Compiled c(r);
  // Type comes before name here: 16 is RT_VERSION and 1 is the script's id. LANGUAGE 0x09, 0x01
  // packs to (1 << 10) | 9 = 1033.
  HRSRC res = FindResourceExW(c.module(), MAKEINTRESOURCEW(16), MAKEINTRESOURCEW(1), 1033);
  ASSERT_NE(res, nullptr);
  const DWORD size = SizeofResource(c.module(), res);
  const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(c.module(), res)));
  EXPECT_EQ(data[0] | (data[1] << 8), static_cast<int>(size));  // the root's length is the block
  vx::test::VersionBlock block(data, size);
  auto fixed = block.Fixed();
  ASSERT_TRUE(fixed);
  // Fixed part by index: 0 is the signature, 2 and 3 the file version, 4 and 5 the product
  // version, 8 the system, 9 the file type. Each version double word packs two numbers, so 1,0,0,1
  // becomes 0x00010000 and 0x00000001. The short 2,3 gives 0x00020003, and its absent parts read
  // as zero.
  EXPECT_EQ((*fixed)[0], 0xFEEF04BDu);
  EXPECT_EQ((*fixed)[2], 0x00010000u);
  EXPECT_EQ((*fixed)[3], 0x00000001u);
  EXPECT_EQ((*fixed)[4], 0x00020003u);
  EXPECT_EQ((*fixed)[5], 0u);
  EXPECT_EQ((*fixed)[8], 0x40004u);
  EXPECT_EQ((*fixed)[9], 2u);
  EXPECT_EQ(block.Text({u"StringFileInfo", u"040904b0", u"FileDescription"}), u"Dialog Resource");
  EXPECT_EQ(block.Text({u"StringFileInfo", u"040904b0", u"FileVersion"}), u"1.0.0.1");
  // Numbers are stored as 16-bit words. 1200 is 0x04B0, so the pair matches the string block's key
  // 040904b0.
  EXPECT_EQ(block.Words({u"VarFileInfo", u"Translation"}), (std::vector<uint16_t>{0x409, 1200}));
  EXPECT_FALSE(block.Text({u"StringFileInfo", u"040904b0", u"Missing"}));

  // An unknown statement must fail the compile, not be skipped.
  vxrc::Result bad = vxrc::CompileText("1 VERSIONINFO\nFILEVERSIONX 1\nBEGIN\nEND\n", "v.rc", DataDir(), {});
  EXPECT_FALSE(bad.ok);
}

TEST(ResourceCompiler, BadScriptsAreReportedWithTheirLine) {
  // Scripts that each break one rule. The missing files are looked for in DataDir(), so no
  // missing.bmp or missing.h may be added there. X is undefined, so the unclosed #ifdef is the
  // error rather than a.bmp.
  struct Case {
    const char* script;
    const char* message;  // part of the first error
  } cases[] = {
      {"1 DIALOGEX 0,0,10,10\nBEGIN\n  WIDGET \"x\", 1, 0,0,1,1\nEND\n", "t.rc:3: unknown control WIDGET"},
      {"1 DIALOGEX 0,0,10,10\nBEGIN\n  LTEXT \"x\", 1, 0,0,1,1\n", "missing END"},
      {"STRINGTABLE\nBEGIN\n 5 \"a\"\n 5 \"b\"\nEND\n", "t.rc:4: string 5 defined twice"},
      {"1 DIALOGEX 0,0,10,10\nSTYLE WS_CHILD | NO_SUCH_STYLE\nBEGIN\nEND\n", "t.rc:2: unknown name NO_SUCH_STYLE"},
      {"1 BITMAP \"missing.bmp\"\n", "cannot find missing.bmp"},
      {"#include \"missing.h\"\n", "t.rc:1: cannot find missing.h"},
      {"#ifdef X\n1 BITMAP \"a.bmp\"\n", "#if without #endif"},
      {"STRINGTABLE\nBEGIN\n 1 \"unterminated\nEND\n", "t.rc:3: unterminated string"},
      {"1 DIALOG 0,0,10,10\nBEGIN\nEND\n1 DIALOG 0,0,10,10\nBEGIN\nEND\n", "resource defined twice"},
  };
  for (const Case& k : cases) {
    vxrc::Result r = vxrc::CompileText(k.script, "t.rc", DataDir(), {});
    EXPECT_FALSE(r.ok) << k.script;
    ASSERT_FALSE(r.errors.empty()) << k.script;
    // Only the first error is compared, as a part of the whole message, so a row may leave out the
    // file and line.
    EXPECT_NE(r.errors[0].find(k.message), std::string::npos) << r.errors[0];
  }
}

TEST(ResourceCompiler, PreprocessorDefinesConditionsAndLanguages) {
  // BASE is 256, so NEXT expands to (0x100 + 1) = 257 both in the condition and as a string id.
  // The first branch is taken, and "yes" lands in slot 1 of block 17. Block 1 therefore exists in
  // Japanese alone.
  const char* script =
      "#define BASE 0x100\n"
      "#define NEXT (BASE + 1)\n"
      "#if defined(BASE) && NEXT == 257\n"
      "STRINGTABLE BEGIN NEXT \"yes\" END\n"
      "#else\n"
      "STRINGTABLE BEGIN NEXT \"no\" END\n"
      "#endif\n"
      "LANGUAGE LANG_JAPANESE, SUBLANG_DEFAULT\n"
      "STRINGTABLE BEGIN 1 \"ja\" END\n";
  vxrc::Options opt;
  opt.defines.push_back({"FROM_COMMAND_LINE", "1"});
  vxrc::Result r = vxrc::CompileText(script, "t.rc", DataDir(), opt);
  ASSERT_TRUE(r.ok) << r.errors[0];
  Compiled c(r);
  WCHAR buf[8];
  EXPECT_EQ(LoadStringW(c.module(), 257, buf, 8), 3);
  EXPECT_EQ(std::u16string(buf), u"yes");
  EXPECT_NE(FindResourceExW(c.module(), RT_STRING, MAKEINTRESOURCEW(1), MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT)),
            nullptr);
  // Asking for a language explicitly must not fall back to the Japanese block.
  EXPECT_EQ(FindResourceExW(c.module(), RT_STRING, MAKEINTRESOURCEW(1), MAKELANGID(LANG_GERMAN, SUBLANG_DEFAULT)),
            nullptr);
  EXPECT_EQ(LoadStringW(c.module(), 1, buf, 8), 2);  // any language when none is asked
}

TEST(ResourceCompiler, ModuleBuiltWithItsResourcesAnswersThem) {
  vx::test::TempSysRoot root;
  std::string path = vx::test::ModuleDir() + "/VXRCTEST.DLL";
  std::u16string wpath = vx::WindowsPath(path);
  // Loading alone must make the resources available; this test never calls SetModuleResources.
  HMODULE m = LoadLibraryW(wpath.c_str());
  ASSERT_NE(m, nullptr) << path;
  EXPECT_NE(FindResourceW(m, MAKEINTRESOURCEW(100), RT_DIALOG), nullptr);
  WCHAR buf[32];
  EXPECT_EQ(LoadStringW(m, 7, buf, 32), 14);
  // Captures nothing, so it converts to a plain callback pointer; the vector travels through the
  // LONG_PTR argument. For numbered resources the name is the id itself, not a string, so its
  // value is stored. TRUE continues the enumeration.
  auto names = [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR p) -> BOOL {
    reinterpret_cast<std::vector<uintptr_t>*>(p)->push_back(reinterpret_cast<uintptr_t>(name));
    return TRUE;
  };
  std::vector<uintptr_t> dialogs;
  EXPECT_TRUE(EnumResourceNamesW(m, RT_DIALOG, names, reinterpret_cast<LONG_PTR>(&dialogs)));
  // Compares the complete list, so a dialog added to the module's script must be added here, in
  // enumeration order.
  EXPECT_EQ(dialogs, (std::vector<uintptr_t>{100, 101}));
  FreeLibrary(m);
}

}  // namespace
