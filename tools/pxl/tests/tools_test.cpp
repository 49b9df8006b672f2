// pxldump and pxlrender as programs: output, files and exit codes.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "builder.h"
#include "render.h"
#include "samples.h"

namespace pxl {
namespace {

struct Outcome {
  int rc = -1;
  std::string out;
};

Outcome Exec(const std::string& cmd) {
  Outcome r;
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int st = pclose(p);
  r.rc = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

class PxlTools : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("pxl_tools_" + std::to_string(getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string p = (dir_ / name).string();
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return p;
  }
  std::filesystem::path dir_;
};

TEST_F(PxlTools, DumpListsAJobAndFailsOnABrokenOne) {
  std::string job = Write("rect.pxl", RectangleJob());
  Outcome ok = Exec(std::string(PXLDUMP_PROGRAM) + " " + job);
  EXPECT_EQ(ok.rc, 0);
  EXPECT_NE(ok.out.find("HEADER ) HP-PCL XL;2;1;\n"), std::string::npos);
  EXPECT_NE(ok.out.find("Rectangle BoundingBox=sint16_box(600,600,3000,2400)\n"), std::string::npos);
  std::vector<uint8_t> broken = RectangleJob();
  broken.resize(broken.size() / 2);
  Outcome bad = Exec(std::string(PXLDUMP_PROGRAM) + " " + Write("broken.pxl", broken));
  EXPECT_EQ(bad.rc, 1);
  EXPECT_NE(bad.out.find("error at "), std::string::npos) << bad.out;
  EXPECT_EQ(Exec(std::string(PXLDUMP_PROGRAM) + " " + (dir_ / "missing.pxl").string()).rc, 2);
  EXPECT_EQ(Exec(PXLDUMP_PROGRAM).rc, 2);
}

// The listing reaches its reader in pieces as it is made, never whole (a
// large job's listing is many times the job), and a reader that cannot
// take more stops it.
TEST_F(PxlTools, DumpHandsTheListingOnInPieces) {
  Builder b;
  b.JobStart().Session(600).Page();
  for (int i = 0; i < 200000; ++i) b.Attr(attr::PenWidth, UB(5)).Op(op::SetPenWidth);
  b.EndPage().JobEnd();
  std::string whole;
  ASSERT_EQ(Dump(b.bytes, whole), 0);
  ASSERT_GT(whole.size(), size_t(5) << 20);
  std::string joined;
  size_t pieces = 0, largest = 0;
  EXPECT_EQ(Dump(b.bytes, [&](std::string_view piece) {
              ++pieces, largest = std::max(largest, piece.size()), joined += piece;
              return true;
            }), 0);
  EXPECT_EQ(joined, whole);
  EXPECT_GT(pieces, 50u);
  EXPECT_LT(largest, size_t(1) << 17);
  pieces = 0;
  EXPECT_EQ(Dump(b.bytes, [&](std::string_view) { return ++pieces < 3; }), 1);
  EXPECT_EQ(pieces, 3u);
}

TEST_F(PxlTools, RenderWritesOnePicturePerPage) {
  std::string job = Write("mixed.pxl", MixedJob(2));
  std::string prefix = (dir_ / "page").string();
  Outcome r = Exec(std::string(PXLRENDER_PROGRAM) + " --dpi 50 " + job + " " + prefix);
  ASSERT_EQ(r.rc, 0) << r.out;
  Image p1, p2;
  ASSERT_TRUE(vx::gdi::ReadPng(prefix + "-1.png", p1));
  ASSERT_TRUE(vx::gdi::ReadPng(prefix + "-2.png", p2));
  EXPECT_FALSE(std::filesystem::exists(prefix + "-3.png"));
  EXPECT_EQ(p1.width, 425);
  EXPECT_EQ(p1.height, 550);
  // The default resolution is 75 dpi.
  ASSERT_EQ(Exec(std::string(PXLRENDER_PROGRAM) + " " + job + " " + prefix).rc, 0);
  ASSERT_TRUE(vx::gdi::ReadPng(prefix + "-1.png", p1));
  EXPECT_EQ(p1.width, 638);
  // Two renderings of one page compare as the same picture; two pages do not.
  EXPECT_EQ(SimilarityOfFiles(prefix + "-1.png", prefix + "-1.png"), 1.0);
  double pages = SimilarityOfFiles(prefix + "-1.png", prefix + "-2.png").value_or(-1);
  EXPECT_GT(pages, 0.9);
  EXPECT_LT(pages, 1.0);
  EXPECT_FALSE(SimilarityOfFiles(prefix + "-1.png", prefix + "-9.png"));
}

TEST_F(PxlTools, RenderReportsUnsupportedAndBrokenJobs) {
  std::vector<uint8_t> job = RectangleJob();
  // A VendorUnique operator before the first rectangle.
  const uint8_t colorSpace[] = {0xC0, 0x02, 0xF8, 0x03, 0x6A};
  auto at = std::search(job.begin(), job.end(), std::begin(colorSpace), std::end(colorSpace));
  ASSERT_NE(at, job.end());
  job.insert(at, static_cast<uint8_t>(0x46));
  std::string prefix = (dir_ / "p").string();
  Outcome r = Exec(std::string(PXLRENDER_PROGRAM) + " " + Write("vu.pxl", job) + " " + prefix);
  EXPECT_EQ(r.rc, 0);
  EXPECT_NE(r.out.find("not supported: VendorUnique is not rendered"), std::string::npos) << r.out;
  std::vector<uint8_t> broken = RectangleJob();
  broken.resize(broken.size() - 40);
  Outcome bad = Exec(std::string(PXLRENDER_PROGRAM) + " " + Write("b.pxl", broken) + " " + prefix);
  EXPECT_EQ(bad.rc, 1);
  EXPECT_NE(bad.out.find("error at "), std::string::npos) << bad.out;
  EXPECT_EQ(Exec(std::string(PXLRENDER_PROGRAM) + " --dpi 0 x y").rc, 2);
}

// Jobs a printer refuses: both programs say where and why and end with
// exit code 1.
TEST_F(PxlTools, BothProgramsRefuseWhatAPrinterRefuses) {
  struct Case {
    const char* name;
    std::function<void(Builder&)> body;
    const char* reason;
  } cases[] = {
      {"wrong type", [](Builder& b) { b.Attr(attr::MiterLength, R32(10)).Op(op::SetMiterLimit); },
       "IllegalAttributeDataType: SetMiterLimit MiterLength of type real32"},
      {"missing attribute", [](Builder& b) { b.Op(op::SetMiterLimit); },
       "MissingAttribute: SetMiterLimit without MiterLength"},
      {"out of its state", [](Builder& b) { b.Op(op::EndImage); },
       "IllegalOperatorSequence: EndImage without BeginImage"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Builder b;
    b.JobStart().Session(600).Page();
    const size_t at = b.bytes.size();
    c.body(b);
    b.EndPage().JobEnd();
    const std::string job = Write("bad.pxl", b.bytes);
    const std::string where = "error at " + std::to_string(at) + ": " + c.reason;
    Outcome dump = Exec(std::string(PXLDUMP_PROGRAM) + " " + job);
    EXPECT_EQ(dump.rc, 1);
    EXPECT_NE(dump.out.find(where), std::string::npos) << dump.out;
    Outcome render = Exec(std::string(PXLRENDER_PROGRAM) + " " + job + " " + (dir_ / "p").string());
    EXPECT_EQ(render.rc, 1);
    EXPECT_NE(render.out.find(where), std::string::npos) << render.out;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "p-1.png"));
  }
}

// What an operator names must be there and what it reads must fit, as a
// printer holds it: removing a stream, or adding a character to a font, that
// was never defined (or is gone) is refused, and so is downloading a font
// name twice; image and pattern rows past SourceHeight are refused; a paper
// size by a number the protocol does not name is refused unless the job's
// header gives a custom size.  Each refusal names the printer's error at its
// offset; the same job done rightly is taken.
TEST_F(PxlTools, DumpRefusesWhatNamesNothingOrReachesPastItsBounds) {
  const std::vector<uint8_t> two = {0, 0};
  const auto stream = [](Builder& b, const char* name) {
    Builder inner;
    inner.Raw(") HP-PCL XL;2;1\n").Op(op::NewPath);
    b.Attr(attr::StreamName, Text(name)).Op(op::BeginStream);
    b.Attr(attr::StreamDataLength, U32(static_cast<double>(inner.bytes.size()))).Op(op::ReadStream).Data(inner.bytes);
    b.Op(op::EndStream);
  };
  const auto removeStream = [](Builder& b, const char* name, size_t* at) {
    b.Attr(attr::StreamName, Text(name));
    *at = b.bytes.size();
    b.Op(op::RemoveStream);
  };
  const auto font = [&](Builder& b, const char* name, size_t* at = nullptr) {
    b.Attr(attr::FontName, Text(name)).Attr(attr::FontFormat, UB(0));
    if (at) *at = b.bytes.size();
    b.Op(op::BeginFontHeader);
    b.Attr(attr::FontHeaderLength, U16(2)).Op(op::ReadFontHeader).Data(two).Op(op::EndFontHeader);
  };
  const auto character = [&](Builder& b, const char* name, size_t* at) {
    b.Attr(attr::FontName, Text(name));
    *at = b.bytes.size();
    b.Op(op::BeginChar);
    b.Attr(attr::CharCode, UB(65)).Attr(attr::CharDataSize, U16(2)).Op(op::ReadChar).Data(two).Op(op::EndChar);
  };
  // A picture of one grey pixel a row, four rows high, read in blocks of
  // {start, height}: as an image or as a raster pattern.
  const auto rows = [](Builder& b, bool pattern, std::vector<std::pair<int, int>> blocks, size_t* at) {
    if (!pattern) b.Attr(attr::Point, XY(Type::SInt16, 0, 0)).Op(op::SetCursor);
    b.Attr(attr::ColorMapping, UB(0)).Attr(attr::ColorDepth, UB(2)).Attr(attr::SourceWidth, U16(1));
    b.Attr(attr::SourceHeight, U16(4)).Attr(attr::DestinationSize, XY(Type::UInt16, 1, 1));
    if (pattern) b.Attr(attr::PatternDefineID, S16(1)).Attr(attr::PatternPersistence, UB(1));
    b.Op(pattern ? op::BeginRastPattern : op::BeginImage);
    for (auto [start, height] : blocks) {
      b.Attr(attr::StartLine, U16(start));
      *at = b.bytes.size();
      b.Attr(attr::BlockHeight, U16(height)).Attr(attr::CompressMode, UB(0));
      b.Op(pattern ? op::ReadRastPattern : op::ReadImage).Data(std::vector<uint8_t>(4 * height, 0x80));
    }
    b.Op(pattern ? op::EndRastPattern : op::EndImage);
  };
  // A page of paper size `size` after the job header lines `pjl`.
  const auto paper = [](Builder& b, const char* pjl, int size, size_t* at) {
    b.Raw(std::string("\x1B%-12345X@PJL JOB NAME=\"test\"\r\n") + pjl + "@PJL ENTER LANGUAGE=PCLXL\r\n) HP-PCL XL;2;1;\n");
    b.Session(600).Attr(attr::Orientation, UB(0));
    *at = b.bytes.size();
    b.Attr(attr::MediaSize, UB(size)).Op(op::BeginPage);
    b.EndPage().JobEnd();
  };
  struct Case {
    const char* name;
    bool inPage;  // the body comes in a page; else it makes the whole job
    std::function<void(Builder&, size_t*)> body;
    const char* reason;  // "" when a printer takes the job
  } cases[] = {
      {"a stream removed once defined", true, [&](Builder& b, size_t* at) { stream(b, "S"), removeStream(b, "S", at); }, ""},
      {"a stream never defined, removed in a page", true, [&](Builder& b, size_t* at) { removeStream(b, "S", at); },
       "StreamUndefined: RemoveStream of stream \"S\", which is not defined"},
      {"a stream removed outside a page", false,
       [&](Builder& b, size_t* at) {
         b.JobStart().Session(600);
         stream(b, "S");
         removeStream(b, "S", at);
         b.JobEnd();
       },
       "IllegalOperatorSequence: RemoveStream outside a page"},
      {"a stream removed twice", true,
       [&](Builder& b, size_t* at) { stream(b, "S"), removeStream(b, "S", at), removeStream(b, "S", at); },
       "StreamUndefined: RemoveStream of stream \"S\", which is not defined"},
      {"a stream of an ended session", false,
       [&](Builder& b, size_t* at) {
         b.JobStart().Session(600);
         stream(b, "S");
         b.Op(op::CloseDataSource).Op(op::EndSession).Session(600).Page();
         removeStream(b, "S", at);
         b.EndPage().JobEnd();
       },
       "StreamUndefined: RemoveStream of stream \"S\", which is not defined"},
      {"a byte before the job's first UEL", false,
       [&](Builder& b, size_t* at) {
         *at = 0;
         b.Raw("\n").JobStart().Session(600).Page().EndPage().JobEnd();
       },
       "1 byte before the job's first UEL, which a printer prints as a page of their own"},
      {"text after the job's last UEL", false,
       [&](Builder& b, size_t* at) {
         b.JobStart().Session(600).Page().EndPage().JobEnd();
         *at = b.bytes.size() + 10;
         b.Raw("@PJL EOJ\r\nPAGE\r\n");
       },
       "6 bytes of no job-control line after the job's last UEL, which a printer prints as a page of their own"},
      {"job-control lines after the job's last UEL", false,
       [&](Builder& b, size_t*) { b.JobStart().Session(600).Page().EndPage().JobEnd().Raw("@PJL EOJ\r\n"); }, ""},
      {"a character of a downloaded font", true, [&](Builder& b, size_t* at) { font(b, "F"), character(b, "F", at); }, ""},
      {"a character of a font never downloaded", true, [&](Builder& b, size_t* at) { character(b, "F", at); },
       "IllegalOperatorSequence: BeginChar for font \"F\", which is not downloaded (BeginFontHeader missing)"},
      {"a character of a font removed", true,
       [&](Builder& b, size_t* at) {
         font(b, "F");
         b.Attr(attr::FontName, Text("F")).Op(op::RemoveFont);
         character(b, "F", at);
       },
       "IllegalOperatorSequence: BeginChar for font \"F\", which is not downloaded (BeginFontHeader missing)"},
      {"a font downloaded twice", true, [&](Builder& b, size_t* at) { font(b, "F"), font(b, "F", at); },
       "FontNameAlreadyExists: BeginFontHeader of font \"F\", which is already downloaded"},
      {"image rows up to SourceHeight", true, [&](Builder& b, size_t* at) { rows(b, false, {{0, 2}, {2, 2}}, at); }, ""},
      {"image rows past SourceHeight", true, [&](Builder& b, size_t* at) { rows(b, false, {{0, 5}}, at); },
       "IllegalAttributeValue: ReadImage BlockHeight 5 from StartLine 0 past the image's SourceHeight 4"},
      {"a later block of image rows past SourceHeight", true,
       [&](Builder& b, size_t* at) { rows(b, false, {{0, 3}, {3, 2}}, at); },
       "IllegalAttributeValue: ReadImage BlockHeight 2 from StartLine 3 past the image's SourceHeight 4"},
      {"pattern rows up to SourceHeight", true, [&](Builder& b, size_t* at) { rows(b, true, {{0, 4}}, at); }, ""},
      {"pattern rows past SourceHeight", true, [&](Builder& b, size_t* at) { rows(b, true, {{1, 4}}, at); },
       "IllegalAttributeValue: ReadRastPattern BlockHeight 4 from StartLine 1 past the pattern's SourceHeight 4"},
      {"a paper size the protocol names", false, [&](Builder& b, size_t* at) { paper(b, "", 2, at); }, ""},
      {"paper size 50 without a custom size", false, [&](Builder& b, size_t* at) { paper(b, "", 50, at); },
       "IllegalAttributeValue: BeginPage MediaSize 50 (no paper size the protocol names, and the job's header gives "
       "no custom size)"},
      {"paper size 50 with a custom size", false,
       [&](Builder& b, size_t* at) { paper(b, "@PJL SET CUSTOMPAPER0=2100,2970,M\r\n", 50, at); }, ""},
      {"a user size with its custom size", false,
       [&](Builder& b, size_t* at) { paper(b, "@PJL SET CUSTOMPAPER3=8500,14000,I\r\n", 53, at); }, ""},
      {"paper size 50 with a custom size of no width", false,
       [&](Builder& b, size_t* at) { paper(b, "@PJL SET CUSTOMPAPER0=0,11693,I\r\n", 50, at); },
       "IllegalAttributeValue: BeginPage MediaSize 50 (no paper size the protocol names, and the job's header gives "
       "no custom size)"},
      {"a paper size no one names", false, [&](Builder& b, size_t* at) { paper(b, "@PJL SET PAPER=A4\r\n", 99, at); },
       "IllegalAttributeValue: BeginPage MediaSize 99 (no paper size the protocol names, and the job's header gives "
       "no custom size)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Builder b;
    size_t at = 0;
    if (c.inPage) {
      b.JobStart().Session(600).Page();
      c.body(b, &at);
      b.EndPage().JobEnd();
    } else {
      c.body(b, &at);
    }
    const Outcome dump = Exec(std::string(PXLDUMP_PROGRAM) + " " + Write("job.pxl", b.bytes));
    if (!*c.reason) {
      EXPECT_EQ(dump.rc, 0) << dump.out;
      continue;
    }
    EXPECT_EQ(dump.rc, 1);
    EXPECT_NE(dump.out.find("error at " + std::to_string(at) + ": " + c.reason + "\n"), std::string::npos) << dump.out;
  }
}

// pxlrender bounds what a job may ask of it: a job of more pages than its
// bound (1000, or --max-pages), and a small job whose page asks for more
// drawing work than a page may take (a stream of page-sized rectangles run
// over and over), are refused with the reason and exit code 1.
TEST_F(PxlTools, RenderBoundsPagesAndDrawingWork) {
  auto pages = [](int n) {
    Builder b;
    b.JobStart().Session(600);
    for (int i = 0; i < n; ++i) b.Page().EndPage();
    b.JobEnd();
    return b.bytes;
  };
  const std::string prefix = (dir_ / "p").string();
  const std::string render = std::string(PXLRENDER_PROGRAM) + " --dpi 1 ";
  EXPECT_EQ(Exec(render + Write("1000.pxl", pages(1000)) + " " + prefix).rc, 0);
  const std::string refused = (dir_ / "refused").string();
  Outcome many = Exec(render + Write("1001.pxl", pages(1001)) + " " + refused);
  EXPECT_EQ(many.rc, 1);
  EXPECT_NE(many.out.find(": the job has more than 1000 pages\n"), std::string::npos) << many.out.substr(many.out.size() - 300);
  EXPECT_NE(many.out.find("--max-pages"), std::string::npos);
  // A refused job leaves no pictures of its pages.
  EXPECT_NE(many.out.find("the 1000 pictures of the pages before were removed"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(refused + "-1.png"));
  EXPECT_FALSE(std::filesystem::exists(refused + "-1000.png"));
  const std::string six = Write("6.pxl", pages(6));
  EXPECT_EQ(Exec(render + "--max-pages 5 " + six + " " + prefix).rc, 1);
  EXPECT_EQ(Exec(render + "--max-pages 6 " + six + " " + prefix).rc, 0);
  EXPECT_EQ(Exec(render + "--max-pages 0 " + six + " " + prefix).rc, 2);

  Builder rects;
  rects.Raw(") HP-PCL XL;2;1\n");
  for (int i = 0; i < 100; ++i) rects.Attr(attr::BoundingBox, Box(Type::UInt16, 0, 0, 5100, 6600)).Op(op::Rectangle);
  Builder b;
  b.JobStart().Session(600).Page();
  b.Attr(attr::StreamName, Text("R")).Op(op::BeginStream);
  b.Attr(attr::StreamDataLength, U32(static_cast<double>(rects.bytes.size()))).Op(op::ReadStream).Data(rects.bytes, true);
  b.Op(op::EndStream);
  for (int i = 0; i < 10; ++i) b.Attr(attr::StreamName, Text("R")).Op(op::ExecStream);
  b.EndPage().JobEnd();
  Outcome busy = Exec(std::string(PXLRENDER_PROGRAM) + " " + Write("busy.pxl", b.bytes) + " " + prefix);
  EXPECT_EQ(busy.rc, 1);
  EXPECT_NE(busy.out.find("page 1 asks for more drawing work than a page may take"), std::string::npos) << busy.out;

  // The whole job is bounded too: a thousand pages each within its bound
  // (half of it) are refused after a few of them, not rendered all.
  Builder half;
  half.JobStart().Session(600);
  half.Attr(attr::StreamName, Text("R")).Op(op::BeginStream);
  half.Attr(attr::StreamDataLength, U32(static_cast<double>(rects.bytes.size()))).Op(op::ReadStream).Data(rects.bytes, true);
  half.Op(op::EndStream);
  for (int page = 0; page < 1000; ++page) {
    half.Page().Attr(attr::StreamName, Text("R")).Op(op::ExecStream);
    half.EndPage();
  }
  half.JobEnd();
  const auto start = std::chrono::steady_clock::now();
  Outcome long_ = Exec(std::string(PXLRENDER_PROGRAM) + " " + Write("long.pxl", half.bytes) + " " + refused);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(long_.rc, 1);
  EXPECT_NE(long_.out.find("the job asks for more drawing work than a job may take"), std::string::npos)
      << long_.out.substr(0, 2000);
  EXPECT_EQ(long_.out.find("-100.png"), std::string::npos) << "refused within its first pages";
  EXPECT_FALSE(std::filesystem::exists(refused + "-1.png"));
  std::printf("a job of 1000 busy pages refused in %.1f s\n", seconds);
}

// A small job of many large pages is refused after the few pages the job's
// bound pays for: a page counts what clearing it, encoding and writing its
// picture cost, not its bare clearing, so such a job ends in seconds (not
// after minutes of pictures), and leaves no pictures.
TEST_F(PxlTools, RenderCountsAPageAtWhatItsPictureCosts) {
  auto large = [](int pages, int inches) {
    Builder b;
    b.JobStart().Session(600);
    for (int i = 0; i < pages; ++i) {
      if (inches > 0)
        b.Attr(attr::Orientation, UB(0)).Attr(attr::CustomMediaSize, XY(Type::UInt16, inches, inches))
            .Attr(attr::CustomMediaSizeUnits, UB(0)).Op(op::BeginPage);
      else
        b.Page();
      b.EndPage();
    }
    b.JobEnd();
    return b.bytes;
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> job;
    int dpi;
    int most;  // pictures made before the refusal, at most
  } cases[] = {
      {"20 pages of 186 x 186 inches", large(20, 186), 75, 0},
      {"100 pages of 100 x 100 inches", large(100, 100), 75, 2},
      {"1000 blank letter pages", large(1000, 0), 150, 60},
  };
  const std::string prefix = (dir_ / "p").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_LT(c.job.size(), 16u << 10);
    Outcome r = Exec(std::string(PXLRENDER_PROGRAM) + " --dpi " + std::to_string(c.dpi) + " " +
                     Write("large.pxl", c.job) + " " + prefix);
    EXPECT_EQ(r.rc, 1) << r.out.substr(0, 1000);
    EXPECT_NE(r.out.find("the job asks for more drawing work than a job may take"), std::string::npos)
        << r.out.substr(0, 1000);
    int made = 0;
    for (size_t at = r.out.find(".png\n"); at != std::string::npos; at = r.out.find(".png\n", at + 1)) ++made;
    EXPECT_LE(made, c.most) << r.out.substr(0, 1000);
    EXPECT_FALSE(std::filesystem::exists(prefix + "-1.png"));
  }
}

// A picture that cannot be written whole, past the file-size limit as on a
// full disk, ends pxlrender with the reason and exit code 1 (not the
// limit's signal) and leaves none of the run's pictures; pxldump's listing
// past the limit is an error alike.
TEST_F(PxlTools, FileSizeLimitIsAWriteThatFails) {
  // A blank page (a picture of 10 KB at 150 dpi) before the busy ones (27 KB each).
  std::vector<uint8_t> bytes = MixedJob(3);
  Builder blank;
  blank.Page().EndPage();
  Builder page;
  page.Page();
  const auto first = std::search(bytes.begin(), bytes.end(), page.bytes.begin(), page.bytes.end());
  ASSERT_NE(first, bytes.end());
  bytes.insert(first, blank.bytes.begin(), blank.bytes.end());
  const std::string job = Write("mixed.pxl", bytes), prefix = (dir_ / "p").string();
  // The limit, in blocks of 512 bytes, lets the first picture through.
  Outcome render = Exec("ulimit -f 40; " + std::string(PXLRENDER_PROGRAM) + " --dpi 150 " + job + " " + prefix);
  EXPECT_EQ(render.rc, 1) << render.out;
  EXPECT_NE(render.out.find(".png: File too large"), std::string::npos) << render.out;
  EXPECT_NE(render.out.find("the 1 picture of the pages before were removed"), std::string::npos) << render.out;
  for (const auto& e : std::filesystem::directory_iterator(dir_))
    EXPECT_NE(e.path().extension(), ".png") << e.path();
  const std::string listing = (dir_ / "listing.txt").string();
  Outcome dump = Exec("(ulimit -f 4; " + std::string(PXLDUMP_PROGRAM) + " " + job + " > " + listing + ")");
  EXPECT_EQ(dump.rc, 1) << dump.out;
  EXPECT_NE(dump.out.find("cannot write the listing: File too large"), std::string::npos) << dump.out;
}

// pxldump reads a job in place and keeps little besides: a job of a
// graphics state saved over and over (each a byte) is listed in far less
// memory than the job takes again.
TEST_F(PxlTools, DumpKeepsLittleBesidesTheJob) {
  auto peakKiB = [&](const std::string& job) {
    const pid_t pid = fork();
    if (pid == 0) {
      if (!freopen("/dev/null", "w", stdout)) _exit(126);
      execl(PXLDUMP_PROGRAM, PXLDUMP_PROGRAM, job.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status)) return -1L;
    return static_cast<long>(usage.ru_maxrss);
  };
  constexpr size_t kSaves = size_t(48) << 20;
  Builder b;
  b.JobStart().Session(600).Page();
  b.bytes.insert(b.bytes.end(), kSaves, static_cast<uint8_t>(op::PushGS));
  b.EndPage().JobEnd();
  const long small = peakKiB(Write("small.pxl", RectangleJob()));
  const long saves = peakKiB(Write("saves.pxl", b.bytes));
  ASSERT_GT(small, 0);
  ASSERT_GT(saves, 0);
  // The job itself is read in (48 MiB); what the listing keeps beside it is small.
  EXPECT_LT(saves - small, 48 * 1024 + 16 * 1024) << "peak " << saves << " KiB, " << small << " KiB for a small job";
}

// An image of no width draws nothing, and its rows read as none.
TEST_F(PxlTools, RenderTakesAnImageOfNoWidth) {
  Builder b;
  b.JobStart().Session(600).Page();
  b.Attr(attr::Point, XY(Type::SInt16, 0, 0)).Op(op::SetCursor);
  b.Attr(attr::ColorMapping, UB(0)).Attr(attr::ColorDepth, UB(2)).Attr(attr::SourceWidth, U16(0))
      .Attr(attr::SourceHeight, U16(2)).Attr(attr::DestinationSize, XY(Type::UInt16, 100, 100)).Op(op::BeginImage);
  b.Attr(attr::StartLine, U16(0)).Attr(attr::BlockHeight, U16(2)).Attr(attr::CompressMode, UB(0)).Op(op::ReadImage);
  b.Data(std::vector<uint8_t>{});
  b.Op(op::EndImage);
  b.EndPage().JobEnd();
  const std::string prefix = (dir_ / "p").string();
  Outcome r = Exec(std::string(PXLRENDER_PROGRAM) + " " + Write("w0.pxl", b.bytes) + " " + prefix);
  ASSERT_EQ(r.rc, 0) << r.out;
  Image page;
  ASSERT_TRUE(vx::gdi::ReadPng(prefix + "-1.png", page));
  EXPECT_TRUE(std::all_of(page.pixels.begin(), page.pixels.end(), [](uint32_t p) { return (p & 0xFFFFFF) == 0xFFFFFF; }));
}

}  // namespace
}  // namespace pxl
