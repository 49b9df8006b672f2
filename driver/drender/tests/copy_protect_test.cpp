// The copy-protect pattern: the tile's bitmaps, its text, the stream "CP0"
// and the grid of tiles on the page, rendered back by the PCL XL reader.
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gfx_fixture.h"
#include "jobcmd_fixture.h"
#include "page/features/copy_protect.h"
#include "job.h"
#include "page/page_ops.h"
#include "features/option_records.h"
#include "model_data/model_data.h"
#include "text_blocks/text_block.h"
#include "vx/gdi_surface.h"
#include "vx/module.h"

namespace vx::render {
namespace {

using jobcmd_test::Output;

// Allocates rows rounded up to whole bytes, so 33 pixels take 5 bytes, and sets each byte to
// `fill`. The bits must come from malloc: a test below resizes them with realloc, and the tests
// hand the bitmap to Stamp_FreeBitmap when done.
MonoBitmap Blank(int32_t width, int32_t height, uint8_t fill) {
  MonoBitmap b;
  b.width = width;
  b.height = height;
  b.rowBytes = (width + 7) / 8;
  b.bits = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(b.rowBytes) * height));
  std::memset(b.bits, fill, static_cast<size_t>(b.rowBytes) * height);
  return b;
}

TEST(CopyProtectBitmaps, OrRepeatsTheSourceOrTheBuiltInFill) {
  // 32 x 18 is larger than the 16 x 16 fill both ways. Each row must show its 2 bytes twice, and
  // row 16 must equal row 0 again.
  MonoBitmap dst = Blank(32, 18, 0);
  Stamp_OrBitmap(&dst, nullptr, 1);  // coarse blocks, 2 bytes x 16 rows
  const uint8_t* r = dst.bits;
  EXPECT_EQ(std::vector<uint8_t>(r, r + 4), (std::vector<uint8_t>{0x0F, 0xFF, 0x0F, 0xFF}));
  EXPECT_EQ(std::vector<uint8_t>(r + 5 * 4, r + 6 * 4), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(std::vector<uint8_t>(r + 9 * 4, r + 10 * 4), (std::vector<uint8_t>{0xFF, 0x0F, 0xFF, 0x0F}));
  EXPECT_EQ(std::vector<uint8_t>(r + 16 * 4, r + 17 * 4), (std::vector<uint8_t>{0x0F, 0xFF, 0x0F, 0xFF}));
  Stamp_FreeBitmap(&dst);

  // The fill repeats after four rows, so row 4 equals row 0. Rows are 2 bytes here, hence the step
  // `i * 2`, which checks the first byte of each.
  dst = Blank(16, 5, 0);
  Stamp_OrBitmap(&dst, nullptr, 2);  // fine dots, one byte per row
  const uint8_t fine[] = {0x77, 0xFF, 0xDD, 0xFF, 0x77};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(dst.bits[i * 2], fine[i]) << i;
  Stamp_FreeBitmap(&dst);

  // A source of 8 pixels in rows padded to 2 bytes repeats every byte.
  MonoBitmap src = Blank(8, 2, 0);
  // The second byte of each row is padding. The 0xEE put there must not reach the destination,
  // which proves the repeat follows the width of 8 pixels and not rowBytes.
  src.rowBytes = 2;
  // Blank allocated 1 byte for each of the 2 rows; the padded layout needs 4.
  src.bits = static_cast<uint8_t*>(std::realloc(src.bits, 4));
  const uint8_t rows[] = {0x01, 0xEE, 0x80, 0xEE};
  std::memcpy(src.bits, rows, 4);
  // The 0x10 already in the destination must survive: 0x01 | 0x10 = 0x11 for row 0 and 0x80 | 0x10
  // = 0x90 for row 1. The third row wraps round to source row 0.
  dst = Blank(24, 3, 0x10);
  Stamp_OrBitmap(&dst, &src, 1);
  EXPECT_EQ(std::vector<uint8_t>(dst.bits, dst.bits + 9),
            (std::vector<uint8_t>{0x11, 0x11, 0x11, 0x90, 0x90, 0x90, 0x11, 0x11, 0x11}));
  Stamp_FreeBitmap(&dst);
  Stamp_FreeBitmap(&src);
}

// A sample job with copy protection on, the module lookup pointed at the test directory and the
// resolution at 75 dpi. Tests change single settings from there.
class CopyProtect : public jobcmd_test::SampleJob {
 protected:
  void SetUp() override {
    SampleJob::SetUp();
    // The device module beside this module holds the tiles.
    savedInstance_ = Module_SetInstance(nullptr);
    // Paths beside the module are derived from this one, which is how VORDEX_D.DLL is found. It
    // goes with the null instance set just before, and TearDown undoes both.
    vx::SetExecutableWindowsPath(vx::WindowsPath(vx::test::ModuleDir() + "/VORDEX_X.DLL"));
    // With 256 the driver tiles the pattern itself; a case below sets 1, and then no tile is
    // written.
    ctx()->devCap->nCapCopyProtect = 256;
    OEMDEV& s = oem();
    s.bCopyProtect = 1;
    s.bCompositeMethod = 1;
    // The two forms get different placements on purpose: the composed form answers to 1 and the
    // single-colour form to 0, so a mix-up of the two fields shows in the placement cases.
    s.nCPE_CP_Placement = 1;
    s.nCPE_SS_Placement = 0;
    s.nCPE_CP_Color = 6;
    s.nCPE_SS_Color = 7;
    s.nBackPattern = 1;
    s.nPatternSize = 0;
    s.nAngle = 1;
    // 100 selects the text in szCPText; other values are looked up in the model's list.
    s.nFixedStamp = 100;
    std::memcpy(s.szCPText, u"COPY", sizeof u"COPY");
    std::memcpy(s.szCPFontName, u"DejaVu Sans", sizeof u"DejaVu Sans");
    s.nOrientation = 1;
    s.nColorMode = 2;
    Resolution(75);
  }
  // The graphics state hangs on the PDEV, so it is freed before the base class takes the job down.
  void TearDown() override {
    vx::SetExecutableWindowsPath(u"");
    Module_SetInstance(savedInstance_);
    Gfx_FreeState(pdev());
    SampleJob::TearDown();
  }
  // The resolution is held both in the settings and in the device information. Both are set
  // together so that sizes computed from either one agree.
  void Resolution(int dpi) {
    oem().nResoH = oem().nResoV = static_cast<int16_t>(dpi);
    pdev()->devInfo.resoH = pdev()->devInfo.resoV = static_cast<uint32_t>(dpi);
  }
  // Takes what was written since the last call and empties the output, so each check sees only its
  // own step's bytes.
  std::vector<uint8_t> Bytes() {
    const std::string w = Written();
    Output().clear();
    return std::vector<uint8_t>(w.begin(), w.end());
  }
  HINSTANCE savedInstance_ = nullptr;
};

TEST_F(CopyProtect, TilesCoverThePageInAGridAtTheirPlacement) {
  // A 300 x 100 tile on a page of 1000 x 250 dots.
  Resolution(254);
  oem().nPaperSize = 9;
  // Paper sizes are in 0.1 mm and an inch has 254 of those, so at 254 dpi one unit is one dot and
  // the paper is exactly 1000 x 250 dots.
  oem().sizPaper = {1000, 250};
  oem().rcMargin = {};
  // A tile size already set stands for a stream already defined. The call then writes only the
  // tiles, with no stream definition among the expected operators.
  pdev()->decor.tileWidth = 300;
  pdev()->decor.tileHeight = 100;
  // A printable area (or layout cell) narrower than the tile.
  oem().bScaleAuto = 0;
  pdev()->geometry.printableWidthPx = 200;
  pdev()->geometry.printableHeightPx = 80;
  ASSERT_EQ(XL_TileCopyProtectStream(pdev(), 1), 1);
  const std::vector<uint8_t> tiles = Bytes();
  // Each tile: its own graphics state, origin and page box, nothing more
  // (a clip of the printable area or a layout cell would cut the tile).
  const std::vector<uint8_t> one = {xlop::PushGS,           xlop::SetPageDefaultCTM, xlop::SetPageOrigin,
                                    xlop::SetClipRectangle, xlop::ExecStream,        xlop::PopGS};
  std::vector<uint8_t> all;
  // Four columns (0 to 900 in steps of 300) times three rows (0 to 200 in steps of 100) make 12
  // tiles. The last column and row run over the page edge, since a partial tile is still needed to
  // cover it.
  for (int i = 0; i < 12; ++i) all.insert(all.end(), one.begin(), one.end());
  EXPECT_EQ(test::Codes(tiles), all);
  std::vector<std::pair<int, int>> origins;
  int execs = 0, clips = 0;
  for (const auto& op : test::Ops(tiles)) {
    if (op.code == xlop::SetPageOrigin) origins.push_back({int((*op.Get(xlattr::PageOrigin))[0]), int((*op.Get(xlattr::PageOrigin))[1])});
    if (op.code == xlop::ExecStream) ++execs;
    if (op.code == xlop::SetClipRectangle) {
      const auto* box = op.Get(xlattr::BoundingBox);
      // The clip's far corner is the page's, 1000 x 250, not the tile's or the printable area's
      // 200 x 80.
      EXPECT_EQ((*box)[2], 1000);
      EXPECT_EQ((*box)[3], 250);
      ++clips;
    }
  }
  const std::vector<std::pair<int, int>> grid = {{0, 0},   {300, 0},   {600, 0},   {900, 0},
                                                 {0, 100}, {300, 100}, {600, 100}, {900, 100},
                                                 {0, 200}, {300, 200}, {600, 200}, {900, 200}};
  EXPECT_EQ(origins, grid);
  EXPECT_EQ(execs, 12);
  EXPECT_EQ(clips, 12);

  struct Case {
    const char* what;
    void (*set)(PDEV*, ModelContext*);
    int placement;
    bool tiles;
  } cases[] = {
      {"composed form at its placement", [](PDEV*, ModelContext*) {}, 1, true},
      {"composed form at the other placement", [](PDEV*, ModelContext*) {}, 0, false},
      {"placement 2 draws nowhere", [](PDEV* p, ModelContext*) { p->settings.docDMode.oemDev.nCPE_CP_Placement = 2; }, 1, false},
      {"single-colour form uses its own placement",
       [](PDEV* p, ModelContext*) { p->settings.docDMode.oemDev.bCompositeMethod = 0; }, 0, true},
      {"copy protection off", [](PDEV* p, ModelContext*) { p->settings.docDMode.oemDev.bCopyProtect = 0; }, 1, false},
      {"a sheet the job inserts", [](PDEV* p, ModelContext*) { p->decor.insertedPage = 1; }, 1, false},
      {"the device draws the pattern", [](PDEV*, ModelContext* c) { c->devCap->nCapCopyProtect = 1; }, 1, false},
  };
  // Each case changes one thing and asks for one placement. The tile size set above stays in
  // force, so a case that draws gives the same 12 tiles.
  for (const Case& c : cases) {
    const OEMDEV saved = oem();
    c.set(pdev(), ctx());
    // Drawing nothing is also a success, so the answer is 1 in every case and only the count of
    // ExecStream tells them apart.
    EXPECT_EQ(XL_TileCopyProtectStream(pdev(), c.placement), 1) << c.what;
    EXPECT_EQ(test::CountOp(Bytes(), xlop::ExecStream), c.tiles ? 12u : 0u) << c.what;
    // Settings, inserted-page mark and capability are all put back, because a case may have
    // changed any of them and would spoil the next.
    oem() = saved;
    pdev()->decor.insertedPage = 0;
    ctx()->devCap->nCapCopyProtect = 256;
  }
  // The stream ends with the job's session: the next job builds its own.
  Job_EndJob(pdev());
  // Discards what the end of the job wrote.
  Bytes();
  EXPECT_EQ(pdev()->decor.tileWidth, 0);
  EXPECT_EQ(pdev()->decor.tileHeight, 0);
}

TEST_F(CopyProtect, TextOfThePattern) {
  auto* list = reinterpret_cast<OptionTextExRecord*>(Ctx_OptionList(ctx(), BL_CopyProtectStringList));
  ASSERT_NE(list, nullptr);
  // Entries 4 and 5 of the model's list are rewritten in place: one gets a known text, the other
  // an empty one. The cases then refer to them by their own `value`, not by their index.
  ASSERT_TRUE(list[4].head.keyword[0]);
  std::memcpy(list[4].text, u"Internal", sizeof u"Internal");
  const int32_t internalId = list[4].head.value;
  std::memset(list[5].text, 0, sizeof list[5].text);
  struct Case {
    const char* what;
    int fixed;
    const char16_t* own;
    std::u16string want;
  } cases[] = {
      {"the user's own text", 100, u"Secret", u"Secret"},
      {"the user's text left empty", 100, u"", u"Copy Protect"},
      {"a fixed stamp of the model", internalId, u"ignored", u"Internal"},
      {"a fixed stamp without text", list[5].head.value, u"", u"Copy Protect"},
      {"an id the model lacks", 99, u"", u"Copy Protect"},
  };
  for (const Case& c : cases) {
    OEMDEV s{};
    s.nFixedStamp = static_cast<BYTE>(c.fixed);
    // Copies the terminator too: (length + 1) characters of 2 bytes each.
    std::memcpy(s.szCPText, c.own, (std::u16string(c.own).size() + 1) * 2);
    char16_t out[130];
    // The 130 is the size of the buffer in characters, not bytes.
    Stamp_CopyProtectText(&s, out, 130);
    EXPECT_EQ(std::u16string(out), c.want) << c.what;
  }
}

TEST_F(CopyProtect, DeviceModuleTilesAreMonochrome) {
  char16_t path[MAX_PATH];
  ASSERT_TRUE(Qmd_PathBesideModule(Module_GetInstance(), u"VORDEX_D.DLL", path, MAX_PATH));
  HMODULE module = LoadLibraryW(path);
  ASSERT_NE(module, nullptr);
  for (int id : {1001, 1002, 1003, 1004, 1005, 1006, 1011, 1012, 1013, 1014, 1015, 1016, 1017, 1018}) {
    MonoBitmap b;
    // 32 is the size of the bits: 16 rows of 2 bytes.
    EXPECT_EQ(Stamp_LoadBitmapResource(module, &b, id), 32u) << id;
    EXPECT_EQ(b.width, 16) << id;
    EXPECT_EQ(b.height, 16) << id;
    Stamp_FreeBitmap(&b);
  }
  MonoBitmap none;
  // A missing resource answers 0 and leaves the bitmap without bits, so there is nothing to free.
  EXPECT_EQ(Stamp_LoadBitmapResource(module, &none, 1019), 0u);
  EXPECT_EQ(none.bits, nullptr);
  FreeLibrary(module);
}

// The text mask: the turned text keeps all its ink inside the tile.
TEST_F(CopyProtect, TurnedTextStaysWholeInItsTile) {
  Resolution(300);
  MonoBitmap p = Blank(16, 16, 0);
  // Builds the mask for one angle and counts its set bits. The inverse is freed here; the text
  // mask is left to the caller, which compares the heights and frees it at the end.
  auto ink = [&](int angle, MonoBitmap* text) {
    oem().nAngle = static_cast<SHORT>(angle);
    MonoBitmap inverse;
    EXPECT_EQ(Stamp_BuildCopyProtectTextMask(pdev(), p, text, &inverse), 1);
    // Both sides must be multiples of 16, so that the 16 x 16 pattern repeats without a seam from
    // one tile to the next.
    EXPECT_EQ(text->width % 16, 0);
    EXPECT_EQ(text->height % 16, 0);
    long n = 0;
    for (int32_t i = 0; i < text->rowBytes * text->height; ++i) {
      n += std::popcount(text->bits[i]);
      // The inverse is the exact complement, byte by byte.
      EXPECT_EQ(static_cast<uint8_t>(~text->bits[i]), inverse.bits[i]);
    }
    Stamp_FreeBitmap(&inverse);
    return n;
  };
  MonoBitmap upright, up, down;
  const long flat = ink(1, &upright), rising = ink(0, &up), falling = ink(2, &down);
  EXPECT_GT(flat, 2000);
  // Turning moves the edge pixels a little, so an eighth either way is allowed: with 4000 dots
  // upright, 3500 to 4500 pass. Text cut off at the tile's edge would lose more.
  EXPECT_NEAR(rising, flat, flat / 8);
  EXPECT_NEAR(falling, flat, flat / 8);
  EXPECT_GT(up.height, upright.height);  // the turned text needs a taller tile
  // A character the chosen face lacks: the model's default face draws it.
  std::memcpy(oem().szCPText, u"A\u2654", sizeof u"A\u2654");
  std::memcpy(oem().szCPFontName, u"DejaVu Serif", sizeof u"DejaVu Serif");
  std::memcpy(ctx()->displayFontFace, u"DejaVu Sans", sizeof u"DejaVu Sans");
  MonoBitmap t, inv;
  EXPECT_EQ(Stamp_BuildCopyProtectTextMask(pdev(), p, &t, &inv), 1);
  Stamp_FreeBitmap(&t);
  Stamp_FreeBitmap(&inv);
  // A character no face has: no mask, no stream; the page prints without it.
  std::memcpy(oem().szCPText, u"A\u4E00", sizeof u"A\u4E00");
  EXPECT_EQ(Stamp_BuildCopyProtectTextMask(pdev(), p, &t, &inv), 0);
  // The failed mask must not fail the page: the call still answers 1, but the tile size stays 0
  // and no tile is executed.
  EXPECT_EQ(XL_TileCopyProtectStream(pdev(), 1), 1);
  EXPECT_EQ(pdev()->decor.tileWidth, 0);
  EXPECT_EQ(test::CountOp(Bytes(), xlop::ExecStream), 0u);
  for (MonoBitmap* b : {&p, &upright, &up, &down}) Stamp_FreeBitmap(b);
}

// Two pages of a job: "CP0" is defined once and executed in tiles on each
// page; the reader renders the pattern in the ink asked for.
TEST_F(CopyProtect, PagesPrintTheTiledStream) {
  oem().nPaperSize = 9;
  oem().sizPaper = {2100, 2970};
  struct Case {
    const char* name;
    bool composed;
    int angle;
    int colour;    // 6 magenta, 7 cyan, else black
    uint32_t ink;  // 0x00RRGGBB as the reader renders it
  } cases[] = {{"composed_magenta", true, 1, 6, 0xFF00FF},     {"composed_black_rising", true, 0, 0, 0x000000},
               {"composed_cyan_falling", true, 2, 7, 0x00FFFF}, {"single_cyan_rising", false, 0, 7, 0x00FFFF},
               {"single_black", false, 1, 3, 0x000000},         {"single_magenta_falling", false, 2, 6, 0xFF00FF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    oem().bCompositeMethod = c.composed;
    oem().nAngle = static_cast<SHORT>(c.angle);
    (c.composed ? oem().nCPE_CP_Color : oem().nCPE_SS_Color) = static_cast<SHORT>(c.colour);
    // A zero size makes the next page build the stream anew. Without it this case would print the
    // previous case's colour and angle.
    pdev()->decor.tileWidth = pdev()->decor.tileHeight = 0;
    Output().clear();
    std::vector<uint8_t> body;
    for (int page = 0; page < 2; ++page) {
      PageSettingRecord rec;
      Job_BuildPageRecord(pdev(), &rec);
      XL_BeginPage(pdev(), &rec);
      XL_EndPage(pdev(), 1);
      // Each page's bytes are drained at once and appended in order, so `body` holds both pages
      // and the single definition that the second one reuses.
      const std::vector<uint8_t> b = Bytes();
      body.insert(body.end(), b.begin(), b.end());
    }
    ASSERT_GT(pdev()->decor.tileWidth, 0);
    EXPECT_EQ(test::CountOp(body, xlop::BeginStream), 1u);
    const size_t execs = test::CountOp(body, xlop::ExecStream);
    EXPECT_GT(execs, 2u);
    // Both pages have the same size and so the same number of tiles, which makes the total even.
    EXPECT_EQ(execs % 2, 0u);
    // Render the bare pages (BeginPage and EndPage come from the body).
    pxl::Builder b;
    // The body has no job or session of its own, so one is wrapped round it, at the 75 dpi that
    // SetUp chose.
    b.JobStart().Session(75).Raw(body).JobEnd();
    pxl::Renderer r(pxl::RenderOptions{75});
    std::vector<pxl::Image> pages;
    pxl::Error err;
    ASSERT_TRUE(r.Render(b.bytes, [&](const pxl::Image& img, int) {
      pages.push_back(img);
      return true;
    }, err)) << err.reason << " at " << err.offset;
    ASSERT_EQ(pages.size(), 2u);
    for (const pxl::Image& img : pages) {
      size_t inked = 0, other = 0;
      for (uint32_t px : img.pixels) {
        if (px == 0xFFFFFF) continue;
        (px == c.ink ? inked : other)++;
      }
      const double share = double(inked) / double(img.pixels.size());
      // The bounds tell a pattern from an empty page and from a solid one.
      EXPECT_GT(share, 0.02);
      EXPECT_LT(share, 0.6);
      // A pixel that is neither white nor the asked ink fails the case, so a wrong colour cannot
      // hide behind a right share.
      EXPECT_EQ(other, 0u);
    }
    // With VX_PRINT_PICTURES set to a directory, the first page of each case is written there for
    // viewing.
    if (const char* dir = std::getenv("VX_PRINT_PICTURES"))
      vx::gdi::WritePng(pages[0], std::string(dir) + "/copy_protect_" + c.name + ".png");
  }
}

}  // namespace
}  // namespace vx::render
