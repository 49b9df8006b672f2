// vxprint end to end: every sample document through GDI to the recording
// graphics module, page by page; hostile documents end with AbortDoc.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pdfprint.h"
#include "rec_printer.h"
#include "temp_sysroot.h"
#include "windows.h"

namespace {

class VxPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    log_ = root_.path() + "/ddi.log";
    port_ = root_.path() + "/port.prn";
    setenv("VXRECGFX_LOG", log_.c_str(), 1);
    ASSERT_TRUE(vx::test::AddRecordingPrinter(root_.path(), u"Rec", port_));
  }
  void TearDown() override { unsetenv("VXRECGFX_LOG"); }
  // Runs the program; answers its exit code and what it wrote.
  int Run(const std::string& args, std::string* output) {
    std::string out = root_.path() + "/out.txt";
    int rc = std::system((std::string(VXPRINT_EXE) + " " + args + " > " + out + " 2>&1").c_str());
    std::ifstream in(out);
    *output = std::string(std::istreambuf_iterator<char>(in), {});
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  std::vector<std::string> Log() { return vx::test::ReadLines(log_); }
  int Count(const std::string& prefix) {
    int n = 0;
    for (auto& l : Log()) n += l.rfind(prefix, 0) == 0;
    return n;
  }
  bool Any(const std::string& needle) {
    for (auto& l : Log())
      if (l.find(needle) != std::string::npos) return true;
    return false;
  }
  std::string Doc(const char* name) { return std::string(VX_DOCUMENTS_DIR) + "/" + name; }

  vx::test::TempSysRoot root_;
  std::string log_, port_;
};

TEST_F(VxPrint, PrintsEverySampleDocumentPageByPage) {
  struct Case {
    const char* doc;
    int pages;
    std::vector<std::string> want;  // lines the module must have seen
  } cases[] = {
      {"latin.pdf", 1, {"DrvTextOut font=vxpdf", "type=4 tt=", "DrvTextOut font=vxpdf2"}},
      {"greek.pdf", 1, {"DrvTextOut font=vxpdf1 type=4"}},
      {"cjk.pdf", 1, {"DrvTextOut font=vxpdf1 type=4", "glyphs=14 bits=14"}},
      {"vector.pdf", 1, {"DrvFillPath", "mode=winding", "DrvStrokePath", "style=", "mode=alternate", "clip=rect("}},
      // What blends goes out as pictures at device resolution; the title stays text.
      {"transparency.pdf", 2, {"DrvCopyBits", "src=bitmap:24bpp:", "DrvTextOut"}},
      {"images.pdf", 1, {"DrvStretchBlt", "src=bitmap:24bpp:"}},
      {"clips.pdf", 1, {"DrvTextOut", "DrvFillPath", "DrvStretchBlt"}},
      // Shadings go out as pictures under their clips.
      {"gradients.pdf", 1, {"DrvStretchBlt", "clip=rect(", "clip=complex["}},
      {"shadings.pdf", 2, {"DrvStretchBlt", "DrvTextOut"}},
      {"headings.pdf", 3, {"DrvTextOut", "DrvFillPath"}},
      {"mixed20.pdf", 20, {"DrvTextOut", "DrvCopyBits", "DrvStretchBlt", "DrvFillPath"}},
  };
  for (auto& c : cases) {
    std::remove(log_.c_str());
    std::string out;
    ASSERT_EQ(Run("--printer Rec " + Doc(c.doc), &out), 0) << c.doc << ": " << out;
    EXPECT_NE(out.find(std::to_string(c.pages) + " page"), std::string::npos) << out;
    EXPECT_EQ(Count("DrvStartPage"), c.pages) << c.doc;
    EXPECT_EQ(Count("DrvSendPage"), c.pages) << c.doc;
    EXPECT_EQ(Count("DrvEndDoc flags=0"), 1) << c.doc;
    for (auto& w : c.want) {
      std::string seen;
      for (auto& l : Log()) seen += l.substr(0, 160) + "\n";
      EXPECT_TRUE(Any(w)) << c.doc << " lacks " << w << " in\n" << seen;
    }
  }
  ASSERT_TRUE(vx::test::WaitPrinterIdle(u"Rec"));
  auto port = vx::test::ReadLines(port_);
  int ends = 0;
  for (auto& l : port) ends += l == "END";
  EXPECT_EQ(ends, static_cast<int>(std::size(cases)));
}

// The main job: a system root without the driver gets the sample driver and
// a file printer of the model; the job is shown and read back.
TEST_F(VxPrint, PrintsToAFileInstallingTheSampleDriver) {
  const std::string file = root_.path() + "/job.prn", pictures = root_.path() + "/pic";
  std::string out;
  ASSERT_EQ(Run("--out " + file + " --pictures " + pictures + " " + Doc("vector.pdf"), &out), 0) << out;
  for (const char* line : {"installed driver \"VX-C Series\" (model VX-C4030)", "vector.pdf: page 1 of 1",
                           "@PJL SET JOBNAME=\"vector.pdf\"", "@PJL ENTER LANGUAGE=PCLXL",
                           "1 page read back from the job"})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
  EXPECT_TRUE(std::filesystem::exists(pictures + "-vector-1.png"));
  const auto first = std::filesystem::file_size(file);
  // Again: the driver and the printer are there, and the file holds the new job only.
  ASSERT_EQ(Run("--out " + file + " " + Doc("vector.pdf"), &out), 0) << out;
  EXPECT_EQ(out.find("installed driver"), std::string::npos) << out;
  EXPECT_EQ(std::filesystem::file_size(file), first);
  // One destination: a printer or a file.
  EXPECT_EQ(Run("--printer Rec --out " + file + " " + Doc("vector.pdf"), &out), 2);
}

TEST_F(VxPrint, TextArrivesAsGlyphsOfTheDocumentsFont) {
  std::string out;
  ASSERT_EQ(Run("--printer Rec " + Doc("latin.pdf"), &out), 0) << out;
  // Glyph indices of the embedded DejaVu, positioned one after another on a base line.
  bool found = false;
  for (auto& l : Log()) {
    if (l.find("DrvTextOut") != 0 || l.find("glyphs=27") == std::string::npos) continue;
    found = true;
    EXPECT_NE(l.find("bits=27"), std::string::npos) << l;
    EXPECT_NE(l.find("fore=solid:000000"), std::string::npos) << l;
  }
  EXPECT_TRUE(found) << "the 27-character title did not arrive as one string";
}

// Headings in fonts of compact font format outlines, which the printer takes
// only as glyph bitmaps, arrive as filled glyph outlines; TrueType text and
// small text stay text.
TEST_F(VxPrint, LargeTextOfBitmapOnlyFontsArrivesAsOutlines) {
  std::string out;
  ASSERT_EQ(Run("--printer Rec " + Doc("headings.pdf"), &out), 0) << out;
  int texts = 0, fills = 0;
  for (auto& l : Log()) {
    if (l.rfind("DrvFillPath", 0) == 0) ++fills;
    if (l.rfind("DrvTextOut", 0) != 0) continue;
    ++texts;
    EXPECT_NE(l.find(" type=4 "), std::string::npos) << l;
  }
  // Per page: the TrueType heading and two lines of body text.
  EXPECT_EQ(texts, 9);
  // Per page three headings of 13 to 30 glyphs, a fill per glyph.
  EXPECT_GT(fills, 3 * 3 * 10);
}

TEST_F(VxPrint, HostileDocumentsEndWithAClearErrorAndNoJob) {
  struct Case {
    const char* doc;
    const char* error;
    bool started;  // the document reached the printer before it failed
  } cases[] = {
      {"broken.pdf", "not a readable PDF document", false},
      {"badpage.pdf", "page 2:", true},
  };
  for (auto& c : cases) {
    std::remove(log_.c_str());
    std::string out;
    EXPECT_EQ(Run("--printer Rec " + Doc(c.doc), &out), 1) << c.doc;
    EXPECT_NE(out.find(c.error), std::string::npos) << out;
    EXPECT_NE(out.find("nothing was printed"), std::string::npos) << out;
    EXPECT_EQ(Count("DrvStartDoc"), c.started ? 1 : 0) << c.doc;
    if (c.started) {
      EXPECT_EQ(Count("DrvEndDoc flags=1"), 1) << c.doc;
    }
  }
  std::string out;
  EXPECT_EQ(Run("--printer Rec " + root_.path() + "/missing.pdf", &out), 1);
  EXPECT_NE(out.find("cannot open the file"), std::string::npos) << out;
  EXPECT_EQ(Run("--printer Nobody " + Doc("vector.pdf"), &out), 1);
  EXPECT_NE(out.find("cannot open printer"), std::string::npos) << out;
  EXPECT_EQ(Run(Doc("vector.pdf"), &out), 2);
  ASSERT_TRUE(vx::test::WaitPrinterIdle(u"Rec"));
  EXPECT_TRUE(vx::test::ReadLines(port_).empty());
}

TEST_F(VxPrint, PageLoopOnAnyDc) {
  // The fuzz target's path: pages drawn on a memory DC, no document.
  HDC mem = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  BITMAPINFO bi{};
  bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 200, -280, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  HBITMAP bm = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  SelectObject(mem, bm);
  std::ifstream in(Doc("vector.pdf"), std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), {});
  auto r = vx::pdf::DrawPages(mem, data.data(), data.size(), 3);
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.pages, 1);
  r = vx::pdf::DrawPages(mem, "%PDF-1.4 junk", 13, 3);
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.error.empty());
  DeleteDC(mem);
  DeleteObject(bm);
}

}  // namespace
