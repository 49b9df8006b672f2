// What the printer interface module adds to a job while it prints: the
// driver's job id and date, the print-start notification and the watermark
// drawn at the end of a page.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <string>

#include "rec_printer.h"
#include "sample_printer.h"
#include "temp_sysroot.h"
#include "text_blocks/text_block.h"
#include "job/job_id.h"
#include "marks/watermark.h"
#include "vx/paths.h"
#include "vx/sysroot.h"
#include "vx/text.h"
#include "windows.h"

namespace {

std::string Narrow(const WCHAR* w) { return vx::ToUtf8(vx::WView(w)); }

TEST(JobId, TimeStampDateAndRandomPart) {
  SYSTEMTIME t{};
  t.wYear = 2026;
  t.wMonth = 3;
  t.wDay = 3;
  t.wHour = 14;
  t.wMinute = 5;
  t.wSecond = 9;
  t.wMilliseconds = 123;
  WCHAR stamp[15];
  ASSERT_EQ(Udc_TimeStampText(t, stamp), 1);
  EXPECT_EQ(Narrow(stamp), "03030E0509007B");
  char date[9];
  Udc_JobDateText(t, date);
  EXPECT_STREQ(date, "20260303");

  // Without the network library the address part is the fixed prefix and
  // random digits; two ids of the same millisecond still differ.
  WCHAR a[27], b[27];
  ASSERT_EQ(Udc_MakeDriverJobId(a, 27), 1);
  ASSERT_EQ(Udc_MakeDriverJobId(b, 27), 1);
  const std::string ida = Narrow(a), idb = Narrow(b);
  ASSERT_EQ(ida.size(), 26u);
  EXPECT_EQ(ida.rfind("ACDE48", 0), 0u);
  for (char c : ida) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F')) << ida;
  EXPECT_NE(ida.substr(6, 6), idb.substr(6, 6));
  // A short buffer keeps what fits.
  WCHAR shortId[8];
  ASSERT_EQ(Udc_MakeDriverJobId(shortId, 8), 1);
  EXPECT_EQ(Narrow(shortId), "ACDE48" + std::string(1, static_cast<char>(shortId[6])));
}

// Each DC's job keeps its own id, and the listener is told that one.
TEST(JobId, ListenerIsToldTheJobsOwnId) {
  vx::test::SamplePrinters env;
  ASSERT_TRUE(env.installed());
  HANDLE printer = env.Add(u"Front Desk");
  ASSERT_NE(printer, nullptr);
  // The listener lies beside the module that notifies.
  HMODULE beside = LoadLibraryW(vx::WindowsPath(vx::test::SampleModuleDir() + "/VORDEX_U.DLL").c_str());
  ASSERT_NE(beside, nullptr);
  HINSTANCE before = Module_SetInstance(beside);
  HDC first = reinterpret_cast<HDC>(0x1001), second = reinterpret_cast<HDC>(0x1002);
  Udc_SendDriverJobId(printer, first);
  Udc_SendDriverJobId(printer, second);
  char one[27], two[27], last[27];
  ASSERT_TRUE(Udc_JobIdOf(first, one));
  ASSERT_TRUE(Udc_JobIdOf(second, two));
  Udc_LastDriverJobId(last);
  EXPECT_STRNE(one, two);
  EXPECT_STREQ(last, two);
  EXPECT_EQ(Udc_NotifyPrintStart(printer, first), 1);
  Udc_ForgetJobId(first);
  char gone[27];
  EXPECT_FALSE(Udc_JobIdOf(first, gone));
  EXPECT_EQ(Udc_NotifyPrintStart(printer, first), 0);  // no job of its own any more
  Module_SetInstance(before);
  FreeLibrary(beside);
  std::ifstream log(vx::SysRootDir() + "/jobid-listener.log");
  std::string line;
  ASSERT_TRUE(std::getline(log, line));
  EXPECT_EQ(line, std::string("Front Desk\t") + one);
  EXPECT_FALSE(std::getline(log, line));
}

class Watermark : public ::testing::Test {
 protected:
  void SetUp() override {
    log_ = root_.path() + "/ddi.log";
    setenv("VXRECGFX_LOG", log_.c_str(), 1);
    ASSERT_TRUE(vx::test::AddRecordingPrinter(root_.path(), u"Rec", root_.path() + "/port.prn"));
    dc_ = CreateDCW(nullptr, u"Rec", nullptr, nullptr);
    ASSERT_NE(dc_, nullptr);
    DOCINFOW di{sizeof(DOCINFOW), u"wm", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc_, &di), 0);
    ASSERT_GT(StartPage(dc_), 0);
    std::memset(&dev_, 0, sizeof dev_);
    dev_.bWmk = 1;
    dev_.nResoH = dev_.nResoV = 300;
    dev_.nColorMode = 2;
    WatermarkRecord& w = dev_.WmkInfo;
    const std::u16string text = u"DRAFT", face = u"Arial";
    std::copy(text.begin(), text.end(), w.szWmkStr);
    std::copy(face.begin(), face.end(), w.szFontName);
    w.nStyle = 1;
    w.wSize = 40;
    w.crColor = RGB(255, 0, 0);
    w.nAngle = 45;
    std::remove(log_.c_str());
  }
  void TearDown() override {
    if (dc_) {
      EndDoc(dc_);
      DeleteDC(dc_);
    }
    unsetenv("VXRECGFX_LOG");
  }
  int Count(const std::string& call) {
    int n = 0;
    for (auto& l : vx::test::ReadLines(log_)) n += l.rfind(call, 0) == 0;
    return n;
  }
  vx::test::TempSysRoot root_;
  std::string log_;
  HDC dc_ = nullptr;
  OEMDEV dev_;
};

TEST_F(Watermark, OneStampWithItsFrameAndTheClosingBlank) {
  dev_.WmkInfo.wFrame = 3;
  EXPECT_EQ(Udc_DrawWatermarkAtEndPage(dc_, nullptr, &dev_, 2400, 3300), 1);
  EXPECT_EQ(Count("DrvTextOut"), 2);    // the text and the closing blank
  EXPECT_GE(Count("DrvStrokePath"), 1);  // the rectangle frame
}

TEST_F(Watermark, RepeatedOverThePage) {
  dev_.WmkInfo.bMultiStamp = 1;
  dev_.WmkInfo.nAngle = 400;  // beyond a turn: drawn as 40 degrees
  EXPECT_EQ(Udc_DrawWatermarkAtEndPage(dc_, nullptr, &dev_, 2400, 3300), 1);
  EXPECT_GT(Count("DrvTextOut"), 4);
}

TEST_F(Watermark, FaceWithoutTrueTypeFontDrawsNothing) {
  const std::u16string face = u"No Such Face";
  std::fill(std::begin(dev_.WmkInfo.szFontName), std::end(dev_.WmkInfo.szFontName), 0);
  std::copy(face.begin(), face.end(), dev_.WmkInfo.szFontName);
  EXPECT_EQ(Udc_DrawWatermarkAtEndPage(dc_, nullptr, &dev_, 2400, 3300), 0);
  EXPECT_EQ(Count("DrvTextOut"), 0);
}

TEST(WatermarkColor, GreyForBlackAndWhiteJobs) {
  EXPECT_EQ(Udc_WatermarkColor(RGB(255, 0, 0), 1), RGB(76, 76, 76));
  EXPECT_EQ(Udc_WatermarkColor(0xFF0000FFu, 2), RGB(255, 0, 0));
  EXPECT_EQ(Udc_WatermarkColor(RGB(10, 20, 30), 1), RGB(18, 18, 18));
}

}  // namespace
