// One tray, one name: the paper source a job names and the tray its covers
// come from are read from two tables of the model, and every input tray a
// model offers must go by the same name in both, on every sample model.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "builtin_tables/builtin_tables.h"
#include "context/model_context.h"
#include "devcap/devcap_record.h"
#include "qmdc/qmdc.h"
#include "sample_model.h"

namespace {

std::string Text(const char* bytes, size_t size) { return std::string(bytes, strnlen(bytes, size)); }

TEST(TrayNames, EveryInputTrayGoesByTheNameOfItsTrayTableEntry) {
  std::ifstream in(VX_SAMPLE_SERIES "/VORDEX_D.qmds");
  std::stringstream source;
  source << in.rdbuf();
  const qmdc::Source data = qmdc::Parse(source.str(), "VORDEX_D.qmds");
  ASSERT_FALSE(data.models.empty());
  for (const qmdc::Block& block : data.models) {
    SCOPED_TRACE(block.model);
    vx::test::SampleModel model;
    ASSERT_TRUE(model.Select(std::u16string(block.model.begin(), block.model.end())));
    const ModelContext* ctx = Ctx_Current();
    ASSERT_TRUE(ctx && ctx->devCap && ctx->devCap->pInTray && ctx->trayRecords);
    int trays = 0;
    for (const DevCapInTray* t = ctx->devCap->pInTray; t->h.szKeyword[0]; ++t, ++trays) {
      const std::string keyword = Text(t->h.szKeyword, sizeof t->h.szKeyword);
      const std::string printed = Text(t->szExtra, sizeof t->szExtra);
      EXPECT_FALSE(printed.empty()) << keyword << " goes out without a paper source";
      const TrayRecord* entry = ctx->trayRecords;
      while (entry->name[0] && entry->value != t->h.nValue) ++entry;
      if (!entry->name[0]) continue;  // no cover comes from it
      EXPECT_EQ(printed, Text(entry->alias, sizeof entry->alias)) << keyword;
    }
    EXPECT_GT(trays, 1);
  }
}

}  // namespace
