#include "font_programs.h"

#include <libdeflate.h>
#include <mupdf/pdf.h>

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace vx::pdf {

namespace {

// Font programs past this size, inflated, are left to the library.
constexpr size_t kMaxProgram = size_t(64) << 20;
// Resources nested deeper than this are not looked into.
constexpr int kMaxDepth = 8;

// The one filter of a stream stored with flate compression alone and no
// predictor; false for anything else.
bool FlateOnly(fz_context* ctx, pdf_obj* stream) {
  pdf_obj* filter = pdf_dict_get(ctx, stream, PDF_NAME(Filter));
  pdf_obj* parms = pdf_dict_get(ctx, stream, PDF_NAME(DecodeParms));
  if (pdf_is_array(ctx, filter)) {
    if (pdf_array_len(ctx, filter) != 1) return false;
    filter = pdf_array_get(ctx, filter, 0);
    if (pdf_is_array(ctx, parms)) parms = pdf_array_get(ctx, parms, 0);
  }
  if (!pdf_name_eq(ctx, filter, PDF_NAME(FlateDecode))) return false;
  return !pdf_is_dict(ctx, parms) || pdf_dict_get_int(ctx, parms, PDF_NAME(Predictor)) <= 1;
}

// The program's size as its stream says it (its three parts for a Type 1
// program), or 0 when the stream does not say or says nonsense.
size_t DeclaredSize(fz_context* ctx, pdf_obj* stream) {
  int64_t n = 0;
  for (pdf_obj* key : {PDF_NAME(Length1), PDF_NAME(Length2), PDF_NAME(Length3)}) {
    const int64_t part = pdf_dict_get_int(ctx, stream, key);
    if (part < 0) return 0;
    n += part;
  }
  return n > 0 && static_cast<size_t>(n) <= kMaxProgram ? static_cast<size_t>(n) : 0;
}

// A font program stored inflated for as long as the font takes to load:
// what the stream held before, put back after.
struct Inflated {
  pdf_obj* stream = nullptr;
  fz_buffer* raw = nullptr;
  pdf_obj* filter = nullptr;
  pdf_obj* parms = nullptr;
};

// Replaces the stream's flate data by the program it holds, inflated in one
// call.  Nothing changes when the data does not inflate whole (false): the
// library then reads it (and reports what is wrong with it) as before.
bool InflateProgram(fz_context* ctx, pdf_document* doc, pdf_obj* ref, Inflated* was) {
  if (!FlateOnly(ctx, ref)) return false;
  fz_buffer* raw = nullptr;
  unsigned char* out = nullptr;
  fz_buffer* program = nullptr;
  bool done = false;
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  if (!d) return false;
  fz_var(raw);
  fz_var(out);
  fz_var(program);
  fz_var(done);
  fz_try(ctx) {
    raw = pdf_load_raw_stream(ctx, ref);
    const size_t declared = DeclaredSize(ctx, ref);
    for (size_t cap = declared ? declared : std::max<size_t>(raw->len * 4, 64 << 10); cap <= kMaxProgram;
         cap *= 2) {
      out = static_cast<unsigned char*>(fz_malloc(ctx, cap));
      size_t got = 0;
      const libdeflate_result r = libdeflate_zlib_decompress(d, raw->data, raw->len, out, cap, &got);
      if (r == LIBDEFLATE_SUCCESS) {
        program = fz_new_buffer_from_data(ctx, out, got);
        out = nullptr;
        was->filter = pdf_keep_obj(ctx, pdf_dict_get(ctx, ref, PDF_NAME(Filter)));
        was->parms = pdf_keep_obj(ctx, pdf_dict_get(ctx, ref, PDF_NAME(DecodeParms)));
        pdf_update_stream(ctx, doc, ref, program, 0);
        was->stream = ref;
        was->raw = fz_keep_buffer(ctx, raw);
        done = true;
        break;
      }
      fz_free(ctx, out);
      out = nullptr;
      if (r != LIBDEFLATE_INSUFFICIENT_SPACE) break;
    }
  }
  fz_always(ctx) {
    libdeflate_free_decompressor(d);
    fz_free(ctx, out);
    fz_drop_buffer(ctx, program);
    fz_drop_buffer(ctx, raw);
  }
  fz_catch(ctx) {}  // left as it was
  return done;
}

// Puts the stream's flate data back once the font is loaded: the inflated
// program lives on in the font alone, and a font the library drops from
// its store and loads again reads the stream as it was.
void RestoreProgram(fz_context* ctx, pdf_document* doc, Inflated* was) {
  fz_try(ctx) {
    pdf_update_stream(ctx, doc, was->stream, was->raw, 1);
    if (was->filter) pdf_dict_put(ctx, was->stream, PDF_NAME(Filter), was->filter);
    if (was->parms) pdf_dict_put(ctx, was->stream, PDF_NAME(DecodeParms), was->parms);
  }
  fz_always(ctx) {
    fz_drop_buffer(ctx, was->raw);
    pdf_drop_obj(ctx, was->filter);
    pdf_drop_obj(ctx, was->parms);
  }
  fz_catch(ctx) {}
}

// The embedded program of a font descriptor, or null.
pdf_obj* ProgramOf(fz_context* ctx, pdf_obj* descriptor) {
  for (pdf_obj* key : {PDF_NAME(FontFile), PDF_NAME(FontFile2), PDF_NAME(FontFile3)}) {
    pdf_obj* file = pdf_dict_get(ctx, descriptor, key);
    if (pdf_is_stream(ctx, file)) return file;
  }
  return nullptr;
}

// Whether loading the font without its Unicode map saves the mapping of
// every code through it and loses nothing a print draws: a composite font
// with an identity encoding, an embedded program and no character
// collection of which the library holds a map of its own.
bool UnicodeMapIsOnlyCost(fz_context* ctx, pdf_obj* font, pdf_obj* descendant, pdf_obj* program) {
  if (!program || !pdf_is_stream(ctx, pdf_dict_get(ctx, font, PDF_NAME(ToUnicode)))) return false;
  pdf_obj* encoding = pdf_dict_get(ctx, font, PDF_NAME(Encoding));
  if (!pdf_name_eq(ctx, encoding, PDF_NAME(Identity_H)) && !pdf_name_eq(ctx, encoding, PDF_NAME(Identity_V)))
    return false;
  pdf_obj* info = pdf_dict_get(ctx, descendant, PDF_NAME(CIDSystemInfo));
  if (pdf_is_array(ctx, info)) info = pdf_array_get(ctx, info, 0);
  return std::string_view(pdf_dict_get_text_string(ctx, info, PDF_NAME(Ordering))) == "Identity";
}

// Loads the font now, without its Unicode map when `glyphsOnly`, and keeps
// it in the library's store for the page; the map is put back at once.  A
// font loaded without its map whose embedded program the library could
// not use (it then substitutes another, whose glyphs it finds through the
// map) is dropped, to be loaded again the ordinary way.
void LoadFont(fz_context* ctx, pdf_document* doc, pdf_obj* resources, pdf_obj* font, bool glyphsOnly,
              FontPrograms* state) {
  pdf_obj* map = glyphsOnly ? pdf_keep_obj(ctx, pdf_dict_get(ctx, font, PDF_NAME(ToUnicode))) : nullptr;
  pdf_font_desc* desc = nullptr;
  fz_var(desc);
  fz_try(ctx) {
    if (map) pdf_dict_del(ctx, font, PDF_NAME(ToUnicode));
    desc = pdf_load_font(ctx, doc, resources, font);
    if (map) {
      pdf_dict_put(ctx, font, PDF_NAME(ToUnicode), map);
      if (desc->font->flags.ft_substitute)
        pdf_remove_item(ctx, desc->storable.drop, font);
      else if (state->glyphsOnly.insert(desc->font).second)
        fz_keep_font(ctx, desc->font);
    }
  }
  fz_always(ctx) {
    pdf_drop_font(ctx, desc);
  }
  fz_catch(ctx) {
    // The library loads it when the page uses it, with the map in place.
    fz_try(ctx) {
      if (map && !pdf_dict_get(ctx, font, PDF_NAME(ToUnicode))) pdf_dict_put(ctx, font, PDF_NAME(ToUnicode), map);
    }
    fz_catch(ctx) {}
  }
  pdf_drop_obj(ctx, map);
}

void PrepareFont(fz_context* ctx, pdf_document* doc, pdf_obj* resources, pdf_obj* font, FontPrograms* state) {
  const int num = pdf_to_num(ctx, font);
  // Only an indirect font is kept by the library once loaded.
  if (num <= 0 || !state->seen.insert(num).second) return;
  pdf_obj* descendant = font;
  if (pdf_name_eq(ctx, pdf_dict_get(ctx, font, PDF_NAME(Subtype)), PDF_NAME(Type0)))
    descendant = pdf_array_get(ctx, pdf_dict_get(ctx, font, PDF_NAME(DescendantFonts)), 0);
  pdf_obj* program = ProgramOf(ctx, pdf_dict_get(ctx, descendant, PDF_NAME(FontDescriptor)));
  Inflated was;
  const int file = pdf_to_num(ctx, program);
  const bool inflated = program && file > 0 && state->seen.insert(file).second &&
                        InflateProgram(ctx, doc, program, &was);
  const bool glyphsOnly = descendant != font && UnicodeMapIsOnlyCost(ctx, font, descendant, program);
  if (inflated || glyphsOnly) LoadFont(ctx, doc, resources, font, glyphsOnly, state);
  if (inflated) RestoreProgram(ctx, doc, &was);
}

void PrepareResources(fz_context* ctx, pdf_document* doc, pdf_obj* resources, FontPrograms* state, int depth) {
  if (!pdf_is_dict(ctx, resources) || depth > kMaxDepth) return;
  pdf_obj* fonts = pdf_dict_get(ctx, resources, PDF_NAME(Font));
  for (int i = 0, n = pdf_dict_len(ctx, fonts); i < n; ++i) {
    pdf_obj* font = pdf_dict_get_val(ctx, fonts, i);
    if (pdf_is_dict(ctx, font)) PrepareFont(ctx, doc, resources, font, state);
  }
  pdf_obj* forms = pdf_dict_get(ctx, resources, PDF_NAME(XObject));
  for (int i = 0, n = pdf_dict_len(ctx, forms); i < n; ++i) {
    pdf_obj* form = pdf_dict_get_val(ctx, forms, i);
    if (!pdf_name_eq(ctx, pdf_dict_get(ctx, form, PDF_NAME(Subtype)), PDF_NAME(Form))) continue;
    const int num = pdf_to_num(ctx, form);
    if (num > 0 && !state->seen.insert(num).second) continue;
    PrepareResources(ctx, doc, pdf_dict_get(ctx, form, PDF_NAME(Resources)), state, depth + 1);
  }
}

}  // namespace

void PrepareFonts(fz_context* ctx, fz_page* page, FontPrograms* state) {
  pdf_page* p = pdf_page_from_fz_page(ctx, page);
  if (!p) return;
  pdf_document* doc = p->doc;
  // An encrypted document's streams are read through its decryption, which
  // a stream's raw bytes have not been.
  if (!doc || doc->crypt) return;
  fz_try(ctx) PrepareResources(ctx, doc, pdf_page_resources(ctx, p), state, 0);
  fz_catch(ctx) {}  // what was not readied is loaded by the library as before
}

}  // namespace vx::pdf
