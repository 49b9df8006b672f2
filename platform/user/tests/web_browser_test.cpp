// The web browser control: the text a page shows, and what the control
// keeps of the pages and properties it is given.
#include <gtest/gtest.h>

#include <fstream>

#include "temp_sysroot.h"
#include "vx/paths.h"
#include "vx/text.h"
#include "vx/web_browser.h"
#include "windows.h"

namespace {

TEST(WebBrowser, PageTextIsTheTextAreasText) {
  const struct {
    std::u16string page;
    std::u16string text;
  } cases[] = {
      {u"<html><body><textarea readonly>\r\nA &lt;b&gt; &amp; c\r\n</textarea></body></html>", u"A <b> & c\r\n"},
      {u"<HTML><TEXTAREA>x</TEXTAREA>", u"x"},
      {u"<p>Hello <b>you</b> &#65;&#x42;</p>", u"Hello you AB"},
      // Unknown or unfinished references stay as written.
      {u"<textarea>&bogus; & &#xZZ; &amp</textarea>", u"&bogus; & &#xZZ; &amp"},
      {u"<textarea>no end", u"no end"},
  };
  for (const auto& c : cases) EXPECT_EQ(vx::browser::PageText(c.page), c.text) << vx::ToUtf8(c.page);
}

TEST(WebBrowser, KeepsNavigationsAndProperties) {
  vx::test::TempSysRoot root;
  HWND browser = CreateWindowExW(0, reinterpret_cast<LPCWSTR>(vx::browser::kClassName), u"", WS_POPUP, 0, 0, 200, 100,
                                 nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(browser);
  const std::string file = root.path() + "/terms.txt";
  std::ofstream(file, std::ios::binary) << std::string("\xFF\xFEH\0i\0", 6);
  const std::u16string path = vx::WindowsPath(file);
  EXPECT_TRUE(SendMessageW(browser, vx::browser::kNavigate, 10, reinterpret_cast<LPARAM>(path.c_str())));
  EXPECT_FALSE(SendMessageW(browser, vx::browser::kNavigate, 0, reinterpret_cast<LPARAM>(u"C:\\missing.htm")));
  SendMessageW(browser, vx::browser::kPutProperty, vx::browser::kDispidSilent, TRUE);
  vx::ui::BrowserState state;
  ASSERT_TRUE(vx::ui::BrowserInfo(browser, &state));
  ASSERT_EQ(state.navigations.size(), 2u);
  EXPECT_EQ(state.navigations[0].url, path);
  EXPECT_EQ(state.navigations[0].flags, 10);
  // A page that cannot be read leaves the text shown before.
  EXPECT_EQ(state.text, u"Hi");
  EXPECT_TRUE(state.silent);
  EXPECT_FALSE(state.offline);
  DestroyWindow(browser);
}

}  // namespace
