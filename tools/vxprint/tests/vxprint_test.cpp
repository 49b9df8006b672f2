// vxprint end to end: every sample document through GDI to the recording
// graphics module, page by page; hostile documents end with AbortDoc.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sched.h>
#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "mini_pdf.h"
#include "pdfprint.h"
#include "qmd/qmd_file.h"
#include "records/devmode.h"
#include "context/model_context.h"
#include "per_page/per_page_lists.h"
#include "print_runs.h"
#include "transfer/document/settings_doc.h"
#include "rec_printer.h"
#include "temp_sysroot.h"
#include "vx/paths.h"
#include "vx/text.h"
#include "windows.h"
#include "winspool.h"

namespace {

using vxprint_test::SetPrinterSettings;

// A PDF of `depth` nested forms, each drawing the next twice: a few hundred
// bytes asking for 2^depth small rectangles.
std::string NestedForms(int depth) {
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /XObject << /F 5 0 R >> >> "
      "/Contents 4 0 R >>",
  };
  const auto stream = vx::test::PdfStream;
  objects.push_back(stream("", "/F Do"));
  for (int i = 0; i < depth; ++i) {
    const bool leaf = i + 1 == depth;
    const std::string next = std::to_string(6 + i) + " 0 R";
    objects.push_back(stream("/Type /XObject /Subtype /Form /BBox [0 0 200 200]" +
                                 (leaf ? std::string() : " /Resources << /XObject << /F " + next + " >> >>"),
                             leaf ? "10 10 20 20 re f" : "/F Do /F Do"));
  }
  return vx::test::PdfOfObjects(objects);
}

// Occurrences of `what` in `text`.
int Occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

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
  // Starts the program in the background, its output to `log`.
  pid_t Start(const std::vector<std::string>& args, const std::string& log) {
    std::vector<std::string> all = {VXPRINT_EXE};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, 1);
      dup2(fd, 2);
      execv(argv[0], argv.data());
      _exit(127);
    }
    return pid;
  }
  // Waits for a started program: its exit code, or 128 and the signal that ended it.
  static int Finish(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  // Waits until `log` holds `text` (false after a minute, or when the program ended).
  static bool WaitFor(const std::string& log, const std::string& text, pid_t pid) {
    for (int i = 0; i < 1200; ++i) {
      if (FileText(log).find(text) != std::string::npos) return true;
      if (waitpid(pid, nullptr, WNOHANG) == pid) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // The jobs of the sample file printer, and the spool files of the root.
  static int QueuedJobs() {
    HANDLE h = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(u"VX-C4030 (file)"), &h, nullptr)) return -1;
    DWORD need = 0, count = 0;
    EnumJobsW(h, 0, 100, 1, nullptr, 0, &need, &count);
    std::vector<BYTE> buf(need ? need : 1);
    if (need) EnumJobsW(h, 0, 100, 1, buf.data(), need, &need, &count);
    ClosePrinter(h);
    return static_cast<int>(count);
  }
  static int SpoolFiles() {
    int n = 0;
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(vx::LinuxPath(u"C:\\Windows\\System32\\spool\\PRINTERS"), ec))
      n += e.path().extension() == ".SPL";
    return n;
  }
  // The file holds exactly one job, that of document `doc`.
  static void HoldsOnlyJobOf(const std::string& file, const std::string& doc) {
    const std::string text = FileText(file);
    EXPECT_EQ(Occurrences(text, "@PJL ENTER LANGUAGE"), 1) << file;
    EXPECT_EQ(Occurrences(text, "@PJL SET JOBNAME="), 1) << file;
    EXPECT_NE(text.find("@PJL SET JOBNAME=\"" + doc + "\""), std::string::npos) << file << " lacks the job of " << doc;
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

// A turned image reaches the module once, upright at the resolution its
// pixels need and stretched over its box, clipped to its parallelogram's
// path: not mapped pixel by pixel at device resolution.
TEST_F(VxPrint, TurnedImageArrivesStretchedUnderItsParallelogram) {
  std::string out;
  ASSERT_EQ(Run("--printer Rec " + Doc("images.pdf"), &out), 0) << out;
  EXPECT_EQ(Count("DrvCopyBits"), 0);
  int turned = 0;
  for (auto& l : Log()) {
    if (l.rfind("DrvStretchBlt", 0) != 0 || l.find("clip=complex[") == std::string::npos) continue;
    ++turned;
    int dw = 0, dh = 0, sw = 0, sh = 0, l0 = 0, t0 = 0;
    ASSERT_EQ(std::sscanf(l.c_str(), "DrvStretchBlt dst=(%d,%d,%d,%d) src=bitmap:24bpp:%dx%d", &l0, &t0, &dw, &dh, &sw, &sh),
              6)
        << l;
    dw -= l0;
    dh -= t0;
    // The 60 x 40 pixels of the image turned by 45 degrees over a box of
    // more device pixels: 8 pixels for each of its own.
    const std::string call = l.substr(0, 120);
    EXPECT_LT(sw, dw * 0.8) << call;
    EXPECT_EQ(sh, sw) << call;
    EXPECT_GE(sw, 60 * 8) << call;
    // The clip is the parallelogram: one figure of four corners.
    const size_t path = l.find("clippath=[");
    ASSERT_NE(path, std::string::npos) << call;
    const std::string clip = l.substr(path, l.find(']', path) - path);
    EXPECT_EQ(Occurrences(clip, "M"), 1) << clip;
    EXPECT_EQ(Occurrences(clip, " L"), 3) << clip;
    EXPECT_EQ(Occurrences(clip, " C"), 0) << clip;
  }
  EXPECT_EQ(turned, 1);
}

// An image under text outlines as a clip goes out as the rows the outlines
// let through, under the outlines' path.
TEST_F(VxPrint, ImageUnderAClipGoesOutAsThePartTheClipLetsThrough) {
  std::string out;
  ASSERT_EQ(Run("--printer Rec " + Doc("outlineclip.pdf"), &out), 0) << out;
  int images = 0;
  for (auto& l : Log()) {
    if (l.rfind("DrvStretchBlt", 0) != 0) continue;
    ++images;
    int w = 0, h = 0;
    const size_t src = l.find("src=bitmap:24bpp:");
    ASSERT_NE(src, std::string::npos) << l.substr(0, 160);
    ASSERT_EQ(std::sscanf(l.c_str() + src, "src=bitmap:24bpp:%dx%d", &w, &h), 2) << l.substr(0, 160);
    // 600 x 400 pixels over 330 points, of which the 110-point capitals
    // cover about a quarter.
    EXPECT_EQ(w, 600);
    EXPECT_GT(h, 80);
    EXPECT_LT(h, 160);
    EXPECT_NE(l.find("clippath=[M"), std::string::npos) << l.substr(0, 160);
  }
  EXPECT_EQ(images, 1);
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
  // Again: the driver and the printer are there, and the file holds the new
  // job only; asked for no picture and no check, the job is not read back.
  ASSERT_EQ(Run("--out " + file + " " + Doc("vector.pdf"), &out), 0) << out;
  EXPECT_EQ(out.find("installed driver"), std::string::npos) << out;
  EXPECT_NE(out.find("@PJL ENTER LANGUAGE=PCLXL"), std::string::npos) << out;
  EXPECT_EQ(out.find("read back"), std::string::npos) << out;
  EXPECT_EQ(std::filesystem::file_size(file), first);
  EXPECT_NE(out.find("job: " + std::to_string(first) + " bytes"), std::string::npos) << out;
  // One destination: a printer or a file.
  EXPECT_EQ(Run("--printer Rec --out " + file + " " + Doc("vector.pdf"), &out), 2);
  // The file printer named as a printer: its port would ask for the file.
  EXPECT_EQ(Run("--printer \"VX-C4030 (file)\" " + Doc("vector.pdf"), &out), 1) << out;
  EXPECT_NE(out.find("prints to the file port, which asks every job for the name of its file"), std::string::npos)
      << out;
  EXPECT_NE(out.find("use --out FILE"), std::string::npos) << out;
  EXPECT_EQ(std::filesystem::file_size(file), first);
}

// The check counts what the layout makes of the pages printed: a booklet's
// sheet sides (with its cover sheet), an N-up job's sheets, a poster's tiles.
TEST_F(VxPrint, CheckCountsTheSidesOfTheLayout) {
  const std::string file = root_.path() + "/job.prn";
  std::string out;
  ASSERT_EQ(Run("--out " + file + " " + Doc("vector.pdf"), &out), 0) << out;
  const struct {
    const char* layout;
    std::function<void(OEMDEV*)> edit;
    int sides;  // of mixed20.pdf's 20 pages
  } cases[] = {
      {"one page a side", [](OEMDEV*) {}, 20},
      {"booklet", [](OEMDEV* o) { o->nDuplex = 3; }, 10},
      {"2-up", [](OEMDEV* o) { o->bNup = 1, o->nNup = 1; }, 10},
      {"9-up", [](OEMDEV* o) { o->bNup = 1, o->nNup = 4; }, 3},
      {"2 x 2 poster", [](OEMDEV* o) { o->bNup = 1, o->nNup = 7; }, 80},
      // Covers the driver prints itself take a sheet of their own.
      {"booklet, blank front cover", [](OEMDEV* o) { o->nDuplex = 3, o->bFrontCover = 1, o->nFrontCoverMode = 1; }, 12},
      {"booklet, back cover printed on one side",
       [](OEMDEV* o) { o->nDuplex = 3, o->bBackCover = 1, o->nBackCoverMode = 2; }, 12},
      {"booklet, both covers printed on both sides",
       [](OEMDEV* o) {
         o->nDuplex = 3, o->bFrontCover = 1, o->nFrontCoverMode = 3, o->bBackCover = 1, o->nBackCoverMode = 3;
       },
       10},
      // Those of other jobs are the device's.
      {"two-sided, printed covers",
       [](OEMDEV* o) {
         o->nDuplex = 2, o->bFrontCover = 1, o->nFrontCoverMode = 2, o->bBackCover = 1, o->nBackCoverMode = 3;
       },
       20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    ASSERT_TRUE(SetPrinterSettings(u"VX-C4030 (file)", [&](OEMDEV* o) {
      o->bNup = 0, o->nNup = 0, o->nDuplex = 1, o->bFrontCover = 0, o->bBackCover = 0;
      c.edit(o);
    }));
    EXPECT_EQ(Run("--out " + file + " --check " + Doc("mixed20.pdf"), &out), 0) << out;
    EXPECT_NE(out.find(std::to_string(c.sides) + " pages read back from the job"), std::string::npos) << out;
  }
  // The VX-C5040's finisher makes the booklet: its pages come in order, one
  // a side.
  ASSERT_EQ(Run("--out " + file + " --model VX-C5040 " + Doc("vector.pdf"), &out), 0) << out;
  ASSERT_TRUE(SetPrinterSettings(u"VX-C5040 (file)", [](OEMDEV* o) {
    o->bNup = 0, o->nNup = 0, o->nDuplex = 3, o->bFrontCover = 0, o->bBackCover = 0;
  }));
  EXPECT_EQ(Run("--out " + file + " --model VX-C5040 --check " + Doc("mixed20.pdf"), &out), 0) << out;
  EXPECT_NE(out.find("20 pages read back from the job"), std::string::npos) << out;
}

// A settings file that turns on a per-page list of tab and inserted sheets,
// imported through the driver's settings import: the check counts the tab
// sheets the driver prints among the pages, by the model's tab paper mode
// (on VX-C4030 the graphics module prints a sheet for each tab entry, on
// VX-C5040 the interface module one for each tab text), and none for the
// sheets the device inserts.
TEST_F(VxPrint, CheckCountsTheTabSheetsOfAPerPageList) {
  const std::string file = root_.path() + "/job.prn", settings = root_.path() + "/settings.txt";
  std::string out;
  typedef int(WINAPI * TransferFn)(LPCSTR, LPCSTR);
  typedef LPCSTR(WINAPI * MessageFn)(int);
  const auto windows = [](const std::string& path) { return vx::ToUtf8(vx::WindowsPath(path)); };
  // On the model's own tab paper: page 3 on tab paper itself; a blank tab
  // sheet after page 5 with a text, one after page 8 without; a blank sheet
  // of plain paper (the device's, from its inserter) after page 10.
  const struct {
    const char* pages;
    int type, tab;
    const char* text;
  } entries[] = {{"3", 1, 1, "Intro"}, {"5", 0, 1, "Part 2"}, {"8", 0, 1, ""}, {"10", 0, 0, ""}};
  std::vector<std::array<std::string, 3>> edits = {
      {"OEMDEV", "CoverMFP.bUsePerPageSet", "1"}, {"OEMDEV", "CoverMFP.nPerPageList", "1"},
      {"InterSheet1", "ISPerPageNum", std::to_string(std::size(entries))}};
  for (size_t i = 0; i < std::size(entries); ++i) {
    const std::string at = "ISPerPage" + std::to_string(i + 1) + ".";
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"szPageNumber", "\"" + std::string(entries[i].pages) + "\""}, {"nPrintType", std::to_string(entries[i].type)},
             {"nPaperSource", "32767"}, {"nStaple", "255"}, {"nHolePunch", "255"},
             {"fgUseTabPaper", std::to_string(entries[i].tab)}, {"TabText.szText", "\"" + std::string(entries[i].text) + "\""},
             {"TabText.nOrient", "1"}, {"TabText.nPositionV", "1"}, {"TabText.nPositionH", "1"},
             {"TabText.szFontName", "\"DejaVu Sans\""}, {"TabText.dwSize", "16"}})
      edits.push_back({"InterSheet1", at + key, value});
  }
  const struct {
    const char* model;
    int sides;  // of mixed20.pdf's 20 pages
  } models[] = {{"VX-C4030", 22}, {"VX-C5040", 21}};
  for (const auto& [model, sides] : models) {
    SCOPED_TRACE(model);
    const std::string held = std::to_string(sides) + " pages read back from the job";
    const std::u16string printer = vx::FromUtf8(std::string(model) + " (file)");
    ASSERT_EQ(Run("--out " + file + " --model " + std::string(model) + " " + Doc("vector.pdf"), &out), 0) << out;
    if (printer == u"VX-C4030 (file)") {
      HMODULE u = LoadLibraryW(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\VORDEX_U.DLL");
      ASSERT_NE(u, nullptr);
      auto exportSettings =
          reinterpret_cast<TransferFn>(reinterpret_cast<void*>(GetProcAddress(u, "ZUDEROV_SettingExport")));
      auto importSettings =
          reinterpret_cast<TransferFn>(reinterpret_cast<void*>(GetProcAddress(u, "ZUDEROV_SettingImport")));
      auto message = reinterpret_cast<MessageFn>(reinterpret_cast<void*>(GetProcAddress(u, "ZUDEROV_GetErrorMsg")));
      ASSERT_TRUE(exportSettings && importSettings && message);
      ASSERT_EQ(exportSettings(vx::ToUtf8(printer).c_str(), windows(settings).c_str()), 0);
      const std::u16string path = vx::WindowsPath(settings);
      SettingsDoc* doc = SetDoc_Load(path.c_str());
      ASSERT_NE(doc, nullptr);
      for (const auto& e : edits)
        EXPECT_TRUE(
            SetDoc_SetRaw(doc, vx::FromUtf8(e[0]).c_str(), vx::FromUtf8(e[1]).c_str(), vx::FromUtf8(e[2]).c_str()))
            << e[1];
      ASSERT_TRUE(SetDoc_Save(doc, path.c_str()));
      SetDoc_Free(doc);
      const int imported = importSettings(vx::ToUtf8(printer).c_str(), windows(settings).c_str());
      ASSERT_EQ(imported, 0) << message(imported);
      FreeLibrary(u);
    } else {
      // The VX-C5040's own export does not import again (it holds cover and
      // page-number values its lists do not offer): the list imported above
      // is copied to it, and its settings name it.
      PerPageList* list = PerPageList_LoadCurrentUser(Ctx_DefaultVendorKeyName(), u"VX-C4030 (file)", u"VX-C Series", 1, 0);
      ASSERT_NE(list, nullptr);
      const DWORD count = list->count;  // a packed field: read by copy
      EXPECT_EQ(count, std::size(entries));
      EXPECT_TRUE(PerPageList_SaveCurrentUser(Ctx_DefaultVendorKeyName(), printer.c_str(), u"VX-C Series", 1, list));
      PerPageList_Free(list);
      ASSERT_TRUE(SetPrinterSettings(printer, [](OEMDEV* o) {
        o->CoverMFP.bUsePerPageSet = 1;
        o->CoverMFP.nPerPageList = 1;
      }));
    }

    ASSERT_EQ(Run("--out " + file + " --model " + std::string(model) + " --check " + Doc("mixed20.pdf"), &out), 0) << out;
    EXPECT_NE(out.find("@PJL SET PERPAGESET"), std::string::npos) << out;
    EXPECT_NE(out.find(held), std::string::npos) << out;
    // Two-sided, the entries name sides.
    ASSERT_TRUE(SetPrinterSettings(printer, [](OEMDEV* o) { o->nDuplex = 2; }));
    EXPECT_EQ(Run("--out " + file + " --model " + std::string(model) + " --check " + Doc("mixed20.pdf"), &out), 0) << out;
    EXPECT_NE(out.find(held), std::string::npos) << out;
    // A document that ends before the tab sheets has none.
    EXPECT_EQ(Run("--out " + file + " --model " + std::string(model) + " --check " + Doc("vector.pdf"), &out), 0) << out;
    EXPECT_NE(out.find("1 page read back from the job"), std::string::npos) << out;
  }
}

// A driver that lacks most of its files (as an incomplete installation
// leaves it) cannot open its printer, and the failure names a reason.
TEST_F(VxPrint, DriverWithoutItsFilesFailsWithAReason) {
  std::string out;
  ASSERT_EQ(Run("--out " + root_.path() + "/first.prn " + Doc("vector.pdf"), &out), 0) << out;
  WCHAR dir[MAX_PATH] = {};
  DWORD need = 0;
  ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(dir), sizeof dir, &need));
  const std::string folder = vx::LinuxPath(dir) + "/3";
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name != "VORDEX_X.DLL" && name != "VORDEX_C.DLL" && name != "VORDEX_D.QMD" && name != "VORDEX_K.DAT")
      std::filesystem::remove(e.path());
  }
  EXPECT_EQ(Run("--printer \"VX-C4030 (file)\" " + Doc("vector.pdf"), &out), 1) << out;
  EXPECT_NE(out.find("vxprint: cannot open printer \"VX-C4030 (file)\": "), std::string::npos) << out;
  EXPECT_NE(out.find(" is missing. Reinstall the driver."), std::string::npos) << out;
  EXPECT_EQ(out.find("(error 0)"), std::string::npos) << out;
}

// The output path is taken as this system takes it: through a folder that
// does not exist it is refused, and nothing is written anywhere else.
TEST_F(VxPrint, OutputThroughAMissingFolderIsRefused) {
  std::string out;
  EXPECT_EQ(Run("--out " + root_.path() + "/missing/../job.prn " + Doc("vector.pdf"), &out), 1) << out;
  EXPECT_NE(out.find("vxprint: cannot write the job to " + root_.path() + "/missing/../job.prn: "), std::string::npos)
      << out;
  EXPECT_FALSE(std::filesystem::exists(root_.path() + "/job.prn"));
  // Through a folder that exists, ".." is the folder's parent.
  std::filesystem::create_directories(root_.path() + "/here");
  ASSERT_EQ(Run("--out " + root_.path() + "/here/../job.prn " + Doc("vector.pdf"), &out), 0) << out;
  EXPECT_GT(std::filesystem::file_size(root_.path() + "/job.prn"), 0u);
}

// An existing output file is written in place, as the shell's redirection
// writes it: one the user may not write is refused and left as it was, not
// removed and made anew.  The run is the user's own: without the power to
// write any file (a root test drops it from the child's capability bound).
TEST_F(VxPrint, ReadOnlyOutputFileIsRefusedAndKept) {
  const std::string file = root_.path() + "/kept.prn", log = root_.path() + "/ro.log";
  std::ofstream(file) << "earlier job";
  ASSERT_EQ(chmod(file.c_str(), 0444), 0);
  struct stat before {};
  ASSERT_EQ(stat(file.c_str(), &before), 0);
  std::vector<std::string> args = {VXPRINT_EXE, "--out", file, Doc("vector.pdf")};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
      if (prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0 && geteuid() == 0) _exit(77);
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 1);
    dup2(fd, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  const int rc = Finish(pid);
  if (rc == 77) GTEST_SKIP() << "the capability bound cannot be lowered here";
  EXPECT_EQ(rc, 1) << FileText(log);
  EXPECT_NE(FileText(log).find("vxprint: cannot write the job to " + file + ": Permission denied"), std::string::npos)
      << FileText(log);
  struct stat after {};
  ASSERT_EQ(stat(file.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(FileText(file), "earlier job");
}

// A job that finds no room on the disk fails and leaves no empty file
// behind.  The disk is a full 4 KiB folder of the child's own mount
// namespace (where the test may make one).
TEST_F(VxPrint, FullDiskLeavesNoEmptyJobFile) {
  std::string out;
  ASSERT_EQ(Run("--out " + root_.path() + "/first.prn " + Doc("vector.pdf"), &out), 0) << out;
  const std::string small = root_.path() + "/small", job = small + "/job.prn", log = root_.path() + "/full.log",
                    filler_path = small + "/filler";
  std::filesystem::create_directories(small);
  std::vector<std::string> args = {VXPRINT_EXE, "--out", job, Doc("vector.pdf")};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    // Only system calls from here on: the parent's other threads may hold locks.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", small.c_str(), "tmpfs", 0, "size=4k") != 0)
      _exit(77);
    // The folder is full before the job comes.
    static char filler[4096];
    const int fill = open(filler_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fill < 0 || write(fill, filler, sizeof filler) != static_cast<ssize_t>(sizeof filler)) _exit(71);
    close(fill);
    const pid_t print = fork();
    if (print == 0) {
      const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, 1);
      dup2(fd, 2);
      execv(argv[0], argv.data());
      _exit(127);
    }
    int status = 0;
    if (print < 0 || waitpid(print, &status, 0) != print || !WIFEXITED(status)) _exit(70);
    struct stat st;
    // 1: the print failed and its file is gone; 2: it failed and the file stayed; 3: it did not fail.
    _exit(WEXITSTATUS(status) != 1 ? 3 : stat(job.c_str(), &st) == 0 ? 2 : 1);
  }
  const int result = Finish(pid);
  if (result == 77) GTEST_SKIP() << "no folder of limited size can be made here";
  EXPECT_EQ(result, 1) << FileText(log);
  EXPECT_NE(FileText(log).find("the job could not be delivered: cannot write "), std::string::npos) << FileText(log);
}

// Under a file-size limit a write past it fails as on a full disk: the run
// ends with a message naming the cause and exit code 1 (not killed by the
// limit's signal), and leaves no job file and nothing queued, whichever
// file reaches the limit first: the root's database, the spool file or the
// job file.
TEST_F(VxPrint, FileSizeLimitIsAnErrorNotASignal) {
  const std::string file = root_.path() + "/limited.prn", log = root_.path() + "/limited.log";
  std::string out;
  ASSERT_EQ(Run("--out " + file + " " + Doc("vector.pdf"), &out), 0) << out;
  std::filesystem::remove(file);
  for (const rlim_t kib : {10, 100, 200}) {
    SCOPED_TRACE(std::to_string(kib) + " KiB");
    std::vector<std::string> args = {VXPRINT_EXE, "--out", file, "--check", Doc("images.pdf")};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, 1);
      dup2(fd, 2);
      const struct rlimit limit {kib << 10, kib << 10};
      setrlimit(RLIMIT_FSIZE, &limit);
      execv(argv[0], argv.data());
      _exit(127);
    }
    EXPECT_EQ(Finish(pid), 1) << FileText(log);
    const std::string said = FileText(log);
    EXPECT_TRUE(said.find("File too large") != std::string::npos ||
                said.find("There is not enough space on the disk.") != std::string::npos ||
                said.find("Space to store the file waiting to be printed is not available") != std::string::npos)
        << said;
    EXPECT_FALSE(std::filesystem::exists(file)) << said;
    EXPECT_EQ(QueuedJobs(), 0);
    EXPECT_EQ(SpoolFiles(), 0);
  }
}

// A damaged database of the system root is said to be one, by its file,
// before anything is installed or printed (not as an error of the driver's
// installation).
TEST_F(VxPrint, DamagedSystemRootDatabaseIsNamed) {
  for (const auto how : {vx::test::TempSysRoot::Damage::kNotADatabase, vx::test::TempSysRoot::Damage::kDamagedPages}) {
    vx::test::TempSysRoot fresh;
    fresh.DamageDatabase(how);
    std::string out;
    EXPECT_EQ(Run("--out " + fresh.path() + "/job.prn " + Doc("vector.pdf"), &out), 1) << out;
    EXPECT_NE(out.find("vxprint: the system root cannot be used: " + fresh.path() + "/system.db is damaged"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("install"), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(fresh.path() + "/job.prn"));
  }
}

// Two prints at once on one root: each job reaches the file its run named,
// however the two interleave.
TEST_F(VxPrint, ConcurrentPrintsEachReachTheirOwnFile) {
  const std::string a = root_.path() + "/a.prn", b = root_.path() + "/b.prn";
  std::string out;
  // The first run installs the driver and the printer.
  ASSERT_EQ(Run("--out " + a + " " + Doc("vector.pdf"), &out), 0) << out;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    pid_t pa = Start({"--out", a, Doc("vector.pdf")}, root_.path() + "/a.log");
    pid_t pb = Start({"--out", b, Doc("latin.pdf")}, root_.path() + "/b.log");
    EXPECT_EQ(Finish(pa), 0) << FileText(root_.path() + "/a.log");
    EXPECT_EQ(Finish(pb), 0) << FileText(root_.path() + "/b.log");
    HoldsOnlyJobOf(a, "vector.pdf");
    HoldsOnlyJobOf(b, "latin.pdf");
    if (HasFailure()) break;
  }
  // One of two cannot be written: it fails, and its job lands nowhere else.
  std::filesystem::create_directories(root_.path() + "/folder");
  for (const std::string& bad : {root_.path() + "/folder", std::string("/dev/full")}) {
    SCOPED_TRACE(bad);
    pid_t pa = Start({"--out", bad, Doc("vector.pdf")}, root_.path() + "/a.log");
    pid_t pb = Start({"--out", b, Doc("latin.pdf")}, root_.path() + "/b.log");
    EXPECT_EQ(Finish(pa), 1);
    EXPECT_NE(FileText(root_.path() + "/a.log").find("the job could not be delivered: "), std::string::npos)
        << FileText(root_.path() + "/a.log");
    EXPECT_EQ(Finish(pb), 0) << FileText(root_.path() + "/b.log");
    HoldsOnlyJobOf(b, "latin.pdf");
    // The next run's file holds its own job only.
    ASSERT_EQ(Run("--out " + a + " " + Doc("vector.pdf"), &out), 0) << out;
    HoldsOnlyJobOf(a, "vector.pdf");
  }
  EXPECT_EQ(QueuedJobs(), 0);
  EXPECT_EQ(SpoolFiles(), 0);
}

// A print killed while it spools leaves nothing the next one waits for; one
// told to stop (by any signal that ends a program) cancels its job.  A
// broken pipe does not end the print: a write to it fails instead.
TEST_F(VxPrint, KilledOrStoppedPrintLeavesNoJob) {
  const std::string file = root_.path() + "/job.prn", log = root_.path() + "/run.log";
  std::string out;
  ASSERT_EQ(Run("--out " + file + " " + Doc("vector.pdf"), &out), 0) << out;
  struct Case {
    int signal;
    int exit_code;
    bool cancels;  // says so, and the file holds no job of it
  } cases[] = {{SIGKILL, 128 + SIGKILL, false}, {SIGTERM, 128 + SIGTERM, true}, {SIGINT, 128 + SIGINT, true},
               {SIGQUIT, 128 + SIGQUIT, true},  {SIGHUP, 128 + SIGHUP, true},    {SIGPIPE, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signal);
    std::remove(log.c_str());  // the last run's lines must not be taken for this one's
    pid_t pid = Start({"--out", file, Doc("mixed20.pdf")}, log);
    ASSERT_TRUE(WaitFor(log, "mixed20.pdf: page 1 of 20", pid)) << FileText(log);
    kill(pid, c.signal);
    EXPECT_EQ(Finish(pid), c.exit_code) << FileText(log);
    if (c.cancels) {
      EXPECT_NE(FileText(log).find("cancelled"), std::string::npos) << FileText(log);
    }
    if (c.exit_code == 0) {
      HoldsOnlyJobOf(file, "mixed20.pdf");
    }
    // Nothing of the stopped document is left for the spooler to send.
    EXPECT_EQ(QueuedJobs(), 0);
    EXPECT_EQ(SpoolFiles(), 0);
    ASSERT_EQ(Run("--out " + file + " " + Doc("vector.pdf"), &out), 0) << out;
    HoldsOnlyJobOf(file, "vector.pdf");
  }
}

// A signal once every page was sent: a job that had reached its file is
// said to be printed and stays there, and the run ends as it would have; a
// job cancelled before it got there is said to be cancelled, with the
// signal's exit code, and nothing of it is in the file.  Right after the
// last page either may happen, but what is said and what the file holds
// agree; once the run said the document was printed, it was.
TEST_F(VxPrint, SignalAfterTheLastPageKeepsWhatWasPrinted) {
  const std::string file = root_.path() + "/job.prn", log = root_.path() + "/run.log";
  std::string out;
  ASSERT_EQ(Run("--out " + file + " " + Doc("vector.pdf"), &out), 0) << out;
  struct Moment {
    const char* line;  // the signal comes once the run said this
    bool printed;      // the job has reached its file by then
  } moments[] = {{"mixed20.pdf: page 20 of 20", false}, {"mixed20.pdf: 20 pages printed", true}};
  for (const int sig : {SIGTERM, SIGINT, SIGQUIT, SIGHUP}) {
    for (const Moment& m : moments) {
      SCOPED_TRACE(std::to_string(sig) + " after \"" + m.line + "\"");
      std::remove(log.c_str());
      const pid_t pid = Start({"--out", file, "--check", Doc("mixed20.pdf")}, log);
      ASSERT_TRUE(WaitFor(log, m.line, pid)) << FileText(log);
      kill(pid, sig);
      const int rc = Finish(pid);
      const std::string said = FileText(log);
      // A signal while the job is read back ends the check: the job stays.
      const bool unchecked = said.find("the job was printed, but a signal stopped its check") != std::string::npos;
      if (m.printed) {
        EXPECT_TRUE(rc == 0 || unchecked) << said;
      }
      if (rc == 0) {
        HoldsOnlyJobOf(file, "mixed20.pdf");
        EXPECT_NE(said.find("20 pages read back from the job"), std::string::npos) << said;
        EXPECT_EQ(said.find("cancelled"), std::string::npos) << said;
      } else if (unchecked) {
        EXPECT_EQ(rc, 128 + sig) << said;
        HoldsOnlyJobOf(file, "mixed20.pdf");
        EXPECT_NE(said.find("20 pages printed"), std::string::npos) << said;
        EXPECT_EQ(said.find("read back from the job"), std::string::npos) << said;
      } else {
        EXPECT_EQ(rc, 128 + sig) << said;
        EXPECT_NE(said.find("vxprint: cancelled; the document being printed was not printed"), std::string::npos)
            << said;
        EXPECT_EQ(said.find("20 pages printed"), std::string::npos) << said;
        EXPECT_EQ(FileText(file).find("@PJL ENTER LANGUAGE"), std::string::npos);
      }
      EXPECT_EQ(QueuedJobs(), 0);
      EXPECT_EQ(SpoolFiles(), 0);
    }
  }
}

// A long job's check is ended by a signal soon after it comes, and the run
// says that the job was printed but not checked.
TEST_F(VxPrint, SignalDuringTheCheckEndsItSoon) {
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
  std::string kids;
  constexpr int kPages = 4000;
  for (int i = 0; i < kPages; ++i) {
    const int page = 3 + 2 * i;
    kids += std::to_string(page) + " 0 R ";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " + std::to_string(page + 1) +
                      " 0 R >>");
    objects.push_back(vx::test::PdfStream("", "0 0 1 rg 72 72 468 648 re f"));
  }
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kPages) + " >>";
  const std::string doc = root_.path() + "/long.pdf", file = root_.path() + "/job.prn", log = root_.path() + "/run.log";
  std::ofstream(doc, std::ios::binary) << vx::test::PdfOfObjects(objects);
  const pid_t pid = Start({"--out", file, "--check", doc}, log);
  ASSERT_TRUE(WaitFor(log, "4000 pages printed", pid)) << FileText(log);
  kill(pid, SIGTERM);
  const auto signalled = std::chrono::steady_clock::now();
  const int rc = Finish(pid);
  const auto took = std::chrono::steady_clock::now() - signalled;
  const std::string said = FileText(log);
  EXPECT_EQ(rc, 128 + SIGTERM) << said;
  EXPECT_NE(said.find("vxprint: long: the job was printed, but a signal stopped its check after "), std::string::npos)
      << said;
  EXPECT_EQ(said.find("read back from the job"), std::string::npos) << said;
  EXPECT_LT(took, std::chrono::seconds(2));
  EXPECT_EQ(Occurrences(FileText(file), "@PJL ENTER LANGUAGE"), 1);
}

// Two runs into one file: one started while another writes the file (by
// the same name or another) is refused before it writes anything, and the
// file keeps the first run's job whole.  Runs started together leave one
// whole job, of a run that succeeded; the other succeeded before or after
// it, or was refused.
TEST_F(VxPrint, RunIntoAFileAnotherRunWritesIsRefused) {
  const std::string file = root_.path() + "/one.prn", link = root_.path() + "/link.prn",
                    logA = root_.path() + "/a.log", logB = root_.path() + "/b.log";
  std::string out;
  ASSERT_EQ(Run("--out " + file + " " + Doc("vector.pdf"), &out), 0) << out;
  std::filesystem::create_symlink(file, link);
  for (const std::string& second : {file, link}) {
    SCOPED_TRACE(second);
    std::remove(logA.c_str());
    const pid_t first = Start({"--out", file, "--check", Doc("mixed20.pdf")}, logA);
    ASSERT_TRUE(WaitFor(logA, "mixed20.pdf: page 1 of 20", first)) << FileText(logA);
    EXPECT_EQ(Run("--out " + second + " --check " + Doc("latin.pdf"), &out), 1) << out;
    EXPECT_NE(out.find("vxprint: cannot write the job to " + second + ": another print is writing it"),
              std::string::npos)
        << out;
    EXPECT_EQ(Finish(first), 0) << FileText(logA);
    EXPECT_NE(FileText(logA).find("20 pages read back from the job"), std::string::npos) << FileText(logA);
    HoldsOnlyJobOf(file, "mixed20.pdf");
  }
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const pid_t a = Start({"--out", file, "--check", Doc("vector.pdf")}, logA);
    const pid_t b = Start({"--out", file, "--check", Doc("latin.pdf")}, logB);
    const int ra = Finish(a), rb = Finish(b);
    for (const auto& [rc, log] : {std::pair{ra, logA}, std::pair{rb, logB}}) {
      if (rc == 0) continue;
      EXPECT_EQ(rc, 1) << FileText(log);
      EXPECT_NE(FileText(log).find("another print is writing it"), std::string::npos) << FileText(log);
    }
    ASSERT_TRUE(ra == 0 || rb == 0);
    if (rb != 0) HoldsOnlyJobOf(file, "vector.pdf");
    if (ra != 0) HoldsOnlyJobOf(file, "latin.pdf");
    EXPECT_EQ(Occurrences(FileText(file), "@PJL ENTER LANGUAGE"), 1);
  }
  EXPECT_EQ(QueuedJobs(), 0);
  EXPECT_EQ(SpoolFiles(), 0);
}

// The jobs of several documents follow one another in the one file.
TEST_F(VxPrint, EveryDocumentsJobIsKept) {
  const std::string file = root_.path() + "/jobs.prn";
  std::string out;
  ASSERT_EQ(Run("--out " + file + " --check " + Doc("vector.pdf") + " " + Doc("latin.pdf"), &out), 0) << out;
  const std::string text = FileText(file);
  EXPECT_EQ(Occurrences(text, "@PJL ENTER LANGUAGE"), 2);
  EXPECT_LT(text.find("@PJL SET JOBNAME=\"vector.pdf\""), text.find("@PJL SET JOBNAME=\"latin.pdf\""));
  EXPECT_EQ(Occurrences(out, "1 page read back from the job"), 2) << out;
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

// A document's embedded fonts are given to the printer once for all its
// pages: every page's text uses the fonts the first page realized.
TEST_F(VxPrint, EmbeddedFontsServeEveryPageOfTheDocument) {
  std::string out;
  ASSERT_EQ(Run("--printer Rec " + Doc("titles.pdf"), &out), 0) << out;
  std::vector<std::set<std::string>> pages(1);
  for (auto& l : Log()) {
    if (l.rfind("DrvSendPage", 0) == 0) pages.emplace_back();
    if (l.rfind("DrvTextOut", 0) != 0) continue;
    const size_t at = l.rfind(" realized=");
    ASSERT_NE(at, std::string::npos) << l;
    pages.back().insert(l.substr(at));
  }
  pages.pop_back();  // after the last page
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_FALSE(pages[0].empty());
  for (size_t i = 1; i < pages.size(); ++i) EXPECT_EQ(pages[i], pages[0]) << "page " << i + 1;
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

// A document cut short is printed only when the library can still read it
// whole (here: cut in its cross-reference table, which it rebuilds); one
// whose pages or objects are lost fails and makes no job, not blank pages.
TEST_F(VxPrint, DocumentCutShortIsRefusedUnlessReadWhole) {
  const std::string file = root_.path() + "/cut.prn";
  auto cut = [&](const char* doc, size_t keep) {
    std::vector<uint8_t> bytes = vx::test::ReadFileBytes(Doc(doc));
    bytes.resize(std::min(bytes.size(), keep));
    const std::string path = root_.path() + "/cut-" + std::to_string(keep) + "-" + doc;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    return path;
  };
  const size_t latin = std::filesystem::file_size(Doc("latin.pdf"));
  const size_t mixed = std::filesystem::file_size(Doc("mixed20.pdf"));
  const std::string vector = FileText(Doc("vector.pdf"));
  ASSERT_NE(vector.rfind("xref"), std::string::npos);
  struct Case {
    std::string doc;
    bool prints;
  } cases[] = {
      {cut("latin.pdf", latin / 20), false},
      {cut("latin.pdf", latin / 2), false},
      {cut("mixed20.pdf", mixed / 2), false},
      {cut("vector.pdf", vector.rfind("xref") + 10), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doc);
    std::string out;
    std::filesystem::remove(file);
    EXPECT_EQ(Run("--out " + file + " --check " + c.doc, &out), c.prints ? 0 : 1) << out;
    if (c.prints) {
      EXPECT_NE(out.find("1 page read back from the job"), std::string::npos) << out;
    } else {
      EXPECT_NE(out.find("the document is damaged or cut short ("), std::string::npos) << out;
      EXPECT_NE(out.find("nothing was printed"), std::string::npos) << out;
      EXPECT_EQ(out.find("page printed"), std::string::npos) << out;
      EXPECT_EQ(out.find("pages printed"), std::string::npos) << out;
      EXPECT_TRUE(!std::filesystem::exists(file) || std::filesystem::file_size(file) == 0) << out;
    }
  }
  EXPECT_EQ(QueuedJobs(), 0);
}

// A document damaged where only a page's run reads it (a stream that does
// not decode, image data whose check fails, objects lost to the repair, a
// page object that cannot be parsed) is an error and makes no job: the
// library would go on with what it could read and print another page.
// The same documents whole print.
TEST_F(VxPrint, DocumentDamagedInsideAPageIsRefused) {
  const std::string file = root_.path() + "/damaged.prn";
  // `doc` with 4 KiB of zeros from `percent` of its length on.
  auto zeroed = [&](const char* doc, int percent) {
    std::vector<uint8_t> bytes = vx::test::ReadFileBytes(Doc(doc));
    const size_t at = bytes.size() * static_cast<size_t>(percent) / 100;
    std::fill(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(std::min(bytes.size(), at + 4096)),
              0);
    const std::string path = root_.path() + "/z" + std::to_string(percent) + "-" + doc;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    return path;
  };
  // Two pages, the second's object not a dictionary.
  const std::string unparsable = root_.path() + "/unparsable.pdf";
  std::ofstream(unparsable) << vx::test::PdfOfObjects(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 5 0 R >>", "#### )) <<",
       vx::test::PdfStream("", "0 0 1 rg 10 10 100 100 re f")});
  const std::string cases[] = {
      zeroed("latin.pdf", 30),    // the text's font program cut short
      zeroed("photo.pdf", 60),    // the photograph's data
      zeroed("images.pdf", 30),   // inside an image's data: only its check at the end says so
      zeroed("fonts4.pdf", 30),   // objects lost: the repaired document lacks a font's
      zeroed("mixed20.pdf", 30),  // the fifth page's image
      unparsable,
  };
  for (const std::string& doc : cases) {
    SCOPED_TRACE(doc);
    std::string out;
    std::filesystem::remove(file);
    EXPECT_EQ(Run("--out " + file + " --check " + doc, &out), 1) << out;
    EXPECT_NE(out.find("the document is damaged ("), std::string::npos) << out;
    EXPECT_NE(out.find("nothing was printed"), std::string::npos) << out;
    EXPECT_EQ(out.find("page printed"), std::string::npos) << out;
    EXPECT_EQ(out.find("pages printed"), std::string::npos) << out;
    EXPECT_TRUE(!std::filesystem::exists(file) || std::filesystem::file_size(file) == 0) << out;
  }
  EXPECT_EQ(QueuedJobs(), 0);
  for (const char* doc : {"latin.pdf", "photo.pdf", "images.pdf", "fonts4.pdf", "mixed20.pdf"}) {
    std::string out;
    EXPECT_EQ(Run("--out " + file + " --check " + Doc(doc), &out), 0) << out;
  }
}

// The job never goes over one of the documents, by whatever name the
// output names it: refused before anything is written, the document kept.
TEST_F(VxPrint, OutputThatIsADocumentIsRefused) {
  const std::string doc = root_.path() + "/doc.pdf";
  std::filesystem::copy_file(Doc("vector.pdf"), doc);
  std::filesystem::create_symlink(doc, root_.path() + "/link.pdf");
  std::filesystem::create_hard_link(doc, root_.path() + "/hard.pdf");
  const std::string before = FileText(doc);
  for (const std::string& output : {doc, root_.path() + "/./doc.pdf", root_.path() + "/link.pdf",
                                    root_.path() + "/hard.pdf"}) {
    SCOPED_TRACE(output);
    std::string out;
    EXPECT_EQ(Run("--out " + output + " " + Doc("latin.pdf") + " " + doc, &out), 1) << out;
    EXPECT_NE(out.find("vxprint: cannot write the job to " + output + ": it is the document " + doc), std::string::npos)
        << out;
    EXPECT_EQ(FileText(doc), before);
    EXPECT_EQ(out.find("installed driver"), std::string::npos) << "nothing done before the refusal\n" << out;
  }
}

// The printer writes the job through a Windows path, which reaches a file
// without regard to case and by Windows' name rules: the file judged,
// emptied and read back is the one the job really reaches, whatever name
// the output gives it.  A document by another name is refused before
// anything is written; another file is replaced by the job, never grown.
TEST_F(VxPrint, OutputIsTheFileItsWindowsNameReaches) {
  const std::string dir = root_.path() + "/work", doc = dir + "/doc.pdf";
  std::filesystem::create_directories(dir + "/sub");
  std::filesystem::copy_file(Doc("vector.pdf"), doc);
  std::filesystem::copy_file(Doc("latin.pdf"), dir + "/sub/doc.pdf");
  const std::string before = FileText(doc);
  auto listing = [&] {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) names.insert(e.path().string());
    return names;
  };
  std::string out;
  ASSERT_EQ(Run("--out " + dir + "/job.prn " + Doc("vector.pdf"), &out), 0) << out;
  const std::set<std::string> files = listing();
  struct Case {
    std::string output;  // as given on the command line
    std::string refusal;  // what the refusal says; empty when the job prints
    std::string reached;  // the file that then holds the job alone
  } cases[] = {
      {dir + "/DOC.PDF", "it is the document " + doc, ""},
      {dir + "/Doc.pdf", "it is the document " + doc, ""},
      {dir + "/doc.pdf.", "it is the document " + doc, ""},
      {dir + "/doc.pdf ", "it is the document " + doc, ""},
      {dir + "/sub\\..\\doc.pdf", "it is the document " + doc, ""},
      {dir + "/caf\xe9.prn", "the name is not UTF-8 text", ""},
      {dir + "/JOB.PRN", "", dir + "/job.prn"},
      {dir + "/sub\\doc.pdf", "", dir + "/sub/doc.pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    // A refusal is tried with the document on the command line; a print of one document.
    const int rc = Run("--out '" + c.output + "' --check " + Doc("latin.pdf") + (c.refusal.empty() ? "" : " " + doc), &out);
    EXPECT_TRUE(FileText(doc) == before) << "the document changed\n" << out;
    if (!c.refusal.empty()) {
      EXPECT_EQ(rc, 1) << out;
      EXPECT_NE(out.find("vxprint: cannot write the job to " + c.output + ": " + c.refusal), std::string::npos) << out;
      EXPECT_EQ(out.find("page printed"), std::string::npos) << out;
      EXPECT_EQ(listing(), files) << "nothing is written anywhere";
    } else {
      EXPECT_EQ(rc, 0) << out;
      EXPECT_NE(out.find("job: "), std::string::npos) << out;
      EXPECT_NE(out.find(" bytes in " + c.reached + "\n"), std::string::npos) << out;
      HoldsOnlyJobOf(c.reached, "latin.pdf");
      EXPECT_EQ(Occurrences(FileText(c.reached), "%PDF"), 0) << "the job replaced what was there";
      EXPECT_EQ(listing(), files) << "no file of another name was made";
    }
  }
}

// A model database cut short in the driver folder holds the last models'
// blocks only in part: the driver's reader refuses such a block, so a print
// of that model is an error that names the damaged database, not a job
// without the settings its lost part held.  A model whose block is whole
// still prints.
TEST_F(VxPrint, ModelDatabaseCutShortIsRefused) {
  const std::string file = root_.path() + "/cut.prn";
  std::string out;
  ASSERT_EQ(Run("--out " + file + " " + Doc("vector.pdf"), &out), 0) << out;
  const std::string database = vx::LinuxPath(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\VORDEX_D.QMD");
  ASSERT_TRUE(std::filesystem::exists(database)) << database;
  {
    // Cut inside the printed model's block (a file cut behind it still
    // serves that model).
    const std::vector<uint8_t> whole = vx::test::ReadFileBytes(database);
    QmdFile* f = Qmd_OpenImage(whole.data(), whole.size(), u"VX-C4030");
    ASSERT_NE(f, nullptr);
    const size_t cut = f->base + f->blockSize * 9 / 10;
    Qmd_Close(f);
    std::filesystem::resize_file(database, cut);
  }
  std::filesystem::remove(file);
  EXPECT_EQ(Run("--out " + file + " --check " + Doc("vector.pdf"), &out), 1) << out;
  EXPECT_NE(out.find("vxprint: the driver's model database " + database + " is damaged"), std::string::npos) << out;
  EXPECT_EQ(out.find("knows no model"), std::string::npos) << out;
  EXPECT_EQ(out.find("page printed"), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists(file));
  // Named as a printer, the same cause is said.
  EXPECT_EQ(Run("--printer \"VX-C4030 (file)\" " + Doc("vector.pdf"), &out), 1) << out;
  EXPECT_NE(out.find("vxprint: the driver's model database " + database + " is damaged"), std::string::npos) << out;
  EXPECT_EQ(out.find("cannot open printer"), std::string::npos) << out;
  ASSERT_EQ(Run("--out " + file + " --model VX-C3020 --check " + Doc("vector.pdf"), &out), 0) << out;
  EXPECT_NE(FileText(file).find("@PJL SET IMAGEGRAY="), std::string::npos);
}

// --model prints through a printer of that model, also in a root whose
// driver was installed for another; a model the driver does not know is
// an error, and nothing is added for it.
TEST_F(VxPrint, ModelNamedGetsItsOwnPrinter) {
  const std::string file = root_.path() + "/m.prn";
  std::string out;
  ASSERT_EQ(Run("--out " + file + " " + Doc("vector.pdf"), &out), 0) << out;
  ASSERT_NE(out.find("(model VX-C4030)"), std::string::npos) << out;
  auto modelOf = [](const std::u16string& printer) {
    std::u16string name = printer;
    HANDLE h = nullptr;
    if (!OpenPrinterW(name.data(), &h, nullptr)) return std::u16string(u"(no printer)");
    char16_t id[64] = {};
    DWORD type = 0, need = 0;
    GetPrinterDataExW(h, u"PnPData", u"HardwareID", &type, reinterpret_cast<LPBYTE>(id), sizeof id - 2, &need);
    ClosePrinter(h);
    return std::u16string(id);
  };
  ASSERT_EQ(Run("--out " + file + " --model VX-C3020 --check " + Doc("vector.pdf"), &out), 0) << out;
  EXPECT_NE(out.find("added printer \"VX-C3020 (file)\""), std::string::npos) << out;
  EXPECT_EQ(modelOf(u"VX-C3020 (file)"), u"VX-C3020");
  EXPECT_EQ(modelOf(u"VX-C4030 (file)"), u"VX-C4030");
  // Each printer offers its own model's paper sources: the smaller model
  // lacks the larger one's fifth tray and large-capacity tray.
  auto bins = [](const char16_t* printer) {
    const int n = DeviceCapabilitiesW(printer, u"FILE:", DC_BINNAMES, nullptr, nullptr);
    std::vector<char16_t> names(static_cast<size_t>(std::max(n, 0)) * 24 + 1);
    DeviceCapabilitiesW(printer, u"FILE:", DC_BINNAMES, names.data(), nullptr);
    std::set<std::u16string> all;
    for (int i = 0; i < n; ++i) all.insert(std::u16string(vx::WView(names.data() + i * 24)).substr(0, 24));
    return all;
  };
  const std::set<std::u16string> small = bins(u"VX-C3020 (file)"), large = bins(u"VX-C4030 (file)");
  EXPECT_FALSE(small.empty());
  EXPECT_NE(small, large);
  EXPECT_TRUE(std::includes(large.begin(), large.end(), small.begin(), small.end()));

  for (const char* unknown : {"VX-NOPE", "VX-C30"}) {
    SCOPED_TRACE(unknown);
    EXPECT_EQ(Run("--out " + file + " --model " + unknown + " " + Doc("vector.pdf"), &out), 1) << out;
    EXPECT_NE(out.find(std::string("vxprint: the driver knows no model ") + unknown), std::string::npos) << out;
    EXPECT_EQ(modelOf(vx::FromUtf8(std::string(unknown) + " (file)")), u"(no printer)");
  }
  // Nor is a driver installed for it in a fresh root.
  vx::test::TempSysRoot fresh;
  EXPECT_EQ(Run("--out " + file + " --model VX-NOPE " + Doc("vector.pdf"), &out), 1) << out;
  EXPECT_EQ(out.find("installed driver"), std::string::npos) << out;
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
  EXPECT_NE(out.find("cannot read " + root_.path() + "/missing.pdf: No such file"), std::string::npos) << out;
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
  // A few kilobytes asking for a billion rectangles: the page stops at its bound.
  const std::string nested = NestedForms(30);
  r = vx::pdf::DrawPages(mem, nested.data(), nested.size(), 3);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "page 1: the page asks for more drawing work than a page may take");
  // Within the bound the same construction draws.
  const std::string shallow = NestedForms(8);
  r = vx::pdf::DrawPages(mem, shallow.data(), shallow.size(), 3);
  EXPECT_TRUE(r.ok) << r.error;
  DeleteDC(mem);
  DeleteObject(bm);
}

}  // namespace
