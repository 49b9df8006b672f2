/*
 * Stands between the PDF interpreter and the device that really draws, forwarding calls while
 * metering them. Each drawing hook works out the size of its call, passes it through Charge and
 * reaches the target only if Charge agrees. The running total and the two stop flags live in the
 * BoundedDevice itself, so the hooks need no captures. Once either flag is set it stays set for
 * the life of the device, which is why a new page needs a new device to start again from zero.
 */
#include "bounded_device.h"

namespace vx::pdf {
namespace {

// The cast holds because super is the first member of BoundedDevice, so both share one address;
// keep it first.
BoundedDevice* Bd(fz_device* d) { return reinterpret_cast<BoundedDevice*>(d); }

// Adds `units` to the page's work; false (and the interpreter told to stop)
// once the page is over its bound or printing was cancelled.
bool Charge(BoundedDevice* b, uint64_t units) {
  // The interpreter looks at the cookie only between its own steps, so more calls can arrive after
  // the stop; this turns them away without counting them.
  if (b->overBound || b->cancelled) return false;
  // Relaxed order is enough because the flag guards no other data; a null cancel means printing
  // cannot be cancelled from outside. Cancelling is tested before the sum, so a cancelled page is
  // not also reported as over its bound.
  if (b->cancel && b->cancel->load(std::memory_order_relaxed))
    b->cancelled = true;
  else if ((b->used += kCallUnits + units) > b->bound)
    b->overBound = true;
  else
    return true;
  // Reached only by the call that first sets one of the flags.
  if (b->cookie) b->cookie->abort = 1;
  return false;
}

// Counts a move, a line or a close as one unit and a curve as three, for its three points. The
// null entries make the library break the other segment kinds down into these four: a rectangle
// arrives as one move, three lines and a close, so filling it costs 5 + 16 = 21 units.
uint64_t PathUnits(fz_context* ctx, const fz_path* path) {
  static const fz_path_walker counter = {
      [](fz_context*, void* n, float, float) { ++*static_cast<uint64_t*>(n); },
      [](fz_context*, void* n, float, float) { ++*static_cast<uint64_t*>(n); },
      [](fz_context*, void* n, float, float, float, float, float, float) { *static_cast<uint64_t*>(n) += 3; },
      [](fz_context*, void* n) { ++*static_cast<uint64_t*>(n); },
      nullptr, nullptr, nullptr, nullptr};
  uint64_t n = 0;
  if (path) fz_walk_path(ctx, path, &counter, &n);
  return n;
}

// Adds up the items of every span in the text's linked list; a null text counts as zero.
uint64_t TextUnits(const fz_text* text) {
  uint64_t n = 0;
  for (const fz_text_span* s = text ? text->head : nullptr; s; s = s->next) n += static_cast<uint64_t>(s->len);
  return n;
}

// Uses the image's own pixel size, not the size it is drawn at. Widening before the product keeps
// a large image from overflowing int. The division rounds down: 2480 x 3508 pixels give 2123
// units, and an image under 4096 pixels costs just the call.
uint64_t ImageUnits(const fz_image* image) {
  return image ? static_cast<uint64_t>(image->w) * static_cast<uint64_t>(image->h) / 4096 : 0;
}

// A shading gets a flat price, since its cost is not measured here.
constexpr uint64_t kShadeUnits = 256;

// A stopped page can leave clips, masks or groups open in the target, because the calls that end
// them were refused too; the target is then not closed through this device.
void Close(fz_context* ctx, fz_device* d) {
  BoundedDevice* b = Bd(d);
  if (!b->overBound && !b->cancelled) fz_close_device(ctx, b->target);
}

}  // namespace

// The caller owns the result. The target, cookie and cancel flag are kept as bare pointers, so
// they must outlive the device; dropping it does not drop the target.
BoundedDevice* NewBoundedDevice(fz_context* ctx, fz_device* target, fz_cookie* cookie,
                                const std::atomic<bool>* cancel, uint64_t bound) {
  // Asks for room for the whole BoundedDevice; the library clears the memory, so hooks not set
  // below stay null.
  auto* b = reinterpret_cast<BoundedDevice*>(fz_new_device_of_size(ctx, sizeof(BoundedDevice)));
  b->target = target;
  b->cookie = cookie;
  b->cancel = cancel;
  b->used = 0;
  b->bound = bound;
  b->overBound = false;
  b->cancelled = false;
  fz_device& s = b->super;
  const fz_device& t = *target;
  // The interpreter asks the device it draws on what it can do: answer as
  // the target would.
  s.hints = t.hints;
  // Copied once, so a later change to the target's values does not show here.
  s.flags = t.flags;
  s.d1_rect = t.d1_rect;
  s.close_device = Close;
  // A hook is installed only where the target has one. The library skips a null hook, so calls the
  // target would ignore are neither forwarded nor charged.
  if (t.fill_path)
    s.fill_path = [](fz_context* ctx, fz_device* d, const fz_path* p, int eo, fz_matrix m, fz_colorspace* cs,
                     const float* c, float a, fz_color_params cp) {
      if (Charge(Bd(d), PathUnits(ctx, p))) fz_fill_path(ctx, Bd(d)->target, p, eo, m, cs, c, a, cp);
    };
  if (t.stroke_path)
    s.stroke_path = [](fz_context* ctx, fz_device* d, const fz_path* p, const fz_stroke_state* st, fz_matrix m,
                       fz_colorspace* cs, const float* c, float a, fz_color_params cp) {
      if (Charge(Bd(d), PathUnits(ctx, p))) fz_stroke_path(ctx, Bd(d)->target, p, st, m, cs, c, a, cp);
    };
  if (t.clip_path)
    s.clip_path = [](fz_context* ctx, fz_device* d, const fz_path* p, int eo, fz_matrix m, fz_rect sc) {
      if (Charge(Bd(d), PathUnits(ctx, p))) fz_clip_path(ctx, Bd(d)->target, p, eo, m, sc);
    };
  if (t.clip_stroke_path)
    s.clip_stroke_path = [](fz_context* ctx, fz_device* d, const fz_path* p, const fz_stroke_state* st, fz_matrix m,
                            fz_rect sc) {
      if (Charge(Bd(d), PathUnits(ctx, p))) fz_clip_stroke_path(ctx, Bd(d)->target, p, st, m, sc);
    };
  if (t.fill_text)
    s.fill_text = [](fz_context* ctx, fz_device* d, const fz_text* x, fz_matrix m, fz_colorspace* cs, const float* c,
                     float a, fz_color_params cp) {
      if (Charge(Bd(d), TextUnits(x))) fz_fill_text(ctx, Bd(d)->target, x, m, cs, c, a, cp);
    };
  if (t.stroke_text)
    s.stroke_text = [](fz_context* ctx, fz_device* d, const fz_text* x, const fz_stroke_state* st, fz_matrix m,
                       fz_colorspace* cs, const float* c, float a, fz_color_params cp) {
      if (Charge(Bd(d), TextUnits(x))) fz_stroke_text(ctx, Bd(d)->target, x, st, m, cs, c, a, cp);
    };
  if (t.clip_text)
    s.clip_text = [](fz_context* ctx, fz_device* d, const fz_text* x, fz_matrix m, fz_rect sc) {
      if (Charge(Bd(d), TextUnits(x))) fz_clip_text(ctx, Bd(d)->target, x, m, sc);
    };
  if (t.clip_stroke_text)
    s.clip_stroke_text = [](fz_context* ctx, fz_device* d, const fz_text* x, const fz_stroke_state* st, fz_matrix m,
                            fz_rect sc) {
      if (Charge(Bd(d), TextUnits(x))) fz_clip_stroke_text(ctx, Bd(d)->target, x, st, m, sc);
    };
  if (t.ignore_text)
    s.ignore_text = [](fz_context* ctx, fz_device* d, const fz_text* x, fz_matrix m) {
      if (Charge(Bd(d), TextUnits(x))) fz_ignore_text(ctx, Bd(d)->target, x, m);
    };
  if (t.fill_shade)
    s.fill_shade = [](fz_context* ctx, fz_device* d, fz_shade* sh, fz_matrix m, float a, fz_color_params cp) {
      if (Charge(Bd(d), kShadeUnits)) fz_fill_shade(ctx, Bd(d)->target, sh, m, a, cp);
    };
  if (t.fill_image)
    s.fill_image = [](fz_context* ctx, fz_device* d, fz_image* im, fz_matrix m, float a, fz_color_params cp) {
      if (Charge(Bd(d), ImageUnits(im))) fz_fill_image(ctx, Bd(d)->target, im, m, a, cp);
    };
  if (t.fill_image_mask)
    s.fill_image_mask = [](fz_context* ctx, fz_device* d, fz_image* im, fz_matrix m, fz_colorspace* cs,
                           const float* c, float a, fz_color_params cp) {
      if (Charge(Bd(d), ImageUnits(im))) fz_fill_image_mask(ctx, Bd(d)->target, im, m, cs, c, a, cp);
    };
  if (t.clip_image_mask)
    s.clip_image_mask = [](fz_context* ctx, fz_device* d, fz_image* im, fz_matrix m, fz_rect sc) {
      if (Charge(Bd(d), ImageUnits(im))) fz_clip_image_mask(ctx, Bd(d)->target, im, m, sc);
    };
  // Costs the bare 16 units. As the stop flags never clear, a pop whose clip was refused is
  // refused as well and cannot upset the target's clip stack.
  if (t.pop_clip)
    s.pop_clip = [](fz_context* ctx, fz_device* d) {
      if (Charge(Bd(d), 0)) fz_pop_clip(ctx, Bd(d)->target);
    };
  if (t.begin_mask)
    s.begin_mask = [](fz_context* ctx, fz_device* d, fz_rect r, int lum, fz_colorspace* cs, const float* bc,
                      fz_color_params cp) {
      if (Charge(Bd(d), 0)) fz_begin_mask(ctx, Bd(d)->target, r, lum, cs, bc, cp);
    };
  if (t.end_mask)
    s.end_mask = [](fz_context* ctx, fz_device* d) {
      if (Charge(Bd(d), 0)) fz_end_mask(ctx, Bd(d)->target);
    };
  if (t.begin_group)
    s.begin_group = [](fz_context* ctx, fz_device* d, fz_rect r, fz_colorspace* cs, int iso, int ko, int bm,
                       float a) {
      if (Charge(Bd(d), 0)) fz_begin_group(ctx, Bd(d)->target, r, cs, iso, ko, bm, a);
    };
  if (t.end_group)
    s.end_group = [](fz_context* ctx, fz_device* d) {
      if (Charge(Bd(d), 0)) fz_end_group(ctx, Bd(d)->target);
    };
  if (t.begin_tile)
    s.begin_tile = [](fz_context* ctx, fz_device* d, fz_rect r, fz_rect v, float xs, float ys, fz_matrix m,
                      int id) {
      // A nonzero answer tells the interpreter that the tile's content need not be drawn, so 1
      // ends a refused pattern early. Otherwise the target's own answer goes back, and content it
      // asks for is charged call by call.
      return Charge(Bd(d), 0) ? fz_begin_tile_id(ctx, Bd(d)->target, r, v, xs, ys, m, id) : 1;
    };
  if (t.end_tile)
    s.end_tile = [](fz_context* ctx, fz_device* d) {
      if (Charge(Bd(d), 0)) fz_end_tile(ctx, Bd(d)->target);
    };
  // From here on calls are forwarded without a charge: they set state or mark layers and draw
  // nothing themselves.
  if (t.render_flags)
    s.render_flags = [](fz_context* ctx, fz_device* d, int set, int clear) {
      fz_render_flags(ctx, Bd(d)->target, set, clear);
    };
  if (t.set_default_colorspaces)
    s.set_default_colorspaces = [](fz_context* ctx, fz_device* d, fz_default_colorspaces* dcs) {
      fz_set_default_colorspaces(ctx, Bd(d)->target, dcs);
    };
  if (t.begin_layer)
    s.begin_layer = [](fz_context* ctx, fz_device* d, const char* name) {
      fz_begin_layer(ctx, Bd(d)->target, name);
    };
  if (t.end_layer) s.end_layer = [](fz_context* ctx, fz_device* d) { fz_end_layer(ctx, Bd(d)->target); };
  return b;
}

}  // namespace vx::pdf
