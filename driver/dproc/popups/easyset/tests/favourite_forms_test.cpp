// A favourite saved with the Save button of the Stamp/Composition page: the
// overlay forms it carries are those the sheet shows.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "composition/composition.h"
#include "context/model_context.h"
#include "easyset/easyset_popups.h"
#include "easyset/easyset_store.h"
#include "easyset_area/easyset_area.h"
#include "overlay_forms/overlay_forms.h"
#include "page_framework/page_framework.h"
#include "page_hooks/page_hooks.h"
#include "popup_launcher/popup_launcher.h"
#include "records/sheet_state.h"
#include "sample_model.h"
#include "sample_sheet.h"
#include "transfer/document/settings_image.h"
#include "transfer/easyset_record.h"
#include "vx/sysroot.h"
#include "vx/ui_script.h"

namespace {

namespace ui = vx::ui;
namespace fs = std::filesystem;

enum : int { kWatermark = 1208, kOverlayList = 1326, kSave = 1133 };

INT_PTR CALLBACK FrameProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }
unsigned WINAPI Completed(int, HWND, HWND, WORD, int, void *) { return kCstCompleted; }

// A form file made at the sample's job resolution.
void WriteForm(const std::u16string &path) {
  std::vector<uint8_t> data(224, 0);
  std::memcpy(data.data(), "VFM1", 4);
  data[4] = 2, data[6] = 224;  // version 2 and its header size
  data[92] = 600 & 0xFF, data[93] = 600 >> 8;
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  DWORD wrote = 0;
  WriteFile(f, data.data(), static_cast<DWORD>(data.size()), &wrote, nullptr);
  CloseHandle(f);
}

class FavouriteForms : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::ResetScript();
    ASSERT_TRUE(sample_.Select());
    ASSERT_TRUE(sheet_.Init(sample_.printer, false));
    templates_ = LoadLibraryW((sample_.env->DriverDir() + u"\\VORDEX_S.DLL").c_str());
    ASSERT_NE(templates_, nullptr);
    Page_SetConstraintRunner(Completed);
    EasySetArea_Install();
    EasySetPopups_Install();
    vx::SetSysSetting("spooler.admins", "*");
    frame_ = CreateDialogParamW(templates_, MAKEINTRESOURCEW(146), nullptr, FrameProc, 0);
    ASSERT_NE(frame_, nullptr);
  }
  void TearDown() override {
    EXPECT_EQ(ui::PendingDialogAnswers(), 0u);
    if (page_) DestroyWindow(page_);
    if (frame_) DestroyWindow(frame_);
    Page_SetConstraintRunner(nullptr);
    PageHooks_SetEasySetHook(nullptr);
    for (PopupSlot s : {kSlotSaveEasySet, kSlotEasySetOption, kSlotEditEasySet}) Popup_SetSlot(s, nullptr);
    if (templates_) FreeLibrary(templates_);
    ui::ResetScript();
  }
  HWND Open() {
    return page_ = vx::test::OpenPageInFrame(templates_, 104, frame_, Prc_DocWOProc_Impl, &sheet_.context);
  }
  // The user's form list of the printer, as another sheet of it would store.
  void StoreForms(const std::vector<std::u16string> &paths, DWORD shared) {
    HKEY key = nullptr;
    ASSERT_EQ(Form_OpenKey(Ctx_Current()->vendorKeyName, u"Office", vx::test::SamplePrinters::kDriver, true, &key),
              ERROR_SUCCESS);
    DWORD count = 0;
    for (const std::u16string &path : paths) {
      const std::u16string name = u"Form" + std::u16string(1, char16_t(u'1' + count++));
      RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE *>(path.c_str()),
                     static_cast<DWORD>((path.size() + 1) * 2));
    }
    RegSetValueExW(key, u"FormCount", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&count), sizeof count);
    RegSetValueExW(key, u"SharedFormCount", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&shared), sizeof shared);
    RegCloseKey(key);
  }
  // The overlay forms a saved favourite carries, in its order.
  std::vector<std::u16string> FormsOf(const std::u16string &name) {
    const EasySetList *list = Sheet_GetWorkArea(&sheet_.context)->pEasySetList;
    const EasySetRecord *entry = nullptr;
    for (const EasySetRecord *e = EasySet_GetHead(list); e && !entry; e = EasySet_GetNext(e))
      if (name == e->header.name) entry = e;
    EXPECT_NE(entry, nullptr) << "no favourite saved";
    if (!entry) return {};
    EasySetRecord every = *entry;
    for (BYTE &flag : every.header.restoreItems.item) flag = 1;
    OEMDEV settings = *Sheet_GetPrivateDevMode(&sheet_.context);
    SettingsImage *image = EasySet_BlobToImage(sample_.printer, &every, &settings);
    EXPECT_NE(image, nullptr);
    std::vector<std::u16string> paths;
    for (DWORD i = 0; image && image->forms && i < image->formCount; ++i) paths.emplace_back(image->forms[i].path);
    SetImage_Delete(image);
    return paths;
  }

  vx::test::SampleModel sample_;
  vx::test::SampleSheet sheet_;
  HMODULE templates_ = nullptr;
  HWND frame_ = nullptr, page_ = nullptr;
};

// The sheet lists the shared folder's form and the user's own; another sheet
// of the printer then stores an empty list.  A favourite saved from the page
// still carries the two forms the page shows, the shared one first, and the
// positions of its settings name them.
TEST_F(FavouriteForms, AFavouriteCarriesTheFormsTheSheetShows) {
  const fs::path unc = fs::path(vx::SysRootDir()) / "unc" / "srv" / "forms";
  fs::create_directories(unc);
  const std::u16string shared = u"\\\\srv\\forms\\Shared.vfm", mine = u"C:\\Mine.vfm";
  WriteForm(shared);
  WriteForm(mine);
  StoreForms({mine}, 0);
  DevOption *dev = Sheet_GetDeviceOptions(&sheet_.context);
  dev->Overlay_Shared = 1;
  const std::u16string folder = u"\\\\srv\\forms";
  std::memset(dev->szSharedFormFolder, 0, sizeof dev->szSharedFormFolder);
  std::memcpy(dev->szSharedFormFolder, folder.c_str(), folder.size() * 2);
  OEMDEV &settings = *Sheet_GetPrivateDevMode(&sheet_.context);
  settings.nOverlay_Switch_op = 2;
  settings.bEnable2p = 0;
  settings.nFormListPos = 1;
  ASSERT_NE(Open(), nullptr);
  ASSERT_EQ(SendDlgItemMessageW(page_, kOverlayList, LB_GETCOUNT, 0, 0), 2);

  StoreForms({}, 0);
  ASSERT_TRUE(ui::Click(GetDlgItem(page_, kWatermark)));  // a change makes the settings savable
  ui::AnswerDialog({ui::SetText(1901, u"With forms"), ui::Press(IDOK)});
  ASSERT_TRUE(ui::Click(GetDlgItem(page_, kSave)));
  EXPECT_EQ(FormsOf(u"With forms"), (std::vector<std::u16string>{shared, mine}));
  EXPECT_EQ(+settings.nFormListPos, 1);
}

}  // namespace
