// The My Tab page in the document sheet of a sample printer: the arranged
// groups shown as clones of the other pages' controls, working as on their
// own pages, and the scroll bar of a long arrangement.
#include <gtest/gtest.h>

#include "vx/text.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <cstring>
#include <memory>
#include <vector>

#include "commctrl.h"
#include "doc_sheet_session.h"
#include "lookup_miss_log.h"
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "qmdc/qmdc.h"
#include "vx/gdi_surface.h"
#include "vx/module.h"
#include "vx/paths.h"
#include "vx/shell.h"
#include "vx/sysroot.h"

namespace {

using vx::test::DocSheetSession;
using S = DocSheetSession;

constexpr auto kMyTab = static_cast<S::Tab>(0);
enum : int { kEdit = 811, kItems = 822, kLeft = 824, kRight = 826, kPageTabs = 843, kToLeft = 827, kToRight = 828,
             kDelete = 829, kUp = 830, kOtherColumn = 838, kDontShow = 814, kHint = 816 };
enum : int { kOrientation = 1063, kPortrait = 1020, kLandscape = 1023, kWatermark = 1208, kScrollBar = 836, kSeparator = 1135 };

// The child dialog the page lays over its viewport.
HWND ChildOf(HWND page) {
  for (HWND w = GetWindow(page, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    if (GetDlgItem(w, kSeparator)) return w;
  return nullptr;
}

int Position(HWND bar) {
  SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, 0, 0};
  GetScrollInfo(bar, SB_CTL, &info);
  return info.nPos;
}

using Texts = std::vector<std::u16string>;
Texts Rows(HWND dialog, int id) {
  Texts rows;
  HWND list = GetDlgItem(dialog, id);
  const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    char16_t text[256] = {};
    if (SendMessageW(list, LB_GETTEXTLEN, WPARAM(i), 0) < 255) SendMessageW(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
    rows.push_back(text);
  }
  return rows;
}
int RowOf(HWND dialog, int id, const std::u16string &text) {
  const Texts rows = Rows(dialog, id);
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i] == text) return int(i);
  return -1;
}
LRESULT Selected(HWND dialog, int id) { return SendDlgItemMessageW(dialog, id, LB_GETCURSEL, 0, 0); }

void Picture(HWND window, const char *name) {
  std::filesystem::create_directories("pictures");
  EXPECT_TRUE(vx::gdi::WritePng(vx::ui::PaintWindow(window), std::string("pictures/") + name));
}

std::u16string TabCaption(HWND tabs, int index) {
  char16_t caption[64] = {};
  TCITEMW tab{};
  tab.mask = TCIF_TEXT;
  tab.pszText = caption;
  tab.cchTextMax = 64;
  SendMessageW(tabs, TCM_GETITEMW, WPARAM(index), reinterpret_cast<LPARAM>(&tab));
  return caption;
}

int Top(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r.top;
}

class MyTabPage : public ::testing::Test {
 protected:
  void SetUp() override {
    vx::ui::ResetScript();
    session_ = std::make_unique<DocSheetSession>();
    ASSERT_TRUE(session_->ready());
  }
  void TearDown() override {
    vx::ui::ResetScript();
    session_.reset();
  }
  LONG Session(DocDMode *out, const std::function<void(HWND page)> &user, int button) {
    return session_->Run(kMyTab, out, [&](HWND sheet, HWND page) {
      user(page);
      vx::ui::Press(button)(sheet);
    });
  }
  // The sheet of a variant of the sample model: `change` edits its source.
  void UseModel(const std::function<void(std::string &source)> &change, const std::u16string &modelName = u"VX-C4030") {
    std::ifstream in(VX_SAMPLE_MODEL_SOURCE);
    std::stringstream text;
    text << in.rdbuf();
    std::string source = text.str();
    change(source);
    if (::testing::Test::HasFatalFailure()) return;
    const qmdc::Bytes model = qmdc::CompileText(source);
    ASSERT_FALSE(model.empty());
    session_.reset();
    session_ = std::make_unique<DocSheetSession>(modelName, [&](const std::u16string &dir) {
      const std::string folder = vx::LinuxPath(dir);
      std::filesystem::create_directories(folder);
      std::ofstream(folder + "/VORDEX_D.QMD", std::ios::binary)
          .write(reinterpret_cast<const char *>(model.data()), std::streamsize(model.size()));
    });
    ASSERT_TRUE(session_->ready());
  }
  // The sheet of a variant of the sample model whose default arrangement
  // has the groups `left` below orientation and `right` below the watermark.
  // Each pair of `texts` replaces a text of the model source, everywhere.
  void UseDefaultArrangement(const std::vector<int> &left, const std::vector<int> &right,
                             const std::vector<std::pair<std::string, std::string>> &texts = {},
                             const std::u16string &model = u"VX-C4030") {
    UseModel([&](std::string &source) {
      for (const auto &[from, to] : texts)
        for (size_t at = source.find(from); at != std::string::npos; at = source.find(from, at + to.size()))
          source.replace(at, from.size(), to);
      // The model's own group of switches.
      const std::string group = model == u"VX-C3020"   ? "switches-api"
                                : model == u"VX-C5040" ? "switches-c5040"
                                                       : "switches";
      const size_t switches = source.find("group " + group + "\n");
      ASSERT_NE(switches, std::string::npos);
      auto extend = [&](const std::string &column, const std::string &first, const std::vector<int> &keys) {
        const std::string line = "pair key=\"MyTab_" + column + "1\" value=\"" + first + "\"";
        std::string more = line;
        for (size_t i = 0; i < keys.size(); ++i)
          more += "\n      - pair key=\"MyTab_" + column + std::to_string(i + 2) + "\" value=\"" + std::to_string(keys[i]) + "\"";
        const size_t at = source.find(line, switches);
        ASSERT_NE(at, std::string::npos);
        source.replace(at, line.size(), more);
      };
      const std::string second = "      - pair key=\"MyTab_Left2\" value=\"1001\"\n";
      const size_t old = source.find(second, switches);
      ASSERT_NE(old, std::string::npos);
      source.erase(old, second.size());
      extend("Left", "1063", left);
      extend("Right", "1208", right);
    }, model);
  }
  std::unique_ptr<DocSheetSession> session_;
};

// The model's default arrangement: orientation and paper on the left, the
// watermark on the right; the clones carry the pages' own values, creating
// them changes nothing, and a click on one changes the setting as on its
// own page.
TEST_F(MyTabPage, ClonesShowAndChangeTheSettings) {
  auto before = session_->Defaults();
  ASSERT_EQ(before->oemDev.bWmk, 0);
  auto untouched = std::make_unique<DocDMode>();
  bool seen = false;
  vx::gdi::Image made;
  ASSERT_EQ(Session(untouched.get(),
                    [&](HWND page) {
                      HWND child = ChildOf(page);
                      ASSERT_NE(child, nullptr);
                      for (int id : {int(kOrientation), 1211, int(kPortrait), int(kWatermark)}) EXPECT_NE(GetDlgItem(child, id), nullptr) << id;
                      EXPECT_TRUE(S::Checked(child, kPortrait));
                      EXPECT_FALSE(S::Checked(child, kWatermark));
                      RECT left{}, right{};
                      GetWindowRect(GetDlgItem(child, kPortrait), &left);
                      GetWindowRect(GetDlgItem(child, kWatermark), &right);
                      EXPECT_LT(left.left, right.left) << "two columns";
                      EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, kScrollBar))) << "a short arrangement";
                      HBITMAP shot = vx::ui::PaintWindow(GetParent(page));
                      ASSERT_TRUE(shot);
                      ASSERT_TRUE(vx::gdi::Snapshot(shot, made));
                      DeleteObject(shot);
                      seen = true;
                    },
                    IDOK),
            IDOK);
  EXPECT_TRUE(seen);
  // The page as a person saw it: the notice, the orientation and paper
  // groups on the left, the watermark on the right.
  const std::string stored = std::string(VX_TESTS_DIR) + "/data/mytab_page.png";
  if (std::getenv("VX_UPDATE_PICTURES")) {
    ASSERT_TRUE(vx::gdi::WritePng(made, stored));
  }
  vx::gdi::Image want;
  ASSERT_TRUE(vx::gdi::ReadPng(stored, want)) << stored;
  EXPECT_EQ(vx::gdi::MaxChannelDifference(made, want), 0);
  // The same sheet left from the Basics page: the clones and their pages'
  // handling on My Tab change nothing more.
  auto basics = std::make_unique<DocDMode>();
  ASSERT_EQ(session_->Run(S::kBasics, basics.get(), [](HWND sheet, HWND) { vx::ui::Press(IDOK)(sheet); }), IDOK);
  EXPECT_EQ(std::memcmp(&untouched->oemDev, &basics->oemDev, sizeof basics->oemDev), 0);

  auto ok = std::make_unique<DocDMode>();
  ASSERT_EQ(Session(ok.get(), [](HWND page) { ASSERT_TRUE(vx::ui::Click(GetDlgItem(ChildOf(page), kWatermark))); }, IDOK),
            IDOK);
  EXPECT_EQ(ok->oemDev.bWmk, 1);
  auto cancel = std::make_unique<DocDMode>();
  ASSERT_EQ(
      Session(cancel.get(), [](HWND page) { ASSERT_TRUE(vx::ui::Click(GetDlgItem(ChildOf(page), kWatermark))); }, IDCANCEL),
      IDCANCEL);
  EXPECT_EQ(session_->Defaults()->oemDev.bWmk, 0);
}

// F1 on a clone asks for the help its own page gives the control; the
// child's own controls keep theirs.
TEST_F(MyTabPage, ClonesHelpAsOnTheirOwnPages) {
  vx::SetSysSetting("os.major", "5");  // a help file that serves every request
  std::ofstream(vx::LinuxPath(session_->DriverDir() + u"\\VORDEX__.HLP")) << "help";
  std::vector<DWORD> pairs;
  vx::SetWinHelpHandler([&](const vx::HelpRequest &request) {
    pairs.clear();
    if (request.command == HELP_WM_HELP)
      for (const DWORD *p = reinterpret_cast<const DWORD *>(request.data); p[0] != 0; p += 2) pairs.insert(pairs.end(), p, p + 2);
    return TRUE;
  });
  auto out = std::make_unique<DocDMode>();
  std::vector<std::pair<int, DWORD>> got;
  Session(out.get(), [&](HWND page) {
    HWND child = ChildOf(page);
    ASSERT_NE(child, nullptr);
    HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, kWatermark, GetDlgItem(child, kWatermark), 0, {0, 0}};
    SendMessageW(child, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
  }, IDCANCEL);
  vx::SetWinHelpHandler(nullptr);
  auto help = [&](int id) {
    for (size_t i = 0; i + 1 < pairs.size(); i += 2)
      if (pairs[i] == DWORD(id)) return pairs[i + 1];
    return DWORD(0);
  };
  ASSERT_FALSE(pairs.empty()) << "no help asked";
  const struct {
    int id;
    DWORD help;
  } cases[] = {
      {kOrientation, 1010}, {kPortrait, 1020}, {kWatermark, 5010},  // clones: Basics, Stamp/Composition
      {kSeparator, DWORD(-1)}, {815, 202}, {814, 203},                // the child's own
  };
  for (const auto &c : cases) EXPECT_EQ(help(c.id), c.help) << c.id;
}

// Default on My Tab reaches the pages of its groups: the watermark and the
// orientation go back to the printer's defaults.
TEST_F(MyTabPage, DefaultResetsTheHostedPages) {
  auto out = std::make_unique<DocDMode>();
  ASSERT_EQ(Session(out.get(),
                    [](HWND page) {
                      HWND child = ChildOf(page);
                      ASSERT_TRUE(vx::ui::Click(GetDlgItem(child, kWatermark)));
                      ASSERT_TRUE(vx::ui::Click(GetDlgItem(child, kLandscape)));
                      ASSERT_TRUE(S::Checked(child, kWatermark));
                      SendMessageW(page, WM_COMMAND, MAKEWPARAM(1032, BN_CLICKED), 0);
                      EXPECT_FALSE(S::Checked(child, kWatermark));
                      EXPECT_TRUE(S::Checked(child, kPortrait));
                    },
                    IDOK),
            IDOK);
  EXPECT_EQ(out->oemDev.bWmk, 0);
  EXPECT_EQ(out->dmPublic.dmOrientation, DMORIENT_PORTRAIT);
}

// The context menu over a clone removes its group: My Tab is rebuilt at
// once without it and the arrangement is kept for the next sheet.
TEST_F(MyTabPage, ContextMenuRebuildsMyTab) {
  auto out = std::make_unique<DocDMode>();
  bool seen = false;
  Session(out.get(),
          [&](HWND page) {
            HWND child = ChildOf(page);
            ASSERT_NE(child, nullptr);
            HWND clone = GetDlgItem(child, kWatermark);
            ASSERT_NE(clone, nullptr);
            RECT r{};
            GetWindowRect(clone, &r);
            vx::ui::AnswerMenu(906);  // delete from My Tab
            SendMessageW(child, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(clone), MAKELPARAM(r.left + 2, r.top + 2));
            ASSERT_FALSE(vx::ui::Menus().empty());
            EXPECT_EQ(vx::ui::Menus().back().chosen, 906u);
            EXPECT_EQ(GetDlgItem(child, kWatermark), nullptr);
            EXPECT_NE(GetDlgItem(child, kPortrait), nullptr);
            seen = true;
          },
          IDCANCEL);
  EXPECT_TRUE(seen);
  Session(out.get(), [](HWND page) { EXPECT_EQ(GetDlgItem(ChildOf(page), kWatermark), nullptr); }, IDCANCEL);
}

// The Color Matching group on My Tab brings its Setting... button: greyed
// for a choice without a dialog, opening ICM Setting for ICM.
TEST_F(MyTabPage, ColorMatchingGroupOpensItsSettingDialog) {
  enum : int { kMatchGroup = 1019, kMatchList = 1028, kMatchSetting = 1007 };
  UseDefaultArrangement({}, {kMatchGroup});
  auto out = std::make_unique<DocDMode>();
  std::string states;
  Session(out.get(),
          [&](HWND page) {
            HWND child = ChildOf(page);
            ASSERT_NE(child, nullptr);
            HWND list = GetDlgItem(child, kMatchList), button = GetDlgItem(child, kMatchSetting);
            ASSERT_TRUE(list && button);
            auto state = [&] { states += IsWindowVisible(button) ? (IsWindowEnabled(button) ? "live " : "greyed ") : "hidden "; };
            state();
            const int icm = RowOf(child, kMatchList, u"ICM");
            ASSERT_GE(icm, 0);
            ASSERT_TRUE(vx::ui::Pick(list, icm));
            state();
            Picture(GetAncestor(page, GA_ROOT), "mytab_color_matching.png");
            ASSERT_TRUE(vx::ui::Click(GetDlgItem(child, kMatchSetting)));
          },
          IDOK);
  EXPECT_EQ(states, "greyed live ");
  std::vector<std::u16string> opened;
  for (const auto &d : vx::ui::Dialogs())
    if (d.caption != u"Properties") opened.push_back(d.caption);
  EXPECT_EQ(opened, std::vector<std::u16string>{u"ICM Setting"});
  EXPECT_EQ(out->oemDev.nColorMatch, 7);
}

// A long arrangement gets the scroll bar; a line step moves the clones by
// 20 pixels, the top and a thumb drag beyond the end stay in range.
TEST_F(MyTabPage, LongArrangementScrolls) {
  UseDefaultArrangement({1001, 1036, 1178, 1008, 1005, 1064}, {3103, 1164, 2113, 1779, 1296, 1294});
  auto out = std::make_unique<DocDMode>();
  bool seen = false;
  Session(out.get(),
          [&](HWND page) {
            HWND child = ChildOf(page);
            ASSERT_NE(child, nullptr);
            HWND bar = GetDlgItem(page, kScrollBar);
            ASSERT_TRUE(IsWindowVisible(bar));
            HWND clone = GetDlgItem(child, kOrientation);
            ASSERT_NE(clone, nullptr);
            const int top = Top(clone);
            SendMessageW(page, WM_VSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(bar));
            EXPECT_EQ(Top(clone), top - 20);
            EXPECT_EQ(Position(bar), 20);
            SendMessageW(page, WM_VSCROLL, SB_TOP, reinterpret_cast<LPARAM>(bar));
            EXPECT_EQ(Top(clone), top);
            SendMessageW(page, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 30000), reinterpret_cast<LPARAM>(bar));
            SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
            GetScrollInfo(bar, SB_CTL, &info);
            EXPECT_EQ(info.nPos, info.nMax - int(info.nPage)) << "kept inside the range";
            // A clone that gets the focus from the keyboard brings its group
            // into view, 4 pixels inside the viewport.
            SetFocus(clone);
            RECT viewport{};
            GetWindowRect(child, &viewport);
            EXPECT_LT(Position(bar), info.nPos);
            EXPECT_EQ(Top(clone), viewport.top + 4);
            // The wheel turns only while the bar has the focus.
            const int pos = Position(bar);
            SendMessageW(page, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
            EXPECT_EQ(Position(bar), pos);
            SetFocus(bar);
            SendMessageW(page, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
            EXPECT_EQ(Position(bar), pos + 30);
            // The bar a person sees: painted (arrows, track, thumb), and its
            // down arrow and track scroll the groups.
            SendMessageW(page, WM_VSCROLL, SB_TOP, reinterpret_cast<LPARAM>(bar));
            vx::gdi::Image shot;
            ASSERT_TRUE(vx::gdi::Snapshot(vx::ui::PaintWindow(GetParent(page)), shot));
            RECT frame{}, at{};
            GetWindowRect(GetParent(page), &frame);
            GetWindowRect(bar, &at);
            std::vector<uint32_t> colours;
            for (int y = at.top - frame.top; y < at.bottom - frame.top; ++y)
              for (int x = at.left - frame.left; x < at.right - frame.left; ++x) {
                const uint32_t p = shot.pixels[size_t(y) * size_t(shot.width) + size_t(x)];
                if (std::find(colours.begin(), colours.end(), p) == colours.end()) colours.push_back(p);
              }
            EXPECT_GE(colours.size(), 3u) << "the bar is painted";
            RECT client{};
            GetClientRect(bar, &client);
            ASSERT_TRUE(vx::ui::ClickAt(bar, POINT{client.right / 2, client.bottom - 3}));
            EXPECT_EQ(Position(bar), 20);
            EXPECT_EQ(Top(clone), top - 20);
            ASSERT_TRUE(vx::ui::ClickAt(bar, POINT{client.right / 2, client.bottom - GetSystemMetrics(SM_CYVSCROLL) - 2}));
            EXPECT_GT(Position(bar), 20) << "a page down";
            seen = true;
          },
          IDCANCEL);
  EXPECT_TRUE(seen);
}

// Every clone of a long arrangement can be scrolled into the view: with
// Color Matching last on the longer column, the bar's end shows its
// Setting... button whole.
TEST_F(MyTabPage, ScrollBarReachesTheLastGroup) {
  enum : int { kMatchGroup = 1019, kMatchSetting = 1007 };
  UseDefaultArrangement({1001}, {3103, 1164, 2113, kMatchGroup});
  auto out = std::make_unique<DocDMode>();
  bool seen = false;
  Session(out.get(),
          [&](HWND page) {
            HWND child = ChildOf(page), bar = GetDlgItem(page, kScrollBar);
            ASSERT_NE(child, nullptr);
            ASSERT_TRUE(IsWindowVisible(bar));
            HWND button = GetDlgItem(child, kMatchSetting);
            ASSERT_TRUE(button && IsWindowVisible(button));
            SendMessageW(page, WM_VSCROLL, SB_BOTTOM, reinterpret_cast<LPARAM>(bar));
            RECT view{}, at{};
            GetWindowRect(child, &view);
            GetWindowRect(button, &at);
            EXPECT_LE(at.bottom, view.bottom) << "Setting... ends below the view at the bar's end";
            EXPECT_GE(at.top, view.top);
            Picture(GetAncestor(page, GA_ROOT), "mytab_scrolled_to_end.png");
            seen = true;
          },
          IDCANCEL);
  EXPECT_TRUE(seen);
}

// Color Matching added through Edit My Tab shows whole rows on every sample
// model: no list box of My Tab shows a row cut by its bottom edge (unless
// its style asks for exactly the height it was given).
TEST_F(MyTabPage, ListsAddedThroughTheEditDialogShowWholeRows) {
  using vx::ui::Do;
  for (const char16_t *model : {u"VX-C3020", u"VX-C4030", u"VX-C5040", u"VX-C6050", u"VX-C7060", u"VX-M4030", u"VX-C8070", u"VX-C9080", u"VX-M3020"}) {
    SCOPED_TRACE(vx::ToUtf8(model));
    vx::ui::ResetScript();
    session_.reset();
    session_ = std::make_unique<DocSheetSession>(model);
    ASSERT_TRUE(session_->ready());
    auto out = std::make_unique<DocDMode>();
    int lists = 0;
    Session(out.get(),
            [&](HWND page) {
              vx::ui::AnswerDialog({Do([&](HWND d) {
                HWND tabs = GetDlgItem(d, kPageTabs);
                const int count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
                for (int i = 0; i < count; ++i) {
                  if (TabCaption(tabs, i).find(u"Quality") != std::u16string::npos) {
                    ASSERT_TRUE(vx::ui::ClickTab(tabs, i));
                  }
                }
                const int match = RowOf(d, kItems, u"Color Matching:");
                ASSERT_GE(match, 0);
                ASSERT_TRUE(vx::ui::Pick(GetDlgItem(d, kItems), match));
                ASSERT_TRUE(vx::ui::Click(GetDlgItem(d, kToRight)));
              }),
                                    vx::ui::Press(IDOK)});
              ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kEdit)));
              HWND child = ChildOf(page);
              ASSERT_NE(GetDlgItem(child, 1028), nullptr);
              for (HWND w = GetWindow(child, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
                char16_t cls[32] = {};
                GetClassNameW(w, cls, 32);
                if (std::u16string(cls) != u"ListBox" || !IsWindowVisible(w) ||
                    (GetWindowLongW(w, GWL_STYLE) & LBS_NOINTEGRALHEIGHT))
                  continue;
                RECT client{};
                GetClientRect(w, &client);
                const LRESULT row = SendMessageW(w, LB_GETITEMHEIGHT, 0, 0);
                ASSERT_GT(row, 0);
                EXPECT_EQ(client.bottom % row, 0) << "list " << GetDlgCtrlID(w) << ": " << client.bottom << " pixels, rows of " << row;
                ++lists;
              }
              HWND bar = GetDlgItem(page, kScrollBar);
              if (IsWindowVisible(bar)) SendMessageW(page, WM_VSCROLL, SB_BOTTOM, reinterpret_cast<LPARAM>(bar));
              Picture(GetAncestor(page, GA_ROOT), ("mytab_color_matching_" + vx::ToUtf8(model) + ".png").c_str());
            },
            IDCANCEL);
    EXPECT_GT(lists, 0);
  }
}

// The edit dialog over the model's default arrangement: the column lists
// show the groups' names, the item list the groups of the chosen page; the
// buttons place, move and remove groups; OK stores the arrangement and My
// Tab is rebuilt from it at once and in the next sheet.
TEST_F(MyTabPage, EditDialogArrangesTheColumns) {
  using vx::ui::Do;
  auto out = std::make_unique<DocDMode>();
  bool seen = false;
  Session(out.get(),
          [&](HWND page) {
            HWND edit = GetDlgItem(page, kEdit);
            ASSERT_TRUE(IsWindowVisible(edit) && IsWindowEnabled(edit));
            vx::ui::AnswerDialog({Do([&](HWND d) {
              EXPECT_EQ(Rows(d, kLeft), (Texts{u"Orientation", u"Original Document Size:"}));
              EXPECT_EQ(Rows(d, kRight), (Texts{u"Watermark"}));
              EXPECT_EQ(TabCaption(GetDlgItem(d, kPageTabs), 0), u"  Basics");
              const int zoom = RowOf(d, kItems, u"Zoom [25-400%]");
              const int copies = RowOf(d, kItems, u"Copies:");
              ASSERT_GE(zoom, 0) << "the zoom name carries the model's range";
              ASSERT_GE(copies, 0);
              // A group already placed: only the item list's selection moves on.
              ASSERT_TRUE(vx::ui::Pick(GetDlgItem(d, kItems), RowOf(d, kItems, u"Orientation")));
              const LRESULT at = Selected(d, kItems);
              ASSERT_TRUE(vx::ui::Click(GetDlgItem(d, kToLeft)));
              EXPECT_EQ(Rows(d, kLeft).size(), 2u);
              EXPECT_EQ(Selected(d, kItems), at + 1);
              ASSERT_TRUE(vx::ui::Pick(GetDlgItem(d, kItems), zoom));
              ASSERT_TRUE(vx::ui::Click(GetDlgItem(d, kToLeft)));
              EXPECT_EQ(Rows(d, kLeft), (Texts{u"Orientation", u"Original Document Size:", u"Zoom [25-400%]"}));
              EXPECT_EQ(Selected(d, kLeft), 2);
              ASSERT_TRUE(vx::ui::Pick(GetDlgItem(d, kItems), copies));
              ASSERT_TRUE(vx::ui::Click(GetDlgItem(d, kToRight)));
              EXPECT_EQ(Rows(d, kRight), (Texts{u"Watermark", u"Copies:"}));
              EXPECT_EQ(Selected(d, kLeft), LB_ERR) << "one column holds the selection";
              // Up on the first row does nothing; on the third it swaps.
              ASSERT_TRUE(vx::ui::Pick(GetDlgItem(d, kLeft), 0));
              ASSERT_TRUE(vx::ui::Click(GetDlgItem(d, kUp)));
              EXPECT_EQ(Rows(d, kLeft)[0], u"Orientation");
              ASSERT_TRUE(vx::ui::Pick(GetDlgItem(d, kLeft), 2));
              ASSERT_TRUE(vx::ui::Click(GetDlgItem(d, kUp)));
              EXPECT_EQ(Rows(d, kLeft), (Texts{u"Orientation", u"Zoom [25-400%]", u"Original Document Size:"}));
              // To the other column, then delete the watermark.
              ASSERT_TRUE(vx::ui::Click(GetDlgItem(d, kOtherColumn)));
              EXPECT_EQ(Rows(d, kLeft), (Texts{u"Orientation", u"Original Document Size:"}));
              EXPECT_EQ(Rows(d, kRight), (Texts{u"Watermark", u"Copies:", u"Zoom [25-400%]"}));
              EXPECT_EQ(GetFocus(), GetDlgItem(d, kRight));
              ASSERT_TRUE(vx::ui::Pick(GetDlgItem(d, kRight), 0));
              ASSERT_TRUE(vx::ui::Click(GetDlgItem(d, kDelete)));
              EXPECT_EQ(Rows(d, kRight), (Texts{u"Copies:", u"Zoom [25-400%]"}));
              EXPECT_EQ(Selected(d, kRight), 0);
              ASSERT_TRUE(vx::ui::Pick(GetDlgItem(d, kItems), zoom));
              Picture(d, "mytab_edit_820.png");
            }),
                                  vx::ui::Press(IDOK)});
            ASSERT_TRUE(vx::ui::Click(edit));
            ASSERT_FALSE(vx::ui::Dialogs().empty());
            EXPECT_EQ(vx::ui::Dialogs().back().result, 1);
            HWND child = ChildOf(page);
            EXPECT_EQ(GetDlgItem(child, kWatermark), nullptr);
            EXPECT_NE(GetDlgItem(child, 1064), nullptr);
            EXPECT_NE(GetDlgItem(child, 1227), nullptr) << "the zoom group";
            Picture(GetParent(page), "mytab_after_edit.png");
            seen = true;
          },
          IDCANCEL);
  EXPECT_TRUE(seen);
  Session(out.get(),
          [](HWND page) {
            HWND child = ChildOf(page);
            EXPECT_EQ(GetDlgItem(child, kWatermark), nullptr);
            EXPECT_NE(GetDlgItem(child, 1064), nullptr);
          },
          IDCANCEL);
}

// Default refills the columns with the model's arrangement and stores
// nothing; Cancel leaves My Tab as it was; an OK stores what the columns
// hold.
TEST_F(MyTabPage, EditDialogDefaultCancelAndUnnamedGroups) {
  using vx::ui::Do;
  UseDefaultArrangement({1064}, {3103, 2113});
  auto out = std::make_unique<DocDMode>();
  Session(out.get(),
          [&](HWND page) {
            HWND edit = GetDlgItem(page, kEdit);
            vx::ui::AnswerDialog({Do([&](HWND d) {
              EXPECT_EQ(Rows(d, kRight), (Texts{u"Watermark", u"Overlay", u"Date/Time, Page Number"}));
              ASSERT_TRUE(vx::ui::Pick(GetDlgItem(d, kLeft), 0));
              ASSERT_TRUE(vx::ui::Click(GetDlgItem(d, kDelete)));
              ASSERT_TRUE(vx::ui::Click(GetDlgItem(d, kDelete)));
              EXPECT_TRUE(Rows(d, kLeft).empty());
              ASSERT_TRUE(vx::ui::Click(GetDlgItem(d, 1032)));
              EXPECT_EQ(Rows(d, kLeft), (Texts{u"Orientation", u"Copies:"}));
            })});
            ASSERT_TRUE(vx::ui::Click(edit));
            EXPECT_EQ(vx::ui::Dialogs().back().result, 2) << "cancelled";
            EXPECT_NE(GetDlgItem(ChildOf(page), 1064), nullptr);
            vx::ui::AnswerDialog({Do([&](HWND d) {
                                    ASSERT_TRUE(vx::ui::Pick(GetDlgItem(d, kRight), 0));
                                    ASSERT_TRUE(vx::ui::Click(GetDlgItem(d, kDelete)));
                                  }),
                                  vx::ui::Press(IDOK)});
            ASSERT_TRUE(vx::ui::Click(edit));
            HWND child = ChildOf(page);
            EXPECT_EQ(GetDlgItem(child, kWatermark), nullptr);
            EXPECT_NE(GetDlgItem(child, 3103), nullptr);
            EXPECT_NE(GetDlgItem(child, 2113), nullptr);
          },
          IDCANCEL);
}

// A group whose name the model lacks is left out of the edit dialog's
// columns, and is a miss of the model's page node.
TEST_F(MyTabPage, EditDialogMissesAGroupNameTheModelLacks) {
  using vx::ui::Do;
  const vx::test::LookupMissLog misses;
  UseDefaultArrangement({1064}, {2113}, {{"    item key=\"Copies\" text=\"Copies:\"\n", ""}});
  auto out = std::make_unique<DocDMode>();
  Session(out.get(),
          [&](HWND page) {
            vx::ui::AnswerDialog({Do([&](HWND d) { EXPECT_EQ(RowOf(d, kLeft, u"Copies:"), -1); }),
                                  vx::ui::Press(IDCANCEL)});
            ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kEdit)));
          },
          IDCANCEL);
  bool missed = false;
  for (const vx::test::RecordedMiss &m : misses.All())
    missed = missed || (m.node == "Property_1" && m.key == "Copies" && m.place.find("edit_dialog.cpp") != std::string::npos);
  EXPECT_TRUE(missed);
}

// The Other page's spreadsheet job control changed on My Tab goes with the
// sheet's OK though the Other page was never opened: the next sheet shows
// it.  Each activation of My Tab gives the focus to the sheet's tabs.
TEST_F(MyTabPage, OtherPageValuesChangedOnMyTabAreKept) {
  constexpr int kExcel = 2263;
  UseDefaultArrangement({}, {kExcel});
  // The printer folder, where the spreadsheet job control may be changed.
  vx::SetExecutableWindowsPath(u"C:\\Windows\\explorer.exe");
  auto out = std::make_unique<DocDMode>();
  bool before = false, after = false, focused = false;
  ASSERT_EQ(Session(out.get(),
                    [&](HWND page) {
                      HWND child = ChildOf(page);
                      ASSERT_NE(GetDlgItem(child, kExcel), nullptr);
                      before = S::Checked(child, kExcel);
                      ASSERT_TRUE(vx::ui::Click(GetDlgItem(child, kExcel)));
                      HWND sheet = GetParent(page);
                      HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
                      ASSERT_TRUE(vx::ui::ClickTab(tabs, 1));
                      ASSERT_TRUE(vx::ui::ClickTab(tabs, 0));
                      vx::ui::PumpMessages();
                      focused = GetFocus() == tabs;
                    },
                    IDOK),
            IDOK);
  Session(out.get(), [&](HWND page) { after = S::Checked(ChildOf(page), kExcel); }, IDCANCEL);
  vx::SetExecutableWindowsPath(u"");
  EXPECT_NE(before, after);
  EXPECT_TRUE(focused);
}

// The notice over the columns: shown beside the other pages until the user
// ticks "do not show again" and applies; never shown when the sheet has My
// Tab alone.
TEST_F(MyTabPage, NoticeHiddenAfterDontShowAndWithMyTabAlone) {
  auto out = std::make_unique<DocDMode>();
  ASSERT_EQ(Session(out.get(),
                    [](HWND page) {
                      HWND child = ChildOf(page);
                      ASSERT_TRUE(IsWindowVisible(GetDlgItem(child, kHint)));
                      ASSERT_TRUE(vx::ui::Click(GetDlgItem(child, kDontShow)));
                    },
                    IDOK),
            IDOK);
  Session(out.get(), [](HWND page) { EXPECT_FALSE(IsWindowVisible(GetDlgItem(ChildOf(page), kHint))); }, IDCANCEL);

  UseModel([](std::string &source) {
    const std::string on = "pair key=\"MyTab_Open\" value=\"on\"";
    for (size_t at = source.find(on); at != std::string::npos; at = source.find(on, at))
      source.replace(at, on.size(), "pair key=\"MyTab_Open\" value=\"only\"");
  });
  bool seen = false;
  Session(out.get(),
          [&](HWND page) {
            HWND child = ChildOf(page);
            ASSERT_NE(child, nullptr);
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(child, kHint)));
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(child, kDontShow)));
            EXPECT_NE(GetDlgItem(child, kWatermark), nullptr);
            seen = true;
          },
          IDCANCEL);
  EXPECT_TRUE(seen);
}

// The Other page's check boxes inside My Tab: a text wider than its box is
// cut to fit behind "...", a mnemonic kept in parentheses; the others stay.
TEST_F(MyTabPage, OtherPageCheckTextsAreShortenedToTheirBoxes) {
  UseDefaultArrangement({}, {2261, 2597, 3350},
                        {{"text=\"Presentation Job Control\"",
                          "text=\"Remove white backgrounds of all presentation slides (&W)\""},
                         {"text=\"Round Off Color Values\"",
                          "text=\"Round off colour values that lie close to pure black or pure white\""}});
  auto out = std::make_unique<DocDMode>();
  std::vector<std::u16string> texts;
  int shortened = 0;
  Session(out.get(),
          [&](HWND page) {
            HWND child = ChildOf(page);
            ASSERT_NE(child, nullptr);
            HDC dc = GetDC(child);
            for (int id : {2261, 2597, 3350}) {
              HWND box = GetDlgItem(child, id);
              ASSERT_NE(box, nullptr) << id;
              WCHAR text[64] = {};
              GetWindowTextW(box, text, 64);
              const std::u16string t = text;
              texts.push_back(t);
              if (t.find(u"...") == std::u16string::npos) continue;
              ++shortened;
              // What is left fits the box beside its check mark.
              HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(box, WM_GETFONT, 0, 0)));
              SIZE s{}, a{};
              GetTextExtentPoint32W(dc, text, static_cast<int>(t.size()), &s);
              if (t.find(u'&') != std::u16string::npos) GetTextExtentPoint32W(dc, u"&", 1, &a);
              SelectObject(dc, old);
              RECT r{};
              GetClientRect(box, &r);
              EXPECT_LE(s.cx - a.cx, (r.right - r.left) - (r.bottom - r.top)) << vx::ToAnsi(t);
              const size_t dots = t.find(u"...");
              EXPECT_TRUE(dots + 3 == t.size() || (t.size() == dots + 7 && t.substr(dots + 3, 2) == u"(&"))
                  << vx::ToAnsi(t);
            }
            ReleaseDC(child, dc);
          },
          IDCANCEL);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(shortened, 2);
  EXPECT_EQ(texts[0].substr(texts[0].size() - 7), u"...(&W)");
  EXPECT_EQ(texts[1], u"Blank Page Check");
  EXPECT_EQ(texts[2].substr(texts[2].size() - 3), u"...");
}

// A right click on a group of the Quality page offers the My Tab menu for
// it; elsewhere on the page it shows help.
TEST_F(MyTabPage, QualityPageOffersMyTabForItsGroups) {
  auto out = std::make_unique<DocDMode>();
  bool seen = false;
  session_->Run(static_cast<S::Tab>(6), out.get(), [&](HWND sheet, HWND page) {
    HWND resolution = GetDlgItem(page, 1013);
    ASSERT_NE(resolution, nullptr);
    RECT r{};
    GetWindowRect(resolution, &r);
    vx::ui::AnswerMenu(0);
    SendMessageW(page, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(resolution), MAKELPARAM(r.left + 2, r.top + 2));
    EXPECT_EQ(vx::ui::Menus().size(), 1u);
    seen = true;
    vx::ui::Press(IDCANCEL)(sheet);
  });
  EXPECT_TRUE(seen);
}

// Right-clicking a control of an offered group on Basics, Layout or Cover
// Page offers the My Tab menu for its group.
TEST_F(MyTabPage, PagesOfferTheirGroupsToMyTab) {
  const struct {
    S::Tab tab;
    int control;
  } cases[] = {{S::kBasics, kPortrait}, {S::kLayout, 1286}, {S::kCover, 1148}};
  for (const auto &c : cases) {
    vx::ui::ResetScript();
    auto out = std::make_unique<DocDMode>();
    bool seen = false;
    session_->Run(c.tab, out.get(), [&](HWND sheet, HWND page) {
      HWND control = GetDlgItem(page, c.control);
      ASSERT_NE(control, nullptr) << c.control;
      RECT r{};
      GetWindowRect(control, &r);
      vx::ui::AnswerMenu(0);
      SendMessageW(page, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(control), MAKELPARAM(r.left + 2, r.top + 2));
      ASSERT_EQ(vx::ui::Menus().size(), 1u) << c.control;
      const auto &items = vx::ui::Menus()[0].items;
      EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](const std::string &i) { return i.find("902 ") != std::string::npos; }))
          << "add to the left column";
      seen = true;
      vx::ui::Press(IDCANCEL)(sheet);
    });
    EXPECT_TRUE(seen) << c.control;
  }
}

// On a model that chooses its colour in the Quality page's combo, the
// colour combo keeps its place below its label even where the monochrome
// driver leaves out the icon beside the label.
TEST_F(MyTabPage, ColourComboKeepsItsPlaceOnAMonochromeDriver) {
  UseDefaultArrangement({}, {1832});
  // The same driver under a monochrome name, and a printer of it.
  DWORD need = 0;
  GetPrinterDriverW(session_->printer(), nullptr, 6, nullptr, 0, &need);
  std::vector<BYTE> info(need);
  ASSERT_TRUE(GetPrinterDriverW(session_->printer(), nullptr, 6, info.data(), need, &need));
  auto *driver = reinterpret_cast<DRIVER_INFO_6W *>(info.data());
  std::u16string mono = u"VX-C Series Mono";
  driver->pName = mono.data();
  ASSERT_TRUE(AddPrinterDriverExW(nullptr, 6, info.data(), APD_COPY_NEW_FILES)) << GetLastError();
  std::u16string name = u"Grey", port = u"NUL:";
  PRINTER_INFO_2W pi{};
  pi.pPrinterName = name.data();
  pi.pPortName = port.data();
  pi.pDriverName = mono.data();
  pi.pPrintProcessor = const_cast<LPWSTR>(u"winprint");
  pi.pDatatype = const_cast<LPWSTR>(u"RAW");
  HANDLE grey = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&pi));
  ASSERT_NE(grey, nullptr);

  int drop = -1, template10 = 0;
  vx::ui::AnswerDialog({vx::ui::Do([&](HWND sheet) {
    vx::ui::ClickTab(reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0)), kMyTab);
    HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    HWND child = page ? ChildOf(page) : nullptr;
    HWND label = child ? GetDlgItem(child, 1832) : nullptr, combo = child ? GetDlgItem(child, 1833) : nullptr;
    if (label && combo) {
      EXPECT_FALSE(IsWindowVisible(GetDlgItem(child, 2280))) << "no icon on the monochrome driver";
      drop = Top(combo) - Top(label);
      RECT units{0, 0, 0, 10};
      MapDialogRect(child, &units);
      template10 = units.bottom;  // the combo stands 10 units below its label in the page's template
      Picture(sheet, "mytab_colour_combo_mono.png");
    }
    vx::ui::Press(IDCANCEL)(sheet);
  })});
  auto out = std::make_unique<DocDMode>();
  DocumentPropertiesW(nullptr, grey, name.data(), &out->dmPublic, nullptr, DM_IN_PROMPT | DM_OUT_BUFFER);
  ClosePrinter(grey);
  ASSERT_GT(template10, 0) << "the colour group's clones";
  EXPECT_EQ(drop, template10);
}

// A change made through a clone is the My Tab page's change: the sheet
// lights its Apply button.
TEST_F(MyTabPage, ACloneChangeLightsApply) {
  auto out = std::make_unique<DocDMode>();
  bool before = true, after = false;
  session_->Run(kMyTab, out.get(), [&](HWND sheet, HWND page) {
    before = IsWindowEnabled(GetDlgItem(sheet, ID_APPLY_NOW));
    ASSERT_TRUE(vx::ui::Click(GetDlgItem(ChildOf(page), kWatermark)));
    after = IsWindowEnabled(GetDlgItem(sheet, ID_APPLY_NOW));
    vx::ui::Press(IDCANCEL)(sheet);
  });
  EXPECT_FALSE(before);
  EXPECT_TRUE(after);
}

// My Tab placing the Finish page's fold-page number is no change of the
// user's: the sheet opens on My Tab with Apply dark.  The user's first
// number typed there afterwards is one, on My Tab and on the Finish page.
TEST_F(MyTabPage, PlacingTheFoldPageNumberIsNoChangeButTypingOneIs) {
  enum : int { kFold = 1037, kFoldMode = 1053, kFoldPages = 3356 };
  UseDefaultArrangement({3355}, {}, {}, u"VX-C3020");
  auto folded = std::make_unique<DocDMode>();
  ASSERT_EQ(session_->Run(S::kFinish, folded.get(),
                          [&](HWND sheet, HWND page) {
                            ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kFold)));
                            ASSERT_TRUE(S::PickText(page, kFoldMode, u"Half Fold (Select)"));
                            vx::ui::Press(IDOK)(sheet);
                          }),
            IDOK);
  ASSERT_EQ(+folded->oemDev.bFolding, 1);
  struct Case {
    const char *where;
    S::Tab tab;
  } cases[] = {{"on My Tab", kMyTab}, {"on the Finish page", S::kFinish}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.where);
    auto in = std::make_unique<DocDMode>(*folded);
    in->oemDev.nFoldPageNum = 2;
    OEMDev_SetChecksum(&in->oemDev);
    auto out = std::make_unique<DocDMode>();
    bool placed = false, litAtOpening = true, litAfterTyping = false;
    session_->Run(
        c.tab, out.get(),
        [&](HWND sheet, HWND page) {
          HWND edit = c.tab == kMyTab ? GetDlgItem(ChildOf(page), kFoldPages) : GetDlgItem(page, kFoldPages);
          placed = c.tab != kMyTab || edit != nullptr;
          ASSERT_NE(edit, nullptr);
          litAtOpening = S::Enabled(sheet, ID_APPLY_NOW);
          ASSERT_TRUE(vx::ui::Type(edit, u"3"));
          litAfterTyping = S::Enabled(sheet, ID_APPLY_NOW);
          vx::ui::Press(IDOK)(sheet);
        },
        in.get());
    EXPECT_TRUE(placed) << "My Tab holds the fold-page number";
    EXPECT_FALSE(litAtOpening);
    EXPECT_TRUE(litAfterTyping);
    EXPECT_EQ(out->oemDev.nFoldPageNum, 3);
  }
}

// Leaving My Tab is leaving the pages of its groups: a zoom typed out of
// range in the clone keeps the sheet on My Tab with the page's message.
TEST_F(MyTabPage, LeavingMyTabRunsTheHostedPagesChecks) {
  UseDefaultArrangement({1178}, {});
  auto out = std::make_unique<DocDMode>();
  bool refused = false, left = false;
  session_->Run(kMyTab, out.get(), [&](HWND sheet, HWND page) {
    HWND child = ChildOf(page);
    ASSERT_NE(GetDlgItem(child, 1033), nullptr);
    ASSERT_TRUE(vx::ui::Click(GetDlgItem(child, 1228)));
    ASSERT_TRUE(vx::ui::Type(GetDlgItem(child, 1033), u"999"));
    vx::ui::AnswerMessageBox(IDOK);
    refused = !S::Leave(page);
    ASSERT_TRUE(vx::ui::Type(GetDlgItem(child, 1033), u"150"));
    left = S::Leave(page);
    vx::ui::Press(IDCANCEL)(sheet);
  });
  EXPECT_TRUE(refused);
  EXPECT_TRUE(left);
  ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
  EXPECT_NE(vx::ui::MessageBoxes()[0].text.find(u"zoom"), std::u16string::npos);
}

}  // namespace
