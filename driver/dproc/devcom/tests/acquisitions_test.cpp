// The page acquisitions against the test device: where the answer goes,
// what the device was asked and which message the user sees.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "devcom/acquire/acquisitions.h"
#include "devcom/bidi/wait_dialog.h"
#include "devcom/link/device_link.h"
#include "records/sheet_state.h"
#include "relvane_device.h"
#include "sample_model.h"
#include "select_option.h"
#include "vx/paths.h"
#include "vx/ui_script.h"

namespace {

using vx::test::RelvaneDevice;
using vx::test::RelvaneScript;

// Takes the length explicitly because the structures sent as answers contain zero bytes, at which
// a C string would end.
std::string Bytes(const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); }

// Each test gets a selected sample printer, a scripted device that reports "Device" authentication
// with public users, and a fresh communication object. A test then replaces single scripted
// answers to steer the conversation.
class Acquisition : public ::testing::Test {
 protected:
  void SetUp() override {
    // The selection comes first, since the default options read below belong to the current
    // context.
    ASSERT_TRUE(sample_.Select(u"VX-C4030", u"Office", u"192.0.2.10:9100"));
    device_ = std::make_unique<RelvaneDevice>();
    ASSERT_NE(RLVA_LoadClient(), nullptr);
    printer_ = sample_.printer;
    options_ = Ctx_Current()->defaultDevOption;
    // The high-speed machine talks to the web service (interface 5.0).
    vx::test::SelectOption(options_, "OpMachine", "Fast");
    com_ = RLVACom_Create_Impl();
    work_ = std::make_unique<PageWorkArea>();
    // The 0xEE fill lets a test tell an untouched buffer from one that was cleared to 0 or filled
    // with an answer.
    hf_.assign(kRlvaHeaderFooterSize, 0xEE);
    ovl_.assign(kRlvaOverlayListSize, 0xEE);
    // The work area borrows the vectors' memory, so they must not be resized afterwards.
    work_->pHeaderFooterBuffer = hf_.data();
    work_->pOverlayListBuffer = ovl_.data();
    RlvaAuthCapability cap{};
    std::strcpy(cap.authKind, "Device");
    cap.publicUser = 1;
    // The four values are the result code, the detail text, the answer bytes and a delay; the
    // wait-window test uses 300 for the last.
    device_->Script("GetAuthCapability", {0, "", Bytes(&cap, sizeof cap), 0});
  }
  void TearDown() override {
    // Deleted while the client is still loaded, because a live session in the object would be
    // logged out through it. If SetUp stopped early, com_ is null and the call does nothing.
    RLVACom_Delete_Impl(com_);
    RLVA_FreeClient();
  }
  // The texts of the message boxes shown since `from`.
  std::vector<std::u16string> Messages(size_t from) {
    std::vector<std::u16string> texts;
    // The list keeps the boxes of earlier steps, so a test notes its size first and reads only
    // what came after.
    const auto& boxes = vx::ui::MessageBoxes();
    for (size_t i = from; i < boxes.size(); ++i) texts.push_back(boxes[i].text);
    return texts;
  }

  vx::test::SampleModel sample_;
  std::unique_ptr<RelvaneDevice> device_;
  HANDLE printer_ = nullptr;
  DevOption options_{};
  OEMDEV dev_{};
  RlvaComObject* com_ = nullptr;
  std::unique_ptr<PageWorkArea> work_;
  std::vector<uint8_t> hf_, ovl_;
};

TEST_F(Acquisition, HeaderFooterLandsInTheWorkArea) {
  std::string answer(kRlvaHeaderFooterSize, '\0');
  // The text sits at offset 4 of the answer and is looked for at offset 4 of the target: the
  // answer is expected there byte for byte.
  std::memcpy(&answer[4], "Footer", 6);
  device_->Script("GetDevicePermanentSetting", {0, "", answer, 0});
  const int r = DevCom_AcquireHeaderFooter(nullptr, printer_, com_, &options_, &dev_, work_.get());
  // Collected only for the failure text, so that a failing run shows how far the conversation got.
  std::string seen;
  for (const auto& q : device_->Requests()) seen += q.op + " ";
  ASSERT_EQ(r, 1) << seen << work_->szDeviceAddress;
  // The printer was selected with the port :9100; the stored device address must not carry it.
  EXPECT_STREQ(work_->szDeviceAddress, "192.0.2.10");
  EXPECT_EQ(work_->bHeaderFooterAcquired, 1);
  EXPECT_EQ(std::memcmp(hf_.data() + 4, "Footer", 6), 0);
  std::vector<std::string> ops;
  for (const auto& r : device_->Requests()) ops.push_back(r.op);
  // Comparing the whole list fixes the order and also catches an extra or repeated request. The
  // logout has to come before AccessEnd, as it still needs the access.
  EXPECT_EQ(ops, (std::vector<std::string>{"ConfigurationCheck", "AccessInit", "GetAuthCapability", "Login",
                                           "GetDevicePermanentSetting", "Logout", "AccessEnd"}));
}

// Watches for the wait window (a visible top-level window of another
// thread captioned with the printer's name) until it is destroyed.  Windows
// of the thread that made the probe are passed over: that thread is busy
// with the device and would not answer.
class WaitWindowProbe {
 public:
  explicit WaitWindowProbe(std::u16string caption)
      : asking_(GetCurrentThreadId()), thread_([this, caption] { Watch(caption); }) {}
  ~WaitWindowProbe() {
    // Set before the join; otherwise the watcher would loop forever when no matching window ever
    // appears.
    done_ = true;
    thread_.join();
  }
  HWND Seen() const { return seen_; }
  DWORD SeenOn() const { return seenOn_; }

 private:
  void Watch(const std::u16string& caption) {
    while (!done_ && !seen_) {
      // Walks the top-level windows from the top and stops at the first match, or at the end of
      // the list until the next round.
      for (HWND h = GetTopWindow(nullptr); h && !seen_; h = GetWindow(h, GW_HWNDNEXT)) {
        const DWORD owner = GetWindowThreadProcessId(h, nullptr);
        if (owner == asking_ || !IsWindowVisible(h)) continue;
        WCHAR text[64] = {};
        GetWindowTextW(h, text, 64);
        if (caption == text) {
          // The owner is stored before the window. Whoever finds seen_ set can therefore rely on
          // seenOn_ being filled.
          seenOn_ = owner;
          seen_ = h;
        }
      }
      // A short pause between rounds, well below the delay of the slow answer, so that the window
      // is not missed.
      Sleep(2);
    }
  }
  const DWORD asking_;
  std::atomic<bool> done_{false};
  std::atomic<HWND> seen_{nullptr};
  std::atomic<DWORD> seenOn_{0};
  // Must stay the last member. Members are initialised in the order of their declaration, and
  // Watch starts at once and reads asking_, done_ and seen_.
  std::thread thread_;
};

TEST_F(Acquisition, TheWaitWindowIsUpWhileTheDeviceIsAskedAndGoneAfter) {
  std::string answer(kRlvaHeaderFooterSize, '\0');
  std::memcpy(&answer[4], "Footer", 6);
  // A slow device: the wait window has time to be seen.
  device_->Script("GetDevicePermanentSetting", {0, "", answer, 300});
  HWND seen = nullptr;
  int r = 0;
  {
    // The probe has to be running before the acquisition starts. Its block ends before the checks
    // below, which joins the watcher thread.
    WaitWindowProbe probe(u"Office");
    r = DevCom_AcquireHeaderFooter(nullptr, printer_, com_, &options_, &dev_, work_.get());
    seen = probe.Seen();
    // SeenOn is 0 if no window was found, which would pass here as well; the check of seen further
    // down rules that out.
    EXPECT_NE(probe.SeenOn(), GetCurrentThreadId());
  }
  EXPECT_EQ(r, 1) << "the answer arrives";
  EXPECT_EQ(std::memcmp(hf_.data() + 4, "Footer", 6), 0);
  ASSERT_NE(seen, nullptr) << "the wait window was up during the conversation";
  // The handle was valid during the conversation, so this shows that the window was destroyed and
  // not merely hidden.
  EXPECT_FALSE(IsWindow(seen)) << "and is gone once the acquisition returned";
  EXPECT_EQ(WaitDlg_RunningWorkers(), 0);
}

// A tint-block answer: its count and entries (number, flag, UTF-8 name).
struct TintEntry {
  uint32_t number;
  uint8_t flag;
  std::string name;
};
// Lays out the count in bytes 0 and 1 and then entries of 48 bytes from offset 4: number (4), flag
// (1) and name (43). Entry 1 thus has its number at 52, its flag at 56 and its name at 57. The
// count is passed separately so that it can disagree with the entries.
std::string TintAnswer(int16_t count, const std::vector<TintEntry>& entries) {
  std::string a(kRlvaTintBlockListSize, '\0');
  std::memcpy(&a[0], &count, sizeof count);
  for (size_t i = 0; i < entries.size() && i < 8; ++i) {
    std::memcpy(&a[4 + 48 * i], &entries[i].number, 4);
    a[8 + 48 * i] = static_cast<char>(entries[i].flag);
    // A name of 43 or more bytes fills its field and leaves no terminator, which one of the cases
    // below relies on.
    std::memcpy(&a[9 + 48 * i], entries[i].name.data(), std::min<size_t>(entries[i].name.size(), 43));
  }
  return a;
}

TEST(TintBlockAnswer, FlaggedEntriesOfTheFirstEightWithTheirNames) {
  struct Case {
    const char* what;
    std::string answer;
    // The number and name pairs expected from the reader, in the order of the answer.
    std::vector<std::pair<uint32_t, std::u16string>> read;
  } cases[] = {
      {"flag 0 passed over", TintAnswer(2, {{1, 0, "off"}, {3, 1, "Seal"}}), {{3, u"Seal"}}},
      {"count says 12: eight read",
       TintAnswer(12, {{1, 1, "a"}, {2, 1, "b"}, {3, 1, "c"}, {4, 1, "d"}, {5, 1, "e"}, {6, 1, "f"}, {7, 1, "g"},
                       {8, 1, "h"}}),
       {{1, u"a"}, {2, u"b"}, {3, u"c"}, {4, u"d"}, {5, u"e"}, {6, u"f"}, {7, u"g"}, {8, u"h"}}},
      {"count below the entries", TintAnswer(1, {{4, 1, "one"}, {5, 1, "two"}}), {{4, u"one"}}},
      {"negative count", TintAnswer(-1, {{4, 1, "one"}}), {}},
      {"UTF-8 name", TintAnswer(1, {{2, 1, "Gepr\xC3\xBC""ft"}}), {{2, u"Gepr\u00FC""ft"}}},
      {"name filling its field is cut to 31", TintAnswer(1, {{6, 1, std::string(43, 'x')}}),
       {{6, std::u16string(31, u'x')}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TintBlockPattern out[8] = {};
    const size_t n = DevCom_ReadTintBlockList(c.answer.data(), out, 8);
    // Has to stop the test on a mismatch, as the loop below indexes c.read up to n.
    ASSERT_EQ(n, c.read.size());
    for (size_t i = 0; i < n; ++i) {
      EXPECT_EQ(out[i].number, c.read[i].first);
      EXPECT_EQ(std::u16string(out[i].name), c.read[i].second);
    }
  }
}

TEST_F(Acquisition, TintBlockListFromTheDevice) {
  // The first entry has flag 0, so only number 3 may come back although the count is 2.
  device_->Script("GetFileInfo", {0, "", TintAnswer(2, {{1, 0, "Old"}, {3, 1, "Confidential"}}), 0});
  std::vector<uint8_t> answer(kRlvaTintBlockListSize, 0);
  ASSERT_EQ(DevCom_AcquireTintBlockList(nullptr, printer_, com_, &options_, &dev_, work_.get(), answer.data()), 1);
  TintBlockPattern out[8] = {};
  ASSERT_EQ(DevCom_ReadTintBlockList(answer.data(), out, 8), 1u);
  EXPECT_EQ(out[0].number, 3u);
  EXPECT_EQ(std::u16string(out[0].name), u"Confidential");
}

// Without the device module (a driver whose VORDEX_D cannot be loaded)
// every acquisition answers 0 at once: no wait window, no message, nothing
// asked of the device.
TEST(AcquisitionWithoutDeviceModule, AnswersZeroAndShowsNothing) {
  // Selects its own model instead of using the fixture, because the broken module must be in place
  // while the selection runs.
  vx::test::SampleModel sample;
  ASSERT_TRUE(sample.Select(u"VX-C4030", u"Office", u"192.0.2.10:9100", [](const std::u16string& dir) {
    const std::string folder = vx::LinuxPath(dir);
    std::filesystem::create_directories(folder);
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // anything tries to load it.
    std::ofstream(folder + "/VORDEX_D.DLL") << "not a module";
  }));
  // Checks the premise: if a module had been loaded after all, the zeros below would prove
  // nothing.
  ASSERT_EQ(Get_DDProcModule(), nullptr);
  RelvaneDevice device;
  DevOption options = Ctx_Current()->defaultDevOption;
  OEMDEV dev{};
  auto work = std::make_unique<PageWorkArea>();
  std::vector<uint8_t> hf(kRlvaHeaderFooterSize), tint(kRlvaTintBlockListSize);
  work->pHeaderFooterBuffer = hf.data();
  const size_t boxes = vx::ui::MessageBoxes().size();
  // A null communication object is passed throughout, so the 0 has to come without touching it.
  EXPECT_EQ(DevCom_AcquireHeaderFooterEx(nullptr, sample.printer, nullptr, &options, &dev, work.get()), 0);
  EXPECT_EQ(DevCom_AcquireTintBlockListEx(nullptr, sample.printer, nullptr, &options, &dev, work.get(), tint.data()),
            0);
  EXPECT_EQ(DevCom_AcquireHeaderFooter(nullptr, sample.printer, nullptr, &options, &dev, work.get()), 0);
  EXPECT_EQ(vx::ui::MessageBoxes().size(), boxes) << "not even the Ex forms' message";
  EXPECT_TRUE(device.Requests().empty());
  EXPECT_EQ(WaitDlg_RunningWorkers(), 0);
}

TEST_F(Acquisition, FailuresAndTheirMessages) {
  const std::u16string general = u"The information could not be acquired from the printer.";
  const std::u16string login = u"The printer did not accept the login. Check the user information.";
  struct Case {
    const char* name;
    bool ex;
    const char* failingOp;
    // The exact list of messages expected. An empty list means that the plain form leaves a failed
    // request unannounced, while a refused login is told in both forms.
    std::vector<std::u16string> shown;
  } cases[] = {
      {"plain, request fails", false, "GetDevicePermanentSetting", {}},
      {"Ex, request fails", true, "GetDevicePermanentSetting", {general}},
      {"plain, login refused", false, "Login", {login}},
      {"Ex, login refused", true, "Login", {login}},
      {"Ex, no session", true, "ConfigurationCheck", {general}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new object for each case. One that had cached a configuration would skip
    // ConfigurationCheck, and the case without a session could not fail.
    RlvaComObject* com = RLVACom_Create_Impl();
    // All three requests are set back to success first, which undoes the failure of the previous
    // case. The failing script must come last, as it replaces one of them.
    device_->Script("GetDevicePermanentSetting", {0, "", std::string(kRlvaHeaderFooterSize, '\0'), 0});
    device_->Script("Login", {0, "", "", 0});
    device_->Script("ConfigurationCheck", {0, "", "", 0});
    device_->Script(c.failingOp, {1, "", "", 0});
    std::fill(hf_.begin(), hf_.end(), 0xEE);
    // 7 is neither of the values used for the flag elsewhere, so any write to it shows.
    work_->bHeaderFooterAcquired = 7;
    const size_t from = vx::ui::MessageBoxes().size();
    const int r = c.ex ? DevCom_AcquireHeaderFooterEx(nullptr, printer_, com, &options_, &dev_, work_.get())
                       : DevCom_AcquireHeaderFooter(nullptr, printer_, com, &options_, &dev_, work_.get());
    EXPECT_EQ(r, 0);
    EXPECT_EQ(Messages(from), c.shown);
    EXPECT_EQ(work_->bHeaderFooterAcquired, 7) << "a failure leaves the flag";
    // Without a session the test makes no claim about the target; in the other cases the 0xEE fill
    // must have given way to 0 before the failure.
    if (std::string(c.failingOp) != "ConfigurationCheck") {
      EXPECT_EQ(hf_[0], 0) << "the target was cleared";
    }
    EXPECT_EQ(WaitDlg_RunningWorkers(), 0) << "the wait window is closed after a failure too";
    RLVACom_Delete_Impl(com);
  }
}

TEST_F(Acquisition, DriverPasswordMismatchIsToldInAnyCase) {
  // Together with driverLoginFlag in the configuration and a stored password, this leads to the
  // driver's own request in place of a login.
  Ctx_Current()->devCap->bCapRLVADriverUserPassword = 1;
  RlvaConfiguration config{};
  config.driverLoginFlag = 1;
  device_->Script("ConfigurationCheck", {0, "", Bytes(&config, sizeof config), 0});
  // Code 4 is the one whose detail text reaches the session, and that text is what marks the
  // failure as a password mismatch.
  device_->Script("GetFileInfoForDriver", {4, "generalpasswordMISMATCH", "", 0});
  // Copies the eight characters without a terminator; the work area was value-initialised, so a
  // zero follows them.
  std::char_traits<char16_t>::copy(work_->szDrvPassword, u"drv-pass", 8);
  const size_t from = vx::ui::MessageBoxes().size();
  // The plain form is used on purpose: it stays silent about a failed request, yet this message
  // has to appear.
  EXPECT_EQ(DevCom_AcquireOverlayList(nullptr, printer_, com_, &options_, &dev_, work_.get()), 0);
  EXPECT_EQ(Messages(from), (std::vector<std::u16string>{
                                u"The printer did not accept the driver's password. Check the acquisition settings."}));
  const auto sent = device_->Requests("GetFileInfoForDriver");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Text("password"), "drv-pass");
  EXPECT_TRUE(device_->Requests("Login").empty()) << "the driver's own request needs no login";
}

// Without a stored driver password the driver's requests are not sent with
// an empty one: the user logs in instead.
TEST_F(Acquisition, NoEmptyDriverPassword) {
  // The same setup as in the mismatch test except that szDrvPassword stays empty, which alone must
  // change the path.
  Ctx_Current()->devCap->bCapRLVADriverUserPassword = 1;
  RlvaConfiguration config{};
  config.driverLoginFlag = 1;
  device_->Script("ConfigurationCheck", {0, "", Bytes(&config, sizeof config), 0});
  device_->Script("GetFileInfo", {0, "", std::string(kRlvaOverlayListSize, '\0'), 0});
  EXPECT_EQ(DevCom_AcquireOverlayList(nullptr, printer_, com_, &options_, &dev_, work_.get()), 1);
  EXPECT_TRUE(device_->Requests("GetFileInfoForDriver").empty());
  // Exactly one login and the plain GetFileInfo replace the driver's request.
  EXPECT_EQ(device_->Requests("Login").size(), 1u);
  EXPECT_EQ(work_->bOverlaysAcquired, 1);
}

TEST_F(Acquisition, HeaderFooterAndOverlaysAskOnlyWhatTheSettingsWant) {
  // Neither wanted: the address only, no session.
  ASSERT_EQ(DevCom_AcquireHeaderFooterAndOverlays(nullptr, printer_, u"Office", com_, &options_, &dev_, work_.get()),
            1);
  EXPECT_STREQ(work_->szDeviceAddress, "192.0.2.10");
  // The address comes from the printer's settings alone; not even the configuration check is sent.
  EXPECT_TRUE(device_->Requests().empty());
  // A refused login: both flags 0, still 1, nothing shown.
  dev_.bHeadFooter = 1;
  device_->Script("Login", {1, "", "", 0});
  const size_t from = vx::ui::MessageBoxes().size();
  ASSERT_EQ(DevCom_AcquireHeaderFooterAndOverlays(nullptr, printer_, u"Office", com_, &options_, &dev_, work_.get()),
            1);
  EXPECT_EQ(work_->bHeaderFooterAcquired, 0);
  // The same refusal does show a message through DevCom_AcquireHeaderFooter; the combined form
  // keeps quiet.
  EXPECT_TRUE(Messages(from).empty());
  // After the refused login the setting itself must not be requested.
  EXPECT_TRUE(device_->Requests("GetDevicePermanentSetting").empty());
}

}  // namespace
