// The Stamp/Composition page in the document sheet of a sample printer,
// opened the way an application opens it and answered by a script as a user
// would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "commctrl.h"
#include "composition/device_overlays.h"
#include "doc_sheet_session.h"
#include "icon_tips.h"
#include "features/option_records.h"
#include "overlay_forms/overlay_forms.h"
#include "records/prndev.h"
#include "relvane_answers.h"
#include "relvane_device.h"
#include "test_device_facts.h"
#include "vx/ui_script.h"
#include "vx/gdi_surface.h"

namespace {

using vx::test::DocSheetSession;
using S = DocSheetSession;

enum : int {
  kWatermark = 1208, kWatermarkList = 1280, kWatermarkEdit = 1255, kSwitch = 3104, kOverlayList = 1326,
  kOverlaySummary = 3106, kCopyProtect = 1164, kCopyProtectSetting = 1166, kDateTime = 2113, kPageNumber = 2114,
  kDateTimeSetting = 2115, kHeaderFooter = 1202, kHeaderFooterSetting = 1162, kDefault = 1032,
  kDevOverlayInfo = 3107, kOverlayInfo = 1279, kNumberingSetting = 2339,
};

class StampPage : public ::testing::Test {
 protected:
  void SetUp() override {
    vx::ui::ResetScript();
    session_ = std::make_unique<DocSheetSession>();
    ASSERT_TRUE(session_->ready());
  }
  void TearDown() override {
    EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
    vx::ui::ResetScript();
    session_.reset();
  }
  // Runs `user` on the page, then ends the sheet with `button`.
  LONG Session(DocDMode *out, const std::function<void(HWND page)> &user, int button, DocDMode *in = nullptr,
               DWORD extra = 0) {
    if (in) OEMDev_SetChecksum(&in->oemDev);
    return session_->Run(
        S::kStamp, out,
        [&](HWND sheet, HWND page) {
          user(page);
          vx::ui::Press(button)(sheet);
        },
        in, extra);
  }
  // Host form files made at `dpis` (one file each), registered as the
  // user's forms of the printer in this order.
  void StoreHostForms(const std::vector<int> &dpis) {
    DWORD need = 0;
    GetPrinterW(session_->printer(), 2, nullptr, 0, &need);
    std::vector<BYTE> info(need);
    ASSERT_TRUE(GetPrinterW(session_->printer(), 2, info.data(), need, &need));
    const WCHAR *driver = reinterpret_cast<PRINTER_INFO_2W *>(info.data())->pDriverName;
    std::vector<std::u16string> paths;
    for (size_t i = 0; i < dpis.size(); ++i) {
      paths.push_back(u"C:\\form" + std::u16string(1, char16_t(u'1' + i)) + u".vfm");
      std::vector<uint8_t> data(224, 0);
      std::memcpy(data.data(), "VFM1", 4);
      data[4] = 2, data[6] = 224;
      data[92] = static_cast<uint8_t>(dpis[i] & 0xFF), data[93] = static_cast<uint8_t>(dpis[i] >> 8);
      HANDLE f = CreateFileW(paths[i].c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
      ASSERT_NE(f, INVALID_HANDLE_VALUE);
      DWORD wrote = 0;
      WriteFile(f, data.data(), static_cast<DWORD>(data.size()), &wrote, nullptr);
      CloseHandle(f);
    }
    HKEY key = nullptr;
    ASSERT_EQ(Form_OpenKey(u"QUENTAR VELISSO", u"Office", driver, true, &key), ERROR_SUCCESS);
    DWORD count = static_cast<DWORD>(paths.size());
    RegSetValueExW(key, u"FormCount", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&count), sizeof count);
    for (size_t i = 0; i < paths.size(); ++i) {
      const std::u16string name = u"Form" + std::u16string(1, char16_t(u'1' + i));
      RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE *>(paths[i].c_str()),
                     static_cast<DWORD>((paths[i].size() + 1) * sizeof(WCHAR)));
    }
    RegCloseKey(key);
  }
  std::unique_ptr<DocSheetSession> session_;
};

TEST_F(StampPage, OkKeepsTheChoicesAndCancelKeepsNothing) {
  auto before = session_->Defaults();
  ASSERT_EQ(+before->oemDev.bWmk, 0);
  auto choose = [](HWND page) {
    ASSERT_TRUE(S::Enabled(page, kWatermark));
    ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kWatermark)));
    ASSERT_GT(SendDlgItemMessageW(page, kWatermarkList, LB_GETCOUNT, 0, 0), 1);
    // The second watermark of the list.
    SendDlgItemMessageW(page, kWatermarkList, LB_SETCURSEL, 1, 0);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(kWatermarkList, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(page, kWatermarkList)));
    for (int id : {kDateTime, kPageNumber, kHeaderFooter, kCopyProtect}) ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, id)));
    EXPECT_TRUE(S::Enabled(page, kDateTimeSetting));
    EXPECT_TRUE(S::Enabled(page, kHeaderFooterSetting));
    EXPECT_TRUE(S::Enabled(page, kCopyProtectSetting));
    ASSERT_TRUE(S::PickText(page, kSwitch, u"Create Overlay"));
  };
  auto ok = std::make_unique<DocDMode>();
  ASSERT_EQ(Session(ok.get(), choose, IDOK), IDOK);
  EXPECT_EQ(+ok->oemDev.bWmk, 1);
  EXPECT_EQ(+ok->oemDev.wWmkListPos, 1);
  EXPECT_NE(std::memcmp(&ok->oemDev.WmkInfo, &before->oemDev.WmkInfo, sizeof ok->oemDev.WmkInfo), 0);
  EXPECT_EQ(+ok->oemDev.DateTimePageNo.bDateTime, 1);
  EXPECT_EQ(+ok->oemDev.DateTimePageNo.bPageNo, 1);
  EXPECT_EQ(+ok->oemDev.bHeadFooter, 1);
  EXPECT_EQ(+ok->oemDev.bCopyProtect, 1);
  EXPECT_EQ(+ok->oemDev.nOverlay_Switch_op, 1);

  auto cancel = std::make_unique<DocDMode>();
  ASSERT_EQ(Session(cancel.get(), choose, IDCANCEL), IDCANCEL);
  auto after = session_->Defaults();
  EXPECT_EQ(std::memcmp(&after->oemDev, &before->oemDev, sizeof after->oemDev), 0);
}

// The setting buttons open their dialogs; with no answer given they
// cancel, and Cancel changes nothing.
TEST_F(StampPage, PopupsThatAnswerCancelChangeNothing) {
  auto in = session_->Defaults();
  in->oemDev.bWmk = 1, in->oemDev.DateTimePageNo.bDateTime = 1, in->oemDev.bHeadFooter = 1;
  auto plain = std::make_unique<DocDMode>(), pressed = std::make_unique<DocDMode>();
  ASSERT_EQ(Session(plain.get(), [](HWND) {}, IDOK, in.get()), IDOK);
  int opened = 0;
  ASSERT_EQ(Session(
                pressed.get(),
                [&](HWND page) {
                  for (int id : {kWatermarkEdit, kDateTimeSetting, kHeaderFooterSetting})
                    if (S::Enabled(page, id)) {
                      ++opened;
                      SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
                    }
                },
                IDOK, in.get()),
            IDOK);
  EXPECT_EQ(opened, 3);
  EXPECT_EQ(+plain->oemDev.bWmk, 1);
  EXPECT_EQ(std::memcmp(&plain->oemDev, &pressed->oemDev, sizeof plain->oemDev), 0);
}

// Default puts back the page's settings; an unchanged page stays unchanged.
TEST_F(StampPage, DefaultPutsThePagesSettingsBack) {
  auto defaults = session_->Defaults();
  auto in = session_->Defaults();
  in->oemDev.bWmk = 1, in->oemDev.wWmkListPos = 2, in->oemDev.DateTimePageNo.bPageNo = 1;
  in->oemDev.bHeadFooter = 1, in->oemDev.bCopyProtect = 1;
  auto out = std::make_unique<DocDMode>();
  std::u16string firstRow;
  ASSERT_EQ(Session(
                out.get(),
                [&](HWND page) {
                  ASSERT_TRUE(S::Checked(page, kWatermark));
                  SendMessageW(page, WM_COMMAND, MAKEWPARAM(kDefault, BN_CLICKED), 0);
                  EXPECT_FALSE(S::Checked(page, kWatermark));
                  EXPECT_FALSE(S::Enabled(page, kWatermarkList));
                  EXPECT_FALSE(S::Checked(page, kPageNumber));
                  WCHAR row[64] = {};
                  SendDlgItemMessageW(page, kWatermarkList, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(row));
                  firstRow = row;
                },
                IDOK, in.get()),
            IDOK);
  EXPECT_EQ(+out->oemDev.bWmk, +defaults->oemDev.bWmk);
  EXPECT_EQ(+out->oemDev.wWmkListPos, +defaults->oemDev.wWmkListPos);
  EXPECT_EQ(+out->oemDev.DateTimePageNo.bPageNo, +defaults->oemDev.DateTimePageNo.bPageNo);
  EXPECT_EQ(+out->oemDev.bHeadFooter, +defaults->oemDev.bHeadFooter);
  EXPECT_EQ(+out->oemDev.bCopyProtect, +defaults->oemDev.bCopyProtect);
  EXPECT_FALSE(firstRow.empty());
}

// A sheet that may not change settings disables the settings and the
// buttons whose dialogs would change them.
TEST_F(StampPage, AReadOnlySheetDisablesSettingsAndSettingButtons) {
  static const int kReadOnly[] = {1235, 1123, 1130, 1131, 1132, 1133, 1134, 1326, 1276, 1205, 3103, 3104, 3106,
                                  1032, 1208, 1280, 2113, 2114, 1202, 2116, 1164, 2338, 3175,
                                  1255, 1279, 3107, 1166, 2115, 1162, 2339};
  auto in = session_->Defaults();
  in->oemDev.bWmk = 1, in->oemDev.DateTimePageNo.bDateTime = 1, in->oemDev.bHeadFooter = 1;
  in->oemDev.bCopyProtect = 1, in->oemDev.nOverlay_Switch_op = 3;
  auto out = std::make_unique<DocDMode>();
  std::string enabled;
  Session(
      out.get(),
      [&](HWND page) {
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(1133, BN_CLICKED), 0);  // a state update
        for (int id : kReadOnly)
          if (S::Enabled(page, id)) enabled += std::to_string(id) + " ";
      },
      IDCANCEL, in.get(), DM_NOPERMISSION);
  EXPECT_EQ(enabled, "");
}

// Device overlays are summed up in the edit in place of the list; numbers
// the device cannot have read as off.
TEST_F(StampPage, DeviceOverlaySummaryTakesTheListsPlace) {
  auto in = session_->Defaults();
  in->oemDev.nOverlay_Switch_op = 3;
  in->oemDev.DevOvlInfo.bDevOvlSurfacePrint = 1;
  in->oemDev.DevOvlInfo.DevOvlSurface.nDevOvlNo = 200;
  auto out = std::make_unique<DocDMode>();
  std::u16string summary;
  bool listShown = true, summaryShown = false;
  Session(
      out.get(),
      [&](HWND page) {
        summary = S::Text(page, kOverlaySummary);
        listShown = IsWindowVisible(GetDlgItem(page, kOverlayList));
        summaryShown = IsWindowVisible(GetDlgItem(page, kOverlaySummary));
        EXPECT_TRUE(S::Enabled(page, kDevOverlayInfo));
        if (const char *dir = std::getenv("VX_SHOT_DIR")) {
          HBITMAP shot = vx::ui::PaintWindow(GetParent(page));
          EXPECT_TRUE(shot && vx::gdi::WritePng(shot, std::string(dir) + "/stamp.png"));
        }
      },
      IDCANCEL, in.get());
  EXPECT_FALSE(listShown);
  EXPECT_TRUE(summaryShown);
  EXPECT_EQ(std::count(summary.begin(), summary.end(), u'\n'), 3) << std::string(summary.begin(), summary.end());
  EXPECT_EQ(summary.find(u"\r\n  \r\n"), std::u16string::npos);  // the overlay beyond 100 reads as off, not empty
}

// Printing with a host form: the forms the user registered fill the list;
// a stored position that names no form is chosen again (the first row)
// rather than taken for another form, and a clicked row is kept.
TEST_F(StampPage, HostFormPositionsStayInsideTheList) {
  StoreHostForms({600, 600});  // made at 600 dpi, as the sample's jobs print

  auto in = session_->Defaults();
  in->oemDev.nOverlay_Switch_op = 2;
  in->oemDev.nFormListPos = 7;
  auto out = std::make_unique<DocDMode>();
  int rows = 0, selected = -2;
  ASSERT_EQ(Session(
                out.get(),
                [&](HWND page) {
                  rows = static_cast<int>(SendDlgItemMessageW(page, kOverlayList, LB_GETCOUNT, 0, 0));
                  selected = static_cast<int>(SendDlgItemMessageW(page, kOverlayList, LB_GETCURSEL, 0, 0));
                },
                IDOK, in.get()),
            IDOK);
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(selected, 0);
  EXPECT_EQ(+out->oemDev.nFormListPos, 0);

  in->oemDev.nFormListPos = 0;
  ASSERT_EQ(Session(
                out.get(),
                [&](HWND page) {
                  SendDlgItemMessageW(page, kOverlayList, LB_SETCURSEL, 1, 0);
                  SendMessageW(page, WM_COMMAND, MAKEWPARAM(kOverlayList, LBN_SELCHANGE),
                               reinterpret_cast<LPARAM>(GetDlgItem(page, kOverlayList)));
                  selected = static_cast<int>(SendDlgItemMessageW(page, kOverlayList, LB_GETCURSEL, 0, 0));
                },
                IDOK, in.get()),
            IDOK);
  EXPECT_EQ(selected, 1);
  EXPECT_TRUE(vx::ui::MessageBoxes().empty());
  EXPECT_EQ(+out->oemDev.nOverlay_Switch_op, 2);
  EXPECT_EQ(+out->oemDev.nFormListPos, 1);
}

// Printing with a host form takes a form made for the job's resolution:
// a stored choice of another resolution gives way to the first form that
// fits; with none that fits no form is chosen and the page cannot be left.
TEST_F(StampPage, HostFormsAreChosenByTheJobsResolution) {
  const struct {
    std::vector<int> dpis;
    int chosen;
  } cases[] = {{{1200, 600}, 1}, {{1200, 1200}, -1}};
  for (const auto &c : cases) {
    vx::ui::ResetScript();
    StoreHostForms(c.dpis);
    auto in = session_->Defaults();
    in->oemDev.nOverlay_Switch_op = 2;
    in->oemDev.nFormListPos = 0;
    auto out = std::make_unique<DocDMode>();
    int selected = -2;
    bool left = false;
    if (c.chosen < 0) vx::ui::AnswerMessageBox(IDOK);
    Session(
        out.get(),
        [&](HWND page) {
          selected = static_cast<int>(SendDlgItemMessageW(page, kOverlayList, LB_GETCURSEL, 0, 0));
          left = S::Leave(page);
        },
        IDCANCEL, in.get());
    EXPECT_EQ(selected, c.chosen) << c.dpis[1];
    EXPECT_EQ(left, c.chosen >= 0) << c.dpis[1];
    EXPECT_EQ(vx::ui::MessageBoxes().size(), c.chosen >= 0 ? 0u : 1u) << c.dpis[1];
  }
}

// In Overlay Information, a form made for another resolution than the
// job's is refused with the resolutions that fit it, named as the model
// names them ("1200 dpi" for the sample's keyword "1200dpi"), and the
// chosen form stays.
TEST_F(StampPage, OverlayInformationNamesTheResolutionsAFormNeeds) {
  StoreHostForms({600, 1200});  // the sample's jobs print at 600 dpi
  auto in = session_->Defaults();
  in->oemDev.nOverlay_Switch_op = 2;
  in->oemDev.nFormListPos = 0;
  auto out = std::make_unique<DocDMode>();
  int selectedAfter = -2;
  bool opened = false;
  Session(
      out.get(),
      [&](HWND page) {
        vx::ui::AnswerDialog({vx::ui::Do([&](HWND d) {
                                opened = true;
                                vx::ui::AnswerMessageBox(IDOK);
                                ASSERT_TRUE(vx::ui::Pick(GetDlgItem(d, kOverlayList), 1));
                                selectedAfter = static_cast<int>(SendDlgItemMessageW(d, kOverlayList, LB_GETCURSEL, 0, 0));
                              }),
                              vx::ui::Press(IDCANCEL)});
        // The page's Overlay Information button of this overlay kind.
        ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kOverlayInfo)) || vx::ui::Click(GetDlgItem(page, kDevOverlayInfo)));
      },
      IDCANCEL, in.get());
  ASSERT_TRUE(opened);
  ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
  const std::u16string said = vx::ui::MessageBoxes()[0].text;
  EXPECT_NE(said.find(u"can be used: 1200 dpi"), std::u16string::npos) << std::string(said.begin(), said.end());
  EXPECT_EQ(said.find(u"can be used: 600 dpi"), std::u16string::npos) << std::string(said.begin(), said.end());
  EXPECT_EQ(selectedAfter, 0) << "the chosen form stays";
}

// Making a form in the shared folder is offered as not possible while the
// printer shares no folder; the mode pictures' combo draws rows of 32
// pixels, the switch's and the header/footer settings' rows of 16.
TEST_F(StampPage, OverlaySwitchAndOwnerDrawnCombos) {
  auto out = std::make_unique<DocDMode>();
  LONG_PTR share = 0;
  LRESULT heights[3] = {};
  Session(
      out.get(),
      [&](HWND page) {
        const LRESULT n = SendDlgItemMessageW(page, kSwitch, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
          const LRESULT data = SendDlgItemMessageW(page, kSwitch, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
          const auto *option = reinterpret_cast<const OptionRecord *>(data);
          if (option && data != CB_ERR && option->value == 4) share = option->mark;
        }
        int k = 0;
        for (int id : {3175, int(kSwitch), 2116}) heights[k++] = SendDlgItemMessageW(page, id, CB_GETITEMHEIGHT, 0, 0);
        std::filesystem::create_directories("pictures");
        vx::gdi::WritePng(vx::ui::PaintWindow(GetParent(page)), "pictures/stamp_page_combos.png");
      },
      IDCANCEL);
  EXPECT_NE(share, 0);
  EXPECT_EQ(heights[0], 32);
  EXPECT_EQ(heights[1], 16);
  EXPECT_EQ(heights[2], 16);
}

// A form deleted in Overlay Information leaves the page's overlay list: its
// rows are made again from the forms that are left before the page paints.
TEST_F(StampPage, OverlayListFollowsAFormDeletedInOverlayInformation) {
  StoreHostForms({600, 600});
  auto in = session_->Defaults();
  in->oemDev.nOverlay_Switch_op = 2;
  in->oemDev.nFormListPos = 0;
  auto out = std::make_unique<DocDMode>();
  int before = 0, after = 0;
  bool opened = false;
  ASSERT_EQ(Session(
                out.get(),
                [&](HWND page) {
                  before = static_cast<int>(SendDlgItemMessageW(page, kOverlayList, LB_GETCOUNT, 0, 0));
                  vx::ui::AnswerMessageBox(IDYES);
                  vx::ui::AnswerDialog({vx::ui::Do([&](HWND) { opened = true; }), vx::ui::Press(1278),
                                        vx::ui::Press(IDCANCEL)});
                  // The page's Overlay Information button of this overlay kind.
                  if (!vx::ui::Click(GetDlgItem(page, kOverlayInfo)) && !vx::ui::Click(GetDlgItem(page, kDevOverlayInfo)))
                    vx::ui::ResetScript();
                  after = static_cast<int>(SendDlgItemMessageW(page, kOverlayList, LB_GETCOUNT, 0, 0));
                  vx::ui::PaintWindow(page);
                },
                IDOK, in.get()),
            IDOK);
  ASSERT_TRUE(opened);
  EXPECT_EQ(before, 2);
  EXPECT_EQ(after, 1);
}

// Help with the developer's keys held and the printer's "ClipTest" set
// checks the page's texts instead: the sample's all fit.
// The page's hint panel says what it prints over the document, and while a
// form is overlaid, how an overlay meets EMF spooling; the icon beside
// Overlay Information says a form must be imported first while printing an
// overlay is chosen and no form is listed.
TEST_F(StampPage, TheHintPanelAndTheOverlayIconSayWhy) {
  const std::u16string page = u"Watermarks, forms and stamps print on the pages.";
  const std::u16string overlay = u"EMF spooling of forms is set in Settings.";
  const std::u16string noFile = u"No form file is listed: import one in Overlay Information.";
  struct Case {
    bool form;
    std::u16string panel, switchTip;
  } cases[] = {{false, page, noFile}, {true, page + u"\r\n" + overlay, u""}};
  for (const Case &c : cases) {
    vx::ui::ResetScript();
    auto in = session_->Defaults();
    if (c.form) StoreHostForms({600});
    in->oemDev.bOverlay = c.form;
    in->oemDev.nOverlay_Switch_op = 2;
    in->oemDev.nFormListPos = c.form ? 0 : -1;
    auto out = std::make_unique<DocDMode>();
    std::u16string panel, switchTip;
    Session(
        out.get(),
        [&](HWND page) {
          panel = S::Text(page, 1016);
          if (!c.form) S::PickText(page, kSwitch, u"Print Overlay");
          switchTip = vx::test::IconShown(page, 3105) ? vx::test::IconTip(page, 3105) : u"";
          if (const char *dir = std::getenv("VX_SHOT_DIR"))
            vx::gdi::WritePng(vx::ui::PaintWindow(GetParent(page)),
                              std::string(dir) + "/stamp-hints-" + (c.form ? "form" : "none") + ".png");
        },
        IDCANCEL, in.get());
    EXPECT_EQ(panel, c.panel) << c.form;
    EXPECT_EQ(switchTip, c.switchTip) << c.form;
  }
}

// Overlay Information shows a form whose header names no form and no
// orientation as the device overlay table shows a value it does not know.
TEST_F(StampPage, OverlayInformationSaysUnknownForWhatAFormLeavesOut) {
  StoreHostForms({600});  // made without a name or an orientation
  auto in = session_->Defaults();
  in->oemDev.nOverlay_Switch_op = 2;
  in->oemDev.nFormListPos = 0;
  auto out = std::make_unique<DocDMode>();
  std::vector<std::u16string> labels, cells;
  Session(
      out.get(),
      [&](HWND page) {
        vx::ui::AnswerDialog({vx::ui::Do([&](HWND d) {
                                HWND table = GetDlgItem(d, 3170);
                                const int rows = static_cast<int>(SendMessageW(table, LVM_GETITEMCOUNT, 0, 0));
                                for (int row = 0; row < rows; ++row)
                                  for (int column : {0, 1}) {
                                    WCHAR text[128] = {};
                                    LVITEMW item{};
                                    item.iSubItem = column;
                                    item.pszText = text;
                                    item.cchTextMax = 128;
                                    SendMessageW(table, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                                                 reinterpret_cast<LPARAM>(&item));
                                    (column ? cells : labels).push_back(text);
                                  }
                                if (const char *dir = std::getenv("VX_SHOT_DIR"))
                                  vx::gdi::WritePng(vx::ui::PaintWindow(d), std::string(dir) + "/overlay-info-unknown.png");
                              }),
                              vx::ui::Press(IDCANCEL)});
        ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kOverlayInfo)) || vx::ui::Click(GetDlgItem(page, kDevOverlayInfo)));
      },
      IDCANCEL, in.get());
  ASSERT_GE(labels.size(), 5u);
  EXPECT_EQ(labels[0], u"Form Name:");
  EXPECT_EQ(cells[0], u"Unknown");
  EXPECT_EQ(labels[4], u"Orientation:");
  EXPECT_EQ(cells[4], u"Unknown");
  EXPECT_EQ(cells[1], u"form1.vfm");
}

TEST_F(StampPage, ClipTestFindsNoMisfitForTheSampleTexts) {
  const std::string report = session_->ClipReport(S::kStamp);
  EXPECT_NE(report.find("Stamp/Composition Tab"), std::string::npos) << report;
  EXPECT_EQ(report.find("Check!!"), std::string::npos) << report;
}

// The sheet of a printer whose device keeps overlays and answers for them,
// with automatic acquisition on: the sheet asks the device for its overlay
// list when it opens.
class StampPageOnDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    vx::ui::ResetScript();
    session_ = std::make_unique<DocSheetSession>(u"VX-C5040", nullptr, u"192.0.2.10:9100");
    ASSERT_TRUE(session_->ready());
    ASSERT_TRUE(vx::test::SetInstallationCommunity(u"QUENTAR VELISSO"));
    vx::test::DescribeTestDevice(session_->root().path(), std::string(vx::test::kTestDeviceFacts) + "simple-login 1\n");
    device_ = std::make_unique<vx::test::RelvaneDevice>();
    vx::test::ScriptAuthCapability(*device_, "Device", 1);
    // Overlays 3 and 7 are stored in the device.
    RlvaOverlayList list{};
    list.nCount = 2;
    const struct {
      uint32_t number;
      const char *name, *paper;
    } stored[] = {{3, "Letterhead", "A4"}, {7, "Invoice", "In8_1_2x11"}};
    for (int i = 0; i < 2; ++i) {
      RlvaOverlayEntry &e = list.entries[i];
      e.nNumber = stored[i].number;
      e.bPresent = 1;
      std::strcpy(e.szName, stored[i].name);
      std::strcpy(e.szPaper, stored[i].paper);
    }
    device_->Script("GetFileInfo", {0, "", std::string(reinterpret_cast<const char *>(&list), sizeof list), 0});
    DevOption options{};
    ASSERT_EQ(PrnDev_GetDevOption(session_->printer(), &options, nullptr), kPrnDevOk);
    options.nAutoAcquisition = 1;
    ASSERT_EQ(PrnDev_SetDevOption(session_->printer(), &options), kPrnDevOk);
  }
  void TearDown() override {
    EXPECT_EQ(vx::ui::PendingDialogAnswers(), 0u);
    vx::ui::ResetScript();
    device_.reset();
    session_.reset();
  }
  static std::u16string Cell(HWND dialog, int row, int column) {
    WCHAR text[128] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 128;
    SendDlgItemMessageW(dialog, 3110, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
  }
  std::unique_ptr<DocSheetSession> session_;
  std::unique_ptr<vx::test::RelvaneDevice> device_;
};

// Printing device overlays 3 (front) and 7 (back): the page names them as
// the device does from the start, and Device Overlay Information shows
// their attributes, both without asking the device again.
TEST_F(StampPageOnDevice, TheDevicesOverlaysAreShownFromTheStart) {
  auto in = session_->Defaults();
  in->oemDev.nOverlay_Switch_op = 3;
  in->oemDev.DevOvlInfo.bDevOvlSurfacePrint = 1;
  in->oemDev.DevOvlInfo.DevOvlSurface.nDevOvlNo = 3;
  in->oemDev.DevOvlInfo.bDevOvlBackPrint = 1;
  in->oemDev.DevOvlInfo.bDevOvlSameSurface = 0;
  in->oemDev.DevOvlInfo.DevOvlBack.nDevOvlNo = 7;
  OEMDev_SetChecksum(&in->oemDev);
  auto out = std::make_unique<DocDMode>();
  std::u16string summary, front, back, frontPaper, backPaper;
  size_t askedAtOpening = 0;
  bool opened = false;
  session_->Run(
      S::kStamp, out.get(),
      [&](HWND sheet, HWND page) {
        askedAtOpening = device_->Requests("GetFileInfo").size();
        summary = S::Text(page, kOverlaySummary);
        if (const char *dir = std::getenv("VX_SHOT_DIR")) {
          HBITMAP shot = vx::ui::PaintWindow(sheet);
          EXPECT_TRUE(shot && vx::gdi::WritePng(shot, std::string(dir) + "/stamp_device_overlays.png"));
        }
        vx::ui::AnswerDialog({vx::ui::Do([&](HWND d) {
                                opened = true;
                                front = Cell(d, 0, 1);
                                back = Cell(d, 0, 2);
                                frontPaper = Cell(d, 1, 1);
                                backPaper = Cell(d, 1, 2);
                                if (const char *dir = std::getenv("VX_SHOT_DIR")) {
                                  HBITMAP shot = vx::ui::PaintWindow(d);
                                  EXPECT_TRUE(shot && vx::gdi::WritePng(shot, std::string(dir) + "/device_overlays_3108.png"));
                                }
                              }),
                              vx::ui::Press(IDCANCEL)});
        ASSERT_TRUE(vx::ui::Click(GetDlgItem(page, kDevOverlayInfo)));
        vx::ui::Press(IDCANCEL)(sheet);
      },
      in.get());
  EXPECT_EQ(askedAtOpening, 1u) << "the sheet asked when it opened";
  EXPECT_NE(summary.find(u"*Letterhead"), std::u16string::npos) << std::string(summary.begin(), summary.end());
  EXPECT_NE(summary.find(u"*Invoice"), std::u16string::npos) << std::string(summary.begin(), summary.end());
  ASSERT_TRUE(opened);
  EXPECT_EQ(front, u"*Letterhead");
  EXPECT_EQ(back, u"*Invoice");
  EXPECT_EQ(frontPaper, u"A4");
  EXPECT_EQ(backPaper, u"Letter");
  EXPECT_EQ(device_->Requests("GetFileInfo").size(), 1u) << "nothing asked again";
}

// The page's setting buttons read as the model words them, each ending in
// "..." as every button that opens a dialog does.
TEST(StampPageTexts, CopyProtectSettingButtonReadsAsTheModelWordsIt) {
  for (const char16_t *model : {u"VX-C4030", u"VX-C5040"}) {
    SCOPED_TRACE(std::string(model, model + std::char_traits<char16_t>::length(model)));
    vx::ui::ResetScript();
    DocSheetSession session(model);
    ASSERT_TRUE(session.ready());
    auto out = std::make_unique<DocDMode>();
    const struct {
      int id;
      std::u16string text;
    } buttons[] = {{kWatermarkEdit, u"Edit / New..."},
                   {kCopyProtectSetting, u"Copy Protect Setting..."},
                   {kDateTimeSetting, u"Date/Time Setting..."},
                   {kHeaderFooterSetting, u"Header / Footer Setting..."},
                   {kNumberingSetting, u"Numbering Setting..."},
                   {kOverlayInfo, u"Overlay Information..."},
                   {kDevOverlayInfo, u"Overlay Information..."}};
    std::vector<std::u16string> texts;
    session.Run(S::kStamp, out.get(), [&](HWND sheet, HWND page) {
      for (const auto &b : buttons) texts.push_back(S::Text(page, b.id));
      vx::ui::Press(IDCANCEL)(sheet);
    });
    ASSERT_EQ(texts.size(), std::size(buttons));
    for (size_t i = 0; i < texts.size(); ++i)
      EXPECT_EQ(std::string(texts[i].begin(), texts[i].end()),
                std::string(buttons[i].text.begin(), buttons[i].text.end()))
          << "control " << buttons[i].id;
  }
}

}  // namespace
