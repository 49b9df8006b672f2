// Printer device contexts: documents and pages through the spooler, and the
// DDI calls each family of GDI drawing calls reaches the graphics module as.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rec_printer.h"
#include "temp_sysroot.h"
#include "vx/gdi_fonts.h"
#include "vx/paths.h"
#include "vx/reset_dc.h"
#include "windows.h"
#include "winspool.h"

namespace {

// Gives each test a printer named Rec in a temporary system root. The recording graphics module
// writes one line per DDI call to log_, and the finished job arrives in port_. The module is
// steered by environment variables, which belong to the whole process: a test sets them before it
// opens the DC they are meant for.
class PrinterDcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_ = root_.path() + "/ddi.log";
    port_ = root_.path() + "/port.prn";
    setenv("VXRECGFX_LOG", log_.c_str(), 1);
    // Without this a value from the surrounding environment would change which drawing calls the
    // module takes itself.
    unsetenv("VXRECGFX_HOOKS");
    ASSERT_TRUE(vx::test::AddRecordingPrinter(root_.path(), u"Rec", port_));
  }
  // Clears the switches here as well as in the tests, because a failed ASSERT leaves a test early
  // and its own unsetenv is then skipped.
  void TearDown() override {
    unsetenv("VXRECGFX_LOG");
    unsetenv("VXRECGFX_HOOKS");
    unsetenv("VXRECGFX_BANDS");
    unsetenv("VXRECGFX_EVENTS");
    unsetenv("VXRECGFX_FAIL_ENDDOC");
  }
  HDC Open() {
    HDC dc = CreateDCW(nullptr, u"Rec", nullptr, nullptr);
    // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and cannot be used
    // in a function that returns one. A caller can therefore get a null DC back.
    EXPECT_NE(dc, nullptr) << GetLastError();
    return dc;
  }
  // Draws one page with `draw` and answers the module's lines for that page.
  std::vector<std::string> Page(const std::function<void(HDC)>& draw) {
    HDC dc = Open();
    DOCINFOW di{sizeof(DOCINFOW), u"page", nullptr, nullptr, 0};
    EXPECT_GT(StartDocW(dc, &di), 0);
    EXPECT_GT(StartPage(dc), 0);
    // Throws away what opening the DC, the document and the page logged, so the answer starts with
    // the drawing. This counts on the module making the file anew for its next line.
    std::remove(log_.c_str());
    draw(dc);
    // Read before EndDoc, so the calls that finish the page and the document are left out. Drawing
    // that is held back until the page ends would not show here either.
    auto lines = vx::test::ReadLines(log_);
    EXPECT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    return lines;
  }
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    // Keeps the first word of a line. A line without a space comes through whole, as find then
    // gives npos and substr takes everything.
    for (auto& l : vx::test::ReadLines(log_)) out.push_back(l.substr(0, l.find(' ')));
    return out;
  }
  vx::test::TempSysRoot root_;
  std::string log_, port_;
};

// Makes one text of the lines, so that a test can look for several pieces in order or print the
// whole log when it fails.
std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (auto& l : lines) s += l + "\n";
  return s;
}

TEST_F(PrinterDcTest, DocumentRunsInGdiOrderAndReachesThePort) {
  HDC dc = Open();
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 300);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 2480);  // A4 at 300 dpi
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 50);
  // The margin of 50 is taken off on both sides: 2480 - 100 = 2380. This is the 2380 seen as the
  // right edge of the page clip in the drawing tests.
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 2480 - 100);
  EXPECT_EQ(GetDeviceCaps(dc, SHADEBLENDCAPS) & SB_GRAD_TRI, SB_GRAD_TRI);
  EXPECT_EQ(StartPage(dc), SP_ERROR);  // no document yet
  DOCINFOW di{sizeof(DOCINFOW), u"Report", nullptr, nullptr, 0};
  int job = StartDocW(dc, &di);
  EXPECT_GT(job, 0);
  EXPECT_EQ(StartDocW(dc, &di), SP_ERROR);  // one document at a time
  // Two blank pages, so that the order below shows what is repeated per page and what happens once
  // per document.
  for (int i = 0; i < 2; ++i) {
    EXPECT_GT(StartPage(dc), 0);
    EXPECT_GT(EndPage(dc), 0);
  }
  EXPECT_GT(EndDoc(dc), 0);
  EXPECT_TRUE(DeleteDC(dc));
  // The refused StartPage and the second StartDocW leave no line here: both are turned away before
  // the module is called. The surface, the device and the driver are closed in the reverse order
  // of their opening.
  std::vector<std::string> want{"DrvEnableDriver", "DrvEnablePDEV", "DrvCompletePDEV", "DrvEnableSurface",
                                "DrvStartDoc",     "DrvStartPage",  "DrvSendPage",     "DrvStartPage",
                                "DrvSendPage",     "DrvEndDoc",     "DrvDisableSurface", "DrvDisablePDEV",
                                "DrvDisableDriver"};
  EXPECT_EQ(Names(), want);
  // The spooler sends the job to the port on its own time, so the port file must not be read
  // before the printer is idle.
  ASSERT_TRUE(vx::test::WaitPrinterIdle(u"Rec"));
  std::vector<std::string> port{"VXREC-JOB Report", "PAGE 1 calls=0", "PAGE 2 calls=0", "END"};
  EXPECT_EQ(vx::test::ReadLines(port_), port);
}

// The driver's interface module hears of every step of the DC's life, in
// Windows' order, may draw on the page at its end and may refuse a document.
TEST_F(PrinterDcTest, DocumentEventsRunAroundTheModulesCalls) {
  setenv("VXRECGFX_EVENTS", "draw", 1);
  HDC dc = Open();
  DOCINFOW di{sizeof(DOCINFOW), u"Events", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &di), 0);
  ASSERT_GT(StartPage(dc), 0);
  ASSERT_GT(EndPage(dc), 0);
  // Asking about an escape is enough to reach the module: it accounts for the DocEvent 11 and
  // DrvEscape pair between the end of the page and the end of the document.
  DWORD echo = 0x7E00;
  ExtEscape(dc, QUERYESCSUPPORT, 4, reinterpret_cast<LPCSTR>(&echo), 0, nullptr);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  std::vector<std::string> got;
  // Picks out the events and the calls whose order matters, and cuts off their arguments.
  // "DocEvent " is nine characters long, so searching for a space from position 9 keeps the
  // event's number, while other lines end at their first space.
  for (auto& l : vx::test::ReadLines(log_))
    if (l.rfind("DocEvent", 0) == 0 || l.rfind("DrvEnablePDEV", 0) == 0 || l.rfind("DrvStartDoc", 0) == 0 ||
        l.rfind("DrvStartPage", 0) == 0 || l.rfind("DrvSendPage", 0) == 0 || l.rfind("DrvEndDoc", 0) == 0 ||
        l.rfind("DrvEscape", 0) == 0 || l.rfind("DrvFillPath", 0) == 0 || l.rfind("DrvStrokeAndFillPath", 0) == 0 ||
        l.rfind("DrvBitBlt", 0) == 0)
      got.push_back(l.substr(0, l.find(' ', l.rfind("DocEvent", 0) == 0 ? 9 : 0)));
  // The events come in pairs round the work: 1 and 2 round the opening of the device, 5 and 13
  // round the document's start, 8 and 12 round its end. The path call after event 7 is the drawing
  // that the interface module adds before the page is sent, and 10 arrives with DeleteDC.
  std::vector<std::string> want{"DocEvent 1",  "DrvEnablePDEV", "DocEvent 2",  "DocEvent 5",
                                "DrvStartDoc", "DocEvent 13",   "DocEvent 6",  "DrvStartPage",
                                "DocEvent 7",  "DrvStrokeAndFillPath", "DrvSendPage", "DocEvent 11",
                                "DrvEscape",   "DocEvent 8",    "DrvEndDoc",   "DocEvent 12", "DocEvent 10"};
  EXPECT_EQ(got, want) << Joined(vx::test::ReadLines(log_));

  // A refused document start leaves the module and the port untouched.
  setenv("VXRECGFX_EVENTS", "fail=5", 1);
  // Starts a fresh log, because the search below must not find the DrvStartDoc of the first
  // document.
  std::remove(log_.c_str());
  dc = Open();
  // Event 5 is the one that comes before DrvStartDoc, so failing it stops the document before the
  // module hears of it.
  EXPECT_EQ(StartDocW(dc, &di), SP_ERROR);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANCELLED));
  DeleteDC(dc);
  EXPECT_EQ(Joined(vx::test::ReadLines(log_)).find("DrvStartDoc"), std::string::npos);
}

// Between two pages the DC takes new settings: a device of them takes the
// old one's document over, the interface module hears of it before and
// after, and the DC answers the new device's capabilities.  Inside a page
// the settings stay.
TEST_F(PrinterDcTest, ResetBetweenPagesHandsTheDocumentToANewDevice) {
  setenv("VXRECGFX_EVENTS", "", 1);
  HDC dc = Open();
  ASSERT_NE(dc, nullptr);
  DOCINFOW di{sizeof(DOCINFOW), u"Reset", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &di), 0);
  ASSERT_GT(StartPage(dc), 0);
  // Just the paper size is marked in dmFields; the other members are zero and are not to be taken
  // as settings.
  DEVMODEW letter{};
  letter.dmSize = sizeof letter;
  letter.dmFields = DM_PAPERSIZE;
  letter.dmPaperSize = DMPAPER_LETTER;
  EXPECT_EQ(ResetDCW(dc, &letter), nullptr);  // not inside a page
  ASSERT_GT(EndPage(dc), 0);
  // Cleared between the end of the page and the reset, so that the list below holds the reset's
  // own calls and nothing else.
  std::remove(log_.c_str());
  // On success the same handle comes back, so the caller's DC stays valid although the device
  // behind it is a new one.
  EXPECT_EQ(ResetDCW(dc, &letter), dc);
  std::vector<std::string> got;
  for (auto& l : vx::test::ReadLines(log_)) got.push_back(l.substr(0, l.find(' ', l.rfind("DocEvent", 0) == 0 ? 9 : 0)));
  // The new device is enabled and completed while the old one still exists, as DrvResetPDEV needs
  // both to carry the document over. The old surface and device go after that, and the new surface
  // is made last.
  std::vector<std::string> want{"DocEvent 3",        "DrvEnablePDEV",  "DrvCompletePDEV", "DrvResetPDEV",
                                "DrvDisableSurface", "DrvDisablePDEV", "DrvEnableSurface", "DocEvent 4"};
  EXPECT_EQ(got, want) << Joined(vx::test::ReadLines(log_));
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 2550);  // Letter at 300 dpi
  ASSERT_GT(StartPage(dc), 0);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  ASSERT_TRUE(vx::test::WaitPrinterIdle(u"Rec"));
  // One job with two pages: the page before the reset and the page after it belong to the same
  // document.
  std::vector<std::string> port{"VXREC-JOB Reset", "PAGE 1 calls=0", "PAGE 2 calls=0", "END"};
  EXPECT_EQ(vx::test::ReadLines(port_), port);
}

TEST_F(PrinterDcTest, AbortedDocumentLeavesNothingOnThePort) {
  // Two ways to give up a document: AbortDoc, which cannot be repeated once it has worked, and
  // deleting the DC while the document is open. In the log, flags=1 on DrvEndDoc is what marks an
  // abort.
  for (bool viaDelete : {false, true}) {
    HDC dc = Open();
    DOCINFOW di{sizeof(DOCINFOW), u"Broken", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc, &di), 0);
    ASSERT_GT(StartPage(dc), 0);
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 10, 10);
    if (!viaDelete) {
      EXPECT_GT(AbortDoc(dc), 0);
      EXPECT_EQ(AbortDoc(dc), SP_ERROR);
    }
    DeleteDC(dc);  // a document still open is aborted
    auto lines = vx::test::ReadLines(log_);
    EXPECT_NE(Joined(lines).find("DrvEndDoc flags=1"), std::string::npos) << viaDelete;
  }
  // Waits until the spooler has settled, since an empty port file would mean nothing while a job
  // could still be on its way.
  ASSERT_TRUE(vx::test::WaitPrinterIdle(u"Rec"));
  EXPECT_TRUE(vx::test::ReadLines(port_).empty());
}

// A module that could not finish its document (its output did not reach the
// spooler) fails EndDoc, and the job is dropped rather than sent in part.
TEST_F(PrinterDcTest, DocumentTheModuleCannotFinishFailsAndLeavesNothing) {
  setenv("VXRECGFX_FAIL_ENDDOC", "1", 1);
  HDC dc = Open();
  DOCINFOW di{sizeof(DOCINFOW), u"Lost", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &di), 0);
  ASSERT_GT(StartPage(dc), 0);
  ASSERT_GT(EndPage(dc), 0);
  EXPECT_EQ(EndDoc(dc), SP_ERROR);
  // The error must tell that the print job was dropped, not just that some call failed.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
  EXPECT_EQ(EndDoc(dc), SP_ERROR);  // the document is over
  DeleteDC(dc);
  unsetenv("VXRECGFX_FAIL_ENDDOC");
  ASSERT_TRUE(vx::test::WaitPrinterIdle(u"Rec"));
  EXPECT_TRUE(vx::test::ReadLines(port_).empty());
}

// A printer DC that cannot be made says why, whatever the clean-up of what
// was made before did.
TEST_F(PrinterDcTest, FailedPrinterDcLeavesItsReason) {
  DEVMODEW huge{};
  // Claims 65535 bytes, far more than the structure has, so the settings must be refused instead
  // of being read past their end.
  huge.dmSize = 0xFFFF;
  // One row for each stage at which opening can fail. The row that drops the module has to stay
  // last: it deletes the driver's file and does not put it back, so a later row would fail for
  // that reason.
  const struct {
    const char* what;
    const char16_t* printer;
    const DEVMODEW* devmode;
    const char* events;
    bool dropModule;
  } cases[] = {
      {"no such printer", u"No Such Printer", nullptr, nullptr, false},
      {"no DEVMODE", u"Rec", &huge, nullptr, false},
      {"the interface module refuses", u"Rec", nullptr, "fail=1", false},
      {"the graphics module is gone", u"Rec", nullptr, nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.events) setenv("VXRECGFX_EVENTS", c.events, 1);
    if (c.dropModule) {
      HANDLE h = nullptr;
      ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Rec"), &h, nullptr));
      DWORD need = 0;
      // The first call passes no buffer and just learns the size; the second one fills it.
      // pDriverPath points into buf, so buf must live until the file has been unlinked.
      GetPrinterDriverW(h, nullptr, 2, nullptr, 0, &need);
      std::vector<BYTE> buf(need);
      ASSERT_TRUE(GetPrinterDriverW(h, nullptr, 2, buf.data(), need, &need));
      ClosePrinter(h);
      // The driver's path is in Windows form and has to be translated before unlink can use it.
      ASSERT_EQ(unlink(vx::LinuxPath(reinterpret_cast<DRIVER_INFO_2W*>(buf.data())->pDriverPath).c_str()), 0);
    }
    // With the last error cleared, a value other than zero below must come from CreateDCW itself
    // and not from the lookups above.
    SetLastError(0);
    EXPECT_EQ(CreateDCW(nullptr, c.printer, nullptr, c.devmode), nullptr);
    EXPECT_NE(GetLastError(), 0u);
    // Cleared in every round, or the refusal of one row would still be at work in the next.
    unsetenv("VXRECGFX_EVENTS");
  }
}

TEST_F(PrinterDcTest, EscapesReachTheModule) {
  HDC dc = Open();
  DWORD echo = 0x7E00, unknown = 0x7E01;
  // The query takes the number of an escape as its four bytes of input and answers 1 if the module
  // knows it, 0 if not.
  EXPECT_EQ(ExtEscape(dc, QUERYESCSUPPORT, 4, reinterpret_cast<LPCSTR>(&echo), 0, nullptr), 1);
  EXPECT_EQ(ExtEscape(dc, QUERYESCSUPPORT, 4, reinterpret_cast<LPCSTR>(&unknown), 0, nullptr), 0);
  char out[8] = {};
  // The module's echo is returned along with its length, 5. The buffer began as zeros, so the
  // copied text ends in a null and can be compared as a string.
  EXPECT_EQ(ExtEscape(dc, 0x7E00, 5, "hello", sizeof out, out), 5);
  EXPECT_STREQ(out, "hello");
  // A negative input length is answered with 0.
  EXPECT_EQ(ExtEscape(dc, 0x7E00, -1, "x", 0, nullptr), 0);
  DeleteDC(dc);
  EXPECT_EQ(CreateDCW(nullptr, u"No Such Printer", nullptr, nullptr), nullptr);
  DEVMODEW dm{};
  dm.dmSize = 0xFFFF;  // claims more than a DEVMODE holds
  EXPECT_EQ(CreateDCW(nullptr, u"Rec", nullptr, &dm), nullptr);
  dm.dmSize = sizeof(DEVMODEW);
  dm.dmFields = DM_PAPERSIZE;
  dm.dmPaperSize = DMPAPER_LETTER;
  HDC letter = CreateDCW(nullptr, u"Rec", nullptr, &dm);
  ASSERT_NE(letter, nullptr);
  EXPECT_EQ(GetDeviceCaps(letter, PHYSICALWIDTH), 2550);  // the DEVMODE reached the module
  DeleteDC(letter);
}

// Makes a DIB section for the blit and brush cases. The pixels at *bits belong to the bitmap and
// go when the caller deletes it. It returns whatever CreateDIBSection gives, so a failure comes
// back as null.
HBITMAP Dib(HDC ref, int w, int h, int bpp, void** bits) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = w;
  // A negative height makes the first row in memory the top one.
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = static_cast<WORD>(bpp);
  return CreateDIBSection(ref, &bi, DIB_RGB_COLORS, bits, nullptr, 0);
}

TEST_F(PrinterDcTest, DrawingCallFamiliesBecomeDdiCalls) {
  // One drawing and what the module must log for it. Every case gets a page and a DC of its own
  // through Page, so a pen, clip or transform set in one case cannot leak into another.
  struct Case {
    const char* name;
    std::function<void(HDC)> draw;
    std::vector<std::string> want;  // substrings of the recorded lines, in order
  };
  // Two rows of two 24-bit pixels, each row padded to 8 bytes.
  BYTE dib[16] = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0};
  BITMAPINFO bi{};
  // Here the height is positive, so the first row in memory is the bottom one of the picture.
  bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 2, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  std::vector<Case> cases = {
      {"line", [](HDC dc) { MoveToEx(dc, 10, 20, nullptr); LineTo(dc, 110, 20); },
       {"DrvLineTo (10,20)-(110,20) bounds=(10,20,111,21) clip=trivial brush=solid:000000 mix=0D0D"}},
      {"rectangle with pen", [](HDC dc) { Rectangle(dc, 10, 10, 100, 50); },
       {"DrvStrokeAndFillPath path=[M10,10 L100,10 L100,50 L10,50 Z] clip=trivial stroke=solid:000000 "
        "line=cosmetic:1 join=0 cap=0 fill=solid:FFFFFF"}},
      {"rectangle without pen", [](HDC dc) {
         // Without a pen the last column and row are not painted, so the box from (10,10) to
         // (100,50) arrives as (10,10,99,49). A plain box also goes out as a pattern blit and not
         // as a path.
         SelectObject(dc, GetStockObject(NULL_PEN));
         SelectObject(dc, GetStockObject(BLACK_BRUSH));
         Rectangle(dc, 10, 10, 100, 50);
       },
       {"DrvBitBlt trg=(10,10,99,49) src=none mask=none at=(0,0) rop4=F0F0 clip=trivial xlate=none brush=solid:000000"}},
      {"ellipse", [](HDC dc) { Ellipse(dc, 0, 0, 200, 100); },
       {"DrvStrokeAndFillPath path=[M200,50 C200,77.62 155.2,100 100,100 C", "Z] clip=rect(0,0,2380,3408)"}},
      {"winding polygon", [](HDC dc) {
         // The fill mode travels with the call as mode=winding. The clip in the line is the whole
         // printable area of 2380 by 3408.
         SetPolyFillMode(dc, WINDING);
         SelectObject(dc, GetStockObject(NULL_PEN));
         POINT pts[] = {{0, 0}, {50, 0}, {25, 40}};
         Polygon(dc, pts, 3);
       },
       {"DrvFillPath path=[M0,0 L50,0 L25,40 Z] curves=2 clip=rect(0,0,2380,3408) brush=solid:FFFFFF mix=0D0D mode=winding"}},
      {"red brush in the device palette", [](HDC dc) {
         // Solid colours are logged with red in the low byte, so pure red reads 0000FF.
         HBRUSH b = CreateSolidBrush(RGB(255, 0, 0));
         RECT r{0, 0, 10, 10};
         FillRect(dc, &r, b);
         DeleteObject(b);
       },
       {"DrvBitBlt trg=(0,0,10,10)", "brush=solid:0000FF"}},
      {"hatch brush realised by the module", [](HDC dc) {
         // The module is asked to prepare the brush before the blit that uses it, and the order of
         // the wanted pieces holds it to that. HS_FDIAGONAL has the value 2, hence hatch=2.
         HBRUSH b = CreateHatchBrush(HS_FDIAGONAL, RGB(0, 0, 255));
         RECT r{0, 0, 40, 40};
         FillRect(dc, &r, b);
         DeleteObject(b);
       },
       {"DrvRealizeBrush hatch=2 pattern=bitmap:1bpp:8x8", "DrvBitBlt trg=(0,0,40,40)", "brush=hatch:2:"}},
      {"pattern brush", [](HDC dc) {
         // Nothing is written to the pattern's pixels: the case is about the size and depth that
         // reach the module, not the content.
         void* bits = nullptr;
         HBITMAP bm = Dib(dc, 8, 8, 24, &bits);
         HBRUSH b = CreatePatternBrush(bm);
         SelectObject(dc, b);
         PatBlt(dc, 0, 0, 16, 16, PATCOPY);
         DeleteObject(b);
         DeleteObject(bm);
       },
       {"DrvRealizeBrush hatch=6 pattern=bitmap:24bpp:8x8", "brush=pattern:8x8:"}},
      {"dashed wide pen", [](HDC dc) {
         LOGBRUSH lb{BS_SOLID, RGB(0, 128, 0), 0};
         // A geometric pen's dashes grow with its width: at width 6 the logged 36 and 12 are a
         // dash of six widths and a gap of two.
         HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_DASH | PS_ENDCAP_FLAT | PS_JOIN_MITER, 6, &lb, 0, nullptr);
         SelectObject(dc, pen);
         POINT pts[] = {{10, 10}, {100, 10}, {100, 100}};
         Polyline(dc, pts, 3);
         // The stock pen goes back in before the DC's own pen is deleted.
         SelectObject(dc, GetStockObject(BLACK_PEN));
         DeleteObject(pen);
       },
       {"DrvStrokePath path=[M10,10 L100,10 L100,100] clip=trivial brush=solid:008000 line=geometric:6 join=2 cap=2 "
        "style=36,12"}},
      {"two-rectangle clip", [](HDC dc) {
         // The two squares lie apart, so their union cannot be one rectangle and must be handed
         // over as a list. The line at y = 10 is long enough to meet both.
         HRGN a = CreateRectRgn(0, 0, 50, 50), b = CreateRectRgn(100, 0, 150, 50);
         CombineRgn(a, a, b, RGN_OR);
         SelectClipRgn(dc, a);
         MoveToEx(dc, 0, 10, nullptr);
         LineTo(dc, 200, 10);
         DeleteObject(a);
         DeleteObject(b);
       },
       {"clip=complex[(0,0,50,50) (100,0,150,50)]"}},
      {"one-rectangle clip", [](HDC dc) {
         // A clip of one rectangle stays a simple one. The bounds are those of the line itself, up
         // to x = 201, and are not trimmed to the clip.
         IntersectClipRect(dc, 0, 0, 50, 50);
         MoveToEx(dc, 0, 10, nullptr);
         LineTo(dc, 200, 10);
       },
       {"DrvLineTo (0,10)-(200,10) bounds=(0,10,201,11) clip=rect(0,0,50,50)"}},
      {"world transform", [](HDC dc) {
         SetGraphicsMode(dc, GM_ADVANCED);
         // x becomes 100 - y and y becomes x, so the level line from (0,0) to (50,0) turns into an
         // upright one from (100,0) to (100,50).
         XFORM xf{0, 1, -1, 0, 100, 0};  // a quarter turn
         SetWorldTransform(dc, &xf);
         MoveToEx(dc, 0, 0, nullptr);
         LineTo(dc, 50, 0);
       },
       {"DrvLineTo (100,0)-(100,50)"}},
      {"path bracket with a curve", [](HDC dc) {
         BeginPath(dc);
         MoveToEx(dc, 0, 0, nullptr);
         LineTo(dc, 30, 0);
         POINT c[] = {{40, 0}, {40, 10}, {30, 10}};
         // Takes three points and not four: the curve starts where LineTo left off, at (30,0),
         // which is why the logged path has no second M.
         PolyBezierTo(dc, c, 3);
         CloseFigure(dc);
         EndPath(dc);
         FillPath(dc);
       },
       {"DrvFillPath path=[M0,0 L30,0 C40,0 40,10 30,10 Z] curves=2"}},
      {"clip path", [](HDC dc) {
         BeginPath(dc);
         Ellipse(dc, 0, 0, 100, 100);
         EndPath(dc);
         SelectClipPath(dc, RGN_COPY);
         // PATINVERT is the raster operation 5A, and with no mask the same byte stands in both
         // halves of the rop4: 5A5A. SRCAND in a later case gives 8888 in the same way.
         PatBlt(dc, 0, 0, 100, 100, PATINVERT);
       },
       {"DrvBitBlt trg=(0,0,100,100)", "rop4=5A5A clip=complex["}},
      {"region paint", [](HDC dc) {
         HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(20, 20, 30, 30);
         CombineRgn(a, a, b, RGN_OR);
         HBRUSH br = CreateSolidBrush(RGB(0, 255, 0));
         // FillRgn uses the region as the shape to paint. It reaches the module as the clip of
         // DrvPaint, both as its rectangles and as their outlines.
         FillRgn(dc, a, br);
         DeleteObject(br);
         DeleteObject(a);
         DeleteObject(b);
       },
       {"DrvPaint clip=complex[(0,0,10,10) (20,20,30,30)] "
        "clippath=[M0,0 L10,0 L10,10 L0,10 Z M20,20 L30,20 L30,30 L20,30 Z] brush=solid:00FF00"}},
      {"text", [](HDC dc) {
         LOGFONTW lf{};
         lf.lfHeight = -50;
         std::u16string face = u"DejaVu Sans";
         // copy adds no terminator; the zeros that lf began with end the name.
         face.copy(lf.lfFaceName, face.size());
         HFONT f = CreateFontIndirectW(&lf);
         SelectObject(dc, f);
         SetBkMode(dc, TRANSPARENT);
         TextOutW(dc, 100, 200, u"Hello", 5);
         SelectObject(dc, GetStockObject(SYSTEM_FONT));
         DeleteObject(f);
       },
       {"DrvTextOut font=DejaVu Sans type=4 tt=", " glyphs=5 bits=5 text=\"Hello\" pos=", "@(100,", "opaque=none"}},
      {"glyph-index text with its own advances", [](HDC dc) {
         WCHAR glyphs[] = {43, 72};
         // The advances given by the caller decide where the second glyph goes: 10 + 40 = 50.
         // Glyph numbers cannot be turned back into characters here, so the logged text is empty.
         INT dx[] = {40, 40};
         ExtTextOutW(dc, 10, 10, ETO_GLYPH_INDEX, nullptr, glyphs, 2, dx);
       },
       {"DrvTextOut font=DejaVu Sans", "glyphs=2", "text=\"\" pos=43@(10,", "72@(50,"}},
      {"CJK text", [](HDC dc) {
         LOGFONTW lf{};
         lf.lfHeight = -40;
         // No font is selected for this, and the wanted line names a fallback face: the one that
         // has these characters supplies the glyphs.
         ExtTextOutW(dc, 10, 100, 0, nullptr, u"漢字", 2, nullptr);
         (void)lf;
       },
       {"DrvTextOut font=Droid Sans Fallback", "glyphs=2 bits=2 text=\"漢字\""}},
      {"DIB stretched", [&](HDC dc) { StretchDIBits(dc, 0, 0, 20, 20, 0, 0, 2, 2, dib, &bi, DIB_RGB_COLORS, SRCCOPY); },
       {"DrvStretchBlt dst=(0,0,20,20) src=bitmap:24bpp:2x2 from=(0,0,2,2) mask=none mode=1 clip=trivial xlate=xlate:FF0000"}},
      {"DIB same size", [&](HDC dc) { StretchDIBits(dc, 5, 5, 2, 2, 0, 0, 2, 2, dib, &bi, DIB_RGB_COLORS, SRCCOPY); },
       {"DrvCopyBits dst=(5,5,7,7) src=bitmap:24bpp:2x2 at=(0,0)"}},
      {"memory DC blit with a raster op", [](HDC dc) {
         HDC mem = CreateCompatibleDC(nullptr);
         void* bits = nullptr;
         HBITMAP bm = Dib(mem, 4, 4, 32, &bits);
         SelectObject(mem, bm);
         BitBlt(dc, 0, 0, 4, 4, mem, 0, 0, SRCAND);
         // The DC goes before the bitmap, which is still selected into it.
         DeleteDC(mem);
         DeleteObject(bm);
       },
       {"DrvBitBlt trg=(0,0,4,4) src=bitmap:32bpp:4x4 mask=none at=(0,0) rop4=8888"}},
      {"parallelogram blit, drawn by the engine as a blit within its shape", [](HDC dc) {
         HDC mem = CreateCompatibleDC(nullptr);
         void* bits = nullptr;
         HBITMAP bm = Dib(mem, 4, 4, 32, &bits);
         SelectObject(mem, bm);
         // These are the corners for the source's top left, top right and bottom left. The fourth
         // follows from them as (40,20) + (0,20) - (20,0) = (20,40), so the diamond fits the 40x40
         // box that is copied under a clip of its shape.
         const POINT diamond[3] = {{20, 0}, {40, 20}, {0, 20}};
         PlgBlt(dc, diamond, mem, 0, 0, 4, 4, nullptr, 0, 0);
         DeleteDC(mem);
         DeleteObject(bm);
       },
       {"DrvCopyBits dst=(0,0,40,40) src=bitmap:24bpp:40x40 at=(0,0) clip=complex[(19,0,21,1)"}},
      {"gradient", [](HDC dc) {
         // The corner colours have 16 bits a channel, so the full red logged for the first corner
         // is FF00 and not FF.
         TRIVERTEX v[2] = {{0, 0, 0xFF00, 0, 0, 0}, {100, 50, 0, 0, 0xFF00, 0}};
         GRADIENT_RECT r{0, 1};
         GradientFill(dc, v, 2, &r, 1, GRADIENT_FILL_RECT_H);
       },
       {"DrvGradientFill mode=0 vertices=2 mesh=1 extents=(0,0,100,50) first=(0,0):FF0000000000 clip=trivial"}},
      {"alpha blend", [](HDC dc) {
         HDC mem = CreateCompatibleDC(nullptr);
         void* bits = nullptr;
         HBITMAP bm = Dib(mem, 4, 4, 32, &bits);
         SelectObject(mem, bm);
         // The constant alpha of 128 and the flag for alpha in the pixels must both arrive:
         // alpha=128 and format=1.
         BLENDFUNCTION bf{AC_SRC_OVER, 0, 128, AC_SRC_ALPHA};
         AlphaBlend(dc, 0, 0, 8, 8, mem, 0, 0, 4, 4, bf);
         DeleteDC(mem);
         DeleteObject(bm);
       },
       {"DrvAlphaBlend dst=(0,0,8,8) src=bitmap:32bpp:4x4 from=(0,0,4,4) alpha=128 format=1"}},
      {"Béziers", [](HDC dc) {
         POINT p[] = {{0, 0}, {10, 20}, {30, 20}, {40, 0}};
         PolyBezier(dc, p, 4);
       },
       {"DrvStrokePath path=[M0,0 C10,20 30,20 40,0]"}},
  };
  for (auto& c : cases) {
    std::string got = Joined(Page(c.draw));
    size_t at = 0;
    for (auto& w : c.want) {
      // The search goes on from the end of the last find, so the pieces must come in the order
      // listed. A piece that is missing leaves the position alone, and the ones after it are still
      // checked.
      size_t found = got.find(w, at);
      EXPECT_NE(found, std::string::npos) << c.name << ": wanted \"" << w << "\" in\n" << got;
      if (found != std::string::npos) at = found + w.size();
    }
  }
}

// A clip made from a path reaches the module as that path (CLIPOBJ_ppoGetPath)
// while the clip is exactly the path's inside and its even-odd inside is the
// same; otherwise as the outlines of the clip's rectangles.
// A font added over the caller's bytes is read from them, not a copy: they
// stay held while the DC keeps the font (past its removal) and are let go
// with the DC.  Bytes that are no font are not kept.
TEST_F(PrinterDcTest, SharedFontBytesLiveAsLongAsTheDcUsesThem) {
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  auto bytes = std::make_shared<std::vector<char>>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // If the font file is not there the vector is empty, and the test stops here with a clear cause.
  ASSERT_GT(bytes->size(), 1000u);
  // Kept for the log check at the end, as the test lets go of the bytes long before that.
  const size_t size = bytes->size();
  // Watches without owning: it tells when the last holder has let the bytes go, and does not keep
  // them alive itself.
  std::weak_ptr<std::vector<char>> watch = bytes;

  auto junk = std::make_shared<std::vector<char>>(100, 'x');
  std::weak_ptr<std::vector<char>> junkWatch = junk;
  // A failed add must not keep a reference, so the test's own reset below is enough to free the
  // junk.
  EXPECT_EQ(vx::gdi::AddFontMemoryShared(junk, junk->data(), junk->size(), u"Junk Face"), nullptr);
  junk.reset();
  EXPECT_TRUE(junkWatch.expired());

  HANDLE font = vx::gdi::AddFontMemoryShared(bytes, bytes->data(), size, u"Shared Face");
  ASSERT_NE(font, nullptr);
  // From here on the test holds no reference, so the bytes live on just because the font was
  // added.
  bytes.reset();
  EXPECT_FALSE(watch.expired());
  HDC dc = Open();
  DOCINFOW di{sizeof(DOCINFOW), u"page", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &di), 0);
  ASSERT_GT(StartPage(dc), 0);
  LOGFONTW lf{};
  lf.lfHeight = -50;
  std::u16string face = u"Shared Face";
  face.copy(lf.lfFaceName, face.size());
  HFONT f = CreateFontIndirectW(&lf);
  HGDIOBJ old = SelectObject(dc, f);
  SetBkMode(dc, TRANSPARENT);
  // Drawing is what makes the DC take up the font, so it has to happen before the font is removed.
  EXPECT_TRUE(TextOutW(dc, 100, 200, u"Hi", 2));
  EXPECT_TRUE(RemoveFontMemResourceEx(font));
  EXPECT_FALSE(watch.expired());  // the DC still holds the font it realized
  EXPECT_GT(EndPage(dc), 0);
  EXPECT_GT(EndDoc(dc), 0);
  SelectObject(dc, old);
  DeleteObject(f);
  const std::string log = Joined(vx::test::ReadLines(log_));
  // The number after tt= is the size of the whole font file, so the module was offered all the
  // bytes and not a part of them.
  EXPECT_NE(log.find("DrvTextOut font=Shared Face type=4 tt=" + std::to_string(size) + " glyphs=2"), std::string::npos)
      << log;
  DeleteDC(dc);
  EXPECT_TRUE(watch.expired());
}

TEST_F(PrinterDcTest, PathClipReachesTheModuleAsThePath) {
  // Both squares are traced in the same direction, so where they overlap, from (40,40) to (70,70),
  // the path winds round twice and does not cancel out.
  auto square = [](HDC dc, int x, int y, int size) {
    MoveToEx(dc, x, y, nullptr);
    LineTo(dc, x + size, y);
    LineTo(dc, x + size, y + size);
    LineTo(dc, x, y + size);
    CloseFigure(dc);
  };
  // The fill mode is set between the end of the path and its use as a clip, since the mode then in
  // force decides the inside. RGN_AND cuts the path with the clip the page already has.
  auto clipTo = [](HDC dc, int fill, const std::function<void()>& figures) {
    BeginPath(dc);
    figures();
    EndPath(dc);
    SetPolyFillMode(dc, fill);
    SelectClipPath(dc, RGN_AND);
  };
  const std::string triangle = "clippath=[M10,10 L90,10 L50,90 Z]";
  const std::string twoSquares = "clippath=[M10,10 L70,10 L70,70 L10,70 Z M40,40 L100,40 L100,100 L40,100 Z]";
  struct Case {
    const char* name;
    int fill;
    std::function<void(HDC)> extra;  // after the path clip
    std::string want;                // in the fill's line; empty: the clip's rectangles only
  };
  auto triangleFigure = [](HDC dc) {
    MoveToEx(dc, 10, 10, nullptr);
    LineTo(dc, 90, 10);
    LineTo(dc, 50, 90);
    CloseFigure(dc);
  };
  // The triangle spans x from 10 to 90. A rectangle clip up to 200 takes nothing away from it, so
  // the path survives; one up to 50 cuts it, and the path no longer describes the clip.
  const std::vector<Case> cases = {
      {"triangle", ALTERNATE, nullptr, triangle},
      {"triangle inside a larger rectangle clip", WINDING, [](HDC dc) { IntersectClipRect(dc, 0, 0, 200, 200); },
       triangle},
      {"triangle cut by a rectangle clip", ALTERNATE, [](HDC dc) { IntersectClipRect(dc, 0, 0, 50, 200); }, ""},
      {"overlapping squares, even-odd", ALTERNATE, nullptr, twoSquares},
      {"overlapping squares wound twice", WINDING, nullptr, ""},
  };
  for (const Case& c : cases) {
    // The figure is chosen by the case's name: one with "squares" in it draws the two squares, any
    // other the triangle. Renaming a case can change what it tests.
    const bool squares = std::string(c.name).find("squares") != std::string::npos;
    std::string got = Joined(Page([&](HDC dc) {
      clipTo(dc, c.fill, [&] {
        if (squares) {
          square(dc, 10, 10, 60);
          square(dc, 40, 40, 60);
        } else {
          triangleFigure(dc);
        }
      });
      if (c.extra) c.extra(dc);
      RECT r{0, 0, 150, 150};
      FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }));
    EXPECT_NE(got.find("clip=complex["), std::string::npos) << c.name << "\n" << got;
    if (!c.want.empty()) {
      EXPECT_NE(got.find(c.want), std::string::npos) << c.name << "\n" << got;
    } else {
      // The path as drawn must be absent, yet a clippath must still be there: the outlines of the
      // clip's rectangles take its place.
      EXPECT_EQ(got.find(triangle), std::string::npos) << c.name << "\n" << got;
      EXPECT_EQ(got.find(twoSquares), std::string::npos) << c.name << "\n" << got;
      EXPECT_NE(got.find("clippath=[M"), std::string::npos) << c.name << "\n" << got;
    }
  }
  // Restoring the state before the clip takes the path away again.
  std::string got = Joined(Page([&](HDC dc) {
    // Saved before the clip is set, so the restore has to bring back a state that knows no path.
    int saved = SaveDC(dc);
    clipTo(dc, ALTERNATE, [&] { triangleFigure(dc); });
    RestoreDC(dc, saved);
    RECT r{0, 0, 150, 150};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  }));
  EXPECT_EQ(got.find("clippath"), std::string::npos) << got;
}

// Marks drawn one after another under a clip each get the DC's clip as it
// is at that moment: kept (a mark that misses its rectangles is not drawn),
// changed to other rectangles of the same count, and brought back by
// RestoreDC.
TEST_F(PrinterDcTest, EachCallGetsTheClipOfItsMoment) {
  auto lines = Page([](HDC dc) {
    auto clipTo = [&](RECT a, RECT b) {
      HRGN r = CreateRectRgn(a.left, a.top, a.right, a.bottom), r2 = CreateRectRgn(b.left, b.top, b.right, b.bottom);
      CombineRgn(r, r, r2, RGN_OR);
      // SelectClipRgn works on a copy, so both regions can be freed straight away.
      SelectClipRgn(dc, r);
      DeleteObject(r);
      DeleteObject(r2);
    };
    clipTo({0, 0, 10, 10}, {20, 20, 30, 30});
    PatBlt(dc, 0, 0, 100, 100, PATINVERT);
    PatBlt(dc, 0, 0, 100, 100, PATINVERT);
    // Covers the rows from 30 to 39, while the lower rectangle ends before 30. So the seven calls
    // of this page leave six lines.
    PatBlt(dc, 0, 30, 100, 10, PATINVERT);   // below both rectangles: not drawn
    PatBlt(dc, 25, 25, 30, 30, PATINVERT);   // meets the lower one
    SaveDC(dc);
    // The same number of rectangles as before and the same first one, so a clip remembered by its
    // count or its start would wrongly be used again.
    clipTo({0, 0, 10, 10}, {40, 40, 50, 50});
    PatBlt(dc, 0, 0, 100, 100, PATINVERT);
    PatBlt(dc, 2, 2, 5, 5, PATINVERT);  // inside one rectangle: no clip
    // -1 goes back to the state saved last, without needing its number.
    RestoreDC(dc, -1);
    PatBlt(dc, 0, 0, 100, 100, PATINVERT);
  });
  std::vector<std::string> clips;
  // Keeps the line from its clip onwards, so the comparisons between entries also cover whatever
  // is logged after the clip.
  for (auto& l : lines)
    if (l.rfind("DrvBitBlt", 0) == 0) clips.push_back(l.substr(l.find("clip=")));
  const std::string first = "clip=complex[(0,0,10,10) (20,20,30,30)]", second = "clip=complex[(0,0,10,10) (40,40,50,50)]";
  // Stops here on a wrong count, because the checks below index the list up to 5.
  ASSERT_EQ(clips.size(), 6u) << Joined(lines);
  EXPECT_EQ(clips[0].rfind(first, 0), 0u) << clips[0];
  EXPECT_EQ(clips[1], clips[0]);
  EXPECT_EQ(clips[2], clips[0]);
  EXPECT_EQ(clips[3].rfind(second, 0), 0u) << clips[3];
  EXPECT_EQ(clips[4].rfind("clip=trivial", 0), 0u) << clips[4];
  EXPECT_EQ(clips[5], clips[0]);
}

TEST_F(PrinterDcTest, CallsOutsideTheClipDoNotReachTheModule) {
  auto lines = Page([](HDC dc) {
    IntersectClipRect(dc, 0, 0, 10, 10);
    MoveToEx(dc, 100, 100, nullptr);
    LineTo(dc, 200, 100);
    Rectangle(dc, 50, 50, 90, 90);
    TextOutW(dc, 300, 300, u"x", 1);
  });
  // The line, the rectangle and the text lie outside the 10x10 clip, so they are dropped without a
  // call that would have nothing to draw.
  EXPECT_TRUE(lines.empty()) << Joined(lines);
}

TEST_F(PrinterDcTest, BandedSurfaceGetsThePageOnceForEveryBand) {
  // Two bands of 1704 rows: a line crossing the boundary reaches both, in
  // band coordinates; a mark in the first band only reaches that one.
  setenv("VXRECGFX_BANDS", "2", 1);
  std::vector<std::string> lines;
  // Opens the document by hand and not through Page, which reads the log before the page is over:
  // on a banded surface the drawing comes out in EndPage.
  HDC dc = Open();
  DOCINFOW di{sizeof(DOCINFOW), u"bands", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &di), 0);
  ASSERT_GT(StartPage(dc), 0);
  std::remove(log_.c_str());
  MoveToEx(dc, 100, 1600, nullptr);
  LineTo(dc, 100, 1800);
  RECT r{10, 10, 20, 20};
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_TRUE(vx::test::ReadLines(log_).empty());  // nothing before the page ends
  ASSERT_GT(EndPage(dc), 0);
  lines = vx::test::ReadLines(log_);
  EndDoc(dc);
  DeleteDC(dc);
  unsetenv("VXRECGFX_BANDS");
  // In the second band y is counted from its top, so 1600 - 1704 = -104 and 1800 - 1704 = 96. The
  // clip is the size of one band both times, and an origin of (-1,-1) tells that no band is left.
  std::vector<std::string> want{"DrvStartBanding origin=(0,0)",
                                "DrvLineTo (100,1600)-(100,1800) bounds=(100,1600,101,1801) clip=rect(0,0,2380,1704)",
                                "DrvBitBlt trg=(10,10,20,20)",
                                "DrvNextBand origin=(0,1704)",
                                "DrvLineTo (100,-104)-(100,96) bounds=(100,-104,101,97) clip=rect(0,0,2380,1704)",
                                "DrvNextBand origin=(-1,-1)",
                                "DrvSendPage page=1"};
  ASSERT_GE(lines.size(), want.size()) << Joined(lines);
  size_t at = 0;
  std::string all = Joined(lines);
  for (auto& w : want) {
    // Found in order through the whole log, so a call replayed in the wrong band breaks the chain.
    size_t found = all.find(w, at);
    EXPECT_NE(found, std::string::npos) << "wanted " << w << " in\n" << all;
    if (found != std::string::npos) at = found + w.size();
  }
}

TEST_F(PrinterDcTest, UnhookedCallsFallBackToTheEngine) {
  // Only DrvBitBlt hooked: the engine draws paths and text itself and hands
  // the pixels over through DrvBitBlt with a mask of what it drew.
  setenv("VXRECGFX_HOOKS", "1", 1);
  auto lines = Page([](HDC dc) {
    Rectangle(dc, 10, 10, 60, 40);
    TextOutW(dc, 100, 100, u"Hi", 2);
    TRIVERTEX v[2] = {{0, 0, 0xFF00, 0, 0, 0}, {10, 10, 0, 0, 0xFF00, 0}};
    GRADIENT_RECT r{0, 1};
    GradientFill(dc, v, 2, &r, 1, GRADIENT_FILL_RECT_V);
  });
  std::string got = Joined(lines);
  // None of the calls that the module did not hook may show up, even though the page used all
  // three kinds of drawing.
  EXPECT_EQ(got.find("DrvStrokeAndFillPath"), std::string::npos);
  EXPECT_EQ(got.find("DrvTextOut"), std::string::npos);
  EXPECT_EQ(got.find("DrvGradientFill"), std::string::npos);
  // The rectangle's fill and its outline, the text, the gradient.
  ASSERT_EQ(lines.size(), 4u) << got;
  // The target measures 62 - 9 = 53 by 42 - 9 = 33, a little more than the 50 by 30 rectangle, and
  // source and mask are exactly as large as it.
  EXPECT_NE(lines[0].find("DrvBitBlt trg=(9,9,62,42) src=bitmap:24bpp:53x33 mask=bitmap:1bpp:53x33"), std::string::npos)
      << lines[0];
  for (auto& l : lines) {
    // In a rop4 one byte holds where the mask is set and the other where it is not: CC copies the
    // source, AA leaves the page as it is. So just the pixels the engine drew are changed.
    EXPECT_NE(l.find("rop4=AACC"), std::string::npos) << l;
    EXPECT_NE(l.find("mask=bitmap:1bpp"), std::string::npos) << l;
  }
  // Nothing hooked: the module sees the document and nothing else.
  setenv("VXRECGFX_HOOKS", "0", 1);
  // Page opens a new DC, which is what makes the changed hook setting take effect.
  lines = Page([](HDC dc) { Ellipse(dc, 0, 0, 10, 10); });
  EXPECT_TRUE(lines.empty()) << Joined(lines);
}

}  // namespace
