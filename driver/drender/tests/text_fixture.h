// What the text tests share: a PDEV whose output is captured, fonts from the
// system's font files realized as GDI would, strings of glyphs placed with
// the font's advances, and the PCL XL reader over the captured bytes.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "builder.h"
#include "gfx/state/gfx_state.h"
#include "output/out_buffer.h"
#include "pdev.h"
#include "pxl.h"
#include "render.h"
#include "text/download/text_state.h"
#include "vx/ddi.h"

namespace vx::render::testing {

// The write callback has no parameter to carry a context, so the running test's buffer is reached
// through this global. It is set only between SetUp and TearDown, and CaptureWrite does not check
// it for null.
inline std::vector<uint8_t>* g_captured = nullptr;
// Reports every byte as written, so the output code never sees a short or failed write.
inline BOOL CaptureWrite(HANDLE, LPVOID bytes, DWORD length, LPDWORD written) {
  auto* b = static_cast<uint8_t*>(bytes);
  g_captured->insert(g_captured->end(), b, b + length);
  *written = length;
  return TRUE;
}

inline const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char* kDejaVuSerif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
inline const char* kDroidFallback = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";

// A file that cannot be opened gives an empty vector, not an error.
inline std::vector<uint8_t> ReadAll(const char* path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_captured = &out_;
    Out_SetPrinterWrite(CaptureWrite);
    pdev_ = std::make_unique<PDEV>();
    // The memset clears the whole PDEV, so the signatures, size and resolution have to be set
    // after it.
    std::memset(pdev_.get(), 0, sizeof(PDEV));
    pdev_->signature = pdev_->signature2 = kPdevSignature;
    pdev_->size = kPdevSize;
    pdev_->resolution[0] = pdev_->resolution[1] = 600;
    pdev_->settings.docDMode.oemDev.nResoH = pdev_->settings.docDMode.oemDev.nResoV = 600;
    pdev_->pagesInJob = 1;
  }
  // The states are freed while the PDEV still exists, and the callback is taken out before its
  // buffer pointer is cleared. A derived fixture frees its own things first and calls this last.
  void TearDown() override {
    Txt_FreeState(pdev_.get());
    Gfx_FreeState(pdev_.get());
    Out_SetPrinterWrite(nullptr);
    g_captured = nullptr;
  }
  PDEV* pdev() { return pdev_.get(); }

  // A font of `emPixels` device pixels, upright.
  std::unique_ptr<ddi::FontObj> Font(const char* path, double emPixels = 50, FLONG sims = 0,
                                     const std::string& family = "") {
    auto file = ddi::LoadFontFile(path, family);
    if (!file) return nullptr;
    const double m[4] = {emPixels, 0, 0, emPixels};
    return ddi::OpenFont(file, m, sims);
  }
  std::unique_ptr<ddi::FontObj> FontFromMemory(const std::vector<uint8_t>& data, const std::string& family,
                                               double emPixels = 50) {
    auto file = ddi::FontFileFromMemory(data.data(), data.size(), family);
    if (!file) return nullptr;
    const double m[4] = {emPixels, 0, 0, emPixels};
    return ddi::OpenFont(file, m, 0);
  }
  // The string placed from (x, y) with the font's own advances.
  static std::unique_ptr<ddi::StrObj> Str(ddi::FontObj* font, std::u16string text, LONG x = 100, LONG y = 200,
                                          bool glyphIndices = false) {
    auto s = std::make_unique<ddi::StrObj>();
    s->font = font;
    s->text = std::move(text);
    // The pen keeps its fraction and only the placed point is rounded, so errors do not add up:
    // with advances of 10.4 from 100, the third glyph lands at 121, not 120.
    double pen = x;
    for (char16_t c : s->text) {
      // With glyphIndices the text already holds glyph numbers, which are used without a lookup.
      HGLYPH hg = glyphIndices ? c : font->GlyphOf(c);
      s->pos.push_back(GLYPHPOS{hg, nullptr, POINTL{static_cast<LONG>(std::lround(pen)), y}});
      pen += font->Advance(hg);
    }
    // The STROBJ points into the vectors of its own StrObj, so it is filled in only once they have
    // stopped growing.
    s->so.cGlyphs = static_cast<ULONG>(s->pos.size());
    s->so.pgp = s->pos.data();
    s->so.pwszOrg = s->text.data();
    s->so.flAccel = SO_HORIZONTAL | (glyphIndices ? SO_GLYPHINDEX_TEXTOUT : 0);
    return s;
  }

  // The captured operators.
  std::vector<pxl::Operator> Ops() const {
    std::vector<pxl::Operator> ops;
    pxl::StreamReader r(out_, 0);
    pxl::Operator op;
    while (r.Next(op) == pxl::StreamReader::kOperator) ops.push_back(op);
    // The reader must end exactly at the last byte; a broken operator fails the test here, and the
    // operators read before it are still returned.
    EXPECT_EQ(r.Offset(), out_.size()) << r.error().reason;
    return ops;
  }
  static size_t Count(const std::vector<pxl::Operator>& ops, uint8_t code) {
    size_t n = 0;
    for (const auto& o : ops) n += o.code == code;
    return n;
  }
  // The captured bytes as one page of a job at 600 dots per inch.
  std::vector<uint8_t> AsJob() const {
    // The session's 600 dots per inch match the resolution SetUp gives the PDEV, so device pixels
    // fall where the tests expect them.
    pxl::Builder b;
    b.JobStart().Session(600).Page();
    b.Raw(out_);
    b.EndPage().JobEnd();
    return b.bytes;
  }
  // A failed rendering is recorded as a test failure here, besides the false result. notes may be
  // null, image may not.
  bool Render(pxl::Image* image, std::vector<std::string>* notes, int dpi = 150) const {
    pxl::RenderOptions opt;
    opt.dpi = dpi;
    pxl::Renderer r(opt);
    pxl::Error err;
    const auto job = AsJob();
    bool ok = r.Render(job, [&](const pxl::Image& img, int) {
      *image = img;
      return true;
    }, err);
    if (!ok) ADD_FAILURE() << err.offset << ": " << err.reason;
    if (notes) *notes = r.notes();
    return ok;
  }

  // Tests clear this between drawings; g_captured points to the vector itself, so it stays valid.
  std::vector<uint8_t> out_;
  std::unique_ptr<PDEV> pdev_;
};

// Dark pixels in a box of a rendered page.
inline int DarkPixels(const pxl::Image& img, int x0, int y0, int x1, int y1) {
  int n = 0;
  // The box excludes its right and bottom edges and is clipped to the image, so callers may pass a
  // margin beyond the page.
  for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x) {
      const uint32_t p = img.pixels[static_cast<size_t>(y) * img.width + x];
      // Dark means a channel average below 128: a grey of 128 sums to 384 and does not count,
      // while pure red with 255 does.
      if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 128) ++n;
    }
  return n;
}

}  // namespace vx::render::testing
