/*
 * Checks that opening a document and asking for WinHelp are passed to installable handlers, and
 * that printer option records have fixed offsets. The handler tests first clear the handler to see
 * the failure answer, then install one that copies the request and returns a known value. Those
 * handlers capture locals by reference and outlast the call, so each test clears its own at the
 * end.
 */
#include <gtest/gtest.h>

#include <vector>

#include "compstui.h"
#include "printoem.h"
#include "shellapi.h"
#include "vx/shell.h"
#include "winerror.h"
#include "windows.h"

TEST(Shell, OpenGoesToTheHandlerAndFailsWithoutOne) {
  vx::SetShellExecuteHandler(nullptr);
  SetLastError(0);
  EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"open", u"http://a/", nullptr, nullptr, SW_SHOW)),
            SE_ERR_NOASSOC);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_ASSOCIATION));

  std::vector<vx::ShellRequest> seen;
  vx::SetShellExecuteHandler([&](const vx::ShellRequest& r) {
    seen.push_back(r);
    return INT_PTR{42};
  });
  EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"open", u"http://a/", nullptr, u"C:\\", SW_SHOW)), 42);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].verb, u"open");
  EXPECT_EQ(seen[0].file, u"http://a/");
  EXPECT_EQ(seen[0].parameters, u"");
  EXPECT_EQ(seen[0].directory, u"C:\\");
  EXPECT_EQ(seen[0].show, SW_SHOW);
  EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"open", nullptr, nullptr, nullptr, SW_SHOW)),
            SE_ERR_FNF);
  vx::SetShellExecuteHandler(nullptr);
}

TEST(Shell, WinHelpGoesToTheHandler) {
  vx::SetWinHelpHandler(nullptr);
  EXPECT_FALSE(WinHelpW(nullptr, u"X.HLP", HELP_CONTEXT, 5));
  vx::HelpRequest got{};
  vx::SetWinHelpHandler([&](const vx::HelpRequest& r) {
    got = r;
    return TRUE;
  });
  EXPECT_TRUE(WinHelpW(nullptr, u"X.HLP", HELP_CONTEXT, 5));
  EXPECT_EQ(got.file, u"X.HLP");
  EXPECT_EQ(got.command, UINT(HELP_CONTEXT));
  EXPECT_EQ(got.data, ULONG_PTR(5));
  vx::SetWinHelpHandler(nullptr);
}

// The option-item records keep the 64-bit Windows layout when filled.
TEST(Shell, OptionItemRecordsKeepTheirLayout) {
  OPTPARAM params[2]{};
  OPTTYPE type{};
  type.Count = 2;
  type.pOptParam = params;
  OPTITEM item{};
  item.pOptType = &type;
  item.Sel = 7;
  item.DMPubID = 9;
  // Reading through raw bytes checks the offsets themselves, which member access would hide: Sel
  // at 24, pOptType at 40 and DMPubID at 52. The distinct values 7 and 9 keep one field from
  // passing for another.
  auto* bytes = reinterpret_cast<unsigned char*>(&item);
  EXPECT_EQ(bytes[52], 9);
  EXPECT_EQ(*reinterpret_cast<LONG*>(bytes + 24), 7);
  EXPECT_EQ(*reinterpret_cast<POPTTYPE*>(bytes + 40), &type);
  EXPECT_EQ(sizeof(OEMCUIPPARAM), 120u);
}
