// The printer picture of the property pages and the version-tab logo, drawn
// by VORDEX_D's exports into a memory DC.  The composition is followed
// through the recorded blits: which bitmap, with which raster operation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "features/option_records.h"
#include "features/vocabulary.h"
#include "printerview/printer_view.h"
#include "records/devoption.h"
#include "records/by_feature/printer_view.h"
#include "model_defaults/model_defaults.h"
#include "context/model_context.h"
#include "qmd/qmd_file.h"
#include "sample_variant.h"
#include "vx/gdi_follow.h"
#include "vx/gdi_surface.h"
#include "windows.h"

namespace {

// A device-option table and the sheet's selections, as the model loader and
// the sheet hold them.
class Options {
 public:
  // selected is an index into values and is stored unchecked, so tests can pass one outside the
  // list. names runs parallel to values and may be shorter or empty; a value without a name keeps
  // an empty text.
  struct Option {
    const char* keyword;
    std::vector<const char*> values;
    LONG selected;
    std::vector<std::u16string> names = {};
  };
  // Builds two levels of table: one entry per option, each pointing to its own list of value
  // records, with the selections kept apart in DevOption under the same index. Both levels end
  // with a record whose keyword is empty.
  explicit Options(const std::vector<Option>& options) : opt_(std::make_unique<DevOption>()) {
    *opt_ = DevOption{};
    values_.reserve(options.size());
    for (size_t i = 0; i < options.size(); ++i) {
      // One record more than there are values. It keeps its empty keyword and so ends the list.
      std::vector<OptionTextRecord> list(options[i].values.size() + 1);
      for (size_t v = 0; v < list.size(); ++v) {
        list[v] = OptionTextRecord{};
        list[v].head.size = sizeof(OptionTextRecord);
        if (v < options[i].values.size()) {
          // At most 31 characters go into a zeroed record, so the terminator is already there. The
          // same holds for the text below, as u16string::copy writes none itself.
          std::strncpy(list[v].head.keyword, options[i].values[v], 31);
          if (v < options[i].names.size()) options[i].names[v].copy(list[v].text, 47);
        }
      }
      values_.push_back(std::move(list));
      // The selection array has 64 places. A later option still gets its table entry but no
      // selection, which SelectionsOutsideTheirListsCountAsNone makes use of.
      if (i < 64) opt_->nOptionChoice[i] = options[i].selected;
    }
    entries_.resize(options.size() + 1);
    for (size_t i = 0; i < entries_.size(); ++i) {
      entries_[i] = SubFeatureRecord{};
      entries_[i].head.size = sizeof(SubFeatureRecord);
      if (i < options.size()) {
        std::strncpy(entries_[i].head.keyword, options[i].keyword, 31);
        // This points into the heap buffer of an inner vector, so values_ must not change once the
        // entries are linked.
        entries_[i].list = &values_[i][0].head;
      }
    }
  }
  const void* list() const { return entries_.data(); }
  const DevOption* opt() const { return opt_.get(); }

 private:
  std::vector<std::vector<OptionTextRecord>> values_;
  std::vector<SubFeatureRecord> entries_;
  std::unique_ptr<DevOption> opt_;
};

// Puts "None" at index 0 and selects index 1, so the given value is the installed one and sits in
// a list with an alternative.
Options::Option Pick(const char* keyword, const char* value) {
  return {keyword, {"None", value}, 1};
}

struct Flags {
  const char* tray = "";
  std::vector<size_t> set = {};  // offsets of 32-bit flags that are 1
};
// Byte offsets into PrinterViewInfo. They are odd, so the flags lie unaligned in a packed record,
// and any change to its layout has to be followed here.
constexpr size_t kBin272 = 57, kBin274 = 61, kBin276 = 65, kBin280 = 89, kStapleFold = 97, kPi1 = 101, kFold1 = 141,
                 kFold4 = 113;

// The record borrows the table and the DevOption from o, which has to outlive every draw made with
// it. A kind of 0 is the device view without highlights; the cases with highlights use 1.
PrinterViewInfo Info(const Options& o, int kind, const Flags& f = {}) {
  PrinterViewInfo info{};
  info.bDocumentPage = uint8_t(kind);
  info.pDeviceOptionTable = const_cast<void*>(static_cast<const void*>(o.list()));
  info.pDevOption = const_cast<void*>(static_cast<const void*>(o.opt()));
  std::strncpy(info.szInTray, f.tray, 31);
  for (size_t at : f.set) {
    int32_t one = 1;
    // Copied byte by byte because the offsets are not multiples of four, where a direct int32_t
    // store would be undefined.
    std::memcpy(reinterpret_cast<uint8_t*>(&info) + at, &one, 4);
  }
  return info;
}

// Sequence words: "and N", "xor N", "t N" (a transparent draw), "h N" (a
// highlight pair).
using Seq = std::vector<std::string>;
// Turns the recorded blits into short words in drawing order. Blits without a bitmap id, such as
// the final copy to the target, are dropped, while an unexpected raster operation is kept as
// "rop?" so that the comparison fails visibly.
Seq Compose(const std::vector<vx::gdi::Call>& calls) {
  Seq raw;
  for (const auto& c : calls) {
    if (c.op != "BitBlt" || !c.sourceId) continue;
    const std::string id = std::to_string(c.sourceId);
    if (c.rop == SRCAND) raw.push_back("and " + id);
    else if (c.rop == SRCINVERT) raw.push_back("xor " + id);
    else if (c.rop == SRCCOPY) raw.push_back("copy " + id);
    else if (c.rop == SRCPAINT) raw.push_back("paint " + id);
    else raw.push_back("rop? " + id);
  }
  // Fold the pairs of the compound draws.
  Seq out;
  for (size_t i = 0; i < raw.size(); ++i) {
    auto id = [&](size_t k) { return std::stoi(raw[k].substr(raw[k].find(' ') + 1)); };
    // A transparent draw is two blits of the same bitmap: "copy 262" followed by "paint 262"
    // becomes "t 262". The extra ++i steps over the second half.
    if (i + 1 < raw.size() && raw[i].rfind("copy ", 0) == 0 && raw[i + 1].rfind("paint ", 0) == 0 && id(i) == id(i + 1)) {
      out.push_back("t " + std::to_string(id(i)));
      ++i;
    } else if (i + 1 < raw.size() && raw[i].rfind("and ", 0) == 0 && raw[i + 1].rfind("xor ", 0) == 0 &&
               id(i) == id(i + 1) + 1) {
      // A highlight is a mask and an image with neighbouring ids, the mask one higher: "and 301"
      // followed by "xor 300" becomes "h 300". An "and" without such a partner stays a plain
      // layer.
      out.push_back("h " + std::to_string(id(i + 1)));
      ++i;
    } else {
      out.push_back(raw[i]);
    }
  }
  return out;
}

typedef void(WINAPI* DrawViewFn)(HDC, const RECT*, const PrinterViewInfo*);
typedef int(WINAPI* LogoImageFn)(HDC, HWND, const RECT*, int);
typedef int(WINAPI* LogoVersionFn)(HDC, HWND, int, int);

// The module and the sample printers are loaded once for the suite, while each test gets its own
// surface, DC and recorder, so pixels and calls do not leak from one test to the next.
class PrinterView : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    env_ = new vx::test::SamplePrinters();
    ASSERT_TRUE(env_->installed());
    module_ = LoadLibraryW((env_->DriverDir() + u"\\VORDEX_D.DLL").c_str());
    ASSERT_NE(module_, nullptr);
  }
  static void TearDownTestSuite() {
    // The module is released before the environment whose driver folder it came from. Both statics
    // are reset so that nothing keeps a stale pointer.
    if (module_) FreeLibrary(module_);
    delete env_;
    env_ = nullptr;
    module_ = nullptr;
  }
  void SetUp() override {
    // Larger than the default 200 x 200 drawing rectangle, which leaves a margin where a test can
    // see that nothing was painted.
    surface_ = vx::gdi::CreateSurface(240, 220);
    dc_ = CreateCompatibleDC(nullptr);
    old_ = SelectObject(dc_, surface_);
    rec_ = vx::gdi::StartRecording(dc_);
    // The picture is put together off screen and reaches dc_ in a single blit. Without following
    // the compatible DCs, the layers Compose looks for would not be recorded.
    vx::gdi::FollowCompatibleDcs(dc_, true);
  }
  void TearDown() override {
    // The order matters: the recorder is detached while the DC still exists, and the old bitmap is
    // selected back because GDI does not delete a bitmap that is still selected into a DC.
    vx::gdi::SetRecorder(dc_, nullptr);
    SelectObject(dc_, old_);
    DeleteDC(dc_);
    DeleteObject(surface_);
  }
  template <class F>
  static F Proc(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
  }
  Seq Draw(const PrinterViewInfo* info, RECT r = {0, 0, 200, 200}) {
    // Clears the calls but not the surface, so pixels of an earlier draw in the same test remain
    // wherever the new one does not paint.
    rec_->Clear();
    Proc<DrawViewFn>("DrawPrinterView")(dc_, &r, info);
    return Compose(rec_->calls);
  }
  uint32_t Pixel(int x, int y) {
    vx::gdi::Image img;
    EXPECT_TRUE(vx::gdi::Snapshot(surface_, img));
    return img.pixels[size_t(y) * img.width + x];
  }

  static vx::test::SamplePrinters* env_;
  static HMODULE module_;
  HBITMAP surface_ = nullptr;
  HDC dc_ = nullptr;
  HGDIOBJ old_ = nullptr;
  std::shared_ptr<vx::gdi::Recorder> rec_;
};
vx::test::SamplePrinters* PrinterView::env_ = nullptr;
HMODULE PrinterView::module_ = nullptr;

struct Case {
  const char* what;
  std::vector<Options::Option> options;
  int kind;
  Flags flags;
  Seq expect;
};

// The machine keyword decides the two bottom layers: 102 and 103 for kClass1, 111 and 112 for
// kClass11, 115 and 116 for kClass13, 104 and 105 for kOther. These constants must stay above
// kCases, which copies them during static initialisation.
const Options::Option kClass1 = Pick("OpMachine", "OpMachine2");
const Options::Option kClass11 = Pick("OpMachine", "OpMachine20");
const Options::Option kClass13 = Pick("OpMachine", "opmachine19");  // keywords compare without case
const Options::Option kOther = Pick("OpMachine", "OpMachine9");

// Each expectation runs from bottom to top: body, base, side tray unit, output unit, tray
// highlight, output highlight, and the mark last. A feed unit replaces the base, as
// OpInTrayDBUnit5 turns 103 into 162. The mark is 602 with the hard disk installed and 601
// without. The order is part of the check, because a later layer covers an earlier one.
const Case kCases[] = {
    {"device view: units but no highlight",
     {kClass1, Pick("OpOutTrayUnit", "OpOutTrayUnit2"), Pick("OpSaddleKit", "SaddleKit1")},
     0,
     {"InTray1", {kBin272}},
     {"and 102", "and 103", "t 262", "and 601"}},
    {"class 1 with feed unit 51: base 103, no tray highlight, output highlight",
     {kClass1, Pick("OpInTrayDBUnit", "OpInTrayDBUnit1"), Pick("OpOutTrayUnit", "OpOutTrayUnit1")},
     1,
     {"InTray1", {kBin272}},
     {"and 102", "and 103", "t 250", "h 300", "and 601"}},
    {"class 1 with feed unit 4: tray 4",
     {kClass1, Pick("OpInTrayDBUnit", "OpInTrayDBUnit5"), Pick("OpOutTrayUnit", "OpOutTrayUnit2")},
     1,
     {"InTray4", {kFold4}},
     {"and 102", "and 162", "t 261", "h 217", "h 354", "and 601"}},
    {"an empty tray keyword still gets the output highlight",
     {kClass11, Pick("OpOutTrayUnit", "OpOutTrayUnit6"), Pick("OpHDD", "EnaOpHDD")},
     1,
     {"", {kBin274}},
     {"and 111", "and 112", "t 502", "h 605", "and 602"}},
    {"class 11: a tray both passes name is highlighted twice",
     {kClass11, Pick("OpInTrayUnit", "OpInTrayUnit2"), Pick("OpInTrayDBUnit", "OpInTrayDBUnit2")},
     1,
     {"InTray1", {}},
     {"and 111", "and 154", "and 152", "h 1305", "h 1305", "and 601"}},
    {"class 11: the large-capacity tray only from the second pass",
     {kClass11, Pick("OpInTrayUnit", "OpInTrayUnit2")},
     1,
     {"InTrayLCT", {}},
     {"and 111", "and 112", "and 152", "h 1303", "and 601"}},
    {"class 13: saddle and cover sheet, the relay layer, the inserter's cover",
     {kClass13, Pick("OpInTrayDBUnit", "OpInTrayDBUnit2"), Pick("OpInTrayUnit", "OpInTrayUnit5"),
      Pick("OpOutTrayUnit", "OpOutTrayUnit7"), Pick("OpSaddleKit", "SaddleKit2"),
      Pick("OpCoverSheetUnit", "OpCoverSheetUnit1")},
     1,
     {"InTray4", {kPi1}},
     {"and 115", "and 168", "and 159", "t 516", "t 519", "h 1351", "h 1357", "and 601"}},
    {"class 13 unit 76: bin 280 before bin 272",
     {kClass13, Pick("OpOutTrayUnit", "OpOutTrayUnit8")},
     1,
     {"InTrayManual", {kBin272, kBin280}},
     {"and 115", "and 116", "t 517", "t 519", "h 1353", "h 1353", "h 659", "and 601"}},
    {"other classes, unit 76: an AND draw, not transparent",
     {kOther, Pick("OpOutTrayUnit", "OpOutTrayUnit8"), Pick("OpSaddleKit", "SaddleKit2")},
     1,
     {"InTray3", {kBin276}},
     {"and 104", "and 105", "and 272", "h 225", "h 416", "and 601"}},
    {"other classes, unit 7: Z-fold with folding mode 1 wins over bin 272",
     {kOther, Pick("OpOutTrayUnit", "OpOutTrayUnit7"), Pick("OpZFoldUnit", "OpZFoldUnit4"),
      Pick("OpInTrayUnit", "OpInTrayUnit4")},
     1,
     {"InTrayLCT", {kBin272, kFold1}},
     {"and 104", "and 105", "and 166", "t 267", "h 235", "h 416", "and 601"}},
    {"other classes, unit 7 without a Z-fold unit: bin 272",
     {kOther, Pick("OpOutTrayUnit", "OpOutTrayUnit7")},
     1,
     {"", {kBin272, kFold1, kStapleFold}},
     {"and 104", "and 105", "t 267", "h 414", "and 601"}},
    {"an unlisted machine keyword draws the other classes' pictures",
     {Pick("OpMachine", "Standard"), Pick("OpOutTrayUnit", "OpOutTrayUnit6")},
     1,
     {"InTray2", {kBin276}},
     {"and 104", "and 105", "t 265", "h 223", "and 601"}},
};

TEST_F(PrinterView, LayersHighlightsAndMarksFollowTheUnitsAndSettings) {
  for (const Case& c : kCases) {
    Options o(c.options);
    // o is a named object because info only points to its tables; a temporary would be gone before
    // Draw reads them.
    PrinterViewInfo info = Info(o, c.kind, c.flags);
    EXPECT_EQ(Draw(&info), c.expect) << c.what;
  }
}

// The option walk reads only selections the record and the value lists hold.
TEST_F(PrinterView, SelectionsOutsideTheirListsCountAsNone) {
  std::vector<Options::Option> many;
  // Seventy fillers take the indices 0 to 69, so the machine option lands at 70, beyond the 64
  // selections. Its selection is never stored and must not be read from whatever follows the
  // array.
  for (int i = 0; i < 70; ++i) many.push_back({"Filler", {"A", "B"}, 0});
  many.push_back(kClass1);  // entry 70: the record keeps no selection for it
  Options beyond(many);
  EXPECT_EQ(PV_WalkOptions(beyond.list(), beyond.opt()).machineClass, 0);

  // Both edges of the range: 2 is one past the two machine values and hits the closing record, and
  // -1 lies before the first. Each has to count as nothing selected.
  Options stray({{"OpMachine", {"OpMachine1", "OpMachine20"}, 2}, {"OpHDD", {"EnaOpHDD"}, -1}});
  PrinterViewUnits u = PV_WalkOptions(stray.list(), stray.opt());
  EXPECT_EQ(u.machineClass, 0);
  EXPECT_EQ(u.hardDisk, 0);
  // A missing record or a missing table gives the same zero result as an empty one, which the null
  // draw below relies on.
  EXPECT_EQ(PV_WalkOptions(stray.list(), nullptr).machineClass, 0);
  EXPECT_EQ(PV_WalkOptions(nullptr, stray.opt()).machineClass, 0);

  PrinterViewInfo info = Info(stray, 1, {"InTray1", {kBin272}});
  // Without a known machine the pictures of the other classes are used. InTray1 is still
  // highlighted, but the bin 272 flag draws nothing because no output unit is installed.
  EXPECT_EQ(Draw(&info), (Seq{"and 104", "and 105", "h 221", "and 601"}));
  // Without an info record the bare machine and the mark are still drawn.
  EXPECT_EQ(Draw(nullptr), (Seq{"and 104", "and 105", "and 601"}));
}

// Bitmaps that do not load are left out; the rest is still drawn.
TEST_F(PrinterView, MissingBitmapsAreSkipped) {
  Options o({kClass13, Pick("OpOutTrayUnit", "OpOutTrayUnit6")});
  PrinterViewInfo info = Info(o, 1, {"InTray1", {kBin272}});
  RECT r{0, 0, 200, 200};
  rec_->Clear();
  // PV_Draw is called directly because it takes the module to load bitmaps from, while the export
  // offers no such choice.
  PV_Draw(GetModuleHandleW(nullptr), dc_, &r, &info);  // this program carries none of them
  EXPECT_TRUE(Compose(rec_->calls).empty());
  EXPECT_EQ(Pixel(100, 100), 0xFFFFFFu);
}

TEST_F(PrinterView, MarkNameAndSurfaceSitInTheRectangle) {
  Options two({{"OpMachine", {"OpMachine1", "OpMachine20"}, 1, {u"VX Compact", u"VX Office"}}});
  PrinterViewInfo info = Info(two, 0);
  // An offset rectangle, so that a coordinate taken from the origin instead of the rectangle shows
  // up in the checks.
  const RECT r{20, 10, 220, 210};
  Draw(&info, r);
  std::vector<std::vector<LONG>> marks, copies;
  std::vector<std::u16string> texts;
  for (const auto& c : rec_->calls) {
    // With this rectangle the mark's centre is at (220 - 27, 10 + 16) = (193, 26). Taking off half
    // of 39 x 17, rounded down to 19 and 8, puts its corner at (174, 18).
    if (c.op == "BitBlt" && c.sourceId == 601) marks.push_back(c.args);
    // Id 0 is a blit whose source is not a loaded bitmap. Together with the width of 200 this
    // picks out the copy of the finished picture.
    if (c.op == "BitBlt" && c.sourceId == 0 && c.rop == SRCCOPY && c.args[2] == 200) copies.push_back(c.args);
    if (c.op == "TextOutW") {
      texts.push_back(c.text);
      // The name starts 4 pixels inside the corner of the rectangle: 20 + 4 = 24 and 10 + 4 = 14.
      EXPECT_EQ(c.args[0], 24);
      EXPECT_EQ(c.args[1], 14);
    }
  }
  // 39 x 17, centred at (right - 19 - 8, top + 8 + 8).
  EXPECT_EQ(marks, (std::vector<std::vector<LONG>>{{220 - 27 - 19, 10 + 16 - 8, 39, 17, 0, 0}}));
  EXPECT_EQ(texts, std::vector<std::u16string>{u"VX Office"});
  EXPECT_EQ(copies, (std::vector<std::vector<LONG>>{{20, 10, 200, 200, 0, 0}}));  // one blit to the target
  EXPECT_EQ(Pixel(5, 5), 0xFFFFFFu);  // outside the rectangle: untouched (the surface starts white)

  // With a single machine type in the list no name is drawn, even though that type is selected and
  // has a text.
  Options one({{"OpMachine", {"OpMachine20"}, 0, {u"VX Office"}}});
  info = Info(one, 0);
  Draw(&info, r);
  for (const auto& c : rec_->calls) EXPECT_NE(c.op, "TextOutW");
}

// White parts of a transparent layer leave the picture under them; the
// output unit covers the body only where it has ink.
TEST_F(PrinterView, TransparentLayersKeepWhatIsUnderTheirWhite) {
  Options o({kClass13, Pick("OpOutTrayUnit", "OpOutTrayUnit6")});
  PrinterViewInfo info = Info(o, 0);
  Draw(&info);
  // Body and finisher share the same grey, so this point is chosen where the finisher layer is
  // white: an opaque draw would leave white here.
  EXPECT_EQ(Pixel(100, 80), 0xDCDCDCu);   // the body, under the finisher layer's white
  EXPECT_EQ(Pixel(160, 100), 0xDCDCDCu);  // the finisher itself
  EXPECT_EQ(Pixel(10, 190), 0xFFFFFFu);
}

TEST_F(PrinterView, Logos) {
  RECT client{0, 0, 240, 220};
  // For these kinds the export returns 0 and must not touch the DC at all, so even a single
  // recorded call is a failure.
  for (int kind : {1, 2, 3, 4, 6}) {
    rec_->Clear();
    EXPECT_EQ(Proc<LogoImageFn>("DrawLogoImage")(dc_, nullptr, &client, kind), 0);
    EXPECT_TRUE(rec_->calls.empty());
  }
  rec_->Clear();
  EXPECT_NE(Proc<LogoVersionFn>("DrawLogoVersionTab")(dc_, nullptr, 120, 90), 0);
  // The logo takes two blits of the same bitmap over the same rectangle, so both have to carry
  // identical coordinates.
  ASSERT_EQ(rec_->calls.size(), 2u);
  for (const auto& c : rec_->calls) {
    EXPECT_EQ(c.sourceId, 801u);
    // The position passed in is the centre: 176 x 120 around (120, 90) starts at (32, 30), the
    // corner pixel read below.
    EXPECT_EQ(c.args, (std::vector<LONG>{120 - 88, 90 - 60, 176, 120, 0, 0}));
  }
  EXPECT_EQ(Pixel(32, 30), 0x505050u);  // the logo's frame, opaque over the white
}

// Every machine family with its fullest units as pictures to look at (in the
// build folder), and one against a stored picture.  Set
// VX_UPDATE_PICTURES=1 to store it anew after a change of the artwork.
TEST_F(PrinterView, PicturesOfEveryClass) {
  struct Shot {
    const char* name;
    std::vector<Options::Option> options;
    Flags flags;
  };
  const Shot shots[] = {
      {"class1", {kClass1, Pick("OpInTrayDBUnit", "OpInTrayDBUnit5"), Pick("OpOutTrayUnit", "OpOutTrayUnit2"),
                  Pick("OpSaddleKit", "SaddleKit1")}, {"InTray3", {kBin274}}},
      {"class11", {kClass11, Pick("OpInTrayDBUnit", "OpInTrayDBUnit2"), Pick("OpInTrayUnit", "OpInTrayUnit2"),
                   Pick("OpOutTrayUnit", "OpOutTrayUnit6"), Pick("OpSaddleKit", "SaddleKit1")}, {"InTrayLCT", {kBin272}}},
      {"class13", {kClass13, Pick("OpInTrayDBUnit", "OpInTrayDBUnit3"), Pick("OpInTrayUnit", "OpInTrayUnit5"),
                   Pick("OpOutTrayUnit", "OpOutTrayUnit7"), Pick("OpSaddleKit", "SaddleKit1"),
                   Pick("OpCoverSheetUnit", "OpCoverSheetUnit1"), Pick("OpHDD", "EnaOpHDD")}, {"InTray3", {kPi1}}},
      {"other", {kOther, Pick("OpInTrayUnit", "OpInTrayUnit3"), Pick("OpOutTrayUnit", "OpOutTrayUnit7"),
                 Pick("OpSaddleKit", "SaddleKit2"), Pick("OpCoverSheetUnit", "OpCoverSheetUnit1")},
       {"InTrayManual", {kBin274}}},
  };
  // Relative to the working directory of the run. create_directories accepts a folder that already
  // exists, so the tests writing here can run in any order.
  const std::filesystem::path out = std::filesystem::current_path() / "printer_view_pictures";
  std::filesystem::create_directories(out);
  for (const Shot& s : shots) {
    Options o(s.options);
    PrinterViewInfo info = Info(o, 1, s.flags);
    Draw(&info);
    vx::gdi::Image made;
    ASSERT_TRUE(vx::gdi::Snapshot(surface_, made));
    ASSERT_TRUE(vx::gdi::WritePng(made, (out / (std::string(s.name) + ".png")).string()));
    // The other pictures are only written out for viewing; class13 alone goes on to the
    // comparison.
    if (std::string(s.name) != "class13") continue;
    const std::string stored = std::string(VX_TESTS_DIR) + "/data/printer_view_class13.png";
    // When the variable is set, the file is rewritten and then read back, so that run compares the
    // picture with itself and says nothing about earlier artwork.
    if (std::getenv("VX_UPDATE_PICTURES")) {
      ASSERT_TRUE(vx::gdi::WritePng(made, stored));
    }
    vx::gdi::Image want;
    ASSERT_TRUE(vx::gdi::ReadPng(stored, want)) << stored;
    // No tolerance: a difference of one step in one colour channel fails the test.
    EXPECT_EQ(vx::gdi::MaxChannelDifference(made, want), 0);
  }
}

// The sample model with the VX-C4030 given machine type `machine`, output
// tray unit `output` and the further installed `units` (option, value) as
// its default selections.
qmdc::Bytes ModelWithUnits(const std::string& machine, const std::string& output,
                           const std::vector<std::pair<std::string, std::string>>& units) {
  std::string source = vx::test::ReadSource(VX_SAMPLE_MODEL_SOURCE);
  const std::string group = "group device-options\n";
  // Edits the model source as text: it replaces the default of one device option and adds the
  // value to the option's items if it is missing. It returns false when the expected layout is not
  // found.
  auto select = [&](const std::string& option, const std::string& value) {
    const std::string head = "  node \"" + option + "\" default=\"";
    // The search starts at the device-options group, so a node of the same name earlier in the
    // source is left alone. A failed search is carried along as npos until the check below.
    const size_t from = source.find(group), at = from == std::string::npos ? from : source.find(head, from);
    const size_t end = at == std::string::npos ? at : source.find('"', at + head.size());
    if (end == std::string::npos) return false;
    source.replace(at + head.size(), end - at - head.size(), value);
    // A unit the series does not offer (the paper feed units) is given the
    // value here.
    const size_t line = source.find('\n', at);
    // The option's node closes with an "end" indented by two spaces. The value is looked for
    // between the default line and that point, because the default line now contains it in any
    // case.
    const size_t close = source.find("\n  end\n", at);
    if (line == std::string::npos || close == std::string::npos) return false;
    if (source.substr(line, close - line).find("\"" + value + "\"") == std::string::npos)
      source.insert(line + 1, "    item key=\"" + value + "\" text=\"" + value + "\"\n");
    return true;
  };
  bool ok = select("OpMachine", machine) && select("OpOutTrayUnit", output);
  for (const auto& [option, value] : units) ok = ok && select(option, value);
  // If any edit failed, the half-changed source is dropped and empty bytes are returned, so
  // callers can tell a failed edit from a model that draws wrongly.
  return ok ? qmdc::CompileText(source) : qmdc::Bytes{};
}

// A model's device options as the model loader reads them (the VX-C4030's
// unless named): the table and the default selections.
struct LoadedOptions {
  // Held by unique_ptr, which rules out copies, and the destructor below suppresses the implicit
  // move. So one object owns the table and frees it once.
  std::unique_ptr<ModelContext> ctx = std::make_unique<ModelContext>();
  DeviceOptionEntry* table = nullptr;
  explicit LoadedOptions(const qmdc::Bytes& model, const char16_t* name = u"VX-C4030") {
    // When the model cannot be opened the table stays null, which is why the tests assert on it
    // before drawing.
    QmdFile* file = Qmd_OpenImage(model.data(), model.size(), name);
    if (!file) return;
    table = Load_DeviceOptionFor(ctx.get(), file, nullptr);
    // The table is used long after the file is closed and, where the bytes were a temporary, after
    // they are gone. It therefore has to stand on its own.
    Qmd_Close(file);
  }
  ~LoadedOptions() { DeviceOption_FreeTable(table); }
  // Does the same as the free Info, but with the loaded table and default selections and with
  // highlights always on. The record points into this object, which has to stay alive while it is
  // used.
  PrinterViewInfo Info(const char* tray, const std::vector<size_t>& flags) const {
    PrinterViewInfo info{};
    info.bDocumentPage = 1;
    info.pDeviceOptionTable = table;
    info.pDevOption = const_cast<DevOption*>(&ctx->defaultDevOption);
    std::strncpy(info.szInTray, tray, 31);
    const int32_t one = 1;
    for (size_t flag : flags) std::memcpy(reinterpret_cast<uint8_t*>(&info) + flag, &one, 4);
    return info;
  }
};

// The installed units of the model reach the picture: the shared sample model
// lists them all but installs none, so it draws the bare machine; the
// variants installing them draw the large-capacity tray and finisher.
TEST_F(PrinterView, UnitsOfTheModelAppearInThePicture) {
  LoadedOptions plain(qmdc::CompileText(vx::test::ReadSource(VX_SAMPLE_MODEL_SOURCE)));
  const qmdc::Bytes variant =
      ModelWithUnits("OpMachine9", "OpOutTrayUnit7", {{"OpInTrayUnit", "OpInTrayUnit4"}, {"OpSaddleKit", "SaddleKit2"}});
  // Checked before loading, so an edit that did not fit the source is reported as such and not as
  // a wrong picture.
  ASSERT_FALSE(variant.empty());
  LoadedOptions units(variant);
  ASSERT_NE(plain.table, nullptr);
  ASSERT_NE(units.table, nullptr);

  PrinterViewInfo info = plain.Info("InTrayLCT", {kBin274});
  // The large-capacity tray and bin 274 are both asked for, yet neither is highlighted, because
  // the units that carry them are not installed.
  EXPECT_EQ(Draw(&info), (Seq{"and 104", "and 105", "and 601"}));
  info = units.Info("InTrayLCT", {kBin274});
  // 166 and 268 are the tray unit and the finisher with its saddle kit; without the kit the same
  // finisher draws 267, as in kCases. 235 and 416 highlight the tray and the bin.
  EXPECT_EQ(Draw(&info), (Seq{"and 104", "and 105", "and 166", "t 268", "h 235", "h 416", "and 601"}));

  const std::filesystem::path out = std::filesystem::current_path() / "printer_view_pictures";
  std::filesystem::create_directories(out);
  vx::gdi::Image made;
  ASSERT_TRUE(vx::gdi::Snapshot(surface_, made));
  ASSERT_TRUE(vx::gdi::WritePng(made, (out / "model_units.png").string()));
  // The surface still shows the variant, so the plain model is drawn again before its picture is
  // saved.
  info = plain.Info("InTrayLCT", {kBin274});
  Draw(&info);
  ASSERT_TRUE(vx::gdi::Snapshot(surface_, made));
  ASSERT_TRUE(vx::gdi::WritePng(made, (out / "model_plain.png").string()));

  // The wide class with a feed unit, the cover-sheet inserter and the hard disk.
  const qmdc::Bytes wide =
      ModelWithUnits("OpMachine18", "OpOutTrayUnit7",
                     {{"OpInTrayDBUnit", "OpInTrayDBUnit2"}, {"OpInTrayUnit", "OpInTrayUnit5"},
                      {"OpCoverSheetUnit", "OpCoverSheetUnit1"}, {"OpHDD", "EnaOpHDD"}});
  ASSERT_FALSE(wide.empty());
  LoadedOptions wideUnits(wide);
  ASSERT_NE(wideUnits.table, nullptr);
  info = wideUnits.Info("InTray4", {kPi1});
  // The feed unit gives base 168 and the cover sheet unit adds 519 above the output unit. Without
  // a saddle kit that unit is 515 where kCases has 516, and the hard disk changes the mark to 602.
  EXPECT_EQ(Draw(&info), (Seq{"and 115", "and 168", "and 159", "t 515", "t 519", "h 1351", "h 1357", "and 602"}));
  ASSERT_TRUE(vx::gdi::Snapshot(surface_, made));
  ASSERT_TRUE(vx::gdi::WritePng(made, (out / "model_wide_units.png").string()));
}

// The compact machines of the series (machine type 1 and 2) take Tray 3 and
// Tray 4 from their paper feed unit: the picture draws the unit's trays and
// highlights them while one is installed, and the bare base without it.
TEST_F(PrinterView, CompactModelsDrawTheirPaperFeedUnit) {
  const qmdc::Bytes sample = qmdc::CompileText(vx::test::ReadSource(VX_SAMPLE_MODEL_SOURCE));
  for (const char16_t* model : {u"VX-C5040", u"VX-C7060"}) {
    LoadedOptions loaded(sample, model);
    ASSERT_NE(loaded.table, nullptr);
    int feed = -1;
    // The table ends at an empty keyword. The position found is also the option's index in
    // nOptionChoice, so it serves both for reading the values and for changing the selection.
    for (int i = 0; loaded.table[i].head.keyword[0]; ++i)
      if (std::strcmp(loaded.table[i].head.keyword, "OpInTrayDBUnit") == 0) feed = i;
    ASSERT_GE(feed, 0) << "the paper feed unit is a device option";
    // A reference to the record that loaded.Info hands out, so each new selection takes effect at
    // the next draw without reloading the model.
    DevOption& chosen = loaded.ctx->defaultDevOption;
    // Selects a value by keyword and returns false if the model does not list it, leaving the
    // selection as it was.
    auto unit = [&](const char* keyword) {
      OptionRecord* list = const_cast<OptionRecord*>(loaded.table[feed].list);
      for (size_t v = 0; v < Option_Count(list); ++v) {
        if (std::strcmp(Option_At(list, v)->keyword, keyword) != 0) continue;
        chosen.nOptionChoice[feed] = static_cast<LONG>(v);
        return true;
      }
      return false;
    };
    // The row without a unit has to come first: it draws the model's own default, which the later
    // rows overwrite. The last two rows show that Tray 1 stays highlighted without a feed unit,
    // while Tray 3 is not part of the picture then.
    struct Case {
      const char *unit, *tray;
      Seq expect;
    } cases[] = {
        {nullptr, "InTray4", {"and 102", "and 162", "h 217", "and 601"}},  // as the printer comes
        {"OpInTrayDBUnit4", "InTray3", {"and 102", "and 161", "h 215", "and 601"}},
        {"OpInTrayDBUnit6", "InTray3", {"and 102", "and 163", "h 231", "and 601"}},
        {"DisOpInTrayDBUnit", "InTray1", {"and 102", "and 103", "h 211", "and 601"}},
        {"DisOpInTrayDBUnit", "InTray3", {"and 102", "and 103", "and 601"}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.unit ? c.unit : "default") + " " + c.tray);
      if (c.unit) {
        ASSERT_TRUE(unit(c.unit));
      }
      // No flags are set, so a highlight in the expected sequence can only come from the tray.
      PrinterViewInfo info = loaded.Info(c.tray, {});
      EXPECT_EQ(Draw(&info), c.expect);
    }
  }
}

// The classes and units of the hand-built table read from the model: the
// compact class with its feed unit, the production class's large-capacity
// tray, and the Z-fold unit taking the fold highlight from the bin.
TEST_F(PrinterView, UnitsReadFromTheModelDrawAsTheirKeywordsSay) {
  // The sequences equal those of the matching rows in kCases, so a failure here alone points to
  // the reading of the model and not to the drawing. In the last row the Z-fold unit with folding
  // mode 1 gives 416, where bin 272 alone would give 414.
  struct ModelCase {
    const char* what;
    const char *machine, *output;
    std::vector<std::pair<std::string, std::string>> units;
    const char* tray;
    std::vector<size_t> flags;
    Seq expect;
  } cases[] = {
      {"class 1 with feed unit 51",
       "OpMachine2",
       "OpOutTrayUnit1",
       {{"OpInTrayDBUnit", "OpInTrayDBUnit1"}},
       "InTray1",
       {kBin272},
       {"and 102", "and 103", "t 250", "h 300", "and 601"}},
      {"class 11 with its large-capacity tray",
       "OpMachine20",
       "EnaOpOutTrayUnit",
       {{"OpInTrayUnit", "OpInTrayUnit2"}},
       "InTrayLCT",
       {},
       {"and 111", "and 112", "and 152", "h 1303", "and 601"}},
      {"Z-fold unit with folding mode 1",
       "OpMachine9",
       "OpOutTrayUnit7",
       {{"OpZFoldUnit", "OpZFoldUnit4"}, {"OpInTrayUnit", "OpInTrayUnit4"}},
       "InTrayLCT",
       {kBin272, kFold1},
       {"and 104", "and 105", "and 166", "t 267", "h 235", "h 416", "and 601"}},
  };
  for (const ModelCase& c : cases) {
    LoadedOptions loaded(ModelWithUnits(c.machine, c.output, c.units));
    ASSERT_NE(loaded.table, nullptr) << c.what;
    PrinterViewInfo info = loaded.Info(c.tray, c.flags);
    EXPECT_EQ(Draw(&info), c.expect) << c.what;
  }
}

}  // namespace
