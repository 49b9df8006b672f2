// The document sheet of a sample printer stores its shared lists when the
// user applies it and leaves the user's store alone when the user cancels.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "doc_sheet_session.h"
#include "per_page/per_page_lists.h"
#include "records/prndev.h"
#include "sample_driver.h"
#include "user_helpers/user_helpers.h"
#include "user_store/user_store.h"

namespace {

using vx::test::DocSheetSession;

TEST(SheetListsInTheSheet, ApplyStoresTheListsAndCancelNothing) {
  DocSheetSession session;
  ASSERT_TRUE(session.ready());
  WCHAR base[kPrinterUserKeyChars] = {};
  ASSERT_TRUE(Cmn_BuildPrinterUserKey(session.printer(), u"QUENTAR VELISSO", base, kPrinterUserKeyChars));
  const std::u16string list = std::u16string(base) + u"\\InterSheetList1";
  auto stored = [&] {
    HKEY key = nullptr;
    if (Reg_OpenUserKey(nullptr, FALSE, list.c_str(), &key) != ERROR_SUCCESS) return std::u16string();
    WCHAR name[17] = {};
    DWORD type = 0, size = sizeof name - sizeof name[0];
    RegQueryValueExW(key, u"InterSheetListName", nullptr, &type, reinterpret_cast<BYTE*>(name), &size);
    RegCloseKey(key);
    return std::u16string(name) + u"|";
  };
  auto out = std::make_unique<DocDMode>();
  session.Run(DocSheetSession::kBasics, out.get(), [](HWND, HWND) {});  // cancelled
  EXPECT_EQ(stored(), u"") << "a cancelled sheet writes no list";
  session.Run(DocSheetSession::kBasics, out.get(), [](HWND sheet, HWND) { vx::ui::Press(IDOK)(sheet); });
  const std::u16string name = stored();
  ASSERT_FALSE(name.empty()) << "the applied sheet stored its lists";
  EXPECT_NE(name, u"|") << "an unnamed list is stored with the model's name for it";
  vx::ui::ResetScript();
}

// The user kind the sheet loads from the user's store, and the job then
// keeps for its first page: a public user only where the device admits
// one, whatever kind the store kept from before.
TEST(SheetListsInTheSheet, StoredPublicUserOnlyWhereTheDeviceAdmitsOne) {
  DocSheetSession session;
  ASSERT_TRUE(session.ready());
  struct Case {
    int access;  // "DevPublicUser": 0 "Allow", 1 "Do Not Allow"
    BYTE stored, kind;
  } cases[] = {{0, 0, 0}, {0, 1, 1}, {1, 0, 1}, {1, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "access " << c.access << ", stored " << int(c.stored));
    DevOption opt{};
    ASSERT_EQ(PrnDev_GetDevOption(session.printer(), &opt, nullptr), kPrnDevOk);
    opt.nOptionChoice[7] = c.access;
    ASSERT_EQ(PrnDev_SetDevOption(session.printer(), &opt), kPrnDevOk);
    ASSERT_TRUE(UserStore_WriteUserType(session.printer(), u"QUENTAR VELISSO", c.stored));
    auto out = std::make_unique<DocDMode>();
    session.Run(DocSheetSession::kOther, out.get(), [](HWND sheet, HWND) { vx::ui::Press(IDOK)(sheet); });
    EXPECT_EQ(+out->oemDev.nUserType, c.kind);

    HDC dc = CreateDCW(nullptr, session.name().c_str(), nullptr, &out->dmPublic);
    ASSERT_NE(dc, nullptr);
    DOCINFOW di{sizeof(DOCINFOW), u"kind", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc, &di), 0);
    HKEY key = vx::test::OpenPrinterUserKey(session.name(), KEY_READ);
    ASSERT_NE(key, nullptr);
    BYTE auth[1146] = {};
    DWORD type = 0, bytes = sizeof auth;
    EXPECT_EQ(RegQueryValueExW(key, u"UserAuth", nullptr, &type, auth, &bytes), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(+auth[0], c.kind) << "the job's user kind";
    StartPage(dc);
    Rectangle(dc, 100, 100, 500, 500);
    EndPage(dc);
    EndDoc(dc);
    DeleteDC(dc);
    EXPECT_TRUE(vx::tools::WaitForPrinterQueue(session.name(), 200, 50));
  }
  vx::ui::ResetScript();
}

}  // namespace
