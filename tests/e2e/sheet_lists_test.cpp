// The document sheet of a sample printer stores its shared lists when the
// user applies it and leaves the user's store alone when the user cancels.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "doc_sheet_session.h"
#include "per_page/per_page_lists.h"
#include "user_helpers/user_helpers.h"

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

}  // namespace
