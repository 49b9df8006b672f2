// The renderer: reference pictures of small jobs, and the graphics state,
// raster data, fonts and streams checked pixel by pixel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "builder.h"
#include "codec.h"
#include "render.h"
#include "samples.h"

namespace pxl {
namespace {

constexpr Type S16T = Type::SInt16, U16T = Type::UInt16;

// Two outcomes are kept apart: a refused job has ok false and err filled in, while a job that was
// drawn with something left out or replaced has ok true and says so in notes.
struct Result {
  bool ok = false;
  Error err;
  std::vector<Image> pages;
  std::vector<std::string> notes;
};

// The dpi argument overwrites opt.dpi, so a caller passes options for the limits alone. Pages are
// copied as the renderer hands them over, and the callback returns true to let it go on to the
// next page. The notes are read after Render, once the whole job has been run.
Result RenderBytes(const std::vector<uint8_t>& job, int dpi = 75, RenderOptions opt = {}) {
  opt.dpi = dpi;
  Renderer r(opt);
  Result res;
  res.ok = r.Render(job, [&](const Image& img, int) {
    res.pages.push_back(img);
    return true;
  }, res.err);
  res.notes = r.notes();
  return res;
}

// Matches a part of a note, so a test names just the words it depends on and the rest of the
// message may change.
bool HasNote(const Result& r, const std::string& part) {
  for (const auto& n : r.notes)
    if (n.find(part) != std::string::npos) return true;
  return false;
}

// Pixels are stored row by row and compared as whole 0xRRGGBB values. There is no range check: an
// x past the width would read from the next row, so probes must lie on the page.
uint32_t At(const Image& img, int x, int y) { return img.pixels[static_cast<size_t>(y) * img.width + x]; }

// A one-page job at 75 units per inch (one unit is one pixel at 75 dpi).
std::vector<uint8_t> Page(const std::function<void(Builder&)>& body, int media = 0, int orientation = 0) {
  // The colour space is set before the body runs because BrushRgb and the pen colours give three
  // components. A body that needs gray or a palette sets its own space afterwards.
  Builder b;
  b.JobStart().Session(75).Page(media, orientation);
  b.Attr(attr::ColorSpace, UB(2)).Op(op::SetColorSpace);
  body(b);
  b.EndPage().JobEnd();
  return b.bytes;
}

// The corners are signed 16-bit user units, so they pass through whatever page origin, scale and
// rotation are in force when the operator is reached.
void Rect(Builder& b, int x1, int y1, int x2, int y2) {
  b.Attr(attr::BoundingBox, Box(S16T, x1, y1, x2, y2)).Op(op::Rectangle);
}
void BrushRgb(Builder& b, int r, int g, int bl) {
  b.Attr(attr::RGBColor, Array(Type::UByte, {double(r), double(g), double(bl)})).Op(op::SetBrushSource);
}
// Shapes are stroked as well as filled. Without a null pen the outline would cover pixels on both
// sides of the edge and upset probes and pixel counts there.
void NoPen(Builder& b) { b.Attr(attr::NullPen, UB(0)).Op(op::SetPenSource); }

TEST(PxlRender, ReferencePictures) {
  struct Case {
    const char* name;
    std::vector<uint8_t> job;
    // Chooses the comparison: true asks for a high similarity, false for a bounded difference in
    // every channel.
    bool nearly;
  };
  // Built ahead of the table so that a missing font stops the test with its own message instead of
  // appearing later as a failed rendering.
  std::vector<uint8_t> tt = TrueTypeJob(kTestFont, "Ag\xC4");
  ASSERT_FALSE(tt.empty()) << "the test font " << kTestFont << " is missing";
  const std::vector<Case> cases = {
      {"rectangle", RectangleJob(), false},
      {"clipped_path", ClippedPathJob(), false},
      {"rle_image", ImageJob(1), false},
      {"delta_row_image", ImageJob(3, true), false},
      {"jpeg_image", ImageJob(2), true},
      {"truetype_glyph", tt, true},
      {"mixed_page", MixedJob(1), true},
  };
  // The variable just has to exist; its value is not looked at, so setting it to 0 also rewrites
  // the references.
  bool update = std::getenv("PXL_UPDATE_REFERENCES") != nullptr;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Result r = RenderBytes(c.job);
    ASSERT_TRUE(r.ok) << r.err.offset << ": " << r.err.reason;
    ASSERT_EQ(r.pages.size(), 1u);
    // The message is evaluated only when the expectation fails, so notes[0] is not touched while
    // the list is empty.
    EXPECT_TRUE(r.notes.empty()) << r.notes[0];
    std::string path = std::string(PXL_TEST_DATA) + "/" + c.name + ".png";
    // An update run does not skip the comparison: the picture just written is read back and
    // checked, which also exercises the PNG round trip.
    if (update) {
      ASSERT_TRUE(vx::gdi::WritePng(r.pages[0], path));
    }
    Image ref;
    ASSERT_TRUE(vx::gdi::ReadPng(path, ref)) << path;
    if (c.nearly) {
      // Pictures that depend on the installed JPEG library or font file.
      EXPECT_GT(Similarity(r.pages[0], ref, 24, 1), 0.998);
    } else {
      int diff = vx::gdi::MaxChannelDifference(r.pages[0], ref);
      // The lower bound is needed because a negative result would otherwise satisfy the upper one.
      EXPECT_GE(diff, 0);
      EXPECT_LE(diff, 8);
    }
  }
}

TEST(PxlRender, ImageCompressionsGiveTheSamePicture) {
  // Uncompressed data is the yardstick. Modes 1 and 3 lose nothing, so their pages must match it
  // exactly, without the tolerance that the stored references get.
  Result none = RenderBytes(ImageJob(0));
  ASSERT_TRUE(none.ok) << none.err.reason;
  for (int mode : {1, 3}) {
    Result r = RenderBytes(ImageJob(mode));
    ASSERT_TRUE(r.ok) << r.err.reason;
    EXPECT_EQ(vx::gdi::MaxChannelDifference(r.pages[0], none.pages[0]), 0) << mode;
  }
  // JPEG is lossy and its output varies between decoders, so this mode is held to similarity
  // rather than equality.
  Result jpeg = RenderBytes(ImageJob(2));
  ASSERT_TRUE(jpeg.ok);
  EXPECT_GT(Similarity(jpeg.pages[0], none.pages[0], 24, 1), 0.99);
}

TEST(PxlRender, PagesAndTheirSizes) {
  struct Case {
    // Sizes are in pixels with fractions rounded up. A4 is 210 mm wide, and 210 / 25.4 * 75 is
    // 620.08, so 621 is expected; letter is 8.5 * 75 = 637.5, so 638. Orientations 1 and 3 both
    // swap width and height.
    int media, orientation, dpi, w, h;
  } cases[] = {
      {0, 0, 75, 638, 825},   // letter
      {2, 0, 75, 621, 877},   // A4
      {2, 1, 75, 877, 621},   // A4 landscape
      {5, 3, 100, 1654, 1170},  // A3 reverse landscape
      {0, 0, 150, 1275, 1650},
  };
  for (const auto& c : cases) {
    Result r = RenderBytes(Page([](Builder&) {}, c.media, c.orientation), c.dpi);
    ASSERT_TRUE(r.ok) << r.err.reason;
    ASSERT_EQ(r.pages.size(), 1u);
    EXPECT_EQ(r.pages[0].width, c.w);
    EXPECT_EQ(r.pages[0].height, c.h);
  }
  // A size the protocol does not name is refused, unless the job's header
  // gives a custom size: then the page is drawn on letter paper, and said so.
  const std::vector<uint8_t> odd = Page([](Builder&) {}, 77);
  EXPECT_FALSE(RenderBytes(odd).ok);
  // The job is binary after its text header. A string keeps zero bytes as they are and offers find
  // and insert, so the header can be edited without disturbing what follows.
  std::string custom(odd.begin(), odd.end());
  // The line has to stand before the ENTER command, while the header is still being read as text.
  // If that command were not found, insert would throw instead of building a wrong job.
  custom.insert(custom.find("@PJL ENTER"), "@PJL SET CUSTOMPAPER0=2100,2970,M\r\n");
  Result unknown = RenderBytes(std::vector<uint8_t>(custom.begin(), custom.end()));
  ASSERT_TRUE(unknown.ok) << unknown.err.reason;
  EXPECT_TRUE(HasNote(unknown, "media size 77 is not known"));
  // A page takes custom paper n of the header by MediaSize 50 + n, in the
  // line's own unit; a number no line gives is drawn on letter paper.
  struct CustomCase {
    const char* lines;
    int media, w, h;
  } customs[] = {
      {"@PJL SET CUSTOMPAPER0=2500,3500,M\r\n", 50, 739, 1034},
      {"@PJL SET CUSTOMPAPER0=2500,3500,M\r\n@PJL SET CUSTOMPAPER2=4000,6000,I\r\n", 52, 300, 450},
      {"@PJL SET CUSTOMPAPER0=2500,3500,M\r\n", 51, 638, 825},
  };
  for (const CustomCase& c : customs) {
    const std::vector<uint8_t> page = Page([](Builder&) {}, c.media);
    std::string text(page.begin(), page.end());
    text.insert(text.find("@PJL ENTER"), c.lines);
    Result r = RenderBytes(std::vector<uint8_t>(text.begin(), text.end()));
    ASSERT_TRUE(r.ok) << r.err.reason;
    ASSERT_EQ(r.pages.size(), 1u);
    EXPECT_EQ(r.pages[0].width, c.w) << c.media;
    EXPECT_EQ(r.pages[0].height, c.h) << c.media;
  }
  Result many = RenderBytes(MixedJob(3));
  ASSERT_TRUE(many.ok) << many.err.reason;
  EXPECT_EQ(many.pages.size(), 3u);
}

// Colours, raster operations and transparency on one pixel over a known
// destination: a red rectangle under a blue one.
TEST(PxlRender, RasterOperationsAndColours) {
  struct Case {
    const char* name;
    // Runs after the blue brush is set and before the second rectangle, so a case may change the
    // operation, replace the brush or do nothing.
    std::function<void(Builder&)> setup;
    uint32_t expect;
  };
  // A ROP3 code is a truth table in which P is 0xF0, S is 0xCC and D is 0xAA, so "P and D" is 0xF0
  // & 0xAA = 0xA0 and "P xor D" is 0x5A. Here P is blue and D is red. They share no bits, which is
  // why "and" gives black while "or" and "xor" both give 0xFF00FF.
  const std::vector<Case> cases = {
      {"P", [](Builder& b) { b.Attr(attr::ROP3, UB(0xF0)).Op(op::SetROP); }, 0x0000FF},
      {"default P or S", [](Builder&) {}, 0x0000FF},
      {"P and D", [](Builder& b) { b.Attr(attr::ROP3, UB(0xA0)).Op(op::SetROP); }, 0x000000},
      {"P or D", [](Builder& b) { b.Attr(attr::ROP3, UB(0xFA)).Op(op::SetROP); }, 0xFF00FF},
      {"P xor D", [](Builder& b) { b.Attr(attr::ROP3, UB(0x5A)).Op(op::SetROP); }, 0xFF00FF},
      {"D", [](Builder& b) { b.Attr(attr::ROP3, UB(0xAA)).Op(op::SetROP); }, 0xFF0000},
      {"not D", [](Builder& b) { b.Attr(attr::ROP3, UB(0x55)).Op(op::SetROP); }, 0x00FFFF},
      {"S is black for shapes", [](Builder& b) { b.Attr(attr::ROP3, UB(0xCC)).Op(op::SetROP); }, 0x000000},
      {"whiteness", [](Builder& b) { b.Attr(attr::ROP3, UB(0xFF)).Op(op::SetROP); }, 0xFFFFFF},
      {"gray level",
       [](Builder& b) {
         // The space must change first, since a gray level is a single component. Level 100 is
         // 0x64, repeated in the three channels.
         b.Attr(attr::ColorSpace, UB(1)).Op(op::SetColorSpace);
         b.Attr(attr::GrayLevel, UB(100)).Op(op::SetBrushSource);
       },
       0x646464},
      {"real RGB", [](Builder& b) { b.Attr(attr::RGBColor, Array(Type::Real32, {0, 0.5, 1})).Op(op::SetBrushSource); },
       0x0080FF},
      {"palette index",
       [](Builder& b) {
         // The palette holds two entries of three bytes. With a palette in force the GrayLevel
         // attribute carries an index, so 1 picks the second entry, 10, 20, 30, which is 0x0A141E.
         b.Attr(attr::ColorSpace, UB(2)).Attr(attr::PaletteDepth, UB(2))
             .Attr(attr::PaletteData, Array(Type::UByte, {0, 0, 0, 10, 20, 30})).Op(op::SetColorSpace);
         b.Attr(attr::GrayLevel, UB(1)).Op(op::SetBrushSource);
       },
       0x0A141E},
      {"null brush", [](Builder& b) { b.Attr(attr::NullBrush, UB(0)).Op(op::SetBrushSource); }, 0xFF0000},
      {"transparent white paint",
       [](Builder& b) {
         // In transparent mode white paint leaves the destination alone, so the red stays. The
         // opaque case that follows in the table uses the same brush without this mode and must
         // turn the pixel white.
         b.Attr(attr::TxMode, UB(1)).Op(op::SetPaintTxMode);
         BrushRgb(b, 255, 255, 255);
       },
       0xFF0000},
      {"opaque white paint", [](Builder& b) { BrushRgb(b, 255, 255, 255); }, 0xFFFFFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Result r = RenderBytes(Page([&](Builder& b) {
      NoPen(b);
      BrushRgb(b, 255, 0, 0);
      Rect(b, 10, 10, 50, 50);
      BrushRgb(b, 0, 0, 255);
      c.setup(b);
      Rect(b, 20, 20, 60, 60);
    }));
    ASSERT_TRUE(r.ok) << r.err.reason;
    // Pixel (30,30) lies in both rectangles, 10 to 50 and 20 to 60, so it shows the operation
    // applied to red.
    EXPECT_EQ(At(r.pages[0], 30, 30), c.expect);
    // Pixel (5,5) lies outside both, so operations that change the destination, such as "not D" or
    // whiteness, must have stayed within the shape.
    EXPECT_EQ(At(r.pages[0], 5, 5), 0xFFFFFFu);
  }
}

TEST(PxlRender, PageTransformsPlaceShapes) {
  struct Case {
    const char* name;
    std::function<void(Builder&)> setup;
    int x, y;  // a pixel inside the 10 x 10 square at user (0,0)-(10,10)
  };
  const std::vector<Case> cases = {
      {"origin", [](Builder& b) { b.Attr(attr::PageOrigin, XY(S16T, 100, 200)).Op(op::SetPageOrigin); }, 105, 205},
      {"scale",
       [](Builder& b) {
         // The origin comes first so that the scale does not multiply it. The square then covers x
         // 100 to 140 and y 100 to 120, and (135,115) is inside only if both factors were applied,
         // 4 across and 2 down.
         b.Attr(attr::PageOrigin, XY(S16T, 100, 100)).Op(op::SetPageOrigin);
         b.Attr(attr::PageScale, XY(Type::Real32, 4, 2)).Op(op::SetPageScale);
       },
       135, 115},
      {"rotation by 90 degrees",
       [](Builder& b) {
         // Positive angles turn counterclockwise while y grows downwards, so the square swings
         // above the origin to x 100 to 110, y 90 to 100.
         b.Attr(attr::PageOrigin, XY(S16T, 100, 100)).Op(op::SetPageOrigin);
         b.Attr(attr::PageAngle, S16(90)).Op(op::SetPageRotation);
       },
       105, 95},
      {"a cell turned by -90 degrees stays in place",
       [](Builder& b) {
         // Turning clockwise about (10,0) sends user (x,y) to (10 - y, x), so the square lands on
         // 0 to 10 both ways again. The shifted origin makes up for the turn; without it the
         // square would fall off the left edge.
         b.Attr(attr::PageOrigin, XY(S16T, 10, 0)).Op(op::SetPageOrigin);
         b.Attr(attr::PageAngle, S16(-90)).Op(op::SetPageRotation);
       },
       5, 5},
      {"default again",
       [](Builder& b) {
         // The origin is moved first so that the reset has something to undo; a reset that did
         // nothing would leave the square at (100,100).
         b.Attr(attr::PageOrigin, XY(S16T, 100, 100)).Op(op::SetPageOrigin);
         b.Op(op::SetPageDefaultCTM);
       },
       5, 5},
      {"state popped",
       [](Builder& b) {
         b.Op(op::PushGS);
         // The move happens between push and pop, so a pop that failed to restore the transform
         // would leave the square at (100,100).
         b.Attr(attr::PageOrigin, XY(S16T, 100, 100)).Op(op::SetPageOrigin);
         b.Op(op::PopGS);
       },
       5, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Result r = RenderBytes(Page([&](Builder& b) {
      NoPen(b);
      BrushRgb(b, 0, 0, 0);
      c.setup(b);
      Rect(b, 0, 0, 10, 10);
    }));
    ASSERT_TRUE(r.ok) << r.err.reason;
    EXPECT_EQ(At(r.pages[0], c.x, c.y), 0u);
    size_t black = 0;
    for (uint32_t p : r.pages[0].pixels) black += p == 0;
    // The unscaled square has 100 pixels, and asking for more than half of them rules out a shape
    // that collapsed to a line yet still touches the probe.
    EXPECT_GT(black, 50u);
  }
}

// Chords and pies over the box (0,0)-(100,100) from the right end of the
// middle line to its left end: counterclockwise (the default) is the upper
// half, clockwise the lower.
TEST(PxlRender, ArcsRunInTheirDirection) {
  struct Case {
    uint8_t code;
    int direction;  // -1: default
    bool upper;
  } cases[] = {{op::Chord, -1, true}, {op::Chord, 0, false}, {op::Pie, 1, true}, {op::Pie, 0, false}};
  for (const auto& c : cases) {
    Result r = RenderBytes(Page([&](Builder& b) {
      // A null pen leaves just the fill. The start and end points are opposite each other through
      // the centre, so chord and pie enclose the same half disc and share the two probes.
      NoPen(b);
      BrushRgb(b, 0, 0, 0);
      b.Attr(attr::BoundingBox, Box(S16T, 0, 0, 100, 100)).Attr(attr::StartPoint, XY(S16T, 100, 50))
          .Attr(attr::EndPoint, XY(S16T, 0, 50));
      // With -1 the attribute is left out altogether, which tests the renderer's default rather
      // than an explicit value.
      if (c.direction >= 0) b.Attr(attr::ArcDirection, UB(c.direction));
      b.Op(c.code);
    }));
    ASSERT_TRUE(r.ok) << r.err.reason;
    // The centre is (50,50) and y grows downwards, so (50,25) is in the upper half and (50,75) in
    // the lower. The code is an 8-bit value and is cast so that a failure prints a number, not a
    // character.
    EXPECT_EQ(At(r.pages[0], 50, 25), c.upper ? 0u : 0xFFFFFFu) << int(c.code) << " " << c.direction;
    EXPECT_EQ(At(r.pages[0], 50, 75), c.upper ? 0xFFFFFFu : 0u) << int(c.code) << " " << c.direction;
  }
}

TEST(PxlRender, ClipRectanglesAndPaths) {
  // Inside: only the clip rectangle is painted.  Outside: all but it.
  for (int region : {0, 1}) {
    Result r = RenderBytes(Page([&](Builder& b) {
      NoPen(b);
      BrushRgb(b, 0, 0, 0);
      b.Attr(attr::BoundingBox, Box(U16T, 20, 20, 40, 40)).Attr(attr::ClipRegion, UB(region)).Op(op::SetClipRectangle);
      Rect(b, 0, 0, 100, 100);
    }));
    ASSERT_TRUE(r.ok) << r.err.reason;
    EXPECT_EQ(At(r.pages[0], 30, 30), region == 0 ? 0u : 0xFFFFFFu);
    EXPECT_EQ(At(r.pages[0], 10, 10), region == 0 ? 0xFFFFFFu : 0u);
    // Column 19 is the last one left of the clip edge at 20, so a clip that is off by a pixel
    // fails here.
    EXPECT_EQ(At(r.pages[0], 19, 30), region == 0 ? 0xFFFFFFu : 0u);
  }
  // A path clip with a hole under the even-odd rule, intersected later.
  Result r = RenderBytes(Page([](Builder& b) {
    NoPen(b);
    BrushRgb(b, 0, 0, 0);
    // Mode 1 is the even-odd rule and has to be in force when the path becomes the clip. The inner
    // rectangle is crossed twice and so counts as outside.
    b.Attr(attr::ClipMode, UB(1)).Op(op::SetClipMode);
    b.Op(op::NewPath);
    b.Attr(attr::BoundingBox, Box(S16T, 0, 0, 100, 100)).Op(op::RectanglePath);
    b.Attr(attr::BoundingBox, Box(S16T, 40, 40, 60, 60)).Op(op::RectanglePath);
    b.Attr(attr::ClipRegion, UB(0)).Op(op::SetClipReplace);
    // Starts afresh so that the intersection uses the tall rectangle alone; otherwise the two
    // earlier rectangles would be part of the second path as well.
    b.Op(op::NewPath);
    b.Attr(attr::BoundingBox, Box(S16T, 0, 0, 80, 200)).Op(op::RectanglePath);
    b.Attr(attr::ClipRegion, UB(0)).Op(op::SetClipIntersect);
    Rect(b, 0, 0, 300, 300);
  }));
  ASSERT_TRUE(r.ok) << r.err.reason;
  EXPECT_EQ(At(r.pages[0], 20, 20), 0u);
  EXPECT_EQ(At(r.pages[0], 50, 50), 0xFFFFFFu);  // the hole
  // Inside the first path but right of the second, which ends at x 80.
  EXPECT_EQ(At(r.pages[0], 90, 20), 0xFFFFFFu);  // cut by the intersection
  // Inside the second path but below the first, which ends at y 100. It would be black if the
  // second clip had replaced the first instead of narrowing it.
  EXPECT_EQ(At(r.pages[0], 20, 150), 0xFFFFFFu);
}

TEST(PxlRender, PathsStrokesAndFillRules) {
  Result r = RenderBytes(Page([](Builder& b) {
    // A five-pointed star: its centre is filled under non-zero only.
    auto star = [&](int dx) {
      std::vector<uint8_t> d;
      // Absolute x and y pairs that visit every second corner of the star, so its sides cross and
      // wind twice around the centre.
      int pts[] = {50 + dx, 110, 130 + dx, 55, 30 + dx, 55, 110 + dx, 110};
      // Coordinates are two bytes each, low byte first. The second byte matters for the shifted
      // star: 130 + 200 = 330 is sent as 0x4A, 0x01.
      for (int v : pts) d.push_back(static_cast<uint8_t>(v)), d.push_back(static_cast<uint8_t>(v >> 8));
      // Each star needs its own path; without this the second call would carry the first star
      // along and paint it again.
      b.Op(op::NewPath);
      b.Attr(attr::Point, XY(S16T, 80 + dx, 20)).Op(op::SetCursor);
      b.Attr(attr::NumberOfPoints, U16(4)).Attr(attr::PointType, UB(3)).Op(op::LinePath).Data(d);
      // Four points follow the starting one, so this draws the fifth side, from (110,110) back to
      // (80,20) in the unshifted star.
      b.Op(op::CloseSubPath);
      b.Op(op::PaintPath);
    };
    NoPen(b);
    BrushRgb(b, 0, 0, 0);
    star(0);
    // Set between the two calls, so the first star is filled under the default rule and the
    // second, 200 units to the right, under even-odd.
    b.Attr(attr::FillMode, UB(1)).Op(op::SetFillMode);
    star(200);
    // A thick horizontal line of pen width 10 with relative points.
    b.Attr(attr::NullBrush, UB(0)).Op(op::SetBrushSource);
    b.Attr(attr::RGBColor, Array(Type::UByte, {0, 0, 255})).Op(op::SetPenSource);
    b.Attr(attr::PenWidth, U16(10)).Op(op::SetPenWidth);
    b.Op(op::NewPath);
    b.Attr(attr::Point, XY(S16T, 20, 300)).Op(op::SetCursor);
    // Point type 1 takes one signed byte per coordinate, so the two bytes 100, 0 move 100 units
    // right of the cursor, to (120,300).
    b.Attr(attr::NumberOfPoints, U16(1)).Attr(attr::PointType, UB(1)).Op(op::LineRelPath).Data(std::vector<uint8_t>{100, 0});
    b.Op(op::PaintPath);
  }));
  ASSERT_TRUE(r.ok) << r.err.reason;
  const Image& p = r.pages[0];
  EXPECT_EQ(At(p, 80, 60), 0u);           // non-zero centre
  EXPECT_EQ(At(p, 280, 60), 0xFFFFFFu);   // even-odd centre
  EXPECT_EQ(At(p, 280, 40), 0u);          // a point of the even-odd star
  // A width of 10 centred on y 300 covers 295 to 305, so row 296 is painted and row 306 is not.
  EXPECT_EQ(At(p, 70, 296), 0x0000FFu);   // within half the pen width
  EXPECT_EQ(At(p, 70, 306), 0xFFFFFFu);
  // The line ends at x 120, and a butt end adds nothing beyond it.
  EXPECT_EQ(At(p, 125, 300), 0xFFFFFFu);  // butt end
}

// Wide lines end with the cap and turn with the join the stream sets: an
// open corner from (20,50) over (50,50) to (50,20), 12 units wide.
TEST(PxlRender, LineCapsJoinsAndMiterLimits) {
  struct Case {
    int cap, join;
    // The miter of a right angle is about 1.41 times the line width. A limit of 10 lets it
    // through, while a limit of 1 cuts the corner off.
    double miterLimit;
    // Expected black pixels, in the order they are probed below. Half the width is 6, so a square
    // cap reaches from x 20 back to 14 and covers both (16,50) and (15,55). A round cap covers
    // (16,50) but not (15,55), whose centre is about 7.1 units from the line's end.
    bool beforeStart, capCorner, outerTip, pastEnd;
  } cases[] = {
      {0, 0, 10, false, false, true, false},   // butt, miter
      {2, 2, 10, true, true, false, true},     // square, bevel
      {1, 1, 10, true, false, false, true},    // round, round
      {0, 0, 1, false, false, false, false},  // a right angle past the miter limit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "cap " << c.cap << " join " << c.join << " limit " << c.miterLimit);
    Result r = RenderBytes(Page([&](Builder& b) {
      b.Attr(attr::NullBrush, UB(0)).Op(op::SetBrushSource);
      b.Attr(attr::RGBColor, Array(Type::UByte, {0, 0, 0})).Op(op::SetPenSource);
      b.Attr(attr::PenWidth, U16(12)).Op(op::SetPenWidth);
      b.Attr(attr::LineCapStyle, UB(c.cap)).Op(op::SetLineCap);
      b.Attr(attr::LineJoinStyle, UB(c.join)).Op(op::SetLineJoin);
      b.Attr(attr::MiterLength, UB(c.miterLimit)).Op(op::SetMiterLimit);
      b.Op(op::NewPath);
      b.Attr(attr::Point, XY(S16T, 20, 50)).Op(op::SetCursor);
      // Two relative points of signed bytes: 30 to the right, then 30 up, since y grows downwards.
      b.Attr(attr::NumberOfPoints, U16(2)).Attr(attr::PointType, UB(1)).Op(op::LineRelPath)
          .Data(std::vector<uint8_t>{30, 0, 0, static_cast<uint8_t>(-30)});
      b.Op(op::PaintPath);
    }));
    ASSERT_TRUE(r.ok) << r.err.reason;
    const Image& p = r.pages[0];
    EXPECT_EQ(At(p, 30, 50), 0u);
    // Comparing with full black makes a partly covered pixel count as unpainted, so the probes are
    // placed well inside or outside the expected edges.
    EXPECT_EQ(At(p, 16, 50) == 0, c.beforeStart);
    EXPECT_EQ(At(p, 15, 55) == 0, c.capCorner);
    // A miter fills the corner out to (56,56). A bevel cuts from (50,56) to (56,50), and a round
    // join stops 6 units from (50,50), so both leave this pixel unpainted.
    EXPECT_EQ(At(p, 55, 55) == 0, c.outerTip);
    EXPECT_EQ(At(p, 50, 15) == 0, c.pastEnd);
  }
}

// A black line of pen width 2 at 75 units per inch, rendered at 75 dpi and
// at 25 dpi, where it is two thirds of a pixel wide.
TEST(PxlRender, LinesThinnerThanAPixelShowTheShareTheyCover) {
  const auto job = Page([](Builder& b) {
    b.Attr(attr::NullBrush, UB(0)).Op(op::SetBrushSource);
    b.Attr(attr::RGBColor, Array(Type::UByte, {0, 0, 0})).Op(op::SetPenSource);
    b.Attr(attr::PenWidth, U16(2)).Op(op::SetPenWidth);
    b.Op(op::NewPath);
    // The line covers y 30 to 32, which is exactly rows 30 and 31 at 75 dpi. At 25 dpi it becomes
    // 10 to 10.67, so it stays within row 10 and one pixel shows its whole share.
    b.Attr(attr::Point, XY(S16T, 0, 31)).Op(op::SetCursor);
    b.Attr(attr::EndPoint, XY(S16T, 300, 31)).Op(op::LinePath);
    b.Op(op::PaintPath);
  });
  Result fine = RenderBytes(job, 75);
  ASSERT_TRUE(fine.ok) << fine.err.reason;
  EXPECT_EQ(At(fine.pages[0], 50, 30), 0u);
  EXPECT_EQ(At(fine.pages[0], 50, 31), 0u);
  EXPECT_EQ(At(fine.pages[0], 50, 33), 0xFFFFFFu);
  Result coarse = RenderBytes(job, 25);
  ASSERT_TRUE(coarse.ok) << coarse.err.reason;
  // Two thirds of the pixel are black, so 255 / 3 = 85 is left, which is 0x55. Rounding the line
  // up to a full pixel would give black instead.
  EXPECT_EQ(At(coarse.pages[0], 17, 10), 0x555555u);  // a third of white left
  EXPECT_EQ(At(coarse.pages[0], 17, 12), 0xFFFFFFu);
}

// An 8 x 2 image whose left half is white, drawn over black.
TEST(PxlRender, SourceTransparencyAndIndexedImages) {
  for (int tx : {0, 1}) {
    Result r = RenderBytes(Page([&](Builder& b) {
      NoPen(b);
      BrushRgb(b, 0, 0, 0);
      Rect(b, 0, 0, 100, 100);
      // Changed after the black rectangle is painted, because that brush is given as RGB while the
      // image has one gray byte per pixel.
      b.Attr(attr::ColorSpace, UB(1)).Op(op::SetColorSpace);
      // 0xCC copies the source, so the current brush has no part in the result.
      b.Attr(attr::ROP3, UB(0xCC)).Op(op::SetROP);
      b.Attr(attr::TxMode, UB(tx)).Op(op::SetSourceTxMode);
      b.Attr(attr::Point, XY(S16T, 10, 10)).Op(op::SetCursor);
      b.Attr(attr::ColorMapping, UB(0)).Attr(attr::ColorDepth, UB(2)).Attr(attr::SourceWidth, U16(8))
          .Attr(attr::SourceHeight, U16(2)).Attr(attr::DestinationSize, XY(U16T, 80, 20)).Op(op::BeginImage);
      // Two rows of eight bytes; eight is already a multiple of four, so no padding is needed.
      std::vector<uint8_t> rows = {255, 255, 255, 255, 100, 100, 100, 100, 255, 255, 255, 255, 100, 100, 100, 100};
      b.Attr(attr::StartLine, U16(0)).Attr(attr::BlockHeight, U16(2)).Attr(attr::CompressMode, UB(0)).Op(op::ReadImage).Data(rows);
      b.Op(op::EndImage);
    }));
    ASSERT_TRUE(r.ok) << r.err.reason;
    // Each source pixel becomes 10 x 10 on the page, starting at (10,10). Pixel (20,15) falls in
    // white column 1, which transparent mode skips, and (70,15) falls in gray column 6, which is
    // drawn in both modes.
    EXPECT_EQ(At(r.pages[0], 20, 15), tx ? 0u : 0xFFFFFFu);
    EXPECT_EQ(At(r.pages[0], 70, 15), 0x646464u);
  }
  // One-bit indices through a two-entry palette; rows padded to 4 bytes.
  Result r = RenderBytes(Page([](Builder& b) {
    b.Attr(attr::ColorSpace, UB(2)).Attr(attr::PaletteDepth, UB(2))
        .Attr(attr::PaletteData, Array(Type::UByte, {255, 0, 0, 0, 0, 255})).Op(op::SetColorSpace);
    b.Attr(attr::ROP3, UB(0xCC)).Op(op::SetROP);
    b.Attr(attr::Point, XY(S16T, 0, 0)).Op(op::SetCursor);
    b.Attr(attr::ColorMapping, UB(1)).Attr(attr::ColorDepth, UB(0)).Attr(attr::SourceWidth, U16(8))
        .Attr(attr::SourceHeight, U16(2)).Attr(attr::DestinationSize, XY(U16T, 80, 20)).Op(op::BeginImage);
    // The high bit is the leftmost pixel. 0x0F is therefore four pixels of entry 0, red, then four
    // of entry 1, blue, and the second row is the reverse. One byte of pixels and three of padding
    // make up each row.
    std::vector<uint8_t> rows = {0x0F, 0, 0, 0, 0xF0, 0, 0, 0};
    b.Attr(attr::StartLine, U16(0)).Attr(attr::BlockHeight, U16(2)).Attr(attr::CompressMode, UB(0)).Op(op::ReadImage).Data(rows);
    b.Op(op::EndImage);
  }));
  ASSERT_TRUE(r.ok) << r.err.reason;
  EXPECT_EQ(At(r.pages[0], 5, 5), 0xFF0000u);
  EXPECT_EQ(At(r.pages[0], 75, 5), 0x0000FFu);
  EXPECT_EQ(At(r.pages[0], 5, 15), 0x0000FFu);
}

// A 2 x 2 pattern of black and white at 20 units a cell, painted through a
// transparent paint mode over red.
TEST(PxlRender, RasterPatternBrush) {
  for (int tx : {0, 1}) {
    Result r = RenderBytes(Page([&](Builder& b) {
      NoPen(b);
      BrushRgb(b, 255, 0, 0);
      Rect(b, 0, 0, 100, 100);
      // The pattern below has one gray byte per pixel, so the space changes after the red
      // background has been painted.
      b.Attr(attr::ColorSpace, UB(1)).Op(op::SetColorSpace);
      b.Attr(attr::ColorMapping, UB(0)).Attr(attr::ColorDepth, UB(2)).Attr(attr::SourceWidth, U16(2))
          .Attr(attr::SourceHeight, U16(2)).Attr(attr::DestinationSize, XY(U16T, 40, 40))
          .Attr(attr::PatternDefineID, S16(-3)).Attr(attr::PatternPersistence, UB(1)).Op(op::BeginRastPattern);
      // Two pixels and two padding bytes per row: black, white, then white, black.
      std::vector<uint8_t> rows = {0, 255, 0, 0, 255, 0, 0, 0};
      b.Attr(attr::StartLine, U16(0)).Attr(attr::BlockHeight, U16(2)).Attr(attr::CompressMode, UB(0))
          .Op(op::ReadRastPattern).Data(rows);
      b.Op(op::EndRastPattern);
      b.Attr(attr::PatternSelectID, S16(-3)).Op(op::SetBrushSource);
      // Paint mode, not source mode, governs a pattern, because the pattern acts as the brush.
      // White cells then let the red through.
      b.Attr(attr::TxMode, UB(tx)).Op(op::SetPaintTxMode);
      Rect(b, 0, 0, 100, 100);
    }));
    ASSERT_TRUE(r.ok) << r.err.reason;
    EXPECT_EQ(At(r.pages[0], 10, 10), 0u);
    EXPECT_EQ(At(r.pages[0], 30, 10), tx ? 0xFF0000u : 0xFFFFFFu);
    // The tile is 40 units wide and high, so 50 falls at 10 within the next tile, a black cell.
    EXPECT_EQ(At(r.pages[0], 50, 50), 0u);  // the tile repeats
  }
  // The page scale at the definition sizes the tile: half the size here.
  Result scaled = RenderBytes(Page([](Builder& b) {
    NoPen(b);
    b.Attr(attr::ColorSpace, UB(1)).Op(op::SetColorSpace);
    // In force while the pattern is defined, so the 40-unit tile becomes 20 pixels and each cell
    // 10: x 5 is black, 15 white, and 25 repeats 5.
    b.Attr(attr::PageScale, XY(Type::Real32, 0.5, 0.5)).Op(op::SetPageScale);
    b.Attr(attr::ColorMapping, UB(0)).Attr(attr::ColorDepth, UB(2)).Attr(attr::SourceWidth, U16(2))
        .Attr(attr::SourceHeight, U16(2)).Attr(attr::DestinationSize, XY(U16T, 40, 40))
        .Attr(attr::PatternDefineID, S16(4)).Attr(attr::PatternPersistence, UB(1)).Op(op::BeginRastPattern);
    b.Attr(attr::StartLine, U16(0)).Attr(attr::BlockHeight, U16(2)).Attr(attr::CompressMode, UB(0))
        .Op(op::ReadRastPattern).Data(std::vector<uint8_t>{0, 255, 0, 0, 255, 0, 0, 0});
    b.Op(op::EndRastPattern);
    // The scale is undone before painting. The smaller cells can then come only from the scale
    // kept with the pattern, and the rectangle has its full size.
    b.Op(op::SetPageDefaultCTM);
    b.Attr(attr::PatternSelectID, S16(4)).Op(op::SetBrushSource);
    Rect(b, 0, 0, 100, 100);
  }));
  ASSERT_TRUE(scaled.ok) << scaled.err.reason;
  EXPECT_EQ(At(scaled.pages[0], 5, 5), 0u);
  EXPECT_EQ(At(scaled.pages[0], 15, 5), 0xFFFFFFu);
  EXPECT_EQ(At(scaled.pages[0], 25, 5), 0u);
  // Patterns of a page end with it.
  Builder b;
  // Written out by hand because the pattern has to be defined on one page and selected on the
  // next, and Page builds a single one.
  b.JobStart().Session(75).Page();
  b.Attr(attr::ColorMapping, UB(0)).Attr(attr::ColorDepth, UB(2)).Attr(attr::SourceWidth, U16(1))
      .Attr(attr::SourceHeight, U16(1)).Attr(attr::DestinationSize, XY(U16T, 4, 4))
      .Attr(attr::PatternDefineID, S16(1)).Attr(attr::PatternPersistence, UB(1)).Op(op::BeginRastPattern);
  b.Attr(attr::StartLine, U16(0)).Attr(attr::BlockHeight, U16(1)).Attr(attr::CompressMode, UB(0))
      .Op(op::ReadRastPattern).Data(std::vector<uint8_t>{0, 0, 0, 0});
  b.Op(op::EndRastPattern).EndPage().Page();
  b.Attr(attr::PatternSelectID, S16(1)).Op(op::SetBrushSource);
  Rect(b, 0, 0, 10, 10);
  b.EndPage().JobEnd();
  Result later = RenderBytes(b.bytes);
  ASSERT_TRUE(later.ok);
  // Selecting a pattern that has ended with its page does not stop the job; it is drawn without it
  // and reported.
  EXPECT_TRUE(HasNote(later, "pattern 1 is not defined"));
}

TEST(PxlRender, BitmapFontGlyphsAndSpacing) {
  Result r = RenderBytes(Page([](Builder& b) {
    // 300 dpi font; a glyph of 8 x 4 dots (2 x 1 pixels at 75 dpi),
    // left offset 4 dots, top offset 8 dots.
    std::vector<uint8_t> hdr = {0, 0, 0, 0, 254, 0, 0, 1, 'B', 'R', 0, 0, 0, 4, 1, 44, 1, 44, 0xFF, 0xFF, 0, 0, 0, 0};
    b.Attr(attr::FontName, Text("BM")).Attr(attr::FontFormat, UB(0)).Op(op::BeginFontHeader);
    // The length is taken from the vector, so the header can be edited without a second number to
    // keep in step.
    b.Attr(attr::FontHeaderLength, U16(static_cast<double>(hdr.size()))).Op(op::ReadFontHeader).Data(hdr);
    b.Op(op::EndFontHeader);
    b.Attr(attr::FontName, Text("BM")).Op(op::BeginChar);
    // Four dots at 300 dpi are one pixel at 75 dpi. From the cursor (100,100) the left offset
    // gives x 101, and the top offset of 8 dots puts the top two pixels above the baseline, at y
    // 98. The size 14 declared below is the length of this vector and must change with it.
    std::vector<uint8_t> glyph = {0, 0, 0, 4, 0, 8, 0, 8, 0, 4, 0xFF, 0xFF, 0xFF, 0xFF};
    b.Attr(attr::CharCode, U16('x')).Attr(attr::CharDataSize, U32(14)).Op(op::ReadChar).Data(glyph);
    b.Op(op::EndChar);
    b.Attr(attr::FontName, Text("BM")).Attr(attr::CharSize, U16(10)).Attr(attr::SymbolSet, U16(0)).Op(op::SetFont);
    BrushRgb(b, 0, 0, 0);
    b.Attr(attr::Point, XY(S16T, 100, 100)).Op(op::SetCursor);
    // One advance per character: the second glyph starts 10 units on, so its ink begins at x 111.
    b.Attr(attr::TextData, Text("xx")).Attr(attr::XSpacingData, Array(Type::SInt16, {10, 10})).Op(op::Text);
  }));
  ASSERT_TRUE(r.ok) << r.err.reason;
  const Image& p = r.pages[0];
  // The glyph covers x 101..102, y 98 of the first and x 111..112 of the second.
  EXPECT_EQ(At(p, 101, 98), 0u);
  EXPECT_EQ(At(p, 102, 98), 0u);
  EXPECT_EQ(At(p, 100, 98), 0xFFFFFFu);
  EXPECT_EQ(At(p, 101, 99), 0xFFFFFFu);
  EXPECT_EQ(At(p, 111, 98), 0u);
  EXPECT_EQ(At(p, 106, 98), 0xFFFFFFu);
}

TEST(PxlRender, TrueTypeTextFollowsSizeAndCursor) {
  std::vector<uint8_t> job = TrueTypeJob(kTestFont, "A");
  ASSERT_FALSE(job.empty());
  Result r = RenderBytes(job);
  ASSERT_TRUE(r.ok) << r.err.reason;
  // A capital of a 2-inch font at the cursor (1 inch, 4 inch), 75 dpi: its
  // ink sits above the baseline, within the em.
  const Image& p = r.pages[0];
  // The bounds start inverted, so a blank page leaves bottom at -1 and fails. A pixel that is not
  // pure white counts as ink, including the soft edges of the glyph.
  int top = p.height, bottom = -1, left = p.width, right = -1;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (At(p, x, y) != 0xFFFFFF) top = std::min(top, y), bottom = std::max(bottom, y), left = std::min(left, x), right = std::max(right, x);
  // The baseline is 4 * 75 = 300, and the row just above it is 299.
  EXPECT_EQ(bottom, 299);
  // The em is 2 inches, or 150 pixels, and 0.729 * 150 is about 109.
  EXPECT_NEAR(300 - top, 109, 3);  // cap height of 0.729 em
  EXPECT_NEAR(left, 75, 2);
  EXPECT_NEAR(right - left, 100, 4);
}

TEST(PxlRender, StreamsAreDefinedAndExecuted) {
  auto job = [](bool defined, bool self) {
    Builder inner;
    // The stream carries its own header line ahead of its operators.
    inner.Raw(") HP-PCL XL;2;1\n");
    inner.Attr(attr::RGBColor, Array(Type::UByte, {0, 128, 0})).Op(op::SetBrushSource);
    inner.Attr(attr::NullPen, UB(0)).Op(op::SetPenSource);
    inner.Attr(attr::BoundingBox, Box(S16T, 10, 10, 20, 20)).Op(op::Rectangle);
    // The stream then calls itself by the name under which it is defined, so running it recurses
    // until the renderer stops it.
    if (self) inner.Attr(attr::StreamName, Text("S")).Op(op::ExecStream);
    Builder b;
    b.JobStart().Session(75);
    if (defined) {
      // Defined before the page opens and executed inside it, so the definition has to outlive
      // that change.
      b.Attr(attr::StreamName, Text("S")).Op(op::BeginStream);
      // The declared length must equal the embedded bytes, so it is computed once inner is
      // complete, including the optional call to itself.
      b.Attr(attr::StreamDataLength, U32(static_cast<double>(inner.bytes.size()))).Op(op::ReadStream).Data(inner.bytes, true);
      b.Op(op::EndStream);
    }
    b.Page();
    b.Attr(attr::StreamName, Text("S")).Op(op::ExecStream);
    b.EndPage().JobEnd();
    return b.bytes;
  };
  Result ok = RenderBytes(job(true, false));
  ASSERT_TRUE(ok.ok) << ok.err.reason;
  EXPECT_EQ(At(ok.pages[0], 15, 15), 0x008000u);
  Result missing = RenderBytes(job(false, false));
  EXPECT_FALSE(missing.ok);
  // An undefined stream is an error, unlike an undefined pattern or font, which leaves a note. The
  // whole text is compared, so the message must name both the operator and the stream.
  EXPECT_EQ(missing.err.reason, "StreamUndefined: ExecStream of stream \"S\", which is not defined");
  Result loop = RenderBytes(job(true, true));
  EXPECT_FALSE(loop.ok);
  EXPECT_NE(loop.err.reason.find("streams executed more than 8 deep"), std::string::npos) << loop.err.reason;
}

TEST(PxlRender, UnsupportedOperatorsAreListed) {
  Result r = RenderBytes(Page([](Builder& b) {
    // The trailing spaces are part of the name and appear again in the note expected below.
    b.Attr(attr::FontName, Text("Courier         ")).Attr(attr::CharSize, U16(12)).Attr(attr::SymbolSet, U16(629)).Op(op::SetFont);
    b.Attr(attr::Point, XY(S16T, 10, 10)).Op(op::SetCursor);
    b.Attr(attr::TextData, Text("hi")).Op(op::Text);
    b.Attr(attr::LineCapStyle, UB(3)).Op(op::SetLineCap);
    b.Attr(attr::BoundingBox, Box(S16T, 0, 0, 10, 10)).Op(op::Rectangle);
    b.Op(op::VendorUnique);
  }));
  // Each of these leaves a note and the job still succeeds, so one unsupported feature does not
  // cost the whole page.
  ASSERT_TRUE(r.ok) << r.err.reason;
  EXPECT_TRUE(HasNote(r, "font \"Courier         \" was not downloaded"));
  EXPECT_TRUE(HasNote(r, "triangle line caps"));
  EXPECT_TRUE(HasNote(r, "VendorUnique is not rendered"));
}

TEST(PxlRender, BadRasterDataAndLimitsAreErrors) {
  // By default the image is 4 x 2 with one byte per pixel, so complete data is 8 bytes in two rows
  // of 4. The cases vary the mode, the data or the size and leave the rest of the job well formed.
  auto image = [](int mode, std::vector<uint8_t> data, int w = 4, int h = 2) {
    return Page([=](Builder& b) {
      b.Attr(attr::ColorSpace, UB(1)).Op(op::SetColorSpace);
      b.Attr(attr::Point, XY(S16T, 0, 0)).Op(op::SetCursor);
      b.Attr(attr::ColorMapping, UB(0)).Attr(attr::ColorDepth, UB(2)).Attr(attr::SourceWidth, U16(w))
          .Attr(attr::SourceHeight, U16(h)).Attr(attr::DestinationSize, XY(U16T, 40, 20)).Op(op::BeginImage);
      b.Attr(attr::StartLine, U16(0)).Attr(attr::BlockHeight, U16(h)).Attr(attr::CompressMode, UB(mode)).Op(op::ReadImage).Data(data);
      b.Op(op::EndImage);
    });
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> job;
    RenderOptions opt;
    // A part of the expected message. In the run-length case 0xFD is -3, which repeats the next
    // byte four times and so gives 4 of the 8 bytes. In the delta-row case the row announces 3
    // bytes and 2 follow.
    const char* reason;
  };
  RenderOptions small;
  // The image of 1000 x 1000 needs a million bytes, far above this limit, so its size is refused
  // although only one byte of data is supplied.
  small.maxRasterBytes = 1000;
  RenderOptions tinyPage;
  // A letter page at 75 dpi has 638 * 825 = 526,350 pixels, so the page itself is refused whatever
  // is drawn on it.
  tinyPage.maxPagePixels = 1000;
  const std::vector<Case> cases = {
      {"short rows", image(0, {1, 2, 3, 4, 5}), {}, "uncompressed raster data of 5 bytes for 2 rows of 4 bytes"},
      {"short run-length data", image(1, {0xFD, 1}), {}, "run-length data gives 4 bytes for 2 rows of 4 bytes"},
      {"delta row past its block", image(3, {3, 0, 0x23, 1}), {}, "delta-row data of row 0 runs past its block"},
      {"broken JPEG", image(2, {0xFF, 0xD8, 0xFF, 0x00}), {}, "JPEG data"},
      {"unknown compression", image(9, {0}), {}, "ReadImage CompressMode 9 (the protocol allows 0 to 3)"},
      {"image too large", image(0, {0}, 1000, 1000), small, "image of 1000 x 1000 is too large"},
      {"page too large", image(0, {}), tinyPage, "exceeds the limit"},
      // The bound counts the points of every subpath of the path, not only the last.
      {"path of too many subpaths", Page([](Builder& b) {
         b.Op(op::NewPath);
         // With 4000 ellipses the total passes 4,000,000 once they average more than 1,000 points
         // each, so the count and the large box belong together.
         for (int i = 0; i < 4000; ++i) b.Attr(attr::BoundingBox, Box(S16T, 0, 0, 5000, 5000)).Op(op::EllipsePath);
       }),
       {}, "path of more than 4,000,000 points"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Result r = RenderBytes(c.job, 75, c.opt);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.err.reason.find(c.reason), std::string::npos) << r.err.reason;
    // An error also has to say where in the job it arose; an offset left at zero would point at
    // the start of the header.
    EXPECT_GT(r.err.offset, 0u);
  }
}

}  // namespace
}  // namespace pxl
