// Page 189 in the test frame on a sheet of another host: the model's
// profiles followed by the user's, the index and record a choice stores,
// all-objects mode, and stale indexes corrected on refresh.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstring>
#include <string>
#include <tuple>

#include "color_adjust/color_adjust_pages.h"
#include "context/model_context.h"
#include "sheet/sheet.h"
#include "page_frame.h"
#include "profile_list/profile_list.h"
#include "vx/ui_script.h"

namespace {

using coladj_test::FrameOptions;
using coladj_test::PageFrame;
using coladj_test::Selected;
using coladj_test::Text;

constexpr int kRgb = 2268, kDest = 2270, kSim = 2273, kGray = 2276;

// Copies the characters without their terminators and relies on the zeroed entry to end both
// strings, so each text must be shorter than its field.
ColorProfileEntry Profile(const char16_t* name, const char16_t* file, DWORD location) {
  ColorProfileEntry e{};
  std::memcpy(e.szProfileName, name, std::char_traits<char16_t>::length(name) * 2);
  std::memcpy(e.szDownloadName, file, std::char_traits<char16_t>::length(file) * 2);
  e.dwSrcType = location;
  return e;
}

FrameOptions OtherHost() {
  FrameOptions o;
  o.model = u"VX-C3020";
  o.otherHost = true;
  return o;
}

// Stores two RGB source and three destination profiles for the test printer, then loads them into
// the sheet's work data before a page opens. TearDown frees those lists while the frame is still
// alive, because the member f is destroyed after it.
class ProfilePage : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(f.ready());
    // The entries cover the display cases: one has no profile name, so its text shows no
    // parentheses, and one destination has location 77, which yields no location text.
    const ColorProfileEntry rgb[2] = {Profile(u"Office", u"DL1", 2), Profile(u"", u"SCAN", 3)};
    const ColorProfileEntry dest[3] = {Profile(u"Press", u"P1", 2), Profile(u"Proof", u"P2", 4),
                                       Profile(u"Wide", u"P3", 77)};
    ASSERT_EQ(ProfList_WriteRgbSource(f.printer(), rgb, 2), 0);
    ASSERT_EQ(ProfList_WriteDestination(f.printer(), dest, 3), 0);
    ProfList_LoadSheetLists(f.printer(), &f.work());
  }
  void TearDown() override { ProfList_FreeSheetLists(&f.work()); }
  PageFrame f{OtherHost()};
};

TEST_F(ProfilePage, ModelProfilesThenTheUsersOwn) {
  f.SetMode(1, 0);
  HWND page = f.Open(189, ColorAdjPage189_Proc);
  ASSERT_NE(page, nullptr);
  HWND dest = f.item(page, kDest), rgb = f.item(page, kRgb);
  ASSERT_EQ(SendMessageW(dest, CB_GETCOUNT, 0, 0), 4);
  // Row 0 is the model's own profile. The user's destinations follow with item data 128, 129 and
  // 130, so item data less 128 is the place in the user's list; for RGB sources the base is 256.
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(SendMessageW(dest, CB_GETITEMDATA, i, 0), 127 + i) << i;
  ASSERT_EQ(SendMessageW(rgb, CB_GETCOUNT, 0, 0), 8);  // six listed, the hidden ones left out
  EXPECT_EQ(SendMessageW(rgb, CB_GETITEMDATA, 6, 0), 256);
  EXPECT_EQ(SendMessageW(rgb, CB_GETITEMDATA, 7, 0), 257);
  WCHAR text[300] = {};
  SendMessageW(rgb, CB_GETLBTEXT, 6, reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(std::u16string(text), u"DL1 (Office) Printer Hard Disk");
  SendMessageW(rgb, CB_GETLBTEXT, 7, reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(std::u16string(text), u"SCAN Printer Memory");
  SendMessageW(dest, CB_GETLBTEXT, 3, reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(std::u16string(text), u"P3 (Wide) ");  // a location the model does not list
  EXPECT_EQ(f.work().colorAdjust.nBuiltin189[0], 6);
  ASSERT_TRUE(vx::ui::Pick(rgb, 6));
  EXPECT_EQ(Text(f.item(page, 2267)), u"RGB Source Profile");
  EXPECT_EQ(Selected(f.item(page, kSim)), u"None");
  EXPECT_TRUE(f.Picture("page189"));
}

TEST_F(ProfilePage, AChoiceStoresItsIndexAndAFullCopyOfTheRecord) {
  f.SetMode(1, 1);
  HWND page = f.Open(189, ColorAdjPage189_Proc);
  ASSERT_NE(page, nullptr);
  OEMDEV& o = f.settings();
  // Remembered to show at the end that choices made for the photo object leave the text object
  // alone.
  const SHORT text = o.nCharRGBColor;
  ASSERT_TRUE(vx::ui::Pick(f.item(page, kRgb), 7));
  EXPECT_EQ(o.nImageRGBColor, 257);
  // Row 7 carries item data 257, and 257 - 256 = 1 is the second loaded RGB record, which must
  // match byte for byte.
  EXPECT_EQ(std::memcmp(&o.ImageRGBSc, &f.work().profileLists.pSheet[kProfRgbSource][1], sizeof o.ImageRGBSc), 0);
  EXPECT_EQ(PageFrame::Changed(), 1);
  // A built-in profile: its display text is the record's name.
  ASSERT_TRUE(vx::ui::Pick(f.item(page, kRgb), 1));
  EXPECT_EQ(o.nImageRGBColor, 1);
  EXPECT_EQ(std::u16string(o.ImageRGBSc.szProfileName), u"sRGB");
  EXPECT_EQ(o.ImageRGBSc.szDownloadName[0], 0);
  // Refused: index and record go back and the combo shows them again.
  f.Refuse(kRgb, 101);
  ASSERT_TRUE(vx::ui::Pick(f.item(page, kRgb), 6));
  EXPECT_EQ(o.nImageRGBColor, 1);
  EXPECT_EQ(std::u16string(o.ImageRGBSc.szProfileName), u"sRGB");
  EXPECT_EQ(Selected(f.item(page, kRgb)), u"sRGB");
  // Still 2, from the two accepted picks; the refused one sends no change notice.
  EXPECT_EQ(PageFrame::Changed(), 2);
  // The text object's fields did not move.
  EXPECT_EQ(o.nCharRGBColor, text);
}

TEST_F(ProfilePage, AllObjectsModeShowsFirstItemsAndStoresNothing) {
  f.SetMode(0, 0);
  // A user index that would select a later row in per-object mode, so the first row shown below
  // comes from the mode and not from the stored value.
  f.settings().nCharRGBColor = 257;
  HWND page = f.Open(189, ColorAdjPage189_Proc);
  ASSERT_NE(page, nullptr);
  for (int id : {kRgb, kDest, kSim, kGray}) EXPECT_EQ(SendMessageW(f.item(page, id), CB_GETCURSEL, 0, 0), 0) << id;
  // A full copy of the settings, so that the byte comparison after the notification and the
  // validation catches a write to any field.
  const OEMDEV before = f.settings();
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(kRgb, CBN_SELENDOK), reinterpret_cast<LPARAM>(f.item(page, kRgb)));
  EXPECT_EQ(SendMessageW(page, WM_COLORADJ_VALIDATE, 0, 0), 1);
  EXPECT_EQ(std::memcmp(&before, &f.settings(), sizeof before), 0);
  ColorAdjPage189_SetState(page, f.context(), SW_SHOW);
  for (int id : {2267, 2268, 2269, 2270, 2272, 2273, 2274, 2275, 2276, 1032})
    EXPECT_FALSE(IsWindowEnabled(f.item(page, id))) << id;
  // In per-object mode the controls the constraint engine enabled stay so.
  f.SetMode(1, 0);
  // The all-objects call above disabled these controls. They are enabled by hand here, standing in
  // for the constraint engine, before one combo is switched off again.
  for (int id : {2267, 2268, 2269, 2270, 2272, 2273, 2274, 2275, 2276, 1032}) EnableWindow(f.item(page, id), TRUE);
  EnableWindow(f.item(page, kSim), FALSE);
  ColorAdjPage189_SetState(page, f.context(), SW_SHOW);
  // The label 2272 follows its combo kSim, which is disabled, while the other controls keep their
  // state.
  EXPECT_FALSE(IsWindowEnabled(f.item(page, 2272)));
  for (int id : {2268, 2270, 2274, 1032}) EXPECT_TRUE(IsWindowEnabled(f.item(page, id))) << id;
}

TEST_F(ProfilePage, StaleIndexesAreCorrectedOnRefresh) {
  f.SetMode(1, 0);
  OEMDEV& o = f.settings();
  // The three user destinations hold 128 to 130, so 140 points past the list. The refresh sent by
  // Open must reset the index to 0 and replace the old record too.
  o.nCharDestColor = 140;  // a user profile that is gone
  o.CharDestSc = Profile(u"Gone", u"OLD", 2);
  o.nSimCMYKGray = 7;
  HWND page = f.Open(189, ColorAdjPage189_Proc);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(o.nCharDestColor, 0);
  EXPECT_EQ(std::u16string(o.CharDestSc.szProfileName), u"Auto");
  // The unary plus makes a temporary copy, since the gtest macro takes its arguments by reference
  // and a reference cannot bind to a packed field.
  EXPECT_EQ(+o.CharDestSc.dwSrcType, 0u);  // packed: by value
  EXPECT_EQ(Selected(f.item(page, kGray)), u"Four Colors");
  EXPECT_EQ(o.nSimCMYKGray, 0);
  // A user index beyond the list gives a zeroed record.
  SendMessageW(f.item(page, kDest), CB_SETITEMDATA, 3, 135);
  // The row's item data was changed to 135, and 135 - 128 = 7 lies beyond the three loaded
  // profiles.
  ASSERT_TRUE(vx::ui::Pick(f.item(page, kDest), 3));
  EXPECT_EQ(o.nCharDestColor, 135);
  EXPECT_EQ(o.CharDestSc.szProfileName[0], 0);
}

// Default on the text object of a colour-adjust type 3 model: the default
// profiles go to the photo and figure objects too, as a choice does.
TEST_F(ProfilePage, DefaultOfTheTextObjectReachesItsCopiesOnTypeThree) {
  CmnDevCap* cap = Ctx_Current()->devCap;
  const auto kept = cap->nCapDlg_ColorAdjustType;
  cap->nCapDlg_ColorAdjustType = 3;
  // Puts the capability back when the test ends, also when an ASSERT returns early. As a local it
  // runs before the fixture's frame, and with it the model context, goes away.
  struct Restore {
    CmnDevCap* cap;
    decltype(kept) type;
    ~Restore() { cap->nCapDlg_ColorAdjustType = type; }
  } restore{cap, kept};
  f.SetMode(1, 0);
  f.SelectObject(0);
  OEMDEV& o = f.settings();
  HWND page = f.Open(189, ColorAdjPage189_Proc);
  ASSERT_NE(page, nullptr);
  // The picks on the text object first spread non-default values to the copies; without them the
  // comparison after Default could pass with nothing having been reset.
  ASSERT_TRUE(vx::ui::Pick(f.item(page, kRgb), 7));
  ASSERT_TRUE(vx::ui::Pick(f.item(page, kDest), 3));
  ASSERT_EQ(o.nImageRGBColor, 257);
  ASSERT_EQ(o.nGraphDestColor, o.nCharDestColor);
  const OEMDEV* d = Sheet_InitDefaultPrivateDevMode(f.context());
  ASSERT_NE(d, nullptr);
  const SHORT rgb = d->nCharRGBColor, dest = d->nCharDestColor;
  // If the default were 257 as well, the later checks could not tell a reset from no change.
  ASSERT_NE(rgb, 257);
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(1032, BN_CLICKED), reinterpret_cast<LPARAM>(f.item(page, 1032)));
  // Pointers to members let one loop check the index and record of each object. The records are
  // compared with the text object's, which shows that index and record were copied together.
  for (const auto& [index, record, what] :
       {std::tuple{&OEMDEV::nCharRGBColor, &OEMDEV::CharRGBSc, "text"},
        std::tuple{&OEMDEV::nImageRGBColor, &OEMDEV::ImageRGBSc, "photo"},
        std::tuple{&OEMDEV::nGraphicsRGBColor, &OEMDEV::GraphRGBSc, "figure"}}) {
    EXPECT_EQ(o.*index, rgb) << what;
    EXPECT_EQ(std::memcmp(&(o.*record), &o.CharRGBSc, sizeof o.CharRGBSc), 0) << what;
  }
  EXPECT_EQ(o.nImageDestColor, dest);
  EXPECT_EQ(o.nGraphDestColor, dest);
}

}  // namespace
