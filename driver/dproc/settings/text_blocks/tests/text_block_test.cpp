// Text blocks, page hint lists, per-page constraint states and module handles.
#include <gtest/gtest.h>

#include <string>

#include "context/model_context.h"
#include "text_blocks/text_block.h"
#include "windows.h"

namespace {

// The context's per-page state record as the context lays it out.
struct State {
  // The templates of text_block.h reach these fields by name, so any type with the same four names
  // can stand in for the context's record.
  int32_t marked;
  HGLOBAL rowCopy;
  HGLOBAL values;
  int32_t count;
};

TEST(TextBlocks, EntriesAreBoundedByTheBlock) {
  HGLOBAL handle = nullptr;
  ASSERT_NE(Ctx_AllocHintText(&handle), nullptr);
  // 1000 entries of 290 units of 2 bytes: 1000 * 290 * 2 = 580000.
  EXPECT_EQ(GlobalSize(handle), 580000u);
  auto* block = static_cast<WCHAR*>(GlobalLock(handle));
  ASSERT_NE(block, nullptr);
  std::u16string last = u"last entry";
  // 999 is the last valid entry. The text is copied without a terminator and ends at the zero fill
  // behind it.
  std::copy(last.begin(), last.end(), Ctx_TextEntrySlot(block, 999));
  // An entry filled to its end without a terminator.
  std::fill_n(Ctx_TextEntrySlot(block, 5), 290, u'x');
  struct Case {
    DWORD entry;
    std::u16string text;
    DWORD length;
  } cases[] = {
      {999, u"last entry", 10}, {0, u"", 0}, {1000, u"", 0}, {0xFFFFFFFF, u"", 0}, {6, u"", 0}, {5, {}, 290},
  };
  for (const Case& c : cases) {
    // Entry 5 has no terminator within its 290 units, so a string built from its pointer would
    // read on into entry 6; it is checked through its length alone.
    if (c.entry != 5) {
      EXPECT_EQ(std::u16string(Ctx_TextEntry(block, c.entry)), c.text) << c.entry;
    }
    EXPECT_EQ(Ctx_TextEntryLength(block, c.entry), c.length) << c.entry;
  }
  // Compares the pointers, not the texts: both numbers are out of range and must reach the same
  // array.
  EXPECT_EQ(Ctx_TextEntry(block, 1000), Ctx_TextEntry(block, 0xFFFFFFFF));  // the shared empty string
  EXPECT_EQ(Ctx_TextEntrySlot(block, 1000), nullptr);
  EXPECT_EQ(std::u16string(Ctx_TextEntry(nullptr, 3)), u"");
  GlobalUnlock(handle);
  Ctx_FreeHintText(&handle);
  EXPECT_EQ(handle, nullptr);
}

TEST(TextBlocks, ToolTipTextsAreCopiedWithinTheirEntry) {
  static ModelContext model{};
  EXPECT_EQ(Ctx_ToolTipText(nullptr, 1), u"");
  EXPECT_EQ(Ctx_ToolTipText(&model, 1), u"");  // a model without tooltip texts
  ASSERT_NE(Ctx_AllocToolTipText(&model.toolTipStrBlock), nullptr);
  auto* block = static_cast<WCHAR*>(GlobalLock(model.toolTipStrBlock));
  const std::u16string tip = u"Obtain needs interface 6.2";
  std::copy(tip.begin(), tip.end(), Ctx_TextEntrySlot(block, 56));
  // Entry 8 follows without a gap, so a copy that searched for a terminator would return the 290
  // units of entry 7 with the tip of entry 8 behind them.
  std::fill_n(Ctx_TextEntrySlot(block, 7), 290, u'x');  // no terminator before entry 8
  std::copy(tip.begin(), tip.end(), Ctx_TextEntrySlot(block, 8));
  GlobalUnlock(model.toolTipStrBlock);
  EXPECT_EQ(Ctx_ToolTipText(&model, 56), tip);
  EXPECT_EQ(Ctx_ToolTipText(&model, 7), std::u16string(290, u'x'));
  EXPECT_EQ(Ctx_ToolTipText(&model, 1000), u"");
  Ctx_FreeToolTipText(&model.toolTipStrBlock);
}

TEST(TextBlocks, FiveSectionsAllocateAndFreeWithoutLeaks) {
  // Taken before the first allocation, so an equal count of live blocks at the end shows that each
  // section was freed.
  const vx::HeapStats before = vx::GetHeapStats();
  HGLOBAL chg = nullptr, cst = nullptr, tip = nullptr, view = nullptr, hint = nullptr;
  EXPECT_TRUE(Ctx_AllocChgMessageText(&chg) && Ctx_AllocCstMessageText(&cst) && Ctx_AllocToolTipText(&tip) &&
              Ctx_AllocViewTipsText(&view) && Ctx_AllocHintText(&hint));
  // The five functions share one allocator, yet each call has to give a block of its own.
  EXPECT_NE(chg, cst);
  Ctx_FreeChgMessageText(&chg);
  Ctx_FreeCstMessageText(&cst);
  Ctx_FreeToolTipText(&tip);
  Ctx_FreeViewTipsText(&view);
  Ctx_FreeHintText(&hint);
  Ctx_FreeHintText(&hint);  // an absent block is left alone
  EXPECT_TRUE(!chg && !cst && !tip && !view && !hint);
  EXPECT_EQ(vx::GetHeapStats().live_blocks, before.live_blocks);
}

TEST(WorkBuffers, PageHintListsOfEveryRecordUpToTheEnd) {
  PageHintEntry table[4] = {};
  table[0].id = 100;
  table[1].id = 101;
  table[2].id = 0;  // ends the table
  table[3].id = 102;
  // Stops at the record with id 0, so the record behind it, id 102, keeps its null handles
  // although its id is valid.
  Ctx_AllocPageHintLists(table);
  for (int i = 0; i < 2; ++i) {
    ASSERT_NE(table[i].hintList, nullptr);
    EXPECT_EQ(GlobalSize(table[i].hintList), 400u);
    EXPECT_EQ(GlobalSize(table[i].layout), 36u);
  }
  EXPECT_EQ(table[3].hintList, nullptr);
  Ctx_FreePageHintLists(table);
  EXPECT_TRUE(!table[0].hintList && !table[0].layout && !table[1].hintList && !table[1].layout);
  // A null table is accepted and ends the loop before its first step.
  Ctx_FreePageHintLists(nullptr);
}

TEST(WorkBuffers, PerPageStatesOnlyForTheRowsOfTheListLength) {
  const vx::HeapStats before = vx::GetHeapStats();
  struct Case {
    int listLength;
    LONG records;
  } cases[] = {{20, 7}, {256, 1}, {20, 0}};
  // With length 20 and 7 records, rows 0 to 19 of each of the 10 lists get 578 bytes and 7 * 4 =
  // 28 bytes. With 0 records the value list is still a valid handle, of size 0.
  for (const Case& c : cases) {
    // Static, so the three cases share it: handles left over from the 256-row case would fail the
    // null checks for rows 20 to 255 in the last case.
    static State states[kPerPageLists][kPerPageRows];
    Ctx_AllocPerPageCstStates(states, c.listLength, c.records);
    for (int list = 0; list < kPerPageLists; ++list) {
      for (int row = 0; row < kPerPageRows; ++row) {
        const State& s = states[list][row];
        if (row < c.listLength) {
          ASSERT_NE(s.rowCopy, nullptr);
          EXPECT_EQ(GlobalSize(s.rowCopy), 578u);
          ASSERT_NE(s.values, nullptr);
          EXPECT_EQ(GlobalSize(s.values), static_cast<SIZE_T>(c.records) * 4);
        } else {
          ASSERT_EQ(s.rowCopy, nullptr) << row;
          ASSERT_EQ(s.values, nullptr) << row;
        }
      }
    }
    // Needs the same length as the allocation; a shorter one would leave the rows beyond it
    // allocated.
    Ctx_FreePerPageCstStates(states, c.listLength);
    for (auto& list : states)
      for (auto& s : list) ASSERT_TRUE(!s.rowCopy && !s.values && s.count == 0);
  }
  EXPECT_EQ(vx::GetHeapStats().live_blocks, before.live_blocks);
}

// The addresses are made up. That works because the setters and getters only store and answer the
// value and never use the module.
TEST(ModuleHandles, StoredProcessWide) {
  auto* dialogs = reinterpret_cast<HMODULE>(0x1000);
  Module_SetDialogResModule(dialogs);
  EXPECT_EQ(Module_GetDialogResModule(), dialogs);
  Module_SetImageResModule(nullptr);
  EXPECT_EQ(Module_GetImageResModule(), nullptr);
  auto* self = reinterpret_cast<HINSTANCE>(0x2000);
  EXPECT_EQ(Module_SetInstance(self), self);
  EXPECT_EQ(Module_GetInstance(), self);
}

}  // namespace
