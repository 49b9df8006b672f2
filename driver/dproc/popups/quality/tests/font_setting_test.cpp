// Font Setting over a document sheet of the sample model, with the system's
// fonts and the font module standing in.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "context/model_context.h"
#include "context/instances.h"
#include "quality_fixture.h"
#include "vx/gdi_fonts.h"
#include "vx/module.h"
#include "vx/ui_script.h"

namespace {

using quality_test::Picture;
using quality_test::Sheet;
using quality_test::SheetOptions;
using quality_test::Text;
namespace ui = vx::ui;

// ---- The font module: a list of (ordinal, name) a test sets.
struct ModuleFont {
  WORD ordinal;
  std::u16string name;
};
// The fake exports read this list when they are called, not when the module is registered, so a
// test may change it at any time before it runs the dialog. SetUp puts the usual four fonts back
// for each test.
std::vector<ModuleFont> g_moduleFonts;
int g_terms = 0;
BOOL WINAPI FakeInit(int) { return TRUE; }
void WINAPI FakeTerm() { ++g_terms; }
WORD WINAPI FakeCount() { return static_cast<WORD>(g_moduleFonts.size()); }
// An index at or past the end returns FALSE and leaves the outputs alone. The last parameter is
// ignored.
BOOL WINAPI FakeData(WORD index, WORD* ordinal, void* name, WORD bytes, WORD*) {
  if (index >= g_moduleFonts.size()) return FALSE;
  *ordinal = g_moduleFonts[index].ordinal;
  // The module copies up to the buffer's size and no terminator when the
  // name fills it.
  std::u16string n = g_moduleFonts[index].name;
  // Resizing both pads and cuts. With a 64-byte buffer, "Arial" becomes 5 letters and 27 zeros,
  // while a 40-letter name becomes 32 letters with no zero after them.
  n.resize(bytes / 2, u'\0');
  std::memcpy(name, n.data(), bytes);
  return TRUE;
}

// Passing false leaves GetXLFontData out, which gives a module that loads and can count its fonts
// but cannot name them.
vx::ModuleExports Exports(bool complete = true) {
  vx::ModuleExports e{{"InitXLFontData", reinterpret_cast<void*>(FakeInit)},
                      {"TermXLFontData", reinterpret_cast<void*>(FakeTerm)},
                      {"GetXLFontCount", reinterpret_cast<void*>(FakeCount)}};
  if (complete) e.push_back({"GetXLFontData", reinterpret_cast<void*>(FakeData)});
  return e;
}

// The system's font families for one test.
class Families {
 public:
  // The family list is set for the whole process and cleared by the destructor, so the object has
  // to stay alive until the sheet's Run has returned.
  explicit Families(std::vector<vx::gdi::StandInFamily> f) { vx::gdi::SetStandInFamilies(std::move(f)); }
  ~Families() { vx::gdi::SetStandInFamilies({}); }
};
vx::gdi::StandInFamily TT(const std::u16string& face) { return {face, face, TRUETYPE_FONTTYPE}; }

// The low byte of each ordinal is what OK is expected to store as the typeface: Courier's 0x020B
// gives 0x0B. The names are also in alphabetical order, so the module's order and a sorted combo
// look the same with this list.
const std::vector<ModuleFont> kPrinterFonts = {
    {0x0105, u"Arial"}, {0x020B, u"Courier"}, {0x0317, u"Times New Roman"}, {0x0409, u"Univers"}};

// Both fields are zeroed first and at most 31 characters are copied, so the last byte stays a
// terminator. The row count, the typeface and the name's sum are not touched; a caller must set
// SubFontEntryNum itself for the row to count.
void SetRow(OEMDEV& oem, int row, const char* face, const char* printer) {
  std::memset(oem.SubTTFontName[row], 0, 32);
  std::memset(oem.SubPrnFontName[row], 0, 32);
  std::strncpy(oem.SubTTFontName[row], face, 31);
  std::strncpy(oem.SubPrnFontName[row], printer, 31);
}

struct Row {
  std::u16string face;
  std::u16string printer;  // empty: no printer font
  bool operator==(const Row&) const = default;
};
// Lets gtest print rows in a failure message. Each UTF-16 unit is narrowed to one char, which is
// enough for the plain ASCII names used here.
std::ostream& operator<<(std::ostream& o, const Row& r) {
  return o << std::string(r.face.begin(), r.face.end()) << " -> " << std::string(r.printer.begin(), r.printer.end());
}

// Reads the table back from the list box itself: the item text is the face, and the item data is a
// pointer to the printer font's name or null. Tests therefore see what the dialog holds now,
// before anything is stored by OK.
std::vector<Row> Rows(HWND dialog) {
  HWND list = GetDlgItem(dialog, 1496);
  std::vector<Row> rows;
  const LRESULT n = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    // LB_GETTEXT takes no buffer size, so the array must be larger than any face a test offers.
    // The longest here has 34 characters.
    WCHAR face[80] = {};
    SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(face));
    const auto* font = reinterpret_cast<const WCHAR*>(SendMessageW(list, LB_GETITEMDATA, i, 0));
    rows.push_back({face, font ? font : u""});
  }
  return rows;
}

std::vector<std::u16string> ComboTexts(HWND dialog, int id) {
  std::vector<std::u16string> texts;
  const LRESULT n = SendDlgItemMessageW(dialog, id, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    WCHAR text[80] = {};
    SendDlgItemMessageW(dialog, id, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    texts.push_back(text);
  }
  return texts;
}

// The combo entry of a printer font.
int Entry(HWND dialog, const std::u16string& name) {
  // The position found is a combo index that can be handed straight to ui::Pick. Entry 0 is "<Not
  // used>", so printer fonts start at 1, and -1 means the name is not offered.
  const auto texts = ComboTexts(dialog, 1283);
  for (size_t i = 0; i < texts.size(); ++i)
    if (texts[i] == name) return static_cast<int>(i);
  return -1;
}

// Looks the row up by exact, case-sensitive name, because the list is sorted and a face's position
// differs from its place in the Families list. Returns -1 when the face is not listed.
int RowOf(HWND dialog, const std::u16string& face) {
  const auto rows = Rows(dialog);
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].face == face) return static_cast<int>(i);
  return -1;
}

// The length is bounded by the field, so a field filled to its 32nd byte with no terminator still
// gives a string of 32 characters.
std::string Field(const CHAR (&f)[32]) { return std::string(f, strnlen(f, 32)); }

class FontSetting : public testing::Test {
 protected:
  void SetUp() override {
    g_moduleFonts = kPrinterFonts;
    g_terms = 0;
  }
  // Runs also when a test stopped early at a failed ASSERT, so a module marked absent does not
  // stay absent for the next test.
  void TearDown() override { vx::MarkModuleAbsent(u"VORDEX_F.DLL", false); }
  // Built with the fixture, before SetUp fills the font list. That order works because only
  // function pointers are registered here.
  vx::ScopedStandInModule module_{u"VORDEX_F.DLL", Exports()};
};

// The two hosts offer different download lists, so the same stored value sits at a different
// position in each. The test pins the value behind an entry, not its index, along with the shorter
// layout used by the other host.
TEST_F(FontSetting, DownloadEntriesAndLayoutBySheetKind) {
  for (bool other : {false, true}) {
    SCOPED_TRACE(other ? "other host" : "UI core");
    SheetOptions options;
    options.otherHost = other;
    Sheet sheet(options);
    ASSERT_TRUE(sheet.ready());
    // The value 2 means bitmap on both hosts: it is entry 2 in the other host's list and entry 1
    // in the UI core's, which has no "Automatic" in front.
    sheet.settings().nFontDownLoad = 2;
    // The check box is the inverse of this field: 0 shows as checked, and clearing the box stores
    // 1.
    sheet.settings().nTTFont = 0;
    Families families({TT(u"Arial"), TT(u"Times New Roman")});
    // The steps are queued before Run and carried out while the dialog is open. The lambda
    // captures by reference, which holds because Run returns within the same pass of the loop.
    ui::AnswerDialog({ui::Do([&](HWND dialog) {
                        const auto expected = other ? std::vector<std::u16string>{u"Automatic", u"Download as Outline",
                                                                                  u"Download as Bitmap",
                                                                                  u"Download as TrueType"}
                                                    : std::vector<std::u16string>{u"Download as Outline",
                                                                                  u"Download as Bitmap"};
                        EXPECT_EQ(ComboTexts(dialog, 1491), expected);
                        EXPECT_EQ(Text(GetDlgItem(dialog, 1491)), u"Download as Bitmap");
                        EXPECT_EQ(IsDlgButtonChecked(dialog, 1492), BST_CHECKED);
                        // The shared combo handling runs here too: drop-down
                        // lists open with the keyboard's extended interface.
                        EXPECT_EQ(SendDlgItemMessageW(dialog, 1491, CB_GETEXTENDEDUI, 0, 0), TRUE);
                        EXPECT_EQ(Text(dialog), u"Font Setting");
                        EXPECT_EQ(Text(GetDlgItem(dialog, 1492)), u"Substitute with Printer Font");
                        // These eight controls make up the substitution table. They must exist in
                        // both cases, but they are visible on the UI core only.
                        for (int id : {1493, 1494, 1495, 1496, 1497, 1498, 1499, 1500})
                          EXPECT_EQ(IsWindowVisible(GetDlgItem(dialog, id)) != 0, !other) << id;
                        RECT window{}, group{}, ok{};
                        GetWindowRect(dialog, &window);
                        GetWindowRect(GetDlgItem(dialog, 1493), &group);
                        GetWindowRect(GetDlgItem(dialog, IDOK), &ok);
                        // All three rectangles are in screen coordinates and can be compared
                        // directly. The group is hidden on the other host but keeps its place, so
                        // it serves as the mark the buttons and the lower edge have moved above.
                        if (other) {
                          EXPECT_LT(ok.top, group.top + 20) << "the buttons moved up over the table";
                          EXPECT_LT(window.bottom, group.bottom) << "the dialog is shortened";
                        } else {
                          EXPECT_GT(ok.top, group.bottom);
                          EXPECT_EQ(Rows(dialog).size(), 2u);
                        }
                        EXPECT_TRUE(Picture(dialog, other ? "font_setting_other" : "font_setting_core"));
                      }),
                      ui::Choose(1491, 0), ui::SetCheck(1492, false), ui::Press(IDOK)});
    EXPECT_EQ(sheet.Run(121, FontSettingDlg_Proc), IDOK);
    // Entry 0 was chosen in both rounds. It is "Automatic", stored as 0, on the other host and
    // "Download as Outline", stored as 1, on the UI core.
    EXPECT_EQ(sheet.settings().nFontDownLoad, other ? 0 : 1);
    EXPECT_EQ(sheet.settings().nTTFont, 1);
  }
}

TEST_F(FontSetting, ListShowsEachOfferedFamilyOnceWithItsStoredPrinterFont) {
  Sheet sheet;
  ASSERT_TRUE(sheet.ready());
  // Eleven families go in and five rows come out. The names starting with @, & or $, the device
  // font and the raster font are dropped, and the second "Arial" is merged with the first. "arial"
  // stays as its own row, since duplicates are compared with case.
  Families families({TT(u"Verdana"),
                     TT(u"Arial"),
                     TT(u"@Vertical Face"),
                     TT(u"&Amp Face"),
                     TT(u"$Dollar Face"),
                     {u"Printer Resident", u"Printer Resident", TRUETYPE_FONTTYPE | DEVICE_FONTTYPE},
                     {u"Raster Face", u"Raster Face", RASTER_FONTTYPE},
                     TT(u"Arial"),
                     TT(u"arial"),
                     {u"Times New Roman", u"Times New Roman", TRUETYPE_FONTTYPE},
                     TT(u"Courier New")});
  // Zeroed after the sheet is ready, so that the count at the end covers the dialog's run alone.
  g_terms = 0;
  OEMDEV& oem = sheet.settings();
  SetRow(oem, 0, "Courier New", "Courier");
  SetRow(oem, 1, "Arial", "Univers");
  SetRow(oem, 2, "Arial", "Arial");               // a later row of one face is not looked at
  SetRow(oem, 3, "Times New Roman", "Gone");      // a printer font the module does not offer
  SetRow(oem, 4, "Verdana", "Arial");             // beyond the stored count
  // Four rows count, so row 4 is present in the structure but must not be read. Verdana would
  // otherwise show Arial.
  oem.SubFontEntryNum = 4;
  ui::AnswerDialog({ui::Do([&](HWND dialog) {
    // Arial takes Univers from row 1, the first stored row with its face. "arial" finds no row
    // because stored faces are matched with case too. Times New Roman is listed without a printer
    // font, since "Gone" is not among the module's names.
    EXPECT_EQ(Rows(dialog), (std::vector<Row>{{u"Arial", u"Univers"},
                                              {u"arial", u""},
                                              {u"Courier New", u"Courier"},
                                              {u"Times New Roman", u""},
                                              {u"Verdana", u""}}));
    EXPECT_EQ(ComboTexts(dialog, 1283),
              (std::vector<std::u16string>{u"<Not used>", u"Arial", u"Courier", u"Times New Roman", u"Univers"}));
    // Row 0 is selected and shown.
    EXPECT_EQ(Text(GetDlgItem(dialog, 1499)), u"Arial");
    EXPECT_EQ(Text(GetDlgItem(dialog, 1283)), u"Univers");
    // Row 1 is "arial", which has no printer font. Moving there from a row showing Univers proves
    // that the combo is reset and does not keep the previous row's entry.
    ASSERT_TRUE(ui::Pick(GetDlgItem(dialog, 1496), 1));
    EXPECT_EQ(SendDlgItemMessageW(dialog, 1283, CB_GETCURSEL, 0, 0), 0) << "the not-used entry";
    ASSERT_TRUE(ui::Pick(GetDlgItem(dialog, 1496), 2));
    EXPECT_EQ(Text(GetDlgItem(dialog, 1499)), u"Courier New");
    EXPECT_EQ(Text(GetDlgItem(dialog, 1283)), u"Courier");
    EXPECT_TRUE(Picture(dialog, "font_setting_list"));
  })});
  // The script presses no button, and the run then ends with IDCANCEL.
  EXPECT_EQ(sheet.Run(121, FontSettingDlg_Proc), IDCANCEL);
  EXPECT_EQ(g_terms, 1) << "the module's list is given back";
}

// Six faces are offered, and three are written: those with a printer font whose name fits the
// field. They come out in the list's sorted order, not in the order they were stored in, so
// Verdana moves from row 0 to row 2.
TEST_F(FontSetting, OkWritesAssignedRowsInListOrder) {
  Sheet sheet;
  ASSERT_TRUE(sheet.ready());
  // At 34 characters the name cannot fit a 32-byte field, even though the dialog lists it and lets
  // a printer font be assigned to it.
  const std::u16string longFace = u"A TrueType Face Name Of 35 Letters";
  Families families({TT(u"Verdana"), TT(u"Arial"), TT(u"Tahoma"), TT(u"Courier New"), TT(u"Georgia"), TT(longFace)});
  OEMDEV& oem = sheet.settings();
  SetRow(oem, 0, "Verdana", "Univers");
  SetRow(oem, 1, "Courier New", "Courier");
  SetRow(oem, 2, "Arial", "Arial");
  oem.SubFontEntryNum = 3;
  std::memset(oem.SubTTFontName[5], 'x', 32);  // rows beyond those written keep what they held
  ui::AnswerDialog({ui::Do([&](HWND dialog) {
                      // Georgia gets Times New Roman; Arial loses its printer font.
                      ASSERT_TRUE(ui::Pick(GetDlgItem(dialog, 1496), RowOf(dialog, u"Georgia")));
                      ASSERT_TRUE(ui::Pick(GetDlgItem(dialog, 1283), Entry(dialog, u"Times New Roman")));
                      ASSERT_TRUE(ui::Pick(GetDlgItem(dialog, 1496), RowOf(dialog, u"Arial")));
                      ASSERT_TRUE(ui::Pick(GetDlgItem(dialog, 1283), 0));
                      // A face too long for its field is not stored.
                      ASSERT_TRUE(ui::Pick(GetDlgItem(dialog, 1496), RowOf(dialog, longFace)));
                      ASSERT_TRUE(ui::Pick(GetDlgItem(dialog, 1283), Entry(dialog, u"Arial")));
                    }),
                    ui::Press(IDOK)});
  EXPECT_EQ(sheet.Run(121, FontSettingDlg_Proc), IDOK);
  // The typefaces are the low bytes of the module's ordinals: 0x020B gives 0x0B, 0x0317 gives 0x17
  // and 0x0409 gives 0x09.
  struct Expected {
    const char *face, *printer;
    BYTE typeface;
  } expected[] = {{"Courier New", "Courier", 0x0B}, {"Georgia", "Times New Roman", 0x17}, {"Verdana", "Univers", 0x09}};
  // The count is again 3, but for other rows: Arial left, Georgia joined, and the long face was
  // not counted. Tahoma never had a printer font and is left out.
  ASSERT_EQ(oem.SubFontEntryNum, 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Field(oem.SubTTFontName[i]), expected[i].face);
    EXPECT_EQ(Field(oem.SubPrnFontName[i]), expected[i].printer);
    EXPECT_EQ(oem.bySubPrnFontIndex[i], expected[i].typeface);
    // The stored number is the plain sum of the face's bytes. For "Georgia" that is 71 + 101 + 111
    // + 114 + 103 + 105 + 97 = 702.
    LONG sum = 0;
    for (char c : std::string(expected[i].face)) sum += static_cast<unsigned char>(c);
    EXPECT_EQ(oem.SubTTFontNameNumber[i], sum);
    // The rest of the field must be zeroed, not just terminated. Row 1 held "Courier New" before,
    // so writing "Georgia" with a terminator alone would leave part of the old name behind it.
    for (int k = static_cast<int>(std::strlen(expected[i].face)); k < 32; ++k) EXPECT_EQ(oem.SubTTFontName[i][k], 0);
  }
  EXPECT_EQ(oem.SubTTFontName[5][0], 'x');
}

// Twenty-seven assigned rows are the limit. At the limit, the combo is disabled for a row without
// a printer font and stays enabled for one that has it, so a row can be freed and its place given
// to another.
TEST_F(FontSetting, WithTwentySevenAssignedRowsOnlyAnAssignedRowMayChange) {
  Sheet sheet;
  ASSERT_TRUE(sheet.ready());
  std::vector<vx::gdi::StandInFamily> faces;
  OEMDEV& oem = sheet.settings();
  for (int i = 0; i < 29; ++i) {
    // A letter for the tens and a digit for the units make the sorted order equal the loop order:
    // i = 3 gives "Face A3" and i = 28 gives "Face C8". List row i is therefore face i, and the
    // picks below can use plain numbers.
    const std::string face = "Face " + std::string(1, static_cast<char>('A' + i / 10)) + std::to_string(i % 10);
    faces.push_back(TT(std::u16string(face.begin(), face.end())));
    // Faces 0 to 26 get a printer font, which leaves rows 27 and 28 as the two unassigned ones.
    if (i < 27) SetRow(oem, i, face.c_str(), "Arial");
  }
  oem.SubFontEntryNum = 27;
  Families families(faces);
  ui::AnswerDialog({ui::Do([&](HWND dialog) {
                      HWND combo = GetDlgItem(dialog, 1283), list = GetDlgItem(dialog, 1496);
                      EXPECT_TRUE(IsWindowEnabled(combo)) << "row 0 has a printer font";
                      ASSERT_TRUE(ui::Pick(list, 28));
                      EXPECT_FALSE(IsWindowEnabled(combo));
                      ASSERT_TRUE(ui::Pick(list, 3));
                      ASSERT_TRUE(ui::Pick(combo, 0));  // one row freed
                      ASSERT_TRUE(ui::Pick(list, 28));
                      EXPECT_TRUE(IsWindowEnabled(combo));
                      // This brings the count from 26 back to 27, so row 27, still unassigned,
                      // must find the combo disabled again.
                      ASSERT_TRUE(ui::Pick(combo, Entry(dialog, u"Univers")));
                      ASSERT_TRUE(ui::Pick(list, 27));
                      EXPECT_FALSE(IsWindowEnabled(combo));
                    }),
                    ui::Press(IDOK)});
  EXPECT_EQ(sheet.Run(121, FontSettingDlg_Proc), IDOK);
  ASSERT_EQ(oem.SubFontEntryNum, 27);
  // Face A3 was freed, so the rows after it move up by one: A4 to C6 fill rows 3 to 25. C7 has no
  // printer font and is skipped, which puts C8 in row 26.
  EXPECT_EQ(Field(oem.SubTTFontName[3]), "Face A4");
  EXPECT_EQ(Field(oem.SubTTFontName[26]), "Face C8");
  EXPECT_EQ(Field(oem.SubPrnFontName[26]), "Univers");
}

TEST_F(FontSetting, DefaultThenCancelChangesNothing) {
  Sheet sheet;
  ASSERT_TRUE(sheet.ready());
  Families families({TT(u"Arial"), TT(u"Courier New"), TT(u"Verdana")});
  // Taken as a copy, so the comparisons below do not depend on what happens later to the structure
  // the function returned.
  const OEMDEV defaults = *Sheet_InitDefaultPrivateDevMode(sheet.context());
  ASSERT_EQ(defaults.SubFontEntryNum, 3) << "the sample model's table";
  OEMDEV& oem = sheet.settings();
  oem.nFontDownLoad = 2;
  // Set to the opposite of the default, so that Default has to change it whichever value the model
  // uses.
  oem.nTTFont = defaults.nTTFont ? 0 : 1;
  SetRow(oem, 0, "Verdana", "Univers");
  oem.SubFontEntryNum = 1;
  const OEMDEV before = oem;
  // Button 1032 is Default. It writes into the live settings at once, which the checks here see
  // before any OK; Cancel then has to undo it.
  ui::AnswerDialog({ui::Press(1032), ui::Do([&](HWND dialog) {
                      EXPECT_EQ(oem.nFontDownLoad, defaults.nFontDownLoad);
                      EXPECT_EQ(oem.SubFontEntryNum, defaults.SubFontEntryNum);
                      EXPECT_EQ(Field(oem.SubTTFontName[0]), "Arial");
                      EXPECT_EQ(oem.bySubPrnFontIndex[0], before.bySubPrnFontIndex[0]) << "not copied";
                      // Verdana's Univers is gone because the default table replaced the stored
                      // row, and the list was rebuilt from it.
                      EXPECT_EQ(Rows(dialog), (std::vector<Row>{{u"Arial", u"Arial"},
                                                                {u"Courier New", u"Courier"},
                                                                {u"Verdana", u""}}));
                      EXPECT_EQ(IsDlgButtonChecked(dialog, 1492) == BST_CHECKED, defaults.nTTFont == 0);
                      EXPECT_TRUE(Picture(dialog, "font_setting_default"));
                    }),
                    ui::Press(IDCANCEL)});
  EXPECT_EQ(sheet.Run(121, FontSettingDlg_Proc), IDCANCEL);
  // Compares the whole structure, so rows beyond the count and fields the dialog does not show are
  // covered as well.
  EXPECT_EQ(std::memcmp(&oem, &before, sizeof before), 0);
}

TEST_F(FontSetting, RefusedChangesArePutBack) {
  Sheet sheet;
  ASSERT_TRUE(sheet.ready());
  Families families({TT(u"Arial")});
  sheet.settings().nFontDownLoad = 1;
  sheet.settings().nTTFont = 0;
  // Makes the sheet turn down changes to these two controls. The dialog must then restore both the
  // stored field and what the control shows.
  sheet.Refuse(1491, 100);
  sheet.Refuse(1492, 101);
  // On the UI core, entry 1 is the bitmap choice and would store 2, and clearing the box would
  // store 1 in nTTFont. Both are refused, so the values from before remain.
  ui::AnswerDialog({ui::Choose(1491, 1), ui::SetCheck(1492, false), ui::Do([&](HWND dialog) {
                      EXPECT_EQ(sheet.settings().nFontDownLoad, 1);
                      EXPECT_EQ(Text(GetDlgItem(dialog, 1491)), u"Download as Outline");
                      EXPECT_EQ(sheet.settings().nTTFont, 0);
                      EXPECT_EQ(IsDlgButtonChecked(dialog, 1492), BST_CHECKED);
                    }),
                    ui::Press(IDOK)});
  EXPECT_EQ(sheet.Run(121, FontSettingDlg_Proc), IDOK);
  // OK must not bring the refused values in either, so the fields are checked again after the
  // dialog has closed.
  EXPECT_EQ(sheet.settings().nFontDownLoad, 1);
  EXPECT_EQ(sheet.settings().nTTFont, 0);
}

TEST_F(FontSetting, AtMostFiftyPrinterFontsWithNamesCutToTheirSlot) {
  g_moduleFonts.clear();
  // Two letters number the fonts in base 26. For i = 49, 49 / 26 = 1 gives B and 49 % 26 = 23
  // gives X, so the 50th font is "Font BX" with ordinal 0x131.
  for (int i = 0; i < 60; ++i) g_moduleFonts.push_back({static_cast<WORD>(0x100 + i), u"Font " + std::u16string(1, u'A' + i / 26) + std::u16string(1, u'A' + i % 26)});
  g_moduleFonts[7].name = std::u16string(40, u'A');  // fills the 64-byte buffer, no terminator
  Sheet sheet;
  ASSERT_TRUE(sheet.ready());
  Families families({TT(u"Arial")});
  ui::AnswerDialog({ui::Do([&](HWND dialog) {
    const auto texts = ComboTexts(dialog, 1283);
    // Fifty fonts and the "<Not used>" entry; the module's last ten are left out.
    ASSERT_EQ(texts.size(), 51u);
    EXPECT_EQ(texts.back(), u"Font BX") << "the 50th font";
    // The name is cut to 31 letters and still ends properly. It has index 7 in the module but
    // stands at entry 1, which shows that the combo is sorted by name.
    EXPECT_EQ(Entry(dialog, std::u16string(31, u'A')), 1);
  })});
  EXPECT_EQ(sheet.Run(121, FontSettingDlg_Proc), IDCANCEL);
  // The context is still the current one after Run, because the sheet is alive. Its table can thus
  // be read directly to check the ordinal: 0x131 has the low byte 0x31, which is 49.
  const ModelContext* ctx = Ctx_Current();
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(ctx->printerFonts[49].typeface, 49) << "the ordinal's low byte";
}

TEST_F(FontSetting, WithoutAWorkingFontModuleOnlyTheNotUsedEntryIsOffered) {
  for (int mode = 0; mode < 2; ++mode) {
    SCOPED_TRACE(mode == 0 ? "missing" : "without GetXLFontData");
    if (mode == 0) vx::MarkModuleAbsent(u"VORDEX_F.DLL");
    // Registered under the same name as the fixture's module. Only the second round leaves
    // GetXLFontData out.
    vx::ScopedStandInModule incomplete(u"VORDEX_F.DLL", Exports(mode == 0));
    Sheet sheet;
    ASSERT_TRUE(sheet.ready());
    Families families({TT(u"Arial"), TT(u"Courier New")});
    OEMDEV& oem = sheet.settings();
    SetRow(oem, 0, "Arial", "Arial");
    oem.SubFontEntryNum = 1;
    ui::AnswerDialog({ui::Do([&](HWND dialog) {
                        EXPECT_EQ(ComboTexts(dialog, 1283), std::vector<std::u16string>{u"<Not used>"});
                        // The stored row for Arial names a printer font that cannot be found
                        // without the module's list, so the face appears unassigned.
                        EXPECT_EQ(Rows(dialog), (std::vector<Row>{{u"Arial", u""}, {u"Courier New", u""}}));
                        if (mode == 0) {
                          EXPECT_TRUE(Picture(dialog, "font_setting_no_module"));
                        }
                      }),
                      ui::Press(IDOK)});
    EXPECT_EQ(sheet.Run(121, FontSettingDlg_Proc), IDOK);
    // OK writes what the table shows, so the stored substitution is dropped when the module gives
    // no fonts.
    EXPECT_EQ(oem.SubFontEntryNum, 0);
    // The clean-up export must not be called in either round, although the incomplete module does
    // offer it.
    EXPECT_EQ(g_terms, 0);
    // Without this, the second round would find the module missing again and never reach the
    // incomplete one.
    vx::MarkModuleAbsent(u"VORDEX_F.DLL", false);
  }
}

}  // namespace
