// The sample documents printed as an application prints them: the PDF
// library draws each page through GDI on a printer DC of the sample model,
// the graphics module writes PCL XL, the spooler sends the job to a file
// port, and the PCL XL reader reads the file back.  The pages the reader's
// renderer draws are compared with the PDF library's own pictures of them.
#include <gtest/gtest.h>
#include <mupdf/fitz.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "pdfprint.h"
#include "qmdc/qmdc.h"
#include "pxl.h"
#include "paper_lists/paper_lists.h"
#include "records/by_feature/custom_paper.h"
#include "records/devmode.h"
#include "records/prndev.h"
#include "prsht.h"
#include "cipher/cipher.h"
#include "context/model_context.h"
#include "test_device_facts.h"
#include "user_store/user_store.h"
#include "render.h"
#include "sample_driver.h"
#include "sample_printer.h"
#include "select_option.h"
#include "stored_device_options.h"
#include "scripted_run.h"
#include "kdc.h"
#include "relvane_answers.h"
#include "relvane_device.h"
#include "sso_device.h"
#include "sample_model.h"
#include "cipher/cipher_keys.h"
#include "cipher/ciphra.h"
#include "devcom/auth/device_values.h"
#include "devcom/rlva_client.h"
#include "model_defaults/model_defaults.h"
#include "overlay_forms/overlay_forms.h"
#include "one_page_job.h"
#include "user_helpers/user_helpers.h"
#include "winreg.h"
#include "vx/paths.h"
#include "vx/reset_dc.h"
#include "vx/sysroot.h"
#include "vx/text.h"
#include "vx/ui_script.h"
#include "windows.h"
#include "winspool.h"

namespace {

// Stores `dm` as the printer's own defaults.
void SetPrinterDefaults(const std::u16string& name, const std::vector<BYTE>& dm) {
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &h, &all));
  PRINTER_INFO_8W defaults{reinterpret_cast<DEVMODEW*>(const_cast<BYTE*>(dm.data()))};
  ASSERT_TRUE(SetPrinterW(h, 8, reinterpret_cast<BYTE*>(&defaults), 0));
  ClosePrinter(h);
}

constexpr int kDpi = 50;

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The PDF library's own pictures of a document's pages.
std::vector<pxl::Image> ReferencePages(const std::vector<uint8_t>& pdf) {
  std::vector<pxl::Image> pages;
  fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
  if (!ctx) return pages;
  fz_document* doc = nullptr;
  fz_stream* st = nullptr;
  fz_pixmap* pix = nullptr;
  fz_var(doc);
  fz_var(st);
  fz_var(pix);
  volatile bool ok = true;
  fz_try(ctx) {
    fz_register_document_handlers(ctx);
    st = fz_open_memory(ctx, pdf.data(), pdf.size());
    doc = fz_open_document_with_stream(ctx, "application/pdf", st);
    const int n = fz_count_pages(ctx, doc);
    for (int i = 0; i < n; ++i) {
      pix = fz_new_pixmap_from_page_number(ctx, doc, i, fz_scale(kDpi / 72.0f, kDpi / 72.0f), fz_device_rgb(ctx), 0);
      pages.emplace_back();
      pxl::Image& img = pages.back();
      img.width = fz_pixmap_width(ctx, pix);
      img.height = fz_pixmap_height(ctx, pix);
      img.pixels.resize(static_cast<size_t>(img.width) * img.height);
      const unsigned char* s = fz_pixmap_samples(ctx, pix);
      const int stride = fz_pixmap_stride(ctx, pix);
      for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
          const unsigned char* p = s + static_cast<size_t>(y) * stride + x * 3;
          img.pixels[static_cast<size_t>(y) * img.width + x] = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
        }
      fz_drop_pixmap(ctx, pix);
      pix = nullptr;
    }
  }
  fz_always(ctx) {
    fz_drop_pixmap(ctx, pix);
    fz_drop_document(ctx, doc);
    fz_drop_stream(ctx, st);
  }
  fz_catch(ctx) { ok = false; }
  fz_drop_context(ctx);
  if (!ok) pages.clear();
  return pages;
}

// Frame operators of a job in stream order, and the job's pages.
struct Frame : pxl::JobVisitor {
  std::vector<uint8_t> codes;
  std::vector<std::string> headers;
  int pages = 0;
  void StreamHeader(size_t, std::string_view text) override { headers.emplace_back(text); }
  bool Op(const pxl::Operator& o) override {
    if ((o.code >= 0x41 && o.code <= 0x44) || o.code == 0x48 || o.code == 0x49) codes.push_back(o.code);
    if (o.code == 0x43) ++pages;
    return true;
  }
};

// The copy count each page asks for.
struct CopiesFrame : Frame {
  std::vector<int> copies;
  bool Op(const pxl::Operator& o) override {
    if (o.code == 0x44)
      if (const pxl::Value* v = o.Get(pxl::attr::PageCopies)) copies.push_back(static_cast<int>((*v)[0]));
    return Frame::Op(o);
  }
};

// The pages of a job as the project's reader renders them at `dpi`; with
// VX_PRINT_PICTURES naming a folder each is also kept there as
// PREFIX-N.png.  Empty (and a test failure) when the job does not read.
std::vector<pxl::Image> RenderedPages(const std::vector<uint8_t>& job, int dpi, const std::string& prefix) {
  pxl::RenderOptions opt;
  opt.dpi = dpi;
  pxl::Renderer renderer(opt);
  pxl::Error err;
  std::vector<pxl::Image> pages;
  const char* keep = std::getenv("VX_PRINT_PICTURES");
  const bool ok = renderer.Render(
      job,
      [&](const pxl::Image& page, int n) {
        if (keep) vx::gdi::WritePng(page, std::string(keep) + "/" + prefix + "-" + std::to_string(n) + ".png");
        pages.push_back(page);
        return true;
      },
      err);
  if (!ok) {
    ADD_FAILURE() << err.reason;
    pages.clear();
  }
  return pages;
}

// The stream an operator names ("" for none).
std::string StreamNameOf(const pxl::Operator& o) {
  std::string n;
  if (const pxl::Value* v = o.Get(pxl::attr::StreamName))
    for (size_t i = 0; i < v->size(); ++i) n.push_back(static_cast<char>((*v)[i]));
  return n;
}

// A printer DEVMODE of the sample model changed by `edit`.
std::vector<BYTE> EditedDevmode(const std::u16string& printer, const std::function<void(OEMDEV*)>& edit) {
  std::vector<BYTE> dm = vx::tools::PrinterDevmode(printer);
  OEMDEV* oem = dm.empty() ? nullptr : FindOEMDevPtr_Impl(reinterpret_cast<DEVMODEW*>(dm.data()));
  if (!oem) return {};
  edit(oem);
  OEMDev_SetChecksum(oem);
  return dm;
}

std::string Doc(const std::string& name) { return std::string(VX_DOCUMENTS_DIR) + "/" + name; }

// The vendor name under which the user's settings of `printer` are kept
// ("Software\\<vendor>\\<driver>\\<printer>"), once a job made the key.
std::u16string UserKeyVendor(const std::u16string& printer) {
  std::u16string vendor;
  HKEY software = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, &software) != ERROR_SUCCESS) return vendor;
  char16_t sub[260];
  for (DWORD i = 0; vendor.empty(); ++i) {
    DWORD n = 260;
    if (RegEnumKeyExW(software, i, sub, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    HKEY probe = nullptr;
    const std::u16string path = std::u16string(sub) + u"\\" + vx::test::SamplePrinters::kDriver + u"\\" + printer;
    if (RegOpenKeyExW(software, path.c_str(), 0, KEY_READ, &probe) == ERROR_SUCCESS) {
      vendor = sub;
      RegCloseKey(probe);
    }
  }
  RegCloseKey(software);
  return vendor;
}

class PrintJob : public ::testing::Test {
 protected:
  void SetUp() override {
    env_ = std::make_unique<vx::test::SamplePrinters>();
    ASSERT_TRUE(env_->installed());
    dir_ = std::filesystem::path(::testing::TempDir()) / ("vxprint-job-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // A printer of the sample model whose port is the file `name` in the
  // test's folder; answers the file's path.
  std::string AddFilePrinter(const std::u16string& printer, const std::string& name) {
    const std::string out = (dir_ / name).string();
    EXPECT_NE(env_->Add(printer, vx::WindowsPath(out)), nullptr) << GetLastError();
    return out;
  }

  static void SetDeviceOptions(const std::u16string& printer, const std::function<void(DevOption&)>& change,
                               HANDLE* keep = nullptr) {
    vx::test::SetDeviceOptions(printer, change, keep);
  }

  // Installs the sample driver anew with a variant of the sample model:
  // its database text with `from` replaced by `to`.
  void InstallVariant(const std::string& from, const std::string& to) { InstallVariant({{from, to}}); }
  // The same with several replacements, each of the first place its text is found.
  void InstallVariant(const std::vector<std::pair<std::string, std::string>>& changes) {
    env_.reset();
    env_ = std::make_unique<vx::test::SamplePrinters>(u"VX-C4030", [&](const std::u16string& driverDir) {
      std::ifstream in(std::string(VX_SAMPLE_SERIES) + "/VORDEX_D.qmds", std::ios::binary);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      for (const auto& [from, to] : changes) {
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
      }
      const qmdc::Bytes bytes = qmdc::CompileText(text, "VORDEX_D");
      const std::string dir = vx::LinuxPath(driverDir);
      std::filesystem::create_directories(dir);
      std::ofstream(dir + "/VORDEX_D.QMD", std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    });
    ASSERT_TRUE(env_->installed());
  }

  // Waits until the printer's queue is empty (every job sent or dropped).
  static bool WaitForQueue(const std::u16string& printer) { return vx::tools::WaitForPrinterQueue(printer, 200, 50); }

  // Prints `pages` pages straight through GDI with `devmode`, a rectangle on
  // each page that `inked` answers true for (every page without it), and
  // waits until the job has left the queue.
  static void PrintRectangles(const std::u16string& printer, const DEVMODEW* devmode, const char16_t* name, int pages,
                              const std::function<bool(int)>& inked = {}) {
    HDC dc = CreateDCW(nullptr, printer.c_str(), nullptr, devmode);
    ASSERT_NE(dc, nullptr) << GetLastError();
    DOCINFOW di{};
    di.cbSize = sizeof di;
    di.lpszDocName = name;
    ASSERT_GT(StartDocW(dc, &di), 0);
    for (int page = 1; page <= pages; ++page) {
      ASSERT_GT(StartPage(dc), 0);
      if (!inked || inked(page)) Rectangle(dc, 100 * page, 100, 100 * page + 300, 400);
      ASSERT_GT(EndPage(dc), 0);
    }
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    ASSERT_TRUE(WaitForQueue(printer));
  }

  // Prints the sample document `file` on `printer`, whose port is the file
  // `out`, and answers the job the port received (empty after a failure).
  static std::vector<uint8_t> PrintDocument(const std::u16string& printer, const std::string& out, const char* file) {
    std::filesystem::remove(out);
    const std::vector<uint8_t> pdf = ReadAll(Doc(file));
    EXPECT_FALSE(pdf.empty());
    HDC dc = CreateDCW(nullptr, printer.c_str(), nullptr, nullptr);
    EXPECT_NE(dc, nullptr) << GetLastError();
    if (pdf.empty() || !dc) return {};
    const vx::pdf::Result r = vx::pdf::PrintPdf(dc, pdf.data(), pdf.size(), vx::FromUtf8(file));
    DeleteDC(dc);
    EXPECT_TRUE(r.ok) << r.error;
    const bool sent = r.ok && WaitForQueue(printer);
    EXPECT_TRUE(sent);
    return sent ? vx::test::ReadJobAsPrinter(out) : std::vector<uint8_t>{};
  }


  std::unique_ptr<vx::test::SamplePrinters> env_;
  std::filesystem::path dir_;
};

// Per document: pages, and the least similarity of its pages to the PDF
// library's pictures for what this build draws.  The figures measured when
// the table was last raised are in the comments; raise the floors as the
// graphics module learns to draw more.
struct DocCase {
  const char* file;
  int pages;
  double floor;  // least page similarity
};
constexpr DocCase kDocs[] = {
    // Measured with geometric dashes in device dots, rotated images drawn as
    // parallelograms, blending areas and shadings sent as pictures and lines
    // thinner than a pixel read back at their share:
    // 0.999, 1.000, 1.000, 1.000, 1.000, 0.990, 1.000, 0.966, 0.995, 1.000, 1.000.
    {"latin.pdf", 1, 0.99},  {"greek.pdf", 1, 0.99},        {"cjk.pdf", 1, 0.99},
    {"vector.pdf", 1, 0.99}, {"transparency.pdf", 2, 0.99}, {"images.pdf", 1, 0.98},
    {"gradients.pdf", 1, 0.99}, {"clips.pdf", 1, 0.95},     {"shadings.pdf", 2, 0.99},
    {"headings.pdf", 3, 0.99}, {"mixed20.pdf", 20, 0.99},
    // Line caps and joins, and path clips: 1.000, 0.999, 0.991.
    {"lineends.pdf", 1, 0.99}, {"textclip.pdf", 1, 0.97}, {"sawtooth80.pdf", 1, 0.99},
    // Wide strokes under each join and the miter limits 1, 4, 10 and 100.
    {"miters.pdf", 1, 0.99},
    // Pages as people print them: four fonts, large titles, a photograph,
    // text outlines clipping a photograph, shadings that are not extended.
    {"fonts4.pdf", 1, 0.99}, {"titles.pdf", 3, 0.99}, {"photo.pdf", 1, 0.99}, {"outlineclip.pdf", 1, 0.97},
    {"shadepattern.pdf", 1, 0.99},
};

TEST_F(PrintJob, SampleDocumentsGiveCompleteJobsCloseToTheDocument) {
  const std::string out = AddFilePrinter(u"File Printer", "job.prn");
  for (const DocCase& c : kDocs) {
    SCOPED_TRACE(c.file);
    const std::vector<uint8_t> job = PrintDocument(u"File Printer", out, c.file);
    // The same folder keeps the job file too.
    if (const char* keep = std::getenv("VX_PRINT_PICTURES"))
      std::filesystem::copy_file(out, std::string(keep) + "/" + c.file + ".pxl",
                                 std::filesystem::copy_options::overwrite_existing);
    ASSERT_FALSE(job.empty());

    Frame frame;
    pxl::Error err;
    ASSERT_TRUE(pxl::ScanJob(job, frame, err)) << err.reason << " at " << err.offset;
    std::vector<uint8_t> expected{0x41, 0x48};
    for (int i = 0; i < c.pages; ++i) expected.insert(expected.end(), {0x43, 0x44});
    expected.insert(expected.end(), {0x49, 0x42});
    EXPECT_EQ(frame.codes, expected);
    // One stream, of the class and revision the model's "PDLType" names.
    ASSERT_EQ(frame.headers.size(), 1u);
    EXPECT_EQ(frame.headers[0].rfind(") HP-PCL XL;2;1;", 0), 0u) << frame.headers[0];

    const std::vector<pxl::Image> refs = ReferencePages(ReadAll(Doc(c.file)));
    ASSERT_EQ(static_cast<int>(refs.size()), c.pages);
    pxl::RenderOptions opt;
    opt.dpi = kDpi;
    pxl::Renderer renderer(opt);
    double least = 1.0;
    int rendered = 0;
    ASSERT_TRUE(renderer.Render(
        job,
        [&](const pxl::Image& page, int n) {
          const pxl::Image& ref = refs[static_cast<size_t>(n - 1)];
          least = std::min(least, pxl::Similarity(page, ref));
          // VX_PRINT_PICTURES names a folder that keeps both pictures of every page
          // (and the job file).
          if (const char* keep = std::getenv("VX_PRINT_PICTURES")) {
            const std::string base = std::string(keep) + "/" + c.file + "-" + std::to_string(n);
            vx::gdi::WritePng(page, base + "-job.png");
            vx::gdi::WritePng(ref, base + "-pdf.png");
          }
          ++rendered;
          return true;
        },
        err))
        << err.reason;
    EXPECT_EQ(rendered, c.pages);
    std::printf("[ figures  ] %-18s %2d page%s %8zu bytes  least similarity %.3f\n", c.file, c.pages,
                c.pages == 1 ? " " : "s", job.size(), least);
    EXPECT_GE(least, c.floor);
  }
}

// Path clips go to the printer once, as paths, and what is drawn inside
// them goes as itself: the text outlines over 62 stripes and the circle
// round an image are two clips, and a saw-tooth clip whose closing edge
// crosses every spike stays a small job however many spikes it has.
TEST_F(PrintJob, PathClipsGoOutOnceAsPaths) {
  const std::string out = AddFilePrinter(u"Clip Printer", "clip.prn");
  struct Case {
    const char* file;
    int clips;          // clip paths written on the page
    size_t maxBytes;    // the whole job, header included
  } cases[] = {
      {"textclip.pdf", 2, 60000},
      {"sawtooth40.pdf", 1, 10000},
      {"sawtooth80.pdf", 1, 10000},
      {"sawtooth150.pdf", 1, 10000},
  };
  struct Clips : pxl::JobVisitor {
    int replaced = 0;
    bool Op(const pxl::Operator& o) override {
      replaced += o.code == 0x62;  // SetClipReplace
      return true;
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<uint8_t> job = PrintDocument(u"Clip Printer", out, c.file);
    ASSERT_FALSE(job.empty());
    Clips clips;
    pxl::Error err;
    ASSERT_TRUE(pxl::ScanJob(job, clips, err)) << err.reason;
    EXPECT_EQ(clips.replaced, c.clips);
    EXPECT_LT(job.size(), c.maxBytes);
  }
}

// The top-left corner of the ink in a picture (the first non-white column
// and row); (0, 0) for a blank picture.
std::pair<int, int> InkCorner(const pxl::Image& img) {
  int x0 = img.width, y0 = img.height;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const uint32_t c = img.pixels[static_cast<size_t>(y) * img.width + x];
      if (((c >> 16) & 255) < 200 || ((c >> 8) & 255) < 200 || (c & 255) < 200) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
      }
    }
  return x0 == img.width ? std::pair{0, 0} : std::pair{x0, y0};
}

pxl::Image Crop(const pxl::Image& img, int x0, int y0, int w, int h) {
  pxl::Image out;
  out.width = w;
  out.height = h;
  out.pixels.assign(static_cast<size_t>(w) * h, 0xFFFFFF);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int px = x0 + x, py = y0 + y;
      if (px >= 0 && py >= 0 && px < img.width && py < img.height)
        out.pixels[static_cast<size_t>(y) * w + x] = img.pixels[static_cast<size_t>(py) * img.width + px];
    }
  return out;
}

// How like a page's picture a cell of a sheet is, with the two pictures'
// ink aligned at its top-left corner (every sample page has a title line
// there).
double CellSimilarity(const pxl::Image& cell, const pxl::Image& page) {
  const auto [cx, cy] = InkCorner(cell);
  const auto [px, py] = InkCorner(page);
  return pxl::Similarity(cell, Crop(page, px - cx, py - cy, cell.width, cell.height));
}

// Twenty pages printed 4 up: five sheets, each holding four pages in their
// cells row by row; the reader's picture of each cell is closer to the page
// that belongs there than to any other page of its sheet.
TEST_F(PrintJob, FourUpSheetsHoldThePagesInTheirCells) {
  const std::string out = AddFilePrinter(u"Four Up Printer", "fourup.prn");
  std::vector<BYTE> dm = EditedDevmode(u"Four Up Printer", [](OEMDEV* oem) {
    oem->bNup = 1;
    oem->nNup = 2;  // 4 up
    oem->nPageLayout = 0;
  });
  ASSERT_FALSE(dm.empty());
  auto* devmode = reinterpret_cast<DEVMODEW*>(dm.data());

  const std::vector<uint8_t> pdf = ReadAll(Doc("mixed20.pdf"));
  ASSERT_FALSE(pdf.empty());
  HDC dc = CreateDCW(nullptr, u"Four Up Printer", nullptr, devmode);
  ASSERT_NE(dc, nullptr) << GetLastError();
  const vx::pdf::Result r = vx::pdf::PrintPdf(dc, pdf.data(), pdf.size(), u"mixed20.pdf");
  DeleteDC(dc);
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_TRUE(WaitForQueue(u"Four Up Printer"));
  const std::vector<uint8_t> job = vx::test::ReadJobAsPrinter(out);
  ASSERT_FALSE(job.empty());
  const char* keep = std::getenv("VX_PRINT_PICTURES");
  if (keep)
    std::filesystem::copy_file(out, std::string(keep) + "/mixed20-4up.pxl",
                               std::filesystem::copy_options::overwrite_existing);

  Frame frame;
  pxl::Error err;
  ASSERT_TRUE(pxl::ScanJob(job, frame, err)) << err.reason << " at " << err.offset;
  EXPECT_EQ(frame.pages, 5);

  const std::vector<pxl::Image> refs = ReferencePages(pdf);
  ASSERT_EQ(refs.size(), 20u);
  // A cell then has about the size of a page's reference picture.
  const std::vector<pxl::Image> sheets = RenderedPages(job, 2 * kDpi, "mixed20-4up");
  ASSERT_EQ(sheets.size(), 5u);
  for (int n = 1; n <= 5; ++n) {
    const pxl::Image& sheet = sheets[static_cast<size_t>(n - 1)];
    const int w = sheet.width / 2, hgt = sheet.height / 2;
    for (int cell = 0; cell < 4; ++cell) {
      SCOPED_TRACE(testing::Message() << "sheet " << n << " cell " << cell);
      const pxl::Image crop = Crop(sheet, (cell % 2) * w, (cell / 2) * hgt, w, hgt);
      int best = -1;
      double bestValue = -1.0;
      for (int k = 0; k < 4; ++k) {
        const double v = CellSimilarity(crop, refs[static_cast<size_t>((n - 1) * 4 + k)]);
        if (v > bestValue) bestValue = v, best = k;
      }
      EXPECT_EQ(best, cell);
      EXPECT_GT(bestValue, 0.8);
    }
  }
}

// A booklet of twenty pages: the job is recorded and imposed at its end,
// five sheets printed on both sides, each side holding two pages; the
// outermost sheet carries pages 20 and 1 on its front and 2 and 19 on its
// back.  Each cell's picture is closer to its own page than to the page
// beside it (text pages of this document look much alike, so a cell is
// not matched against all twenty).
TEST_F(PrintJob, BookletSidesHoldTheImposedPages) {
  const std::string out = AddFilePrinter(u"Booklet Printer", "booklet.prn");
  std::vector<BYTE> dm = EditedDevmode(u"Booklet Printer", [](OEMDEV* o) {
    o->nDuplex = 3;
    o->nBookletOrder = 1;
  });
  ASSERT_FALSE(dm.empty());
  const std::vector<uint8_t> pdf = ReadAll(Doc("mixed20.pdf"));
  HDC dc = CreateDCW(nullptr, u"Booklet Printer", nullptr, reinterpret_cast<DEVMODEW*>(dm.data()));
  ASSERT_NE(dc, nullptr) << GetLastError();
  const vx::pdf::Result r = vx::pdf::PrintPdf(dc, pdf.data(), pdf.size(), u"mixed20.pdf");
  DeleteDC(dc);
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_TRUE(WaitForQueue(u"Booklet Printer"));
  const std::vector<uint8_t> job = vx::test::ReadJobAsPrinter(out);
  ASSERT_FALSE(job.empty());
  const char* keep = std::getenv("VX_PRINT_PICTURES");
  if (keep)
    std::filesystem::copy_file(out, std::string(keep) + "/mixed20-booklet.pxl",
                               std::filesystem::copy_options::overwrite_existing);
  Frame frame;
  pxl::Error err;
  ASSERT_TRUE(pxl::ScanJob(job, frame, err)) << err.reason << " at " << err.offset;
  EXPECT_EQ(frame.pages, 10);

  const std::vector<pxl::Image> refs = ReferencePages(pdf);
  ASSERT_EQ(refs.size(), 20u);
  // A cell is the page at 70.7 %: about the size of its reference picture.
  const std::vector<pxl::Image> sides = RenderedPages(job, 71, "mixed20-booklet");
  ASSERT_EQ(sides.size(), 10u);
  for (int n = 1; n <= 10; ++n) {
    const pxl::Image& side = sides[static_cast<size_t>(n - 1)];
    const int sheet = (n - 1) / 2;
    const bool front = (n - 1) % 2 == 0;
    const int want[2] = {front ? 20 - 2 * sheet : 2 + 2 * sheet, front ? 1 + 2 * sheet : 19 - 2 * sheet};
    const int w = side.width / 2;
    for (int cell = 0; cell < 2; ++cell) {
      SCOPED_TRACE(testing::Message() << "side " << n << " cell " << cell);
      const pxl::Image crop = Crop(side, cell * w, 0, w, side.height);
      const double own = CellSimilarity(crop, refs[static_cast<size_t>(want[cell] - 1)]);
      const double other = CellSimilarity(crop, refs[static_cast<size_t>(want[1 - cell] - 1)]);
      EXPECT_GT(own, other);
      EXPECT_GT(own, 0.8);
    }
  }
}

// A poster of 2 x 2 sheets: each sheet shows a quarter of the page
// enlarged twice.
TEST_F(PrintJob, PosterSheetsShowTheEnlargedQuarters) {
  const std::string out = AddFilePrinter(u"Poster Printer", "poster.prn");
  std::vector<BYTE> dm = EditedDevmode(u"Poster Printer", [](OEMDEV* o) {
    o->bNup = 1;
    o->nNup = 7;
  });
  ASSERT_FALSE(dm.empty());
  const std::vector<uint8_t> pdf = ReadAll(Doc("vector.pdf"));
  HDC dc = CreateDCW(nullptr, u"Poster Printer", nullptr, reinterpret_cast<DEVMODEW*>(dm.data()));
  ASSERT_NE(dc, nullptr) << GetLastError();
  const vx::pdf::Result r = vx::pdf::PrintPdf(dc, pdf.data(), pdf.size(), u"vector.pdf");
  DeleteDC(dc);
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_TRUE(WaitForQueue(u"Poster Printer"));
  const std::vector<uint8_t> job = vx::test::ReadJobAsPrinter(out);
  ASSERT_FALSE(job.empty());
  const char* keep = std::getenv("VX_PRINT_PICTURES");
  if (keep)
    std::filesystem::copy_file(out, std::string(keep) + "/vector-poster.pxl",
                               std::filesystem::copy_options::overwrite_existing);
  Frame frame;
  pxl::Error err;
  ASSERT_TRUE(pxl::ScanJob(job, frame, err)) << err.reason << " at " << err.offset;
  EXPECT_EQ(frame.pages, 4);

  const std::vector<pxl::Image> refs = ReferencePages(pdf);
  ASSERT_EQ(refs.size(), 1u);
  const pxl::Image& page = refs[0];
  // The enlarged page at half the resolution: the reference's size.
  const std::vector<pxl::Image> sheets = RenderedPages(job, kDpi / 2, "vector-poster");
  ASSERT_EQ(sheets.size(), 4u);
  for (int n = 1; n <= 4; ++n) {
    const pxl::Image& sheet = sheets[static_cast<size_t>(n - 1)];
    const int col = (n - 1) % 2, row = (n - 1) / 2;
    const pxl::Image quarter = Crop(page, col * page.width / 2, row * page.height / 2, page.width / 2, page.height / 2);
    SCOPED_TRACE(testing::Message() << "sheet " << n);
    EXPECT_GT(CellSimilarity(sheet, quarter), 0.8);
  }
}

// Pages drawn straight through GDI with blank-page removal on: the page on
// which nothing is drawn is not printed.  Each page states the copies: with
// collate the job header asks the device for the sets and each page is sent
// once (the replay's own count is checked beside the recording code).
TEST_F(PrintJob, BlankPagesRemovedAndCopiesStated) {
  struct Case {
    uint8_t collate;
    int copies;  // PageCopies of every page
  };
  for (const Case& c : {Case{0, 3}, Case{1, 1}}) {
    SCOPED_TRACE(int(c.collate));
    const std::u16string printer = c.collate ? u"Blank Collate" : u"Blank Printer";
    const std::string out = AddFilePrinter(printer, c.collate ? "blank-c.prn" : "blank.prn");
    static uint8_t collate;
    collate = c.collate;
    std::vector<BYTE> dm = EditedDevmode(printer, [](OEMDEV* o) {
      o->bStopBlankPaper = 1;
      o->bCollate = collate;
      o->nCopies = 3;
    });
    ASSERT_FALSE(dm.empty());
    auto* devmode = reinterpret_cast<DEVMODEW*>(dm.data());
    devmode->dmCopies = 3;
    devmode->dmCollate = c.collate;
    ASSERT_NO_FATAL_FAILURE(PrintRectangles(printer, devmode, u"blank", 3, [](int page) { return page != 2; }));
    const std::vector<uint8_t> job = vx::test::ReadJobAsPrinter(out);
    CopiesFrame frame;
    pxl::Error err;
    ASSERT_TRUE(pxl::ScanJob(job, frame, err)) << err.reason << " at " << err.offset;
    EXPECT_EQ(frame.pages, 2);
    EXPECT_EQ(frame.copies, std::vector<int>(2, c.copies));
  }
}

// Copies are counted once: a collated job asks the device for the sets in
// its header and sends every page once; an uncollated job asks for one set
// and every page carries the copies.
TEST_F(PrintJob, CopiesAreAskedForOnce) {
  struct Case {
    uint8_t collate;
    int copies;
    const char* header;  // the job header's count
    int pageCopies;      // PageCopies of every page
  };
  const Case cases[] = {
      {0, 1, "@PJL SET QTY=1\r\n", 1},
      {0, 3, "@PJL SET QTY=1\r\n", 3},
      {1, 1, "@PJL SET QTY=1\r\n", 1},
      {1, 3, "@PJL SET QTY=3\r\n", 1},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "collate " << int(c.collate) << ", copies " << c.copies);
    const std::u16string printer = u"Copies " + vx::FromUtf8(std::to_string(++n));
    const std::string out = AddFilePrinter(printer, "copies-" + std::to_string(n) + ".prn");
    static Case now;
    now = c;
    std::vector<BYTE> dm = EditedDevmode(printer, [](OEMDEV* o) {
      o->bCollate = now.collate;
      o->nCopies = static_cast<uint16_t>(now.copies);
    });
    ASSERT_FALSE(dm.empty());
    auto* devmode = reinterpret_cast<DEVMODEW*>(dm.data());
    devmode->dmCopies = static_cast<short>(c.copies);
    devmode->dmCollate = c.collate;
    ASSERT_NO_FATAL_FAILURE(PrintRectangles(printer, devmode, u"copies", 2));
    const std::vector<uint8_t> job = vx::test::ReadJobAsPrinter(out);
    const std::string text(job.begin(), job.end());
    EXPECT_NE(text.find(c.header), std::string::npos);
    EXPECT_EQ(text.find("@PJL SET COPIES="), std::string::npos);
    CopiesFrame frame;
    pxl::Error err;
    ASSERT_TRUE(pxl::ScanJob(job, frame, err)) << err.reason << " at " << err.offset;
    EXPECT_EQ(frame.copies, std::vector<int>(2, c.pageCopies));
  }
}

// Per page: the MediaSize BeginPage names, and the clip rectangle the page
// starts with before anything is drawn (0 x 0 when it keeps the whole page).
struct PageStarts : pxl::JobVisitor {
  struct Page {
    int mediaSize = -1;
    int clipWidth = 0, clipHeight = 0;
    bool drawn = false;
  };
  std::vector<Page> pages;
  bool Op(const pxl::Operator& o) override {
    if (o.code == pxl::op::BeginPage) {
      pages.emplace_back();
      if (const pxl::Value* v = o.Get(pxl::attr::MediaSize)) pages.back().mediaSize = static_cast<int>((*v)[0]);
      return true;
    }
    if (pages.empty() || pages.back().drawn) return true;
    Page& p = pages.back();
    if (o.code == pxl::op::SetClipRectangle && !p.clipWidth)
      if (const pxl::Value* b = o.Get(pxl::attr::BoundingBox)) {
        p.clipWidth = static_cast<int>((*b)[2] - (*b)[0]);
        p.clipHeight = static_cast<int>((*b)[3] - (*b)[1]);
      }
    if (o.code == pxl::op::PaintPath || o.code == pxl::op::Rectangle || o.code == pxl::op::Text ||
        o.code == pxl::op::ReadImage)
      p.drawn = true;
    return true;
  }
};

PageStarts ReadPageStarts(const std::vector<uint8_t>& job) {
  PageStarts starts;
  pxl::Error err;
  EXPECT_TRUE(pxl::ScanJob(job, starts, err)) << err.reason << " at " << err.offset;
  return starts;
}

// A printer DEVMODE of the sample model on paper `code` of `width` x
// `length`, changed further by `edit`.
std::vector<BYTE> PaperDevmode(const std::u16string& printer, int16_t code, int16_t width, int16_t length,
                               const std::function<void(OEMDEV*)>& edit) {
  std::vector<BYTE> dm = EditedDevmode(printer, [&](OEMDEV* o) {
    o->nPaperSize = code;
    o->sizPaper = {width, length};
    edit(o);
  });
  if (!dm.empty()) reinterpret_cast<DEVMODEW*>(dm.data())->dmPaperSize = code;
  return dm;
}

// BeginPage names the paper the device is given: the page that two-up data
// prints to the sheet under Combination (A5 for an A4 document), and for a
// paper the model cannot put out the printer's default paper, which the
// graphics module asks of the device-dependent module (Letter in a model
// whose default paper is Letter).
TEST_F(PrintJob, BeginPageNamesThePaperTheDeviceIsGiven) {
  constexpr int kA4 = 2, kA5 = 16, kLetter = 0;  // MediaSize values
  {
    const std::string out = AddFilePrinter(u"Paper Printer", "paper.prn");
    struct Case {
      const char* what;
      uint8_t combination;
      int mediaSize;
    };
    for (const Case& c : {Case{"plain A4", 0, kA4}, Case{"A4 with Combination", 1, kA5}}) {
      SCOPED_TRACE(c.what);
      const std::vector<BYTE> dm =
          PaperDevmode(u"Paper Printer", 9, 2100, 2970, [&](OEMDEV* o) { o->bLayout = c.combination; });
      ASSERT_FALSE(dm.empty());
      const PageStarts starts = ReadPageStarts(
          vx::test::PrintOnePageJob(u"Paper Printer", out, reinterpret_cast<const DEVMODEW*>(dm.data())));
      ASSERT_EQ(starts.pages.size(), 1u);
      EXPECT_EQ(starts.pages[0].mediaSize, c.mediaSize);
    }
  }
  InstallVariant({{"  node \"PaperSize\" default=\"A4\"\n", "  node \"PaperSize\" default=\"Letter\"\n"},
                  {"    outpapersize keyword=\"OutA5\" text=\"A5\" value=11 width=1480 length=2100 text2=\"A5\"\n", ""}});
  const std::string out = AddFilePrinter(u"Letter Printer", "letter.prn");
  // A5 following the input paper: the output list lacks A5.
  const std::vector<BYTE> dm = PaperDevmode(u"Letter Printer", 11, 1480, 2100, [](OEMDEV* o) {
    o->nOutPaperSize = 357;
    o->bScaleAuto = 1;
  });
  ASSERT_FALSE(dm.empty());
  const PageStarts starts =
      ReadPageStarts(vx::test::PrintOnePageJob(u"Letter Printer", out, reinterpret_cast<const DEVMODEW*>(dm.data())));
  ASSERT_EQ(starts.pages.size(), 1u);
  EXPECT_EQ(starts.pages[0].mediaSize, kLetter);
}

// A page's clip holds what lands on the sheet's printable area: at 200 % the
// page half as wide and high as at 100 %; a page fitted to its own paper
// keeps the whole page, one fitted to another paper the printable area.
TEST_F(PrintJob, PageClipHoldsWhatLandsOnTheSheet) {
  const std::string out = AddFilePrinter(u"Clip Printer", "clip.prn");
  struct Case {
    const char* what;
    int16_t paper, width, length, outPaper;
    uint8_t fit;
    int16_t scale;
  };
  const Case cases[] = {
      {"100 %", 9, 2100, 2970, 357, 0, 100},
      {"200 %", 9, 2100, 2970, 357, 0, 200},
      {"fitted to its own paper", 9, 2100, 2970, 357, 1, 100},
      {"A3 fitted to A4", 8, 2970, 4200, 9, 1, 100},
  };
  std::vector<PageStarts::Page> got;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<BYTE> dm = PaperDevmode(u"Clip Printer", c.paper, c.width, c.length, [&](OEMDEV* o) {
      o->nOutPaperSize = c.outPaper;
      o->bScaleAuto = c.fit;
      o->nScale = c.scale;
    });
    ASSERT_FALSE(dm.empty());
    const PageStarts starts =
        ReadPageStarts(vx::test::PrintOnePageJob(u"Clip Printer", out, reinterpret_cast<const DEVMODEW*>(dm.data())));
    ASSERT_EQ(starts.pages.size(), 1u);
    got.push_back(starts.pages[0]);
  }
  ASSERT_GT(got[0].clipWidth, 1000);
  EXPECT_NEAR(got[1].clipWidth, got[0].clipWidth / 2, 1);
  EXPECT_NEAR(got[1].clipHeight, got[0].clipHeight / 2, 1);
  EXPECT_EQ(got[2].clipWidth, 0);
  EXPECT_GT(got[3].clipWidth, got[0].clipWidth);  // the A3 page's printable area
}

// Whether the device's engine authenticates the user is the printing user's
// own choice (the Other page keeps it per user), not the printer's default:
// with the choice on, a device-and-interim-server printer sends the engine's
// server number; with it off (or never made) the interim server.
TEST_F(PrintJob, AuthenticationEngineIsThePrintingUsersChoice) {
  // A model whose device authenticates users with its engine and an interim
  // server, the user choosing whether the engine does.
  const std::string last = "      - pair key=\"DiminBarcode\" value=\"Enable\"\n";
  const std::string interim = "    item key=\"DevUserAuthentic_InterSV\" text=\"Interim Server\"\n";
  InstallVariant({{last, last + "      - pair key=\"UserAuthentic_UseEngine\" value=\"TYPE2\"\n"
                                "      - pair key=\"UserAuthentication_M\" value=\"Enable\"\n"
                                "      - pair key=\"InterimAuthenticSetting\" value=\"Enable\"\n"},
                  {interim, interim + "    item key=\"DevUserAuthentic_EngineandISV\" text=\"Device and Interim Server\"\n"}});
  const std::u16string name = u"Engine Printer";
  const std::string out = AddFilePrinter(name, "engine.prn");
  HANDLE h = nullptr;
  // "DevUserAuthentication": disabled, device, server, interim server, then
  // the variant's device and interim server; "DevPublicUser": not allowed,
  // so every job is a registered user's.
  ASSERT_NO_FATAL_FAILURE(SetDeviceOptions(
      name,
      [](DevOption& opt) {
        opt.nOptionChoice[5] = 4;
        opt.nOptionChoice[7] = 1;
      },
      &h));
  // The printer's default says the opposite of the user each time.
  auto printerDefault = [&](DWORD v) {
    ASSERT_EQ(SetPrinterDataW(h, const_cast<LPWSTR>(u"DefaultAuthUseEngine"), REG_DWORD, reinterpret_cast<BYTE*>(&v),
                              sizeof v),
              static_cast<DWORD>(ERROR_SUCCESS));
  };
  const std::vector<BYTE> dm = EditedDevmode(name, [](OEMDEV* o) {
    std::memcpy(o->szUserNameW, u"alice", 10);
    o->bUserAuthOn = 1;
    o->nUserType = 1;
    o->nMidSrvUserType = 1;
  });
  ASSERT_FALSE(dm.empty());
  auto print = [&] {
    const std::vector<uint8_t> job = vx::test::PrintOnePageJob(name, out, reinterpret_cast<const DEVMODEW*>(dm.data()));
    return std::string(job.begin(), job.end());
  };
  printerDefault(1);
  const std::string unchosen = print();  // never chosen: the user's key is made by this job
  ASSERT_FALSE(unchosen.empty());
  EXPECT_EQ(unchosen.find("@PJL SET AUTHSERVERNUMBER=101\r\n"), std::string::npos);
  EXPECT_NE(unchosen.find("@PJL SET AUTHSERVER=INTERIM\r\n"), std::string::npos)
      << unchosen.substr(0, unchosen.find(") HP-PCL"));
  for (const DWORD choice : {DWORD{1}, DWORD{0}}) {
    SCOPED_TRACE(choice);
    printerDefault(1 - choice);
    HKEY key = vx::test::OpenPrinterUserKey(name, KEY_READ | KEY_WRITE);
    ASSERT_NE(key, nullptr);
    ASSERT_EQ(RegSetValueExW(key, u"AuthUseEngine", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&choice), sizeof choice),
              ERROR_SUCCESS);
    RegCloseKey(key);
    const std::string job = print();
    ASSERT_FALSE(job.empty());
    EXPECT_EQ(job.find("@PJL SET AUTHSERVERNUMBER=101\r\n") != std::string::npos, choice == 1)
        << job.substr(0, job.find(") HP-PCL"));
    EXPECT_EQ(job.find("@PJL SET AUTHSERVER=INTERIM\r\n") != std::string::npos, choice == 0);
  }
  ClosePrinter(h);
}

// The sample documents with Combination at 200 %, the DC reset after the
// first page to 100 % landscape: every job reads as a printer reads it, each
// page names the two-up paper (A5) and the orientation it was drawn in, and
// every page shows the document's marks.  VX_PRINT_PICTURES keeps the pages.
TEST_F(PrintJob, CombinedScaledDocumentsResetInMidDocument) {
  const std::u16string name = u"Combined Printer";
  const std::string out = AddFilePrinter(name, "combined.prn");
  const std::vector<BYTE> first = PaperDevmode(name, 9, 2100, 2970, [](OEMDEV* o) {
    o->bLayout = 1;
    o->bScaleAuto = 0;
    o->nScale = 200;
  });
  std::vector<BYTE> second = PaperDevmode(name, 9, 2100, 2970, [](OEMDEV* o) {
    o->bLayout = 1;
    o->bScaleAuto = 0;
    o->nScale = 100;
    o->nOrientation = 2;
  });
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  reinterpret_cast<DEVMODEW*>(second.data())->dmOrientation = DMORIENT_LANDSCAPE;
  struct Orientations : PageStarts {
    std::vector<int> orientation;
    bool Op(const pxl::Operator& o) override {
      if (o.code == pxl::op::BeginPage)
        if (const pxl::Value* v = o.Get(pxl::attr::Orientation)) orientation.push_back(static_cast<int>((*v)[0]));
      return PageStarts::Op(o);
    }
  };
  for (const char* file : {"headings.pdf", "titles.pdf", "mixed20.pdf", "photo.pdf"}) {
    SCOPED_TRACE(file);
    std::filesystem::remove(out);
    const std::vector<uint8_t> pdf = ReadAll(Doc(file));
    ASSERT_FALSE(pdf.empty());
    HDC dc = CreateDCW(nullptr, name.c_str(), nullptr, reinterpret_cast<const DEVMODEW*>(first.data()));
    ASSERT_NE(dc, nullptr);
    bool reset = false;
    const vx::pdf::Result r = vx::pdf::PrintPdf(dc, pdf.data(), pdf.size(), vx::FromUtf8(file), [&](int page, int) {
      if (page == 1) reset = ResetDCW(dc, reinterpret_cast<const DEVMODEW*>(second.data())) == dc;
    });
    DeleteDC(dc);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_TRUE(WaitForQueue(name));
    const std::vector<uint8_t> job = vx::test::ReadJobAsPrinter(out);
    ASSERT_FALSE(job.empty());
    if (const char* keep = std::getenv("VX_PRINT_PICTURES"))
      std::filesystem::copy_file(out, std::string(keep) + "/combined-" + file + ".pxl",
                                 std::filesystem::copy_options::overwrite_existing);
    Orientations starts;
    pxl::Error err;
    ASSERT_TRUE(pxl::ScanJob(job, starts, err)) << err.reason << " at " << err.offset;
    ASSERT_EQ(static_cast<int>(starts.pages.size()), r.pages);
    EXPECT_TRUE(reset);
    for (size_t i = 0; i < starts.pages.size(); ++i) {
      EXPECT_EQ(starts.pages[i].mediaSize, 16) << "page " << i + 1;  // A5, the page two-up data names
      ASSERT_LT(i, starts.orientation.size());
      EXPECT_EQ(starts.orientation[i], i == 0 ? 0 : 1) << "page " << i + 1;
    }
    const std::vector<pxl::Image> pages = RenderedPages(job, 50, std::string("combined-") + file);
    ASSERT_EQ(static_cast<int>(pages.size()), r.pages);
    for (const pxl::Image& page : pages) {
      size_t marked = 0;
      for (uint32_t px : page.pixels) marked += px != 0xFFFFFF;
      EXPECT_GT(marked, 0u);
    }
  }
}

// A registered custom paper is a paper like any other: the device
// capabilities name it under its id, and a job on it names it in the header.
TEST_F(PrintJob, RegisteredCustomPaperIsOfferedAndNamedInTheJob) {
  const std::u16string printer = u"Custom Paper Printer";
  const std::string out = AddFilePrinter(printer, "custom-paper.prn");
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(printer.c_str()), &h, &all));
  CustomPaperData list{};
  list.nCount = 2;
  const char16_t* names[] = {u"Flyer", u"Banner"};
  for (int i = 0; i < 2; ++i) {
    CustomPaperEntry& e = list.entries[i];
    std::memcpy(e.szPaperName, names[i], std::char_traits<char16_t>::length(names[i]) * 2);
    e.nWidth = 200000, e.nLength = i ? 600000 : 250000;
    e.nImageLeft = e.nImageTop = 4200;
    e.nImageRight = e.nWidth - 4200, e.nImageBottom = e.nLength - 4200;
    e.nPaperId = static_cast<int16_t>(i ? 514 : 512);  // ids need not follow the list
  }
  ASSERT_EQ(CustomPaper_Write(h, &list), 1);
  ClosePrinter(h);

  const int n = DeviceCapabilitiesW(printer.c_str(), u"", DC_PAPERS, nullptr, nullptr);
  ASSERT_GT(n, 0);
  std::vector<WORD> ids(static_cast<size_t>(n));
  std::vector<WCHAR> paperNames(static_cast<size_t>(n) * 64);
  ASSERT_EQ(DeviceCapabilitiesW(printer.c_str(), u"", DC_PAPERS, reinterpret_cast<LPWSTR>(ids.data()), nullptr), n);
  ASSERT_EQ(DeviceCapabilitiesW(printer.c_str(), u"", DC_PAPERNAMES, paperNames.data(), nullptr), n);
  int banner = -1;
  for (int i = 0; i < n; ++i)
    if (std::u16string(paperNames.data() + static_cast<size_t>(i) * 64) == u"Banner") banner = ids[static_cast<size_t>(i)];
  EXPECT_EQ(banner, 514);

  // The settings as the pages leave them for a registered paper: its id, the
  // output paper following it, and its size in tenths of a millimetre.
  std::vector<BYTE> dm = EditedDevmode(printer, [](OEMDEV* o) {
    o->nPaperSize = 514;
    o->nOutPaperSize = 356;
    o->sizServerPaper.cx = 2000;
    o->sizServerPaper.cy = 6000;
  });
  ASSERT_FALSE(dm.empty());
  auto* devmode = reinterpret_cast<DEVMODEW*>(dm.data());
  devmode->dmPaperSize = 514;
  ASSERT_NO_FATAL_FAILURE(PrintRectangles(printer, devmode, u"custom paper", 1));
  const std::vector<uint8_t> job = vx::test::ReadJobAsPrinter(out);
  const std::string text(job.begin(), job.end());
  // The job selects the second registered paper (id 514) and states its
  // size, 200 x 600 mm, among the printer's registered papers.
  EXPECT_NE(text.find("@PJL SET PAPER=CUSTOMPAPER2\r\n"), std::string::npos);
  EXPECT_NE(text.find("@PJL SET CUSTOMPAPER1=2000,2500,M\r\n"), std::string::npos);
  EXPECT_NE(text.find("@PJL SET CUSTOMPAPER2=2000,6000,M\r\n"), std::string::npos);
}

// With blank-page removal a page that holds only text is printed; a page
// with nothing or with only white text is left out.
TEST_F(PrintJob, TextOnlyPageSurvivesBlankPageRemoval) {
  const std::string out = AddFilePrinter(u"Text Blank Printer", "text-blank.prn");
  std::vector<BYTE> dm = EditedDevmode(u"Text Blank Printer", [](OEMDEV* o) { o->bStopBlankPaper = 1; });
  ASSERT_FALSE(dm.empty());
  HDC dc = CreateDCW(nullptr, u"Text Blank Printer", nullptr, reinterpret_cast<DEVMODEW*>(dm.data()));
  ASSERT_NE(dc, nullptr) << GetLastError();
  DOCINFOW di{sizeof(DOCINFOW), u"text blank", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &di), 0);
  enum Content { kDrawn, kText, kEmpty, kWhiteText };
  for (const Content c : {kDrawn, kText, kEmpty, kWhiteText}) {
    ASSERT_GT(StartPage(dc), 0);
    SetTextColor(dc, c == kWhiteText ? RGB(255, 255, 255) : RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    if (c == kDrawn) Rectangle(dc, 100, 100, 400, 400);
    if (c == kText || c == kWhiteText) TextOutW(dc, 600, 600, u"Kept", 4);
    ASSERT_GT(EndPage(dc), 0);
  }
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  ASSERT_TRUE(WaitForQueue(u"Text Blank Printer"));
  const std::vector<uint8_t> job = vx::test::ReadJobAsPrinter(out);
  const std::vector<pxl::Image> pages = RenderedPages(job, kDpi, "text-blank");
  ASSERT_EQ(pages.size(), 2u);
  // The second printed page is the text page: it carries dark marks.
  const pxl::Image& text = pages[1];
  size_t dark = 0;
  for (uint32_t p : text.pixels) dark += (p & 0xFF) < 128;
  EXPECT_GT(dark, 0u);
}

// A document without pages sends nothing; a cancelled one stops its output,
// and the spooler drops the job.
TEST_F(PrintJob, EmptyAndCancelledDocumentsWriteNothing) {
  const std::string out = AddFilePrinter(u"File Printer", "none.prn");
  HDC dc = CreateDCW(nullptr, u"File Printer", nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  DOCINFOW di{sizeof(DOCINFOW), u"empty", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &di), 0);
  ASSERT_GT(EndDoc(dc), 0);
  ASSERT_TRUE(WaitForQueue(u"File Printer"));
  EXPECT_TRUE(!std::filesystem::exists(out) || std::filesystem::file_size(out) == 0);

  DOCINFOW dc2{sizeof(DOCINFOW), u"cancelled", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &dc2), 0);
  ASSERT_GT(StartPage(dc), 0);
  Rectangle(dc, 100, 100, 500, 500);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(StartPage(dc), 0);
  ASSERT_GT(AbortDoc(dc), 0);
  DeleteDC(dc);
  ASSERT_TRUE(WaitForQueue(u"File Printer"));
  EXPECT_TRUE(!std::filesystem::exists(out) || std::filesystem::file_size(out) == 0);
}

// The driver's interface module takes part in every job: it tells the job-id
// listener beside it that the job starts, and only it can steer the graphics
// module through private escapes -- an application's own attempts are
// refused and change nothing.
TEST_F(PrintJob, InterfaceModuleStepsAndItsPrivateChannel) {
  std::filesystem::copy_file(vx::test::SampleModuleDir() + "/VORDEX_N.DLL",
                             vx::LinuxPath(env_->DriverDir() + u"\\VORDEX_N.DLL"),
                             std::filesystem::copy_options::overwrite_existing);
  const std::string out = AddFilePrinter(u"Channel Printer", "channel.prn");
  HDC dc = CreateDCW(nullptr, u"Channel Printer", nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  DOCINFOW di{sizeof(DOCINFOW), u"channel", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &di), 0);
  ASSERT_GT(StartPage(dc), 0);
  std::vector<char> pdev(42480);
  EXPECT_EQ(ExtEscape(dc, 0x10001, 0, nullptr, static_cast<int>(pdev.size()), pdev.data()), 0);
  char forged[20] = {'V', 'X', 'E', 'S'};
  EXPECT_EQ(ExtEscape(dc, 0x40002, sizeof forged, forged, 0, nullptr), 0);  // cancel output
  EXPECT_EQ(ExtEscape(dc, 0x7F001, sizeof forged, forged, 0, nullptr), 0);  // a second channel
  Rectangle(dc, 100, 100, 500, 500);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  ASSERT_TRUE(WaitForQueue(u"Channel Printer"));
  EXPECT_GT(std::filesystem::file_size(out), 0u);  // not cancelled

  std::ifstream log(vx::SysRootDir() + "/jobid-listener.log");
  std::string line;
  ASSERT_TRUE(std::getline(log, line));
  ASSERT_EQ(line.rfind("Channel Printer\t", 0), 0u) << line;
  const std::string id = line.substr(line.find('\t') + 1);
  EXPECT_EQ(id.size(), 26u);
  EXPECT_EQ(id.find_first_not_of("0123456789ABCDEF"), std::string::npos) << id;
}

}  // namespace


// The job's user data is kept under the user's key from document start to
// the first page, with the credentials as the settings hold them, and is
// gone once the first page has handed it back.
TEST_F(PrintJob, JobUserDataLastsUntilTheFirstPage) {
  const std::string out = AddFilePrinter(u"Auth Printer", "auth.prn");
  HDC dc = CreateDCW(nullptr, u"Auth Printer", nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  DOCINFOW di{sizeof(DOCINFOW), u"auth", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &di), 0);
  HKEY key = vx::test::OpenPrinterUserKey(u"Auth Printer", KEY_READ);
  ASSERT_NE(key, nullptr);
  std::vector<uint8_t> auth(1146);
  DWORD type = 0, bytes = static_cast<DWORD>(auth.size());
  ASSERT_EQ(RegQueryValueExW(key, u"UserAuth", nullptr, &type, auth.data(), &bytes), ERROR_SUCCESS);
  EXPECT_EQ(bytes, 1146u);
  DWORD set = 0;
  bytes = sizeof set;
  ASSERT_EQ(RegQueryValueExW(key, u"UserAuthSet", nullptr, &type, reinterpret_cast<BYTE*>(&set), &bytes),
            ERROR_SUCCESS);
  EXPECT_EQ(set, 1u);
  bytes = 0;
  EXPECT_EQ(RegQueryValueExW(key, u"DriverJobId", nullptr, &type, nullptr, &bytes), ERROR_SUCCESS);
  EXPECT_EQ(bytes, 27u);

  ASSERT_GT(StartPage(dc), 0);
  for (const char16_t* value : {u"UserAuth", u"UserAuthSet", u"UserSettingInfo", u"UserSettingSet",
                                u"DriverJobId", u"DevOptAuthType", u"FixSecuerePrintFlag"}) {
    bytes = 0;
    EXPECT_EQ(RegQueryValueExW(key, value, nullptr, &type, nullptr, &bytes), ERROR_FILE_NOT_FOUND);
  }
  RegCloseKey(key);
  Rectangle(dc, 100, 100, 500, 500);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  ASSERT_TRUE(WaitForQueue(u"Auth Printer"));
  EXPECT_GT(std::filesystem::file_size(out), 0u);
}

// A printer whose device checks the user at print time: when the user does
// not give credentials, the job is refused -- the graphics module draws
// nothing and the spooler drops the job, so nothing reaches the port.
TEST_F(PrintJob, RefusedAuthenticationLeavesThePortEmpty) {
  const std::string out = AddFilePrinter(u"Guarded Printer", "guarded.prn");
  ASSERT_NO_FATAL_FAILURE(SetDeviceOptions(u"Guarded Printer", [](DevOption& opt) {
    opt.nOptionChoice[5] = 1;  // "DevUserAuthentication": by the device
    opt.PopupAuthenticDlg = 1;
  }));

  HDC dc = CreateDCW(nullptr, u"Guarded Printer", nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  DOCINFOW di{sizeof(DOCINFOW), u"guarded", nullptr, nullptr, 0};
  StartDocW(dc, &di);
  StartPage(dc);
  Rectangle(dc, 100, 100, 500, 500);
  EndPage(dc);
  EndDoc(dc);
  DeleteDC(dc);
  ASSERT_TRUE(WaitForQueue(u"Guarded Printer"));
  EXPECT_TRUE(!std::filesystem::exists(out) || std::filesystem::file_size(out) == 0);

  // The same printer prints once the device no longer asks.
  ASSERT_NO_FATAL_FAILURE(SetDeviceOptions(u"Guarded Printer", [](DevOption& opt) { opt.nOptionChoice[5] = 0; }));
  dc = CreateDCW(nullptr, u"Guarded Printer", nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  ASSERT_GT(StartDocW(dc, &di), 0);
  ASSERT_GT(StartPage(dc), 0);
  Rectangle(dc, 100, 100, 500, 500);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  ASSERT_TRUE(WaitForQueue(u"Guarded Printer"));
  EXPECT_GT(std::filesystem::file_size(out), 0u);
}

// vxprint on a printer whose settings keep each job in a user box without
// naming the box: the job's User Setting popup asks, run as the user would
// in that process; the box and file name typed go out in the job header,
// and a cancelled popup cancels the job, so nothing reaches the port.
TEST_F(PrintJob, VxprintAsksForTheBoxOfABoxJob) {
  // The model's input limit of the box number: one to sixteen characters,
  // so a job naming no box is asked for one.
  std::string limit(36, '\0');
  for (uint32_t v : {101u, 1u, 16u, 0x80000000u, 0x80000000u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 113u, 0u, 0u, 0u, 0u,
                     0u, 0u, 0u, 0u, 0u})
    for (int i = 0; i < 4; ++i) limit.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  std::string raw = "hex:";
  for (unsigned char c : limit) raw += "0123456789abcdef"[c >> 4], raw += "0123456789abcdef"[c & 15];
  InstallVariant("  node \"HintStr\"\n", "  node \"BoxNum\" raw=" + raw + "\n  node \"HintStr\"\n");
  const std::u16string name = u"BoxPrinter";
  const std::string out = AddFilePrinter(name, "box.prn");
  // Keeping jobs in a user box needs the printer's hard disk.
  ASSERT_NO_FATAL_FAILURE(SetDeviceOptions(name, [](DevOption& opt) { opt.nOptionChoice[1] = 1; }));
  const std::vector<BYTE> dm = EditedDevmode(name, [](OEMDEV* o) {
    o->nOutputMethod = 8;  // save in a user box and print
    std::memset(o->szBoxNumber, 0, sizeof o->szBoxNumber);
    std::memset(o->szBoxFileName, 0, sizeof o->szBoxFileName);
  });
  ASSERT_FALSE(dm.empty());
  ASSERT_NO_FATAL_FAILURE(SetPrinterDefaults(name, dm));

  auto print = [&](const std::string& script, vx::test::ScriptedRun* run) {
    std::filesystem::remove(out);
    *run = vx::test::RunScripted(u"\"" + vx::WindowsPath(VXPRINT_EXE) + u"\" --printer " + name + u" \"" +
                                     vx::FromUtf8(Doc("vector.pdf")) + u"\"",
                                 script, dir_.string());
    EXPECT_TRUE(run->started);
    EXPECT_TRUE(WaitForQueue(name));
    const std::vector<uint8_t> job = std::filesystem::exists(out) ? vx::test::ReadJobAsPrinter(out) : std::vector<uint8_t>{};
    return std::string(job.begin(), job.end());
  };

  vx::test::ScriptedRun run;
  const std::string job = print("dialog\ntext 1421 Plan Q3\ntext 1419 12\npress 1\n", &run);
  EXPECT_EQ(run.exitCode, 0u) << run.record;
  ASSERT_EQ(run.record.find("dialog\t"), 0u) << run.record;
  EXPECT_NE(run.record.find("User Setting\t1\t1"), std::string::npos) << run.record;
  EXPECT_NE(job.find("@PJL SET HOLD=BOXPRINT"), std::string::npos);
  EXPECT_NE(job.find("@PJL SET BOXNUMBER=\"12\""), std::string::npos);
  EXPECT_NE(job.find("@PJL SET BOXFILENAME=\"Plan Q3\""), std::string::npos);
  Frame frame;
  pxl::Error err;
  EXPECT_TRUE(pxl::ScanJob(std::vector<uint8_t>(job.begin(), job.end()), frame, err)) << err.reason;

  // The job is cancelled in the driver as it starts: nothing reaches the
  // port, and the program says the print was cancelled and fails.
  EXPECT_TRUE(print("dialog\ntext 1419 12\npress 2\n", &run).empty());
  EXPECT_NE(run.record.find("User Setting\t2\t1"), std::string::npos) << run.record;
  EXPECT_EQ(run.exitCode, 1u);
  const std::string said = (dir_ / "said.txt").string();
  const int rc = std::system(("\"" + std::string(VXPRINT_EXE) + "\" --printer " + vx::ToUtf8(name) + " \"" +
                              Doc("vector.pdf") + "\" > " + said + " 2>&1")
                                 .c_str());
  const std::vector<uint8_t> output = ReadAll(said);
  const std::string text(output.begin(), output.end());
  EXPECT_EQ(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, 1) << text;
  EXPECT_NE(text.find("vector.pdf: printing was cancelled; nothing was printed\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("page printed"), std::string::npos) << text;
}

// A device that checks the user at print time and cannot take the user's
// information: the driver says why and makes no job; the program says the
// same and fails.
TEST_F(PrintJob, VxprintSaysWhyTheDriverMadeNoJob) {
  const std::u16string name = u"Checked Printer";
  const std::string out = AddFilePrinter(name, "checked.prn");
  ASSERT_NO_FATAL_FAILURE(SetDeviceOptions(name, [](DevOption& opt) {
    opt.nOptionChoice[5] = 1;  // "DevUserAuthentication": by the device
    opt.PopupAuthenticDlg = 0;
    opt.VerifyAuthentic = 1;
    opt.byAcquisitionTarget = 2;  // the device at an address of its own, where nothing answers
    std::memcpy(opt.szAcquisitionAddress, u"127.0.0.1", sizeof(u"127.0.0.1"));
  }));
  const std::string said = (dir_ / "said.txt").string();
  const int rc = std::system(("\"" + std::string(VXPRINT_EXE) + "\" --printer \"" + vx::ToUtf8(name) + "\" \"" +
                              Doc("vector.pdf") + "\" > " + said + " 2>&1")
                                 .c_str());
  const std::vector<uint8_t> output = ReadAll(said);
  const std::string text(output.begin(), output.end());
  EXPECT_EQ(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, 1) << text;
  EXPECT_NE(text.find("vector.pdf: the job was not made: "), std::string::npos) << text;
  EXPECT_NE(text.find("The job was not printed.\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("page printed"), std::string::npos) << text;
  ASSERT_TRUE(WaitForQueue(name));
  EXPECT_TRUE(!std::filesystem::exists(out) || std::filesystem::file_size(out) == 0);
}

// A printer whose administrator asks for the secure-print popup: each
// secure-print job asks for its id and password when it starts; what the
// user types goes out in the job header (the password enciphered), and a
// cancelled popup cancels the job, so nothing reaches the port.
TEST_F(PrintJob, SecurePrintPopupAnswersReachTheJobHeader) {
  const std::string out = AddFilePrinter(u"Secure Printer", "secure.prn");
  std::u16string name = u"Secure Printer";
  ASSERT_NO_FATAL_FAILURE(SetDeviceOptions(name, [](DevOption& opt) {
    opt.PopupUserSettingDlg = 1;
    opt.SecurePrintModeChoice = 1;
  }));
  const std::vector<BYTE> dm = EditedDevmode(name, [](OEMDEV* o) { o->nOutputMethod = 3; });
  ASSERT_FALSE(dm.empty());

  auto print = [&] {
    const std::vector<uint8_t> job =
        vx::test::PrintOnePageJob(name, out, reinterpret_cast<const DEVMODEW*>(dm.data()), u"secure");
    return std::string(job.begin(), job.end());
  };

  vx::ui::ResetScript();
  vx::ui::AnswerDialog({vx::ui::SetText(1424, u"12345678"), vx::ui::SetText(2027, u"pass+word"),
                        vx::ui::Press(IDOK)});
  const std::string job = print();
  EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
  EXPECT_TRUE(vx::ui::MessageBoxes().empty());
  ASSERT_EQ(vx::ui::Dialogs().size(), 1u);
  EXPECT_EQ(vx::ui::Dialogs()[0].caption, u"VX-C Series User Setting");  // driver name and the borrowed caption
  EXPECT_EQ(vx::ui::Dialogs()[0].result, IDOK);
  EXPECT_NE(job.find("@PJL SET HOLD=STORE"), std::string::npos);
  EXPECT_NE(job.find("@PJL SET HOLDKEYID=\"12345678\""), std::string::npos);
  const size_t key = job.find("@PJL SET HOLDKEY=\"");
  ASSERT_NE(key, std::string::npos);
  EXPECT_NE(job[key + 18], '"');                                // a password went out
  EXPECT_EQ(job.find("pass+word"), std::string::npos);          // but never in clear

  vx::ui::ResetScript();
  vx::ui::AnswerDialog({vx::ui::SetText(1424, u"12345678"), vx::ui::Press(IDCANCEL)});
  EXPECT_TRUE(print().empty());
  EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);

  // An identity the user store keeps reaches the next job without a popup.
  HANDLE h = nullptr;
  ASSERT_NO_FATAL_FAILURE(SetDeviceOptions(name, [](DevOption& opt) { opt.PopupUserSettingDlg = 0; }, &h));
  HKEY userKey = vx::test::OpenPrinterUserKey(name, KEY_READ);
  ASSERT_NE(userKey, nullptr);  // made by the jobs above
  RegCloseKey(userKey);
  const std::u16string vendor = UserKeyVendor(name);
  ASSERT_FALSE(vendor.empty());
  {
    // The settings library as the printer's model has it: its cipher and keys.
    auto ctx = std::make_unique<ModelContext>();
    ctx->encryptionType = 2;  // "UI_Encryption" of the sample: AES, key 7
    ctx->encKeyId = 7;
    Ctx_SetCurrent(ctx.get());
    const std::u16string keys = env_->DriverDir() + u"\\VORDEX_K.DAT";
    CipherKeys_SetFile(keys.c_str());
    auto stored = std::make_unique<OEMDEV>();
    std::memcpy(stored->szSecurePrintID, u"5566", 8);
    BYTE pw[162] = {};
    std::memcpy(pw, u"kept", 8);
    const int32_t n = Cipher_EncryptPasswordBinary(h, pw, sizeof pw, 8);
    ASSERT_GT(n, 0);
    std::memcpy(stored->bySecurePrintPass, pw, sizeof pw);
    stored->wSecurePrintPassLen = static_cast<WORD>(n);
    stored->nOutputMethod = 3;
    stored->nUserServerSetting = 1;
    EXPECT_EQ(UserStore_Save(h, vendor.c_str(), stored.get(), nullptr, 0), 1);
    CipherKeys_SetFile(nullptr);
    Ctx_SetCurrent(nullptr);
  }
  ClosePrinter(h);
  vx::ui::ResetScript();
  const std::string unasked = print();
  EXPECT_TRUE(vx::ui::Dialogs().empty());
  EXPECT_NE(unasked.find("@PJL SET HOLDKEYID=\"5566\""), std::string::npos);
  const size_t storedKey = unasked.find("@PJL SET HOLDKEY=\"");
  ASSERT_NE(storedKey, std::string::npos);
  EXPECT_NE(unasked[storedKey + 18], '"');
  vx::ui::ResetScript();
}

// VX-C3020 enciphers the job's secrets with DES, by the key of its machine
// type (machine type 1 names its device code for the key).  The header is
// text: the enciphered password goes out whole as hexadecimal digits on its
// own line, and the device deciphers what the user typed.
TEST_F(PrintJob, DesModelSendsTheSecurePrintPasswordAsText) {
  env_.reset();
  vx::test::SampleModel model;
  ASSERT_TRUE(model.Select(u"VX-C3020", u"DES Printer", u"NUL:"));
  const std::u16string keys = model.env->DriverDir() + u"\\VORDEX_K.DAT";
  struct Case {
    const char* machine;
    int32_t keyId, modelId;  // of the device's DES key
  };
  for (const Case& c : {Case{"OpMachine1", 2, 1}, Case{"Standard", 1, 1}}) {
    SCOPED_TRACE(c.machine);
    const std::u16string name = u"DES Printer " + vx::FromUtf8(c.machine);
    const std::string out = (dir_ / (std::string(c.machine) + ".prn")).string();
    ASSERT_NE(model.env->Add(name, vx::WindowsPath(out)), nullptr);
    ASSERT_NO_FATAL_FAILURE(SetDeviceOptions(name, [&](DevOption& opt) {
      ASSERT_TRUE(vx::test::SelectOption(opt, "OpMachine", c.machine));
      opt.PopupUserSettingDlg = 1;
      opt.SecurePrintModeChoice = 1;
    }));
    const std::vector<BYTE> dm = EditedDevmode(name, [](OEMDEV* o) { o->nOutputMethod = 3; });
    ASSERT_FALSE(dm.empty());
    vx::ui::ResetScript();
    vx::ui::AnswerDialog({vx::ui::SetText(1424, u"12345678"), vx::ui::SetText(2027, u"pass+word"),
                          vx::ui::Press(IDOK)});
    const std::vector<uint8_t> bytes =
        vx::test::PrintOnePageJob(name, out, reinterpret_cast<const DEVMODEW*>(dm.data()), u"secure");
    vx::ui::ResetScript();
    const std::string job(bytes.begin(), bytes.end());
    const std::string lead = "@PJL SET HOLDKEY=\"";
    const size_t at = job.find(lead);
    ASSERT_NE(at, std::string::npos);
    const size_t end = job.find("\"\r\n", at + lead.size());
    ASSERT_NE(end, std::string::npos);
    const std::string digits = job.substr(at + lead.size(), end - at - lead.size());
    ASSERT_EQ(digits.size(), 144u) << digits;
    ASSERT_EQ(digits.find_first_not_of("0123456789ABCDEF"), std::string::npos) << digits;
    std::string block(72, '\0');
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(std::stoi(digits.substr(2 * i, 2), nullptr, 16));
    CipherKeys_SetFile(keys.c_str());
    uint32_t plain = 0;
    const bool deciphered = Ciphra_DesDecrypt(reinterpret_cast<uint8_t*>(block.data()), 72, &plain, c.keyId, c.modelId);
    CipherKeys_SetFile(nullptr);
    ASSERT_TRUE(deciphered);
    EXPECT_EQ(block.substr(0, 64), "pass+word" + std::string(55, '+'));
  }
}

// vxprint tells why the job was not made: a box the user answered inside
// the secure-print popup (no password typed) is not the reason when the
// user then cancels the popup; the cancel is.
TEST_F(PrintJob, VxprintGivesTheCancelNotABoxAnsweredBefore) {
  const std::u16string name = u"Secure Printer";
  const std::string out = AddFilePrinter(name, "secure.prn");
  ASSERT_NO_FATAL_FAILURE(SetDeviceOptions(name, [](DevOption& opt) {
    opt.PopupUserSettingDlg = 1;
    opt.SecurePrintModeChoice = 1;  // an id and a password
  }));
  const std::vector<BYTE> dm = EditedDevmode(name, [](OEMDEV* o) { o->nOutputMethod = 3; });
  ASSERT_FALSE(dm.empty());
  ASSERT_NO_FATAL_FAILURE(SetPrinterDefaults(name, dm));
  const std::string script = (dir_ / "script.txt").string(), record = (dir_ / "record.txt").string();
  const std::string said = (dir_ / "said.txt").string();
  // OK without a password: the popup says one is needed; then the script
  // has no more answers, and the popup is cancelled.
  std::ofstream(script) << "dialog\ntext 1424 12345678\npress 1\n";
  const int rc = std::system(("VX_UI_SCRIPT=" + script + " VX_UI_RECORD=" + record + " \"" +
                              std::string(VXPRINT_EXE) + "\" --printer \"" + vx::ToUtf8(name) + "\" \"" +
                              Doc("vector.pdf") + "\" > " + said + " 2>&1")
                                 .c_str());
  const std::vector<uint8_t> output = ReadAll(said);
  const std::string text(output.begin(), output.end());
  const std::vector<uint8_t> shown = ReadAll(record);
  const std::string boxes(shown.begin(), shown.end());
  EXPECT_NE(boxes.find("Enter a password."), std::string::npos) << boxes;
  EXPECT_EQ(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, 1) << text;
  EXPECT_NE(text.find("vector.pdf: printing was cancelled; nothing was printed\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("Enter a password."), std::string::npos) << text;
  ASSERT_TRUE(WaitForQueue(name));
  EXPECT_TRUE(!std::filesystem::exists(out) || std::filesystem::file_size(out) == 0);
}

// The print-time User Setting (vxprint asking a secure-print job for its id
// and password) and the sheet's User Setting take the same entry alike: both
// refuse OK with the same message, or both take it and print the same id and
// password lines.  A held job is released at the printer by its id: an entry
// without one is refused by both, the message naming the id.
TEST_F(PrintJob, PrintTimeUserSettingTakesEachEntryAsTheSheetDoes) {
  const std::u16string name = u"Held Printer";
  const std::string out = AddFilePrinter(name, "held.prn");
  // Secure print with nothing entered, an id without a password allowed.
  ASSERT_NO_FATAL_FAILURE(SetDeviceOptions(name, [](DevOption& opt) { opt.SecurePrintModeChoice = 0; }));
  const std::vector<BYTE> dm = EditedDevmode(name, [](OEMDEV* o) {
    o->nOutputMethod = 3;
    std::memset(o->szSecurePrintID, 0, sizeof o->szSecurePrintID);
  });
  ASSERT_FALSE(dm.empty());
  ASSERT_NO_FATAL_FAILURE(SetPrinterDefaults(name, dm));
  constexpr int kBasicsTab = 1, kOutputMethod = 1138, kUserSetting = 1285, kId = 1424, kPassword = 2027;
  struct Entry {
    const char* what;
    std::u16string id, password;
  };
  // What an entry came to: refused with the boxes' texts, or the job's lines.
  auto lines = [](const std::string& job) {
    std::string said;
    for (const char* key : {"@PJL SET HOLDKEYID=", "@PJL SET HOLDKEY="}) {
      const size_t at = job.find(key);
      std::string line = at == std::string::npos ? std::string(key) + "(none)" : job.substr(at, job.find('\r', at) - at);
      // A password goes out enciphered for the device: whether one went.
      if (std::string(key) == "@PJL SET HOLDKEY=" && line != std::string(key) + "\"\"" && at != std::string::npos)
        line = std::string(key) + "(a password)";
      said += line + "; ";
    }
    return said;
  };
  for (const Entry& e : {Entry{"id only", u"4321", u""}, Entry{"password only", u"", u"Sesame77"},
                         Entry{"both", u"4321", u"Sesame77"}, Entry{"neither", u"", u""}}) {
    SCOPED_TRACE(e.what);
    // At print time, through vxprint, the administrator asking every
    // secure-print job.
    ASSERT_NO_FATAL_FAILURE(SetDeviceOptions(name, [](DevOption& opt) { opt.PopupUserSettingDlg = 1; }));
    const std::string script =
        "dialog\ntext 1424 " + vx::ToUtf8(e.id) + "\ntext 2027 " + vx::ToUtf8(e.password) + "\npress 1\n";
    std::filesystem::remove(out);
    const vx::test::ScriptedRun run = vx::test::RunScripted(
        u"\"" + vx::WindowsPath(VXPRINT_EXE) + u"\" --printer \"" + name + u"\" \"" + vx::FromUtf8(Doc("vector.pdf")) + u"\"",
        script, dir_.string());
    ASSERT_TRUE(run.started);
    ASSERT_TRUE(WaitForQueue(name));
    std::string popup;
    for (const vx::test::ShownBox& box : run.boxes) popup += "told \"" + box.text + "\"; ";
    // Refused: nothing more to compare.
    if (!popup.empty()) {
    } else if (std::filesystem::exists(out) && std::filesystem::file_size(out) > 0) {
      const std::vector<uint8_t> job = vx::test::ReadJobAsPrinter(out);
      popup += lines(std::string(job.begin(), job.end()));
    } else {
      popup += "nothing printed";
    }
    // On the sheet, nobody asking at print time: Basics, User Setting, the
    // same entry, OK; then printed.
    ASSERT_NO_FATAL_FAILURE(SetDeviceOptions(name, [](DevOption& opt) { opt.PopupUserSettingDlg = 0; }));
    vx::ui::ResetScript();
    vx::ui::AnswerDialog({vx::ui::Do([&](HWND sheet) {
      HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
      ASSERT_TRUE(vx::ui::ClickTab(tabs, kBasicsTab));
      HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
      // Secure Print chosen opens User Setting; chosen already, the button does.
      HWND method = GetDlgItem(page, kOutputMethod);
      int secure = -1;
      for (int i = 0; i < static_cast<int>(SendMessageW(method, CB_GETCOUNT, 0, 0)); ++i) {
        WCHAR text[64] = {};
        if (SendMessageW(method, CB_GETLBTEXTLEN, i, 0) < 64) SendMessageW(method, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        if (std::u16string(text) == u"Secure Print") secure = i;
      }
      ASSERT_GE(secure, 0);
      if (SendMessageW(method, CB_GETCURSEL, 0, 0) == secure) {
        ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kUserSetting)));
      } else {
        ASSERT_TRUE(vx::ui::Pick(method, secure));
      }
      vx::ui::Press(IDOK)(sheet);
    })});
    vx::ui::AnswerDialog({vx::ui::SetText(kId, e.id), vx::ui::SetText(kPassword, e.password), vx::ui::Press(IDOK)});
    std::u16string printer = name;
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW(printer.data(), &h, nullptr));
    std::vector<BYTE> chosen(dm.size());
    DocumentPropertiesW(nullptr, h, printer.data(), reinterpret_cast<DEVMODEW*>(chosen.data()),
                        reinterpret_cast<DEVMODEW*>(const_cast<BYTE*>(dm.data())),
                        DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER);
    ClosePrinter(h);
    std::string sheet;
    for (const vx::ui::MessageBoxRecord& box : vx::ui::MessageBoxes()) sheet += "told \"" + vx::ToUtf8(box.text) + "\"; ";
    vx::ui::ResetScript();
    if (sheet.empty()) {
      const std::vector<uint8_t> job =
          vx::test::PrintOnePageJob(name, out, reinterpret_cast<const DEVMODEW*>(chosen.data()), u"held");
      sheet += job.empty() ? "nothing printed" : lines(std::string(job.begin(), job.end()));
    }
    vx::ui::ResetScript();
    EXPECT_EQ(popup, sheet);
    if (e.what == std::string("id only")) {
      EXPECT_EQ(popup, "@PJL SET HOLDKEYID=\"4321\"; @PJL SET HOLDKEY=\"\"; ");
    }
    if (e.id.empty()) {
      EXPECT_NE(popup.find("told \"Enter the secure print ID."), std::string::npos) << popup;
    }
  }
}

// The administrator asks for the secure-print popup the way a user does it:
// the printer sheet's Settings page opens Secure Print Setting, its popup
// box is ticked and the sheet applied.  The next secure-print job then asks
// for its id and password and the answers go out in the job header; with
// the box cleared again the next job asks nothing.
TEST_F(PrintJob, PopupAskedForOnThePrinterSheetAsksTheNextSecurePrintJob) {
  env_.reset();
  env_ = std::make_unique<vx::test::SamplePrinters>(u"VX-C5040");
  ASSERT_TRUE(env_->installed());
  std::u16string name = u"Held Printer";
  const std::string out = AddFilePrinter(name, "held.prn");
  const std::vector<BYTE> dm = EditedDevmode(name, [](OEMDEV* o) { o->nOutputMethod = 3; });
  ASSERT_FALSE(dm.empty());
  constexpr int kSettingsTab = 1, kSecurePrintButton = 3308, kPopupBox = 2585;
  for (const bool popup : {true, false}) {
    SCOPED_TRACE(popup);
    vx::ui::ResetScript();
    bool clicked = false;
    vx::ui::AnswerDialog({vx::ui::Do([&](HWND sheet) {
      HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
      ASSERT_TRUE(vx::ui::ClickTab(tabs, kSettingsTab));
      HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
      ASSERT_NE(page, nullptr);
      clicked = vx::ui::Click(GetDlgItem(page, kSecurePrintButton));
      vx::ui::Press(IDOK)(sheet);
    })});
    vx::ui::AnswerDialog({vx::ui::SetCheck(kPopupBox, popup), vx::ui::Press(IDOK)});
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(name.data(), &h, &all));
    EXPECT_TRUE(PrinterProperties(nullptr, h));
    ClosePrinter(h);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
    ASSERT_EQ(vx::ui::Dialogs().size(), 2u);
    EXPECT_EQ(vx::ui::Dialogs()[0].result, IDOK);  // Secure Print Setting, closed first
    EXPECT_EQ(vx::ui::Dialogs()[1].result, IDOK);  // the sheet
    {
      auto stored = std::make_unique<DevOption>();
      ASSERT_TRUE(OpenPrinterW(name.data(), &h, &all));
      ASSERT_EQ(PrnDev_GetDevOption(h, stored.get(), nullptr), kPrnDevOk);
      ClosePrinter(h);
      EXPECT_EQ(stored->PopupUserSettingDlg, popup ? 1 : 0);
    }

    vx::ui::ResetScript();
    vx::ui::AnswerDialog({vx::ui::SetText(1424, u"24681357"), vx::ui::SetText(2027, u"held-pw"),
                          vx::ui::Press(IDOK)});
    const std::vector<uint8_t> bytes =
        vx::test::PrintOnePageJob(name, out, reinterpret_cast<const DEVMODEW*>(dm.data()), u"held");
    const std::string job(bytes.begin(), bytes.end());
    EXPECT_EQ(vx::ui::PendingDialogAnswers(), popup ? 0u : 1u);
    if (popup) {
      ASSERT_EQ(vx::ui::Dialogs().size(), 1u);
      EXPECT_EQ(vx::ui::Dialogs()[0].caption, u"VX-C Series User Setting");
      EXPECT_NE(job.find("@PJL SET HOLD=STORE"), std::string::npos);
      EXPECT_NE(job.find("@PJL SET HOLDKEYID=\"24681357\""), std::string::npos) << job.substr(0, 1500);
      const size_t key = job.find("@PJL SET HOLDKEY=\"");
      ASSERT_NE(key, std::string::npos);
      EXPECT_NE(job[key + 18], '"');
      EXPECT_EQ(job.find("held-pw"), std::string::npos);
    } else {
      // Nobody asked, so the job has no id to hold under and prints at once.
      EXPECT_TRUE(vx::ui::Dialogs().empty());
      ASSERT_FALSE(job.empty());
      EXPECT_EQ(job.find("@PJL SET HOLDKEYID="), std::string::npos);
    }
  }
  vx::ui::ResetScript();
}

// A job with a per-page list whose first pages carry a tab text on tab
// paper: the interface module draws the text on the sheet's tab strip at
// page end, after white-out of the strip, and the reader shows it there.
// A printer of a variant of the sample whose tab paper setting is "Enable":
// the interface module draws tab texts for such models, where the sample has
// the renderer draw them.
class TabJob : public PrintJob {
 protected:
  void SetUp() override {
    PrintJob::SetUp();
    InstallVariant("key=\"PPS_TabPaperSetting\" value=\"TYPE2\"", "key=\"PPS_TabPaperSetting\" value=\"Enable\"");
  }

  // Prints `pages` grey pages (`nup` is the settings' N-up type, 0 for none)
  // with the tab text "Chapter 2 / Results" on tab 2 of sheet 1; answers the
  // job.
  std::vector<uint8_t> Print(const std::u16string& printer, const std::string& file, uint8_t nup, int pages,
                             bool recorded = false) {
    const std::string out = AddFilePrinter(printer, file);
    std::vector<BYTE> dm = EditedDevmode(printer, [&](OEMDEV* oem) {
      oem->CoverMFP.bUsePerPageSet = 1;
      oem->CoverMFP.nPerPageList = 1;
      oem->bNup = nup != 0;
      oem->nNup = nup ? nup : 1;
      oem->bStopBlankPaper = recorded;  // blank pages left out: the job is recorded
    });
    if (dm.empty()) {
      ADD_FAILURE() << "no private settings";
      return {};
    }
    auto* devmode = reinterpret_cast<DEVMODEW*>(dm.data());

    HDC dc = CreateDCW(nullptr, printer.c_str(), nullptr, devmode);
    EXPECT_NE(dc, nullptr);
    if (!dc) return {};
    DOCINFOW di{sizeof(DOCINFOW), u"tabs", nullptr, nullptr, 0};
    EXPECT_GT(StartDocW(dc, &di), 0);
    // The list lives under the job user's key, which the document start made.
    HKEY user = vx::test::OpenPrinterUserKey(printer, KEY_READ);
    EXPECT_NE(user, nullptr);
    HKEY list = nullptr;
    EXPECT_EQ(RegCreateKeyExW(user, u"InterSheetList1", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &list, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(user);
    // Tab paper as wide as the A4 sheet, a 15 mm strip, five tabs.
    const uint32_t tab[9] = {9, 2100, 2970, 1950, 5, 10, 10, 2, 2};
    RegSetValueExW(list, u"TabSettingData", 0, REG_BINARY, reinterpret_cast<const BYTE*>(tab), sizeof tab);
    const DWORD count = 1;
    RegSetValueExW(list, u"ISPageListNum", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), 4);
    std::vector<uint8_t> entry(578, 0);
    auto put = [&](size_t at, uint32_t v) { std::memcpy(entry.data() + at, &v, 4); };
    std::memcpy(entry.data(), u"1", 4);
    put(66, 1);  // printed on the sheet itself
    put(82, 1);  // tab paper
    const char16_t text[] = u"Chapter 2\r\nResults";
    std::memcpy(entry.data() + 86, text, sizeof text);
    put(472, 2);   // second tab
    put(476, 1);   // horizontal
    put(480, 1);   // centred along
    put(484, 1);   // centred across
    std::memcpy(entry.data() + 488, u"Arial", 12);
    put(552, 1);   // bold
    put(556, 14);  // points
    put(564, 0x0000C0);
    RegSetValueExW(list, u"ISPageListData1", 0, REG_BINARY, entry.data(), 578);
    RegCloseKey(list);

    for (int i = 0; i < pages; ++i) {
      EXPECT_GT(StartPage(dc), 0);
      HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
      RECT all{0, 0, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)};
      FillRect(dc, &all, grey);  // the strip is whited out over this
      DeleteObject(grey);
      EXPECT_GT(EndPage(dc), 0);
    }
    EXPECT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    EXPECT_TRUE(WaitForQueue(printer));
    std::vector<uint8_t> job = vx::test::ReadJobAsPrinter(out);
    if (const char* keep = std::getenv("VX_PRINT_PICTURES"))
      std::filesystem::copy_file(out, std::string(keep) + "/" + file, std::filesystem::copy_options::overwrite_existing);
    return job;
  }

  // The job's one sheet read back: red text on the strip within the span
  // [from, to] (mm) along it and nowhere else on it, over a white strip.
  static void ExpectTextOnTab(const std::vector<uint8_t>& job, const std::string& prefix, bool landscape, double from,
                              double to) {
    const std::vector<pxl::Image> pages = RenderedPages(job, 100, prefix);
    ASSERT_EQ(pages.size(), 1u);
    const Strip s = ReadStrip(pages[0], 100, landscape, from, to);
    EXPECT_GT(s.red, 50) << "text in the tab's cell";
    EXPECT_EQ(s.elsewhere, 0) << "text outside its cell";
    EXPECT_EQ(s.grey, 0) << "the strip is white under the text";
  }

  // Red text pixels of a rendered sheet on the tab strip, inside and outside
  // the span [from, to] (mm) along it, and grey pixels on the strip.  The
  // strip is 195.5 to 209.5 mm from the sheet's left edge (portrait) or top
  // edge (landscape).
  struct Strip {
    int red = 0, elsewhere = 0, grey = 0;
  };
  static Strip ReadStrip(const pxl::Image& page, int dpi, bool landscape, double from, double to) {
    auto px = [&](double mm) { return static_cast<int>(mm * dpi / 25.4); };
    Strip r;
    for (int y = 0; y < page.height; ++y)
      for (int x = 0; x < page.width; ++x) {
        const int across = landscape ? y : x, along = landscape ? x : y;
        if (across < px(195.5) || across > px(209.5)) continue;
        const uint32_t c = page.pixels[static_cast<size_t>(y) * page.width + x];
        const int red = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
        if (red > 150 && g < 100 && b < 100) {
          if (along >= px(from) && along <= px(to)) ++r.red;
          else ++r.elsewhere;
        }
        if (red > 100 && red < 160 && g > 100 && g < 160 && b > 100 && b < 160) ++r.grey;
      }
    return r;
  }
};

TEST_F(TabJob, TabPaperTextLandsOnTheStrip) {
  const std::vector<uint8_t> job = Print(u"Tab Printer", "tab.pxl", 0, 1);
  ASSERT_FALSE(job.empty());
  // The second cell: 10 mm down, then a cell of 53.8 mm and a 2 mm gap, so
  // 65.8 to 119.6 mm down.
  ExpectTextOnTab(job, "tab", false, 65.8, 119.6);
}

// Two pages 2 up, written directly and recorded: the interface module
// captures the sheet's tab text as the stream "TABPROC" and announces the
// sheet as a tab sheet (directly) or marks its first page (recorded); the
// sheet plays the stream once as it closes.
TEST_F(TabJob, TwoUpSheetPlaysTheCapturedTabText) {
  for (const bool recorded : {false, true}) {
  SCOPED_TRACE(recorded ? "recorded" : "direct");
  const std::vector<uint8_t> job = Print(recorded ? u"Tab Printer 3" : u"Tab Printer 2",
                                         recorded ? "tab2-recorded.pxl" : "tab2.pxl", 1, 2, recorded);
  ASSERT_FALSE(job.empty());
  struct Streams : pxl::JobVisitor {
    int defined = 0, played = 0, pages = 0;
    bool Op(const pxl::Operator& o) override {
      if (o.code == pxl::op::BeginStream && StreamNameOf(o) == "TABPROC") ++defined;
      if (o.code == pxl::op::ExecStream && StreamNameOf(o) == "TABPROC") ++played;
      if (o.code == pxl::op::EndPage) ++pages;
      return true;
    }
  } streams;
  pxl::Error err;
  ASSERT_TRUE(pxl::ScanJob(job, streams, err)) << err.reason;
  EXPECT_EQ(streams.defined, 1);
  EXPECT_EQ(streams.played, 1);
  EXPECT_EQ(streams.pages, 1);

  // The landscape sheet's strip is its bottom edge; the tabs count from its
  // right end: the second spans 177.4 to 231.2 mm from the left.
  ExpectTextOnTab(job, recorded ? "tab2-recorded" : "tab2", true, 177.4, 231.2);
  }
}

// A model whose driver draws the copy-protect pattern: every page of a job
// with copy protection on carries the pattern's tile "CP0", repeated over
// the whole page, also when the job is recorded and its first page, blank,
// is left out (the tile's stream is then defined on the first page kept).
TEST_F(PrintJob, CopyProtectPatternCoversThePage) {
  InstallVariant("      - pair key=\"HeaderFooter\" value=\"Enable\"\n",
                 "      - pair key=\"HeaderFooter\" value=\"Enable\"\n      - pair key=\"CopyProtect\" value=\"Driver\"\n");
  const std::string out = AddFilePrinter(u"Protected Printer", "protect.pxl");
  for (const bool blankFirst : {false, true}) {
    SCOPED_TRACE(blankFirst ? "recorded, first page blank" : "direct");
    std::vector<BYTE> dm = EditedDevmode(u"Protected Printer", [&](OEMDEV* o) {
      o->bCopyProtect = 1;
      std::memcpy(o->szCPText, u"COPY", sizeof u"COPY");
      o->bStopBlankPaper = blankFirst;
    });
    ASSERT_FALSE(dm.empty());
    std::filesystem::remove(out);
    HDC dc = CreateDCW(nullptr, u"Protected Printer", nullptr, reinterpret_cast<DEVMODEW*>(dm.data()));
    ASSERT_NE(dc, nullptr);
    DOCINFOW di{sizeof(DOCINFOW), u"protected", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc, &di), 0);
    for (int i = 0; i < (blankFirst ? 3 : 2); ++i) {
      ASSERT_GT(StartPage(dc), 0);
      if (!blankFirst || i > 0) TextOutW(dc, 600, 600, u"Original", 8);
      ASSERT_GT(EndPage(dc), 0);
    }
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    ASSERT_TRUE(WaitForQueue(u"Protected Printer"));
    const std::vector<uint8_t> job = vx::test::ReadJobAsPrinter(out);
    ASSERT_FALSE(job.empty());

    struct Streams : pxl::JobVisitor {
      int defined = 0, pages = 0;
      std::vector<int> playedOnPage;
      bool Op(const pxl::Operator& o) override {
        const std::string n = StreamNameOf(o);
        if (o.code == pxl::op::BeginStream && n == "CP0") ++defined;
        if (o.code == pxl::op::BeginPage) playedOnPage.push_back(0);
        if (o.code == pxl::op::ExecStream && n == "CP0" && !playedOnPage.empty()) ++playedOnPage.back();
        return true;
      }
    } streams;
    pxl::Error err;
    ASSERT_TRUE(pxl::ScanJob(job, streams, err)) << err.reason;
    EXPECT_EQ(streams.defined, 1);
    ASSERT_EQ(streams.playedOnPage.size(), 2u);
    EXPECT_GT(streams.playedOnPage[0], 4);
    EXPECT_EQ(streams.playedOnPage[1], streams.playedOnPage[0]);

    const std::vector<pxl::Image> pages = RenderedPages(job, 50, blankFirst ? "protect-recorded" : "protect");
    ASSERT_EQ(pages.size(), 2u);
    for (const pxl::Image& page : pages) {
      // Marks in every part of a 4 x 4 grid over the page.
      int covered = 0;
      for (int gy = 0; gy < 4; ++gy)
        for (int gx = 0; gx < 4; ++gx) {
          bool marked = false;
          for (int y = gy * page.height / 4; y < (gy + 1) * page.height / 4 && !marked; ++y)
            for (int x = gx * page.width / 4; x < (gx + 1) * page.width / 4 && !marked; ++x)
              marked = page.pixels[static_cast<size_t>(y) * page.width + x] != 0xFFFFFF;
          covered += marked;
        }
      EXPECT_EQ(covered, 16);
    }
  }
}

// A form registered for the user prints under every page of a job that asks
// for it: the job is recorded, the form's body defined once as an overlay
// stream, and each page executes it before its own drawing.
TEST_F(PrintJob, RegisteredOverlayFormPrintsUnderEveryPage) {
  // The form: its header, then one green rectangle 1 to 4 inches across and
  // 1 to 3 inches down the printable area, in the 600 dpi of the job.
  std::vector<uint8_t> form(224, 0);
  std::memcpy(form.data(), "VFM1", 4);
  form[4] = 2;    // version
  form[6] = 224;  // header size
  std::memcpy(form.data() + 16, "Letterhead", 10);
  const uint8_t body[] = {0xC8, 0xC1, 0x03, 0x00, 0x00, 0xA0, 0x00, 0xF8, 0x0B, 0x63,  // green brush
                          0xE1, 0x58, 0x02, 0x58, 0x02, 0x60, 0x09, 0x08, 0x07, 0xF8, 0x42, 0xA0};
  form.insert(form.end(), body, body + sizeof body);
  const std::string formPath = (dir_ / "letterhead.vfm").string();
  std::ofstream(formPath, std::ios::binary).write(reinterpret_cast<const char*>(form.data()), static_cast<std::streamsize>(form.size()));

  const std::string out = AddFilePrinter(u"Form Printer", "form.pxl");
  std::vector<BYTE> dm = EditedDevmode(u"Form Printer", [](OEMDEV* o) {
    o->nOverlay_Switch_op = 2;  // print with a form
    o->nFormListPos = 0;        // the user's first form
    o->nOverlay = 2;            // on every page
    o->nFormLaying = 0;         // under the page
  });
  ASSERT_FALSE(dm.empty());
  DOCINFOW di{sizeof(DOCINFOW), u"with form", nullptr, nullptr, 0};
  // The user's forms live under the user's key of the printer, made at the
  // first document start; the job's form is checked when it starts.
  HDC dc = CreateDCW(nullptr, u"Form Printer", nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  ASSERT_GT(StartDocW(dc, &di), 0);
  AbortDoc(dc);
  DeleteDC(dc);
  HKEY writable = vx::test::OpenPrinterUserKey(u"Form Printer", KEY_ALL_ACCESS);
  ASSERT_NE(writable, nullptr);
  const std::u16string windowsPath = vx::WindowsPath(formPath);
  ASSERT_EQ(RegSetValueExW(writable, u"Form1", 0, REG_SZ, reinterpret_cast<const BYTE*>(windowsPath.c_str()),
                           static_cast<DWORD>((windowsPath.size() + 1) * sizeof(char16_t))),
            ERROR_SUCCESS);
  const DWORD one = 1;
  RegSetValueExW(writable, u"FormCount", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
  RegCloseKey(writable);
  dc = CreateDCW(nullptr, u"Form Printer", nullptr, reinterpret_cast<DEVMODEW*>(dm.data()));
  ASSERT_NE(dc, nullptr);
  ASSERT_GT(StartDocW(dc, &di), 0);
  for (int i = 0; i < 3; ++i) {
    ASSERT_GT(StartPage(dc), 0);
    // The page's own mark, 5 inches down, away from the form.
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    RECT mark{600, 3000 + 300 * i, 1800, 3300 + 300 * i};
    FillRect(dc, &mark, black);
    DeleteObject(black);
    ASSERT_GT(EndPage(dc), 0);
  }
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  ASSERT_TRUE(WaitForQueue(u"Form Printer"));
  const std::vector<uint8_t> job = vx::test::ReadJobAsPrinter(out);
  ASSERT_FALSE(job.empty());

  const std::vector<pxl::Image> pages = RenderedPages(job, 50, "form");
  ASSERT_EQ(pages.size(), 3u);
  for (const pxl::Image& page : pages) {
    int green = 0, black = 0;
    for (uint32_t c : page.pixels) {
      if (c == 0x00A000) ++green;
      if (c == 0) ++black;
    }
    // 3 x 2 inches of form and 2 x 0.5 inches of page at 50 dpi.
    EXPECT_NEAR(green, 150 * 100, 600);
    EXPECT_NEAR(black, 100 * 25, 300);
  }
}

// A job whose settings create an overlay form asks for the form file's
// name; the file gets its header and the job's drawing behind it, and joins
// the user's form list, which the next jobs can print with.
TEST_F(PrintJob, FormCreatingJobNamesAndRegistersItsFile) {
  const std::string out = AddFilePrinter(u"Form Maker", "maker.pxl");
  // The user's form list exists once a document was started on the printer.
  DOCINFOW di{sizeof(DOCINFOW), u"first", nullptr, nullptr, 0};
  HDC dc = CreateDCW(nullptr, u"Form Maker", nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  ASSERT_GT(StartDocW(dc, &di), 0);
  AbortDoc(dc);
  DeleteDC(dc);
  HKEY key = vx::test::OpenPrinterUserKey(u"Form Maker", KEY_ALL_ACCESS);
  ASSERT_NE(key, nullptr);
  const DWORD none = 0;
  RegSetValueExW(key, u"FormCount", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&none), sizeof none);
  RegCloseKey(key);

  std::vector<BYTE> dm = EditedDevmode(u"Form Maker", [](OEMDEV* o) {
    o->nOverlay_Switch_op = 1;  // create a form
  });
  ASSERT_FALSE(dm.empty());
  const std::vector<uint8_t> pdf = ReadAll(Doc("vector.pdf"));
  ASSERT_FALSE(pdf.empty());
  // A name of the system code page is kept in the header's 8-bit field; one
  // outside it only in the UTF-16 field, and the form list reads it back whole.
  struct FormCase {
    const char16_t* name;
    const char* file;
    const char* ansi;
  };
  const FormCase cases[] = {{u"Letterhead", "letterhead", "Letterhead"},
                            {u"\u03A4\u03B9\u03BC\u03AE \u8868\u7D19", "invoice", ""}};
  DWORD made = 0;
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.file);
    const std::filesystem::path form = dir_ / (std::string(c.file) + ".VFM");
    vx::ui::ResetScript();
    vx::ui::AnswerDialog({vx::ui::Do([&](HWND d) {
                            // The "Form Name:" field of the naming dialog's own part.
                            for (HWND w = GetWindow(d, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
                              if (HWND edit = GetDlgItem(w, 1281)) vx::ui::Type(edit, c.name);
                          }),
                          vx::ui::SetText(0x0480, vx::WindowsPath((dir_ / c.file).string())),
                          vx::ui::Press(IDOK)});
    dc = CreateDCW(nullptr, u"Form Maker", nullptr, reinterpret_cast<DEVMODEW*>(dm.data()));
    ASSERT_NE(dc, nullptr);
    const vx::pdf::Result r = vx::pdf::PrintPdf(dc, pdf.data(), pdf.size(), u"vector.pdf");
    DeleteDC(dc);
    EXPECT_TRUE(r.ok) << r.error;
    ASSERT_TRUE(WaitForQueue(u"Form Maker"));
    ASSERT_EQ(vx::ui::Dialogs().size(), 1u);
    EXPECT_EQ(vx::ui::Dialogs()[0].caption, u"Create New Overlay Form File");
    EXPECT_EQ(vx::ui::Dialogs()[0].result, IDOK);
    EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
    vx::ui::ResetScript();

    ASSERT_TRUE(std::filesystem::exists(form));
    const std::vector<uint8_t> bytes = ReadAll(form.string());
    ASSERT_GT(bytes.size(), 224u);  // the header and the recorded drawing
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "VFM1");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 16)), c.ansi);
    uint8_t header[kFormHeaderBytes] = {};
    ASSERT_EQ(Form_ReadFileHeader(vx::WindowsPath(form.string()).c_str(), header), 1);
    WCHAR listed[64] = {};
    Form_HeaderFormName(header, listed, 64);
    EXPECT_EQ(std::u16string(listed), c.name);
    ++made;
    key = vx::test::OpenPrinterUserKey(u"Form Maker", KEY_READ);
    ASSERT_NE(key, nullptr);
    DWORD count = 0, size = sizeof count, type = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"FormCount", nullptr, &type, reinterpret_cast<BYTE*>(&count), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(count, made);
    WCHAR entry[260] = {};
    size = sizeof entry;
    const std::u16string value = u"Form" + vx::FromUtf8(std::to_string(made));
    EXPECT_EQ(RegQueryValueExW(key, value.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(entry), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(entry), vx::WindowsPath(form.string()));
    RegCloseKey(key);
  }
}

// The watermark of a job comes from its current definition: a job whose
// settings carry an older text of the printer's watermark "Draft" prints the
// definition as it stands now; a job that carries the current title and text
// keeps its own copy, here turned otherwise than the definition.
TEST_F(PrintJob, JobWatermarkFollowsItsCurrentDefinition) {
  auto record = [](const char16_t* text, int16_t angle) {
    WatermarkRecord w{};
    std::memcpy(w.szWmkTitle, u"Draft", sizeof u"Draft");
    std::memcpy(w.szWmkStr, text, (std::u16string(text).size() + 1) * sizeof(char16_t));
    std::memcpy(w.szFontName, u"DejaVu Sans", sizeof u"DejaVu Sans");
    w.nStyle = 1;
    w.wSize = 72;
    w.crColor = RGB(255, 0, 0);
    w.nAngle = angle;
    w.ptWmkPos = {0, 0};
    w.wFrame = 1;
    return w;
  };
  const WatermarkRecord current = record(u"CONFIDENTIAL", 45);
  auto print = [&](const std::u16string& printer, const std::string& file, const char16_t* carried, int16_t angle) {
    const std::string out = AddFilePrinter(printer, file);
    {
      HANDLE h = nullptr;
      PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
      EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(printer.c_str()), &h, &admin));
      const DWORD one = 1;
      EXPECT_EQ(SetPrinterDataW(h, const_cast<LPWSTR>(u"WMInfoCnt"), REG_DWORD, reinterpret_cast<LPBYTE>(const_cast<DWORD*>(&one)), 4),
                ERROR_SUCCESS);
      EXPECT_EQ(SetPrinterDataW(h, const_cast<LPWSTR>(u"WaterMark1"), REG_BINARY,
                                reinterpret_cast<LPBYTE>(const_cast<WatermarkRecord*>(&current)), sizeof current),
                ERROR_SUCCESS);
      ClosePrinter(h);
    }
    const WatermarkRecord copy = record(carried, angle);
    std::vector<BYTE> dm = EditedDevmode(printer, [&](OEMDEV* o) {
      o->bWmk = 1;
      o->wWmkListPos = 0;
      o->WmkInfo = copy;
    });
    EXPECT_FALSE(dm.empty());
    HDC dc = CreateDCW(nullptr, printer.c_str(), nullptr, reinterpret_cast<DEVMODEW*>(dm.data()));
    EXPECT_NE(dc, nullptr);
    if (!dc) return pxl::Image{};
    DOCINFOW di{sizeof(DOCINFOW), u"watermarked", nullptr, nullptr, 0};
    EXPECT_GT(StartDocW(dc, &di), 0);
    EXPECT_GT(StartPage(dc), 0);
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    EXPECT_TRUE(WaitForQueue(printer));
    const std::vector<pxl::Image> pages = RenderedPages(vx::test::ReadJobAsPrinter(out), 50, file);
    return pages.empty() ? pxl::Image{} : pages[0];
  };
  const pxl::Image olderText = print(u"Watermark Printer", "wm-older", u"OLD", 0);
  const pxl::Image current45 = print(u"Watermark Printer 2", "wm-current", u"CONFIDENTIAL", 45);
  const pxl::Image ownAngle = print(u"Watermark Printer 3", "wm-own-angle", u"CONFIDENTIAL", 0);
  ASSERT_GT(olderText.width, 0);
  int red = 0;
  for (uint32_t c : olderText.pixels) red += ((c >> 16) & 255) > 200 && ((c >> 8) & 255) < 100;
  EXPECT_GT(red, 500) << "the watermark is drawn";
  EXPECT_TRUE(olderText.pixels == current45.pixels) << "the definition replaces the older copy";
  EXPECT_FALSE(ownAngle.pixels == current45.pixels) << "a copy with the current text stays as it is";
}

// A watermark laid behind the page is drawn in the screen of the model's
// drawing type: a checkerboard of the watermark colour (delta-row) without a
// type and with type 3, a solid one (64 zero bytes, uncompressed) with type
// 2; type 3 lays the screen in device pixels (the default page units at
// scale 1) and then puts the page's scale back.
TEST(WatermarkScreen, FollowsTheModelsDrawingType) {
  struct Case {
    const char16_t* model;
    bool solid, devicePixels;
  };
  for (const Case& c : {Case{u"VX-C4030", false, false}, Case{u"VX-C8070", true, false},
                        Case{u"VX-C9080", false, true}}) {
    SCOPED_TRACE(vx::ToUtf8(c.model));
    vx::test::SamplePrinters env(c.model);
    ASSERT_TRUE(env.installed());
    const std::filesystem::path dir =
        std::filesystem::path(::testing::TempDir()) / ("vxprint-wmscreen-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string out = (dir / "behind.pxl").string();
    const std::u16string printer = u"Screen Printer";
    ASSERT_NE(env.Add(printer, vx::WindowsPath(out)), nullptr);
    WatermarkRecord w{};
    std::memcpy(w.szWmkTitle, u"Draft", sizeof u"Draft");
    std::memcpy(w.szWmkStr, u"DRAFT", sizeof u"DRAFT");
    std::memcpy(w.szFontName, u"DejaVu Sans", sizeof u"DejaVu Sans");
    w.wSize = 72;
    w.crColor = RGB(0, 0, 255);
    w.bBkGrnd = 1;
    {
      HANDLE h = nullptr;
      PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
      ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(printer.c_str()), &h, &admin));
      const DWORD one = 1;
      EXPECT_EQ(SetPrinterDataW(h, const_cast<LPWSTR>(u"WMInfoCnt"), REG_DWORD,
                                reinterpret_cast<LPBYTE>(const_cast<DWORD*>(&one)), 4),
                ERROR_SUCCESS);
      EXPECT_EQ(SetPrinterDataW(h, const_cast<LPWSTR>(u"WaterMark1"), REG_BINARY, reinterpret_cast<LPBYTE>(&w),
                                sizeof w),
                ERROR_SUCCESS);
      ClosePrinter(h);
    }
    const std::vector<BYTE> dm = EditedDevmode(printer, [&](OEMDEV* o) {
      o->bWmk = 1;
      o->wWmkListPos = 0;
      o->WmkInfo = w;
    });
    ASSERT_FALSE(dm.empty());
    const std::vector<uint8_t> job =
        vx::test::PrintOnePageJob(printer, out, reinterpret_cast<const DEVMODEW*>(dm.data()), u"behind");
    ASSERT_FALSE(job.empty());
    struct Screens : pxl::JobVisitor {
      int solid = 0, checkerboard = 0, deviceScale = 0;
      bool Op(const pxl::Operator& o) override {
        if (o.code == pxl::op::ReadRastPattern && o.Get(pxl::attr::BlockHeight) &&
            (*o.Get(pxl::attr::BlockHeight))[0] == 16) {
          const pxl::Value* mode = o.Get(pxl::attr::CompressMode);
          const double m = mode ? (*mode)[0] : -1;
          solid += m == 0 && o.dataLength == 64;
          checkerboard += m == 3 && o.dataLength == 44;
        }
        // The screen defined right after the page's own units are set
        // aside: SetPageDefaultCTM, SetPageScale 1 (a million millionths).
        if (o.code == pxl::op::BeginRastPattern && before[0] == pxl::op::SetPageDefaultCTM &&
            before[1] == pxl::op::SetPageScale && scale == 1.0)
          ++deviceScale;
        if (o.code == pxl::op::SetPageScale) {
          const pxl::Value* v = o.Get(pxl::attr::PageScale);
          scale = v && (*v)[0] == (*v)[1] ? (*v)[0] : 0;
        }
        before[0] = before[1], before[1] = o.code;
        return true;
      }
      uint8_t before[2] = {};
      double scale = 0;
    } screens;
    pxl::Error err;
    ASSERT_TRUE(pxl::ScanJob(job, screens, err)) << err.reason;
    EXPECT_GT(screens.solid + screens.checkerboard, 0) << "the watermark is laid in a screen";
    EXPECT_EQ(screens.solid > 0, c.solid);
    EXPECT_EQ(screens.checkerboard > 0, !c.solid);
    EXPECT_EQ(screens.deviceScale > 0, c.devicePixels);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
}

// A model whose administrator may fix the user name and password: a job
// brings its own identity, yet with the name and password locked the job
// goes out under the printer's default identity ("DefaultOEMDEV").
TEST_F(PrintJob, FixedIdentityComesFromThePrintersDefaults) {
  InstallVariant("      - pair key=\"HeaderFooter\" value=\"Enable\"\n",
                 "      - pair key=\"HeaderFooter\" value=\"Enable\"\n"
                 "      - pair key=\"FixUserNamePassword\" value=\"Enable\"\n"
                 "      - pair key=\"FixUserNamePasswordTargetAuth\" value=\"Engin\"\n");
  const std::u16string name = u"Fixed Printer";
  const std::string out = AddFilePrinter(name, "fixed.prn");
  HANDLE h = nullptr;
  ASSERT_NO_FATAL_FAILURE(SetDeviceOptions(
      name, [](DevOption& opt) { opt.nOptionChoice[5] = 1; },  // "DevUserAuthentication": by the device
      &h));
  // The administrator's defaults: the printer's own settings with the
  // fixed name.
  auto fixed = std::make_unique<OEMDEV>();
  const std::vector<BYTE> defaults = EditedDevmode(name, [&](OEMDEV* o) { *fixed = *o; });
  ASSERT_FALSE(defaults.empty());
  std::memset(fixed->szUserNameW, 0, sizeof fixed->szUserNameW);
  std::memcpy(fixed->szUserNameW, u"front.desk", 20);
  OEMDev_SetChecksum(fixed.get());
  auto storeDefaults = [&](const OEMDEV& stored) {
    HANDLE p = nullptr;
    PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &p, &admin));
    ASSERT_EQ(SetPrinterDataW(p, const_cast<LPWSTR>(u"DefaultOEMDEV"), REG_BINARY,
                              reinterpret_cast<BYTE*>(const_cast<OEMDEV*>(&stored)), sizeof(OEMDEV)),
              DWORD(ERROR_SUCCESS));
    ClosePrinter(p);
  };
  ClosePrinter(h);
  ASSERT_NO_FATAL_FAILURE(storeDefaults(*fixed));
  const std::vector<BYTE> dm = EditedDevmode(name, [](OEMDEV* o) {
    o->nUserType = 1;
    std::memset(o->szUserNameW, 0, sizeof o->szUserNameW);
    std::memcpy(o->szUserNameW, u"mallory", 14);
  });
  ASSERT_FALSE(dm.empty());

  auto print = [&](bool locked) {
    ASSERT_NO_FATAL_FAILURE(SetDeviceOptions(name, [&](DevOption& opt) { opt.ChkFixUserName = locked ? 1 : 0; }));
    std::filesystem::remove(out);
    HDC dc = CreateDCW(nullptr, name.c_str(), nullptr, reinterpret_cast<const DEVMODEW*>(dm.data()));
    ASSERT_NE(dc, nullptr);
    DOCINFOW di{sizeof(DOCINFOW), u"fixed", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc, &di), 0);
    StartPage(dc);
    Rectangle(dc, 100, 100, 500, 500);
    EndPage(dc);
    EndDoc(dc);
    DeleteDC(dc);
    ASSERT_TRUE(WaitForQueue(name));
  };
  vx::ui::ResetScript();
  print(false);
  std::vector<uint8_t> job = vx::test::ReadJobAsPrinter(out);
  std::string text(job.begin(), job.end());
  EXPECT_NE(text.find("@PJL SET AUTHUSER=\"mallory\""), std::string::npos);
  print(true);
  job = vx::test::ReadJobAsPrinter(out);
  text.assign(job.begin(), job.end());
  EXPECT_NE(text.find("@PJL SET AUTHUSER=\"front.desk\""), std::string::npos);
  EXPECT_EQ(text.find("mallory"), std::string::npos);

  // A stored default that is not sound (its checksum no longer matches, or
  // its signature is wrong) lends nothing: the locked name is neither its
  // nor the job's.
  for (int damage = 0; damage < 2; ++damage) {
    auto broken = std::make_unique<OEMDEV>(*fixed);
    if (damage == 0)
      broken->szUserNameW[0] = u'F';
    else
      broken->dwSignature ^= 1;
    ASSERT_NO_FATAL_FAILURE(storeDefaults(*broken));
    print(true);
    job = vx::test::ReadJobAsPrinter(out);
    text.assign(job.begin(), job.end());
    EXPECT_EQ(text.find("ront.desk"), std::string::npos) << damage;
    EXPECT_EQ(text.find("mallory"), std::string::npos) << damage;
  }
}

namespace {

// The administrator has the driver take the printer's settings from the
// test device at its fixed address, verify logins and ask nothing.
void AcquireFromTestDevice(DevOption& opt) {
  opt.nAutoAcquisition = 1;
  opt.byAcquisitionTarget = 2;
  std::memset(opt.szAcquisitionAddress, 0, sizeof opt.szAcquisitionAddress);
  std::memcpy(opt.szAcquisitionAddress, u"192.0.2.10", 20);
  opt.VerifyAuthentic = 1;
  opt.PopupAuthenticDlg = 0;
}

// The VX-C5040 whose users the driver signs in, placed in the driver folder
// before the printer is added.
void SignInModel(const std::u16string& driverDir) {
  std::ifstream in(std::string(VX_SAMPLE_SERIES) + "/VORDEX_D.qmds", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string from = "      - pair key=\"InterimAuthenticSetting\" value=\"Enable\"\n";
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos);
  text.insert(at + from.size(), "      - pair key=\"UserAuthentication_M\" value=\"Driver\"\n");
  const qmdc::Bytes bytes = qmdc::CompileText(text, "VORDEX_D");
  const std::string folder = vx::LinuxPath(driverDir);
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/VORDEX_D.QMD", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A printer whose device signs its users in, printed with vxprint, against
// the test device (its two-way answers and its web service).  The
// administrator has the device authenticate users and the driver take the
// printer's settings from it, at its fixed address; the user's identity is
// in the printer's settings and in the user's store.
class DeviceAuthPrint : public ::testing::Test {
 protected:
  // `simpleLogin` is the device's simple-login answer: 1 on, 2 off;
  // `timeoutMs` the time the device is given to answer; `machine` the
  // device's machine type (whose answers are cached or asked each time).
  void Prepare(int simpleLogin, int timeoutMs = 3000, const char* machine = "OpMachine2") {
    dir_ = std::filesystem::path(::testing::TempDir()) / ("vxprint-auth-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    out_ = (dir_ / "auth.prn").string();
    ASSERT_TRUE(model_.Select(u"VX-C5040", name_, vx::WindowsPath(out_), SignInModel));
    ModelContext* ctx = Ctx_Current();
    ASSERT_NE(ctx, nullptr);
    keys_ = model_.env->DriverDir() + u"\\VORDEX_K.DAT";
    CipherKeys_SetFile(keys_.c_str());
    printer_ = model_.printer;

    // The test device: its two-way answers and its web service.
    vx::test::DescribeTestDevice(model_.env->root().path(),
                                 std::string(vx::test::kTestDeviceFacts) +
                                     "renewal Option 1\nrenewal Equipment 2\nrenewal InputTray 3\nrenewal AuthSetting 4\n"
                                     "relvane-conf 1 443\nauth-capability 4 1 1 0\nencryption 1 1\n"
                                     "simple-login " + std::to_string(simpleLogin) + "\n");
    device_ = std::make_unique<vx::test::RelvaneDevice>("192.0.2.10", timeoutMs);
    vx::test::ScriptAuthCapability(*device_, "Device", 0);

    ASSERT_TRUE(vx::test::SetInstallationCommunity(ctx->vendorKeyName));
    DevOption opt{};
    ASSERT_EQ(PrnDev_GetDevOption(printer_, &opt, nullptr), kPrnDevOk);
    auto select = [&](const char* option, const char* value) { return vx::test::SelectOption(opt, option, value); };
    ASSERT_TRUE(select("DevUserAuthentication", "DevUserAuthentic_Engin"));
    ASSERT_TRUE(select("OpMachine", machine));
    AcquireFromTestDevice(opt);
    ASSERT_EQ(PrnDev_SetDevOption(printer_, &opt), kPrnDevOk);

    // The user's identity is in the printer's settings and in the user's
    // store, from which the job header takes it.
    HANDLE printer = printer_;
    const auto identity = [printer](OEMDEV* o) {
      std::memset(o->szUserNameW, 0, sizeof o->szUserNameW);
      std::memcpy(o->szUserNameW, u"alice", 10);
      BYTE buffer[162] = {};
      std::memcpy(buffer, u"pw", 4);
      const int32_t n = Cipher_EncryptPasswordBinary(printer, buffer, sizeof buffer, 4);
      ASSERT_GT(n, 0);
      std::memcpy(o->byUserPass, buffer, sizeof o->byUserPass);
      o->wUserPassLen = WORD(n);
      o->bUserAuthOn = 1;
      o->nUserType = 1;  // a recorded user, not the public one
    };
    const std::vector<BYTE> dm = EditedDevmode(name_, identity);
    ASSERT_FALSE(dm.empty());
    {
      auto stored = std::make_unique<OEMDEV>();
      identity(stored.get());
      ASSERT_EQ(UserStore_Save(printer_, ctx->vendorKeyName, stored.get(), nullptr, 0), 1);
    }
    SetPrinterDefaults(name_, dm);
  }
  void TearDown() override {
    CipherKeys_SetFile(nullptr);
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  void ScriptKey(const char* key) { vx::test::ScriptEncryptionKey(*device_, "UserDefined", key); }
  // Prints the sample PDF with vxprint answering `script`; the job's bytes.
  std::string Print(const std::string& script, vx::test::ScriptedRun* run) {
    std::filesystem::remove(out_);
    *run = vx::test::RunScripted(u"\"" + vx::WindowsPath(VXPRINT_EXE) + u"\" --printer \"" + name_ + u"\" \"" +
                                     vx::FromUtf8(Doc("vector.pdf")) + u"\"",
                                 script, dir_.string());
    EXPECT_TRUE(run->started);
    EXPECT_TRUE(vx::tools::WaitForPrinterQueue(name_, 200, 50));
    const std::vector<uint8_t> job = std::filesystem::exists(out_) ? vx::test::ReadJobAsPrinter(out_) : std::vector<uint8_t>{};
    return std::string(job.begin(), job.end());
  }
  size_t Sessions() const {
    std::set<uint64_t> ids;
    for (const auto& r : device_->Requests())
      if (r.session) ids.insert(r.session);
    return ids.size();
  }
  // The web service's requests, the two-way calls and the run, for a
  // failure's message.
  std::string Trail(const vx::test::ScriptedRun& run) const {
    std::string t;
    for (const auto& r : device_->Requests()) t += r.op + " ";
    std::ifstream in(model_.env->root().path() + "/bdc-calls.log");
    return t + "\n" + std::string(std::istreambuf_iterator<char>(in), {}) + run.record;
  }
  // The quoted value of the job header's `@PJL SET <entry>=`.
  static std::string HeaderValue(const std::string& job, const std::string& entry) {
    const std::string head = "@PJL SET " + entry + "=\"";
    const size_t at = job.find(head);
    if (at == std::string::npos) return "<none>";
    const size_t from = at + head.size(), to = job.find('"', from);
    return to == std::string::npos ? "<none>" : job.substr(from, to - from);
  }

  std::filesystem::path dir_;
  std::string out_;
  const std::u16string name_ = u"Signed Printer";
  std::u16string keys_;
  vx::test::SampleModel model_;
  HANDLE printer_ = nullptr;
  std::unique_ptr<vx::test::RelvaneDevice> device_;
};

// The capability, the login and the encryption key go through one session
// of the device's web service, and the device options the device refreshed
// (its key among them) are kept per user for the renderer.  A refused
// password ends the job with the device's message and nothing reaches the
// port.
TEST_F(DeviceAuthPrint, VxprintSignsInOnceAndRefusedPasswordsPrintNothing) {
  ASSERT_NO_FATAL_FAILURE(Prepare(2));
  ScriptKey("KEY-ONE");
  vx::test::ScriptedRun run;
  const std::string first = Print("", &run);
  EXPECT_EQ(run.exitCode, 0u) << run.record;
  ASSERT_FALSE(first.empty()) << run.record;
  ASSERT_EQ(device_->Requests("Login").size(), 1u) << Trail(run);
  EXPECT_EQ(device_->Requests("Login")[0].Text("user"), "alice");
  EXPECT_EQ(device_->Requests("GetPrinterEncryptionSetting").size(), 1u);
  EXPECT_EQ(Sessions(), 1u) << "capability, login and key in one session";
  EXPECT_EQ(device_->Requests("AccessInit").size(), device_->Requests("AccessEnd").size()) << "nothing left open";
  EXPECT_NE(first.find("@PJL SET USERAUTH=ON"), std::string::npos);
  // Simple login is off at the device: the header names the recorded user
  // and carries the password enciphered, never in clear.
  EXPECT_NE(first.find("@PJL SET AUTHUSER=\"alice\"\r\n"), std::string::npos);
  const std::string sent = HeaderValue(first, "AUTHPASSWORD");
  EXPECT_FALSE(sent.empty());
  EXPECT_NE(sent, "<none>");
  EXPECT_NE(sent, "pw");
  EXPECT_EQ(sent.find_first_not_of("0123456789ABCDEF"), std::string::npos) << sent;
  // The device options the device refreshed are kept for the renderer.
  {
    WCHAR path[kPrinterUserKeyChars];
    ASSERT_TRUE(Cmn_BuildPrinterUserKey(printer_, Ctx_Current()->vendorKeyName, path, kPrinterUserKeyChars));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"QA521149_HKCU", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, sizeof(DevOption));
    RegCloseKey(key);
  }

  // A refused password: the device's message, the user gives up, nothing
  // is printed and no key is fetched.
  device_->Script("Login", {4, "AuthIllegalPassword", "", 0});
  const size_t keysAsked = device_->Requests("GetPrinterEncryptionSetting").size();
  EXPECT_TRUE(Print("box 7\nbox 7\n", &run).empty()) << run.record;
  bool told = false;
  for (const auto& b : run.boxes) told = told || b.text.find("The password is not correct.") != std::string::npos;
  EXPECT_TRUE(told) << run.record;
  EXPECT_EQ(device_->Requests("GetPrinterEncryptionSetting").size(), keysAsked);
  EXPECT_EQ(device_->Requests("AccessInit").size(), device_->Requests("AccessEnd").size());
}

// A device that takes the driver's own password: the interface module's
// print-start check deciphers the stored driver login with the cipher choice
// its own model load read (the model's, with which the login was stored),
// so the key request of the job goes with the password as stored.
TEST_F(DeviceAuthPrint, DriverLoginGoesToTheDeviceAsStored) {
  // A machine whose answers are asked each time, with the configuration
  // that says the device takes the driver's password.
  ASSERT_NO_FATAL_FAILURE(Prepare(2, 3000, "OpMachine1"));
  ASSERT_NE(Ctx_Current()->encryptionType, 0) << "the sample model enciphers";
  RlvaConfiguration config{};
  config.driverLoginFlag = 1;
  device_->Script("ConfigurationCheck", {0, "", std::string(reinterpret_cast<const char*>(&config), sizeof config), 0});
  vx::test::ScriptEncryptionKey(*device_, "UserDefined", "KEY-DRV", "GetPrinterEncryptionSettingForDriver");
  ASSERT_TRUE(DevCom_StoreDriverLogin(printer_, "drv-secret"));
  vx::test::ScriptedRun run;
  const std::string job = Print("", &run);
  EXPECT_EQ(run.exitCode, 0u) << run.record;
  EXPECT_FALSE(job.empty()) << run.record;
  const auto asked = device_->Requests("GetPrinterEncryptionSettingForDriver");
  ASSERT_EQ(asked.size(), 1u) << Trail(run);
  EXPECT_EQ(asked[0].Text("password"), "drv-secret");
}

// A device that drops the connection at sign-in before its answer is in is
// a device that does not answer: the job ends as with a silent device, with
// the same messages, and nothing is printed (the program is not ended by a
// signal).  A drop after the whole answer costs nothing.
TEST_F(DeviceAuthPrint, DroppedConnectionIsADeviceThatDoesNotAnswer) {
  ASSERT_NO_FATAL_FAILURE(Prepare(2, 1000));
  ScriptKey("KEY-ONE");
  const auto messages = [](const vx::test::ScriptedRun& run) {
    std::string text;
    for (const auto& b : run.boxes) text += b.text + "\n";
    return text;
  };
  const std::string answers = "box 7\nbox 7\nbox 7\nbox 7\n";
  vx::test::ScriptedRun silent;
  device_->Script("Login", {0, "", "", 1500});
  EXPECT_TRUE(Print(answers, &silent).empty()) << silent.record;
  EXPECT_FALSE(silent.boxes.empty()) << silent.record;
  device_->Script("Login", {});

  vx::test::ScriptedRun run;
  device_->ResetConnections(vx::test::RelvaneReset::kAfterRequest, "Login");
  EXPECT_TRUE(Print(answers, &run).empty()) << run.record;
  EXPECT_EQ(run.exitCode, silent.exitCode) << run.record;
  EXPECT_EQ(messages(run), messages(silent)) << run.record;

  device_->ResetConnections(vx::test::RelvaneReset::kAfterAnswer, "Login");
  EXPECT_FALSE(Print(answers, &run).empty()) << run.record;
  EXPECT_EQ(run.exitCode, 0u) << run.record;
  EXPECT_EQ(device_->Requests("AccessInit").size(), device_->Requests("AccessEnd").size());
}

// Simple login on at the device: the job header names the user the job
// runs as, with an empty password, whatever identity the settings record;
// neither the recorded name nor its password goes out.
TEST_F(DeviceAuthPrint, SimpleLoginSendsTheCallersNameWithoutAPassword) {
  ASSERT_NO_FATAL_FAILURE(Prepare(1));
  ScriptKey("KEY-ONE");
  vx::test::ScriptedRun run;
  const std::string job = Print("", &run);
  EXPECT_EQ(run.exitCode, 0u) << run.record;
  ASSERT_FALSE(job.empty()) << Trail(run);
  WCHAR user[261] = {};
  DWORD size = 261;
  ASSERT_TRUE(GetUserNameW(user, &size));
  ASSERT_NE(user[0], 0);
  EXPECT_EQ(HeaderValue(job, "AUTHUSER"), vx::ToUtf8(user)) << Trail(run);
  EXPECT_EQ(HeaderValue(job, "AUTHPASSWORD"), "");
  EXPECT_EQ(job.find("alice"), std::string::npos);
  EXPECT_EQ(device_->Requests("AccessInit").size(), device_->Requests("AccessEnd").size()) << "nothing left open";
}

// Single sign-on at print time: the job signs the user in with a ticket for
// the device's sign-on service, the device accepts it and the integrity
// token it checks travels in the job header; nothing of it stays in the
// user's store once the job has it.  `machine` picks the conversation: the
// standard machine talks to the web service directly, the fast one goes
// through the device module's cache (`facts` are its cached groups).
void PrintWithSignOn(const char* machine, const std::string& facts) {
  VX_START_KDC(kdc, {"service/192.0.2.10"});
  const auto dir = std::filesystem::path(::testing::TempDir()) / ("vxprint-sso-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string out = (dir / "sso.prn").string();
  const std::u16string name = u"Sign-On Printer";
  vx::test::SampleModel model;
  ASSERT_TRUE(model.Select(u"VX-C5040", name, vx::WindowsPath(out), SignInModel));
  ModelContext* ctx = Ctx_Current();
  const std::u16string keys = model.env->DriverDir() + u"\\VORDEX_K.DAT";
  CipherKeys_SetFile(keys.c_str());
  HANDLE printer = model.printer;

  vx::test::DescribeTestDevice(model.env->root().path(), vx::test::kTestDeviceFacts + std::string(facts));
  vx::test::RelvaneDevice device;
  vx::test::SsoDevice sso(device, kdc->ServiceKeytab());
  vx::test::ScriptAuthCapability(device, "Server", 0);
  RlvaConfiguration config{};
  std::strcpy(config.ssoService, "service");
  std::strcpy(config.ssoHost, "192.0.2.10");
  device.Script("ConfigurationCheck", {0, "", std::string(reinterpret_cast<const char*>(&config), sizeof config), 0});
  ASSERT_TRUE(vx::test::SetInstallationCommunity(ctx->vendorKeyName));

  DevOption opt{};
  ASSERT_EQ(PrnDev_GetDevOption(printer, &opt, nullptr), kPrnDevOk);
  ASSERT_TRUE(vx::test::SelectOption(opt, "DevUserAuthentication", "DevUserAuthentic_GeneralSV"));
  ASSERT_TRUE(vx::test::SelectOption(opt, "DevSingleSignOn", "DevSSO_Ena"));
  ASSERT_TRUE(vx::test::SelectOption(opt, "OpMachine", machine));
  AcquireFromTestDevice(opt);
  ASSERT_EQ(PrnDev_SetDevOption(printer, &opt), kPrnDevOk);
  const std::vector<BYTE> dm = EditedDevmode(name, [](OEMDEV* o) {
    o->nSingleSignOn = 1;
    o->bUserAuthOn = 1;
    o->nUserType = 1;
  });
  ASSERT_FALSE(dm.empty());
  ASSERT_NO_FATAL_FAILURE(SetPrinterDefaults(name, dm));

  const vx::test::ScriptedRun run =
      vx::test::RunScripted(u"\"" + vx::WindowsPath(VXPRINT_EXE) + u"\" --printer \"" + name + u"\" \"" +
                                vx::FromUtf8(Doc("vector.pdf")) + u"\"",
                            "", dir.string());
  EXPECT_TRUE(run.started);
  EXPECT_TRUE(vx::tools::WaitForPrinterQueue(name, 200, 50));
  const std::vector<uint8_t> bytes = std::filesystem::exists(out) ? vx::test::ReadJobAsPrinter(out) : std::vector<uint8_t>{};
  const std::string job(bytes.begin(), bytes.end());
  std::string trail;
  for (const auto& r : device.Requests()) trail += r.op + " ";
  ASSERT_FALSE(job.empty()) << trail << run.record;
  EXPECT_EQ(sso.TokensAccepted(), 1) << trail << kdc->Log();
  EXPECT_EQ(sso.LastClient(), "alice@VX.TEST");
  EXPECT_EQ(kdc->TicketRequestsFor("service/192.0.2.10@VX.TEST"), 1);

  // The header carries the context id and the token the device checks.
  const size_t idAt = job.find("@PJL SET KRBCONTEXTID=");
  const size_t micAt = job.find("@PJL SET KRBMICTOKEN=\"");
  ASSERT_NE(idAt, std::string::npos) << job.substr(0, 2000);
  ASSERT_NE(micAt, std::string::npos);
  EXPECT_NE(job.find("@PJL SET KRBCONTEXTDELETE=ON"), std::string::npos);
  const int32_t id = std::atoi(job.c_str() + idAt + 22);
  const size_t from = micAt + 22;
  const std::string mic = vx::test::FromBase64(job.substr(from, job.find('"', from) - from));
  ASSERT_EQ(mic.size(), 37u);
  EXPECT_TRUE(sso.VerifyMic(id, reinterpret_cast<const unsigned char*>(mic.data()), mic.size()))
      << job.substr(idAt, job.find('\n', micAt) - idAt);

  // Nothing of the exchange is left in the user's store.
  WCHAR path[kPrinterUserKeyChars];
  ASSERT_TRUE(Cmn_BuildPrinterUserKey(printer, ctx->vendorKeyName, path, kPrinterUserKeyChars));
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (std::u16string(path) + u"\\Authentication").c_str(), 0, KEY_READ, &key),
            ERROR_SUCCESS);
  for (const char16_t* value : {u"MICToken", u"SecurityContexId"})
    EXPECT_NE(RegQueryValueExW(key, value, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS)
        << vx::ToUtf8(value);
  RegCloseKey(key);
  CipherKeys_SetFile(nullptr);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

TEST(SignOnPrint, SignOnTokenTravelsInTheJobAndLeavesNothingBehind) { PrintWithSignOn("OpMachine1", ""); }

// The same through the device module's cache: the sign-on texts come with
// the cached configuration.
TEST(SignOnPrint, CachedConversationCarriesTheTokenToo) {
  PrintWithSignOn("OpMachine2",
                  "renewal Option 1\nrenewal Equipment 2\nrenewal InputTray 3\nrenewal AuthSetting 4\n"
                  "relvane-conf 1 443\nauth-capability 2 1 1 0\nencryption 1 1\n");
}

}  // namespace
