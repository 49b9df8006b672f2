// Resolution classes over a model's resolution list: the class of a
// keyword, of a job and of a form, and the keyword lists the dialogs and
// the constraint engine show, in the model's order.
#include "overlay_forms/resolution_classes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "devcap/devcap.h"
#include "overlay_forms/overlay_forms.h"

namespace {

// A model list of resolutions ending at an empty keyword; values are the
// entries' positions.
std::vector<DevCapResolution> ModelList(std::vector<const char*> keywords) {
  std::vector<DevCapResolution> list(keywords.size() + 1);
  for (size_t i = 0; i < list.size(); ++i) list[i].h.dwSize = sizeof(DevCapResolution);
  for (size_t i = 0; i < keywords.size(); ++i) {
    std::strncpy(list[i].h.szKeyword, keywords[i], 31);
    list[i].h.nValue = static_cast<LONG>(i);
    const std::string k = keywords[i];
    for (size_t j = 0; j < k.size() && j < 31; ++j) list[i].szDisplay[j] = static_cast<WCHAR>(k[j]);
  }
  return list;
}

std::string Join(const ResKeywords& keywords) {
  std::string s;
  for (const char* k : keywords) s += (s.empty() ? "" : " ") + std::string(k);
  return s;
}

struct Classes {
  ResolutionClassList list{};
  explicit Classes(const std::vector<DevCapResolution>* model) {
    EXPECT_NE(Cst_InitResolutionClassesFor(&list, model ? model->data() : nullptr), nullptr);
  }
  ~Classes() { Cst_FreeResolutionClasses(&list); }
};

TEST(ResolutionClasses, ClassOfAKeyword) {
  Classes c(nullptr);
  const struct {
    const char* keyword;
    int cls;
  } cases[] = {{"1200dpi_3", 1}, {"1200DPI_8BIT", 1}, {"600DPI_8BIT", 2}, {"600dpi_1bit", 2}, {"300dpi", 0},
               {"200dpi", 0},    {"1200dpi_Raster", 3}, {"2400dpi", 0}, {"", 0}};
  for (const auto& k : cases) EXPECT_EQ(ResClass_OfKeyword(&c.list, k.keyword), k.cls) << k.keyword;
  EXPECT_EQ(ResClass_OfKeyword(&c.list, nullptr), 0);
  EXPECT_EQ(Cst_ResolutionClassOf(&c.list, "2400dpi"), -1);  // the engine's own test tells a missing keyword
}

TEST(ResolutionClasses, KeywordListsInTableAndModelOrder) {
  const auto model = ModelList({"600dpi_1bit", "1200dpi_Raster", "1200dpi_1bit", "300dpi", "600dpi_8bit", "1200dpi_3"});
  Classes c(&model);
  struct Case {
    const char* what;
    ResKeywords got;
    const char* want;
  } cases[] = {
      {"class 1", ResClass_KeywordsOfClass(&c.list, 1), "1200dpi_3 1200dpi_2 1200dpi_1 1200dpi_8bit 1200dpi_1bit"},
      {"class 0", ResClass_KeywordsOfClass(&c.list, 0), ""},
      {"not class 3", ResClass_KeywordsNotOfClass(&c.list, 3),
       "1200dpi_3 1200dpi_2 1200dpi_1 1200dpi_8bit 1200dpi_1bit 600dpi_8bit 600dpi_4bit 600dpi_1bit"},
      {"not class 0", ResClass_KeywordsNotOfClass(&c.list, 0), ""},
      {"others of 600dpi_4bit", ResClass_KeywordsOfOtherClasses(&c.list, "600dpi_4bit"),
       "1200dpi_3 1200dpi_2 1200dpi_1 1200dpi_8bit 1200dpi_1bit 1200dpi_Raster"},
      {"model's class 1", ResClass_ModelKeywordsOfClass(&c.list, 1), "1200dpi_1bit 1200dpi_3"},
      {"model's others of the raster class", ResClass_ModelKeywordsOfOtherClasses(&c.list, "1200dpi_Raster"),
       "600dpi_1bit 1200dpi_1bit 600dpi_8bit 1200dpi_3"},
      {"repeats kept, unknown dropped", ResClass_OrderByModel(&c.list, {"300dpi", "2400dpi", "300DPI", "1200dpi_3"}),
       "300dpi 300DPI 1200dpi_3"},
  };
  for (const Case& k : cases) EXPECT_EQ(Join(k.got), k.want) << k.what;
  // Without a model list nothing is offered.
  Classes none(nullptr);
  EXPECT_EQ(Join(ResClass_ModelKeywordsOfClass(&none.list, 1)), "");
  EXPECT_EQ(ResClass_GetDisplayText(&none.list, "300dpi"), nullptr);
  EXPECT_EQ(std::u16string(ResClass_GetDisplayText(&c.list, "600DPI_8BIT")), u"600dpi_8bit");
  EXPECT_TRUE(ResClass_ModelOffers(&c.list, "1200dpi_raster"));
  EXPECT_FALSE(ResClass_ModelOffers(&c.list, "1200dpi_2"));
}

TEST(ResolutionClasses, JobAndFormMatch) {
  const auto model = ModelList({"300dpi", "600dpi_8bit", "1200dpi_1bit", "200dpi", "2400dpi"});
  Classes c(&model);
  auto form = [](unsigned dpi) {
    auto e = std::make_unique<FormEntry>();
    std::memcpy(e->header, "VFM1", 4);
    e->header[92] = static_cast<uint8_t>(dpi & 0xFF);
    e->header[93] = static_cast<uint8_t>(dpi >> 8);
    return e;
  };
  const auto f300 = form(300), f600 = form(600), f1200 = form(1200);
  auto job = std::make_unique<OEMDEV>();
  struct Case {
    uint8_t value;  // the job's resolution: the model's entry of that value
    int cls;
    bool f300, f600, f1200;
  } cases[] = {
      {0, 0, true, false, false},   // 300dpi
      {1, 2, false, true, false},   // 600dpi_8bit
      {2, 1, false, false, true},   // 1200dpi_1bit
      {3, 0, true, false, false},   // 200dpi
      {4, 0, true, false, false},   // a keyword the table lacks
      {9, 0, true, false, false},   // no option of that value
  };
  for (const Case& k : cases) {
    job->byResolution = k.value;
    EXPECT_EQ(ResClass_OfJob(&c.list, job.get()), k.cls) << int(k.value);
    EXPECT_EQ(Form_MatchesJobResolution(&c.list, job.get(), f300.get()), k.f300) << int(k.value);
    EXPECT_EQ(Form_MatchesJobResolution(&c.list, job.get(), f600.get()), k.f600) << int(k.value);
    EXPECT_EQ(Form_MatchesJobResolution(&c.list, job.get(), f1200.get()), k.f1200) << int(k.value);
  }
  EXPECT_EQ(ResClass_OfJob(&c.list, nullptr), 0);
}

// A model whose keywords the class table does not name ("600dpi",
// "1200dpi") classes them by their dots per inch, for the job, its forms and
// the keywords offered for a class alike.
TEST(ResolutionClasses, KeywordsOutsideTheTableGoByTheirDots) {
  auto model = ModelList({"600dpi", "1200dpi", "1200dpi_Raster", "Draft"});
  model[0].wResolutionX = 600;
  model[1].wResolutionX = 1200;
  model[2].wResolutionX = 1200;  // the table names it: raster class
  model[3].wResolutionX = 300;
  Classes c(&model);
  auto job = std::make_unique<OEMDEV>();
  auto form600 = std::make_unique<FormEntry>();
  std::memcpy(form600->header, "VFM1", 4);
  form600->header[92] = 600 & 0xFF;
  form600->header[93] = 600 >> 8;
  struct Case {
    uint8_t value;
    int cls;
    bool fits600;
  } cases[] = {{0, 2, true}, {1, 1, false}, {2, 3, false}, {3, 0, false}};
  for (const Case& k : cases) {
    job->byResolution = k.value;
    EXPECT_EQ(ResClass_OfJob(&c.list, job.get()), k.cls) << int(k.value);
    EXPECT_EQ(Form_MatchesJobResolution(&c.list, job.get(), form600.get()), k.fits600) << int(k.value);
    EXPECT_EQ(Form_JobResolutionClass(model.data(), job.get()), k.cls) << int(k.value);
  }
  EXPECT_EQ(Join(ResClass_ModelKeywordsOfClass(&c.list, 2)), "600dpi");
  EXPECT_EQ(Join(ResClass_ModelKeywordsOfClass(&c.list, 1)), "1200dpi");
  EXPECT_EQ(Join(ResClass_ModelKeywordsOfClass(&c.list, 0)), "");
}

}  // namespace
