// The host program as the platform reports this process's image name.
#include <gtest/gtest.h>

#include <string>

#include "context/ctx_heap.h"
#include "context/instances.h"
#include "heapapi.h"
#include "host/host.h"
#include "text_blocks/text_block.h"
#include "vx/module.h"
#include "vx/ui_script.h"
#include "winuser.h"

namespace {

// The image path is process-wide, so it is set again after each test and the host one test chose
// does not carry over to the next.
class Host : public ::testing::Test {
 protected:
  void TearDown() override { vx::SetExecutableWindowsPath(u""); }
  void RunIn(const char16_t* path) { vx::SetExecutableWindowsPath(path); }
};

TEST_F(Host, KnownHostsByNameAndExtensionOnly) {
  struct Case {
    const char16_t* path;
    int splwow, explorer, excel;
  };
  // The first two rows differ in directory and letter case and still match. The .bak and X rows
  // hold the full host name inside a longer one, which would pass if only a part were compared.
  const Case cases[] = {
      {u"C:\\Windows\\splwow64.exe", 1, 0, 0},
      {u"D:\\Other\\SPLWOW64.EXE", 1, 0, 0},
      {u"C:\\Windows\\SPLWOW64.EXE.bak", 0, 0, 0},
      {u"C:\\Windows\\XSPLWOW64.EXE", 0, 0, 0},
      {u"C:\\Windows\\EXPLORER.exe", 0, 1, 0},
      {u"C:\\Program Files\\Office\\Excel.EXE", 0, 0, 1},
      {u"C:\\Program Files\\App\\WRITER.EXE", 0, 0, 0},
  };
  for (const Case& c : cases) {
    RunIn(c.path);
    // Narrowed unit by unit for the failure message; this works because the paths are plain ASCII.
    const std::string p(c.path, c.path + std::char_traits<char16_t>::length(c.path));
    EXPECT_EQ(Cmn_IsHostSplwow64(), c.splwow) << p;
    EXPECT_EQ(Cmn_IsHostExplorer(), c.explorer) << p;
    EXPECT_EQ(IsHostExcel(), c.excel) << p;
  }
}

TEST_F(Host, NameAndPathFitTheirBuffers) {
  RunIn(u"C:\\Windows\\SPLWOW64.EXE");
  WCHAR name[16];
  Cmn_GetHostExeName(name, 16);
  EXPECT_EQ(std::u16string(name), u"SPLWOW64.EXE");
  // A count of 8 leaves 7 characters, so the stem itself is cut and the extension gets no room.
  Cmn_GetHostExeName(name, 8);
  EXPECT_EQ(std::u16string(name), u"SPLWOW6");
  // Ten characters: the whole stem of 8, then the first 2 of ".EXE".
  Cmn_GetHostExeName(name, 11);
  EXPECT_EQ(std::u16string(name), u"SPLWOW64.E");
  WCHAR path[64];
  Cmn_GetHostExePath(path, 64);
  EXPECT_EQ(std::u16string(path), u"C:\\Windows\\SPLWOW64.EXE");
  // Three characters and the terminator fit, which is just the drive root.
  Cmn_GetHostExePath(path, 4);
  EXPECT_EQ(std::u16string(path), u"C:\\");
  // Neither call may write anything; the test passes here by returning from both.
  Cmn_GetHostExePath(nullptr, 4);
  Cmn_GetHostExeName(name, 0);
}

TEST_F(Host, ChangeNoticeShowsTheTextUnderTheChangeCaption) {
  // The notice reads its caption through the current context, so a real one is set up and selected
  // before any text is stored.
  ModelContext* ctx = static_cast<ModelContext*>(CtxHeap_Alloc(Ctx_BlockBytes()));
  ModelInstanceSlot slot{};
  slot.context = ctx;
  ASSERT_EQ(Inst_InitSlotW(&slot, u"VX-HOST"), 1);
  Ctx_SetCurrent(ctx);
  Ctx_AllocChgMessageText(&ctx->chgMessageStrBlock);
  auto* block = static_cast<LPWSTR>(GlobalLock(ctx->chgMessageStrBlock));
  // 34 bytes are the 16 characters and their terminator at two bytes each.
  memcpy(Ctx_TextEntrySlot(block, 0), u"Settings changed", 34);
  GlobalUnlock(ctx->chgMessageStrBlock);

  vx::ui::ResetScript();
  // An array and not a pointer to a literal, because the notice writes into the text.
  WCHAR text[] = u"Per-page settings were reset.\\nEMF spooling is off.";
  Cmn_ShowChangeNotice(nullptr, text);
  ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
  const auto& box = vx::ui::MessageBoxes()[0];
  EXPECT_EQ(box.caption, u"Settings changed");
  // The backslash and the n were two characters, and so are the space and the line feed that
  // replace them.
  EXPECT_EQ(box.text, u"Per-page settings were reset. \nEMF spooling is off.");
  EXPECT_EQ(box.type & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
  // Emptied so that the second notice can again be counted as exactly one box.
  vx::ui::ResetScript();

  Ctx_FreeChgMessageText(&ctx->chgMessageStrBlock);
  Ctx_Release(&slot);
  // Deselected before the block is freed, so the notice below does not reach the freed context.
  Ctx_SetCurrent(nullptr);
  CtxHeap_Free(ctx);

  // A thread that selected no model has the static context, without texts:
  // the notice is still shown, under no caption.
  WCHAR again[] = u"EMF spooling is off.";
  Cmn_ShowChangeNotice(nullptr, again);
  ASSERT_EQ(vx::ui::MessageBoxes().size(), 1u);
  EXPECT_EQ(vx::ui::MessageBoxes()[0].caption, u"");
  EXPECT_EQ(vx::ui::MessageBoxes()[0].text, u"EMF spooling is off.");
  vx::ui::ResetScript();
}

}  // namespace
