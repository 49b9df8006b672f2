// The My Tab page in the document sheet of a sample printer: the arranged
// groups shown as clones of the other pages' controls, working as on their
// own pages, and the scroll bar of a long arrangement.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "doc_sheet_session.h"
#include "context/instances.h"
#include "mytab/mytab_store.h"

namespace {

using vx::test::DocSheetSession;
using S = DocSheetSession;

constexpr auto kMyTab = static_cast<S::Tab>(0);
enum : int { kOrientation = 1063, kPortrait = 1211, kWatermark = 1208, kScrollBar = 836, kSeparator = 1135 };

// The child dialog the page lays over its viewport.
HWND ChildOf(HWND page) {
  for (HWND w = GetWindow(page, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    if (GetDlgItem(w, kSeparator)) return w;
  return nullptr;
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
  // The user's arrangement, stored as the sheet's own store keeps it.
  void Arrange(const std::vector<int32_t> &keys) {
    ASSERT_EQ(Inst_SelectByPrinterHandle(session_->printer()), 1);
    MyTab_WriteUserData(session_->printer(), keys.data(), DWORD(keys.size() * sizeof(int32_t)), kMyTabData);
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
  ASSERT_EQ(Session(untouched.get(),
                    [&](HWND page) {
                      HWND child = ChildOf(page);
                      ASSERT_NE(child, nullptr);
                      for (int id : {kOrientation, kPortrait, kWatermark}) EXPECT_NE(GetDlgItem(child, id), nullptr) << id;
                      EXPECT_TRUE(S::Checked(child, kPortrait) || S::Checked(child, 1020));
                      EXPECT_FALSE(S::Checked(child, kWatermark));
                      RECT left{}, right{};
                      GetWindowRect(GetDlgItem(child, kPortrait), &left);
                      GetWindowRect(GetDlgItem(child, kWatermark), &right);
                      EXPECT_LT(left.left, right.left) << "two columns";
                      EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, kScrollBar))) << "a short arrangement";
                      seen = true;
                    },
                    IDOK),
            IDOK);
  EXPECT_TRUE(seen);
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

// A long arrangement gets the scroll bar; a line step moves the clones by
// 20 pixels, the top and a thumb drag beyond the end stay in range.
TEST_F(MyTabPage, LongArrangementScrolls) {
  Arrange({1063, 1001, 1036, 1178, 1008, 1005, 1064, -1, 1208, 3103, 1164, 2113, 1779, 1296, 1294, 0});
  auto out = std::make_unique<DocDMode>();
  bool seen = false;
  Session(out.get(),
          [&](HWND page) {
            HWND child = ChildOf(page);
            ASSERT_NE(child, nullptr);
            HWND bar = GetDlgItem(page, kScrollBar);
            int n = 0; for (HWND w = GetWindow(child, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) ++n;
            printf("children %d 1036 %p 1208 %p bar %p style %x\n", n, (void*)GetDlgItem(child, 1036), (void*)GetDlgItem(child, 1208), (void*)bar, (unsigned)GetWindowLongW(bar, GWL_STYLE));
            ASSERT_TRUE(IsWindowVisible(bar));
            HWND clone = GetDlgItem(child, kOrientation);
            ASSERT_NE(clone, nullptr);
            const int top = Top(clone);
            SendMessageW(page, WM_VSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(bar));
            EXPECT_EQ(Top(clone), top - 20);
            EXPECT_EQ(GetScrollPos(bar, SB_CTL), 20);
            SendMessageW(page, WM_VSCROLL, SB_TOP, reinterpret_cast<LPARAM>(bar));
            EXPECT_EQ(Top(clone), top);
            SendMessageW(page, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 30000), reinterpret_cast<LPARAM>(bar));
            SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
            GetScrollInfo(bar, SB_CTL, &info);
            EXPECT_EQ(info.nPos, info.nMax - int(info.nPage)) << "kept inside the range";
            // The wheel turns only while the bar has the focus.
            const int pos = info.nPos;
            SetFocus(clone);
            SendMessageW(page, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
            EXPECT_EQ(GetScrollPos(bar, SB_CTL), pos);
            seen = true;
          },
          IDCANCEL);
  EXPECT_TRUE(seen);
}

}  // namespace
