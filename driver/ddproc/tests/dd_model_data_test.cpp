// The device module's model data as its first use loads it from the sample
// model installed in the driver folder: the texts of the paper source dialog
// reach the tray display-name table.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "context/ctx_heap.h"
#include "context/instances.h"
#include "context/model_context.h"
#include "model_data/model_data.h"
#include "sample_printer.h"

namespace {

TEST(DeviceModelData, PaperSourceDialogTextsNameTheTrayColumns) {
  vx::test::SamplePrinters env;
  ASSERT_TRUE(env.installed());
  auto* ctx = static_cast<ModelContext*>(CtxHeap_Alloc(Ctx_BlockBytes()));
  ModelInstanceSlot slot{};
  slot.context = ctx;
  ASSERT_EQ(Inst_InitSlotW(&slot, u"VX-C4030"), 1);
  Ctx_SetCurrent(ctx);

  auto* columns = static_cast<ColumnTextRecord*>(Ctx_List(ctx, BL_TrayMediaListViewColumns));
  ASSERT_NE(columns, nullptr);
  EXPECT_EQ(std::u16string(columns[0].caption), u"Tray");  // built in before the load

  QmdFile* file = Qmd_OpenFile((env.DriverDir() + u"\\VORDEX_D.QMD").c_str(), u"VX-C4030");
  ASSERT_NE(file, nullptr);
  Qmd_LoadModelDataFrom(file, nullptr);
  Qmd_Close(file);
  EXPECT_NE(ctx->devCap, nullptr);

  std::map<std::string, std::u16string> names;
  size_t n = 0;
  for (; columns[n].key[0]; ++n) names[std::string(columns[n].key, strnlen(columns[n].key, 32))] = columns[n].caption;
  EXPECT_EQ(n, 7u);  // the table keeps its entries and its end
  EXPECT_EQ(names["MediaTypeList_Tray"], u"Paper Tray");
  EXPECT_EQ(names["MediaTypeList_Type"], u"Paper Type");
  // The dialog's record matched the item without regard to case and keeps
  // its own name, so the entry of that name takes the text.
  EXPECT_EQ(names["MediaTypeList_Hole"], u"Punched");
  // An empty text and an item the model does not name leave the built-in.
  EXPECT_EQ(names["MediaTypeList_Weight"], u"Weight");
  EXPECT_EQ(names["MediaTypeList_Size"], u"Size");
  // A record with a control id is a caption, not a tray display name.
  EXPECT_EQ(names.count("MediaType_Info"), 0u);

  Qmd_FreeModelData();
  Ctx_Release(&slot);
  Ctx_SetCurrent(nullptr);
  CtxHeap_Free(ctx);
}

}  // namespace
