// Which parts of a page go to the printer as pictures: the bookkeeping of
// clips, soft masks and groups, the joining of areas, and the areas found
// on the sample documents.
#include "picture_areas.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using vx::pdf::AddArea;
using vx::pdf::DrawScopes;
using vx::pdf::FindPictureAreas;
using vx::pdf::InsideAreas;

bool Same(const fz_irect& a, const fz_irect& b) { return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1; }

TEST(PictureAreas, AreasJoinWhenTheyMeet) {
  struct Case {
    const char* what;
    std::vector<fz_irect> add;
    std::vector<fz_irect> want;
  } cases[] = {
      {"apart", {{0, 0, 10, 10}, {20, 0, 30, 10}}, {{0, 0, 10, 10}, {20, 0, 30, 10}}},
      {"overlapping", {{0, 0, 10, 10}, {5, 5, 15, 15}}, {{0, 0, 15, 15}}},
      {"touching", {{0, 0, 10, 10}, {10, 0, 20, 10}}, {{0, 0, 20, 10}}},
      // The third joins the first two, which then make one with the fourth.
      {"bridged", {{0, 0, 10, 10}, {40, 0, 50, 10}, {8, 0, 42, 4}}, {{0, 0, 50, 10}}},
      {"grown into another", {{0, 0, 10, 10}, {0, 30, 10, 40}, {0, 20, 10, 25}, {0, 9, 10, 31}}, {{0, 0, 10, 40}}},
      {"empty", {{5, 5, 5, 9}, {0, 0, 10, 10}}, {{0, 0, 10, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<fz_irect> areas;
    for (const fz_irect& r : c.add) AddArea(areas, r);
    ASSERT_EQ(areas.size(), c.want.size());
    for (const fz_irect& w : c.want) {
      bool found = false;
      for (const fz_irect& a : areas) found = found || Same(a, w);
      EXPECT_TRUE(found) << w.x0 << "," << w.y0 << "," << w.x1 << "," << w.y1;
    }
  }
  // Past the cap every area becomes one box.
  std::vector<fz_irect> many;
  for (int i = 0; i < 5; ++i) AddArea(many, fz_irect{i * 10, 0, i * 10 + 5, 5}, 4);
  ASSERT_EQ(many.size(), 1u);
  EXPECT_TRUE(Same(many[0], fz_irect{0, 0, 45, 5}));
  EXPECT_TRUE(InsideAreas(many, fz_make_rect(1, 1, 44, 4)));
  EXPECT_FALSE(InsideAreas(many, fz_make_rect(1, 1, 46, 4)));
  EXPECT_FALSE(InsideAreas(many, fz_infinite_rect));
}

TEST(PictureAreas, ScopesFollowClipsMasksAndGroups) {
  DrawScopes s(fz_make_rect(0, 0, 100, 100));
  s.PushClip(fz_make_rect(10, 10, 200, 50));
  EXPECT_EQ(s.Clip().x1, 100);
  EXPECT_EQ(s.Clip().y1, 50);
  // A soft mask: its definition draws nothing; what it masks blends until
  // the clip that closes it.
  s.BeginMask();
  EXPECT_TRUE(s.InMaskDefinition());
  s.EndMask();
  EXPECT_FALSE(s.InMaskDefinition());
  EXPECT_TRUE(s.Blending());
  s.PushClip(fz_make_rect(0, 0, 20, 20));
  s.PopClip();
  EXPECT_TRUE(s.Blending());
  s.PopClip();
  EXPECT_FALSE(s.Blending());
  EXPECT_EQ(s.Clip().y1, 50);
  s.PopClip();
  EXPECT_EQ(s.Clip().y1, 100);
  s.PopClip();  // one too many is harmless
  EXPECT_FALSE(s.Blending());
  // A clip by an image's coverage blends what it clips.
  s.PushMaskClip(fz_make_rect(0, 0, 10, 10));
  EXPECT_TRUE(s.Blending());
  s.PopClip();
  EXPECT_FALSE(s.Blending());

  struct Group {
    int knockout, blend;
    float alpha;
    bool blends;
  } groups[] = {{0, FZ_BLEND_NORMAL, 1.0f, false},
                {0, FZ_BLEND_NORMAL | FZ_BLEND_ISOLATED, 1.0f, false},
                {0, FZ_BLEND_NORMAL, 0.5f, true},
                {0, FZ_BLEND_MULTIPLY, 1.0f, true},
                {1, FZ_BLEND_NORMAL, 1.0f, true}};
  for (const Group& g : groups) {
    s.BeginGroup(g.knockout, g.blend, g.alpha);
    EXPECT_EQ(s.Blending(), g.blends) << g.knockout << " " << g.blend << " " << g.alpha;
    // An opaque group inside keeps what the outer one says.
    s.BeginGroup(0, FZ_BLEND_NORMAL, 1.0f);
    EXPECT_EQ(s.Blending(), g.blends);
    s.EndGroup();
    s.EndGroup();
    EXPECT_FALSE(s.Blending());
  }
}

TEST(PictureAreas, StrokeBoundsKeepToTheLine) {
  fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
  // A 12-unit line from (50, 100) to (500, 100), then the same with a
  // second segment (a join, where a miter may reach far).
  fz_path* line = fz_new_path(ctx);
  fz_moveto(ctx, line, 50, 100);
  fz_lineto(ctx, line, 500, 100);
  fz_path* bent = fz_clone_path(ctx, line);
  fz_lineto(ctx, bent, 500, 130);
  struct Case {
    const char* what;
    fz_path* path;
    fz_linecap cap;
    fz_matrix ctm;
    fz_rect want;  // at least this, within a unit
  } cases[] = {
      {"butt ends", line, FZ_LINECAP_BUTT, fz_identity, {44, 94, 506, 106}},
      {"square ends", line, FZ_LINECAP_SQUARE, fz_identity, {41.5f, 91.5f, 508.5f, 108.5f}},
      {"scaled", line, FZ_LINECAP_BUTT, fz_scale(2, 2), {88, 188, 1012, 212}},
  };
  for (const Case& c : cases) {
    fz_stroke_state* st = fz_new_stroke_state(ctx);
    st->linewidth = 12;
    st->start_cap = st->end_cap = c.cap;
    const fz_rect r = vx::pdf::StrokeBounds(ctx, c.path, st, c.ctm);
    EXPECT_NEAR(r.x0, c.want.x0, 1) << c.what;
    EXPECT_NEAR(r.y0, c.want.y0, 1) << c.what;
    EXPECT_NEAR(r.x1, c.want.x1, 1) << c.what;
    EXPECT_NEAR(r.y1, c.want.y1, 1) << c.what;
    fz_drop_stroke_state(ctx, st);
  }
  // With a join the box is the library's, which holds any miter.
  fz_stroke_state* st = fz_new_stroke_state(ctx);
  st->linewidth = 12;
  const fz_rect joined = vx::pdf::StrokeBounds(ctx, bent, st, fz_identity);
  const fz_rect library = fz_bound_path(ctx, bent, st, fz_identity);
  EXPECT_EQ(joined.x0, library.x0);
  EXPECT_EQ(joined.y1, library.y1);
  fz_drop_stroke_state(ctx, st);
  fz_drop_path(ctx, bent);
  fz_drop_path(ctx, line);
  fz_drop_context(ctx);
}

// The areas of a sample document's first page, in points.
struct Page {
  fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
  fz_document* doc = nullptr;
  fz_display_list* list = nullptr;
  fz_rect bounds{};
  explicit Page(const std::string& name, int number = 0) {
    fz_register_document_handlers(ctx);
    fz_try(ctx) {
      doc = fz_open_document(ctx, (std::string(VX_DOCUMENTS_DIR) + "/" + name).c_str());
      fz_page* page = fz_load_page(ctx, doc, number);
      bounds = fz_bound_page(ctx, page);
      list = fz_new_display_list_from_page(ctx, page);
      fz_drop_page(ctx, page);
    }
    fz_catch(ctx) { list = nullptr; }
  }
  ~Page() {
    fz_drop_display_list(ctx, list);
    fz_drop_document(ctx, doc);
    fz_drop_context(ctx);
  }
  std::vector<fz_irect> Areas() { return FindPictureAreas(ctx, list, fz_identity, bounds); }
};

bool Covers(const std::vector<fz_irect>& areas, float x, float y) {
  return InsideAreas(areas, fz_make_rect(x, y, x + 1, y + 1));
}

TEST(PictureAreas, SampleDocuments) {
  {
    Page p("vector.pdf");
    ASSERT_NE(p.list, nullptr);
    EXPECT_TRUE(p.Areas().empty());
  }
  {
    // Page coordinates run downwards: a PDF y of 500 is 842 - 500 here.
    Page p("transparency.pdf");
    ASSERT_NE(p.list, nullptr);
    const std::vector<fz_irect> a = p.Areas();
    EXPECT_TRUE(Covers(a, 240, 842 - 500));  // where the half-opaque discs overlap
    EXPECT_TRUE(Covers(a, 420, 842 - 180));  // the soft-masked image
    EXPECT_TRUE(Covers(a, 275, 842 - 365));  // the half-opaque stroke
    EXPECT_FALSE(Covers(a, 60, 842 - 620));  // the opaque black bar
    EXPECT_FALSE(Covers(a, 60, 842 - 785));  // the title
  }
  {
    // A group, a blend mode, a soft mask and a translucent panel under opaque text.
    Page p("transparency.pdf", 1);
    ASSERT_NE(p.list, nullptr);
    const std::vector<fz_irect> a = p.Areas();
    for (const fz_point& at : {fz_point{220, 842 - 600}, fz_point{430, 842 - 600}, fz_point{300, 842 - 415},
                               fz_point{100, 842 - 220}})
      EXPECT_TRUE(Covers(a, at.x, at.y)) << at.x << "," << at.y;
    EXPECT_FALSE(Covers(a, 60, 842 - 785));
  }
  {
    // Extended axial and radial shadings go out alone under their clips.
    Page p("gradients.pdf");
    ASSERT_NE(p.list, nullptr);
    EXPECT_TRUE(p.Areas().empty());
  }
  {
    // So do a radial shading pattern and an axial shading that are not
    // extended: each paints a region a path says.
    Page p("shadepattern.pdf");
    ASSERT_NE(p.list, nullptr);
    EXPECT_TRUE(p.Areas().empty());
  }
}

// How far a shading paints: the plane, a region said as a path (its
// bounds within the box (0,0)-(200,100), and how many circles or
// polygons make it), or unknown.
TEST(PictureAreas, ShadingReach) {
  using vx::pdf::ShadingReach;
  struct Case {
    const char* what;
    int type;
    bool extendStart, extendEnd;
    float c0[3], c1[3];
    bool ownBox;
    ShadingReach reach;
    fz_rect bounds;  // of the region
    int figures;     // of the region's path
  } cases[] = {
      {"axial, extended", FZ_LINEAR, true, true, {0, 0, 0}, {100, 0, 0}, false, ShadingReach::kPlane, {}, 0},
      {"axial, open at the end", FZ_LINEAR, true, false, {0, 0, 0}, {100, 0, 0}, false, ShadingReach::kRegion,
       {0, 0, 100, 100}, 1},
      {"axial, open both ways", FZ_LINEAR, false, false, {0, 40, 0}, {0, 90, 0}, false, ShadingReach::kRegion,
       {0, 40, 200, 90}, 1},
      {"axial with a box of its own", FZ_LINEAR, true, true, {0, 0, 0}, {100, 0, 0}, true, ShadingReach::kUnknown,
       {}, 0},
      {"radial, circle in circle", FZ_RADIAL, true, true, {50, 50, 0}, {60, 50, 40}, false, ShadingReach::kPlane, {},
       0},
      {"radial, circles apart", FZ_RADIAL, true, true, {0, 0, 10}, {100, 0, 20}, false, ShadingReach::kUnknown, {}, 0},
      {"radial, not extended: a disc", FZ_RADIAL, false, false, {50, 50, 0}, {50, 50, 40}, false,
       ShadingReach::kRegion, {10, 10, 90, 90}, 1},
      {"radial, not extended: a ring", FZ_RADIAL, false, false, {50, 50, 40}, {50, 50, 10}, false,
       ShadingReach::kRegion, {10, 10, 90, 90}, 2},
      {"radial, extended inwards: the larger disc", FZ_RADIAL, false, true, {50, 50, 40}, {55, 50, 10}, false,
       ShadingReach::kRegion, {10, 10, 90, 90}, 1},
      {"radial, extended outwards: the box without the smaller disc", FZ_RADIAL, false, true, {50, 50, 10},
       {50, 50, 40}, false, ShadingReach::kRegion, {0, 0, 200, 100}, 2},
      {"mesh", FZ_MESH_TYPE4, true, true, {0, 0, 0}, {0, 0, 0}, false, ShadingReach::kUnknown, {}, 0},
  };
  fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
  ASSERT_NE(ctx, nullptr);
  const fz_rect box = fz_make_rect(0, 0, 200, 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto shade = std::make_unique<fz_shade>();
    shade->type = c.type;
    shade->bbox = c.ownBox ? fz_make_rect(0, 0, 10, 10) : fz_infinite_rect;
    shade->u.l_or_r.extend[0] = c.extendStart;
    shade->u.l_or_r.extend[1] = c.extendEnd;
    for (int i = 0; i < 3; ++i) {
      shade->u.l_or_r.coords[0][i] = c.c0[i];
      shade->u.l_or_r.coords[1][i] = c.c1[i];
    }
    fz_path* region = nullptr;
    EXPECT_EQ(vx::pdf::ShadingCover(ctx, shade.get(), fz_identity, box, &region), c.reach);
    EXPECT_EQ(vx::pdf::ShadingCover(ctx, shade.get(), fz_identity, box, nullptr), c.reach);
    ASSERT_EQ(region != nullptr, c.reach == ShadingReach::kRegion);
    if (!region) continue;
    const fz_rect b = fz_bound_path(ctx, region, nullptr, fz_identity);
    EXPECT_NEAR(b.x0, c.bounds.x0, 0.5f);
    EXPECT_NEAR(b.y0, c.bounds.y0, 0.5f);
    EXPECT_NEAR(b.x1, c.bounds.x1, 0.5f);
    EXPECT_NEAR(b.y1, c.bounds.y1, 0.5f);
    int figures = 0;
    static const fz_path_walker counter = {[](fz_context*, void* a, float, float) { ++*static_cast<int*>(a); },
                                           [](fz_context*, void*, float, float) {},
                                           [](fz_context*, void*, float, float, float, float, float, float) {},
                                           [](fz_context*, void*) {}, nullptr, nullptr, nullptr, nullptr};
    fz_walk_path(ctx, region, &counter, &figures);
    EXPECT_EQ(figures, c.figures);
    fz_drop_path(ctx, region);
  }
  fz_drop_context(ctx);
}

}  // namespace
