// Fonts readied before a page runs load the same glyphs as the library's
// own way, and leave the document as it was.
#include "font_programs.h"
#include "pdf_context.h"

#include <mupdf/pdf.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using vx::pdf::FontPrograms;
using vx::pdf::PrepareFonts;

// Read from the system's own fonts, so the tests need this file on the machine that runs them.
const char* kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A one-page document showing text in a composite font with its program
// embedded and flate-compressed, as written by the library.
std::vector<unsigned char> OneFontDocument(fz_context* ctx) {
  std::vector<unsigned char> bytes;
  pdf_document* doc = pdf_create_document(ctx);
  fz_font* font = fz_new_font_from_file(ctx, nullptr, kSans, 0, 0);
  pdf_obj* resources = pdf_new_dict(ctx, doc, 1);
  pdf_dict_putp_drop(ctx, resources, "Font/F1", pdf_add_cid_font(ctx, doc, font));
  // The length 39 counts the operators without the terminating null, so it has to follow any edit
  // of the string. The hex string holds two-byte codes: 0024002B is 0x24 and then 0x2B, the two
  // the test looks up at its end.
  fz_buffer* contents = fz_new_buffer_from_copied_data(
      ctx, reinterpret_cast<const unsigned char*>("BT /F1 24 Tf 72 700 Td <0024002B> Tj ET"), 39);
  pdf_obj* page = pdf_add_page(ctx, doc, fz_make_rect(0, 0, 612, 792), 0, resources, contents);
  pdf_insert_page(ctx, doc, -1, page);
  fz_buffer* out = fz_new_buffer(ctx, 1 << 16);
  fz_output* o = fz_new_output_with_buffer(ctx, out);
  pdf_write_options opts = pdf_default_write_options;
  opts.do_compress = 1;
  pdf_write_document(ctx, doc, o, &opts);
  // Closing finishes the output before its buffer is read, and the bytes are copied out before the
  // buffer is dropped.
  fz_close_output(ctx, o);
  bytes.assign(out->data, out->data + out->len);
  fz_drop_output(ctx, o);
  fz_drop_buffer(ctx, out);
  pdf_drop_obj(ctx, page);
  fz_drop_buffer(ctx, contents);
  pdf_drop_obj(ctx, resources);
  fz_drop_font(ctx, font);
  pdf_drop_document(ctx, doc);
  return bytes;
}

// One parsed copy of the document with its first page loaded. The stream reads straight from the
// given bytes, so these must outlive the object. Font() and Program() hand out borrowed objects
// that the caller must not drop.
struct Opened {
  fz_context* ctx;
  pdf_document* doc = nullptr;
  fz_page* page = nullptr;
  Opened(fz_context* c, const std::vector<unsigned char>& bytes) : ctx(c) {
    fz_stream* s = fz_open_memory(ctx, bytes.data(), bytes.size());
    doc = pdf_open_document_with_stream(ctx, s);
    fz_drop_stream(ctx, s);
    page = fz_load_page(ctx, &doc->super, 0);
  }
  ~Opened() {
    fz_drop_page(ctx, page);
    pdf_drop_document(ctx, doc);
  }
  pdf_obj* Font() { return pdf_dict_getp(ctx, pdf_page_resources(ctx, pdf_page_from_fz_page(ctx, page)), "Font/F1"); }
  // A composite font keeps its program one level down, in the descriptor of its only descendant
  // font.
  pdf_obj* Program() {
    pdf_obj* cid = pdf_array_get(ctx, pdf_dict_get(ctx, Font(), PDF_NAME(DescendantFonts)), 0);
    return pdf_dict_getp(ctx, cid, "FontDescriptor/FontFile2");
  }
  // The stream as stored, still compressed, so that a rewritten or re-encoded stream would show as
  // a difference.
  std::string Raw() {
    fz_buffer* b = pdf_load_raw_stream(ctx, Program());
    std::string s(reinterpret_cast<const char*>(b->data), b->len);
    fz_drop_buffer(ctx, b);
    return s;
  }
};

TEST(FontPrograms, ReadiedFontsLoadTheLibrarysGlyphsAndLeaveTheDocumentAsItWas) {
  Ctx c;
  fz_context* ctx = c.ctx;
  const std::vector<unsigned char> bytes = OneFontDocument(ctx);
  // Each case changes the written program's stream before the fonts are readied.
  struct Case {
    const char* name;
    std::function<void(Opened&)> change;
    bool inflated;  // whether the library's font still comes from inflating the stream
  } cases[] = {
      {"as written", [](Opened&) {}, true},
      {"no declared size", [](Opened& o) { pdf_dict_del(o.ctx, o.Program(), PDF_NAME(Length1)); }, true},
      {"declared size too small", [](Opened& o) { pdf_dict_put_int(o.ctx, o.Program(), PDF_NAME(Length1), 100); },
       true},
      {"filter in an array",
       [](Opened& o) {
         // The array belongs to the dictionary it is put in, so there is nothing to drop here.
         pdf_obj* a = pdf_dict_put_array(o.ctx, o.Program(), PDF_NAME(Filter), 1);
         pdf_array_push(o.ctx, a, PDF_NAME(FlateDecode));
       },
       true},
      {"damaged data",
       [](Opened& o) {
         std::string raw = o.Raw();
         // Flips bits in 64 bytes from the middle on. The start of the stream stays intact, so the
         // damage is met only part way through inflating.
         for (size_t i = raw.size() / 2; i < raw.size() / 2 + 64; ++i) raw[i] = static_cast<char>(raw[i] ^ 0x5A);
         fz_buffer* b = fz_new_buffer_from_copied_data(o.ctx, reinterpret_cast<const unsigned char*>(raw.data()),
                                                       raw.size());
         // The last argument says the data is already in its encoded form, which keeps the Filter
         // entry beside the damaged bytes.
         pdf_update_stream(o.ctx, o.doc, o.Program(), b, 1);
         fz_drop_buffer(o.ctx, b);
       },
       false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Both copies get the same change but only one is readied, so the other shows what the library
    // does by itself.
    Opened plain(ctx, bytes), readied(ctx, bytes);
    k.change(plain);
    k.change(readied);
    ASSERT_EQ(pdf_dict_get_int(ctx, readied.Program(), PDF_NAME(Length1)),
              pdf_dict_get_int(ctx, plain.Program(), PDF_NAME(Length1)));
    const std::string raw = readied.Raw();
    // Taken before the fonts are readied, with a reference of its own, so the old value lasts even
    // if the entry were replaced.
    pdf_obj* filter = pdf_keep_obj(ctx, pdf_dict_get(ctx, readied.Program(), PDF_NAME(Filter)));
    FontPrograms state;
    PrepareFonts(ctx, readied.page, &state);
    // The document reads as before.
    EXPECT_TRUE(readied.Raw() == raw) << "the stream's stored bytes changed";
    EXPECT_TRUE(pdf_objcmp(ctx, pdf_dict_get(ctx, readied.Program(), PDF_NAME(Filter)), filter) == 0);
    EXPECT_TRUE(pdf_is_stream(ctx, pdf_dict_get(ctx, readied.Font(), PDF_NAME(ToUnicode))));
    pdf_drop_obj(ctx, filter);
    // The font the page gets is the one the library makes of the stream,
    // without the Unicode map.
    pdf_font_desc* a = pdf_load_font(ctx, plain.doc, nullptr, plain.Font());
    pdf_font_desc* b = pdf_load_font(ctx, readied.doc, nullptr, readied.Font());
    // The comparisons below read through both buffers, so the case ends here if either font has
    // none.
    ASSERT_TRUE(a->font->buffer && b->font->buffer);
    EXPECT_EQ(b->font->buffer->len, a->font->buffer->len);
    // The lengths are compared again because the check above does not stop the test, and memcmp
    // must not run past the shorter buffer.
    EXPECT_TRUE(b->font->buffer->len == a->font->buffer->len &&
                std::memcmp(b->font->buffer->data, a->font->buffer->data, a->font->buffer->len) == 0);
    EXPECT_EQ(a->font->flags.ft_substitute, b->font->flags.ft_substitute);
    if (k.inflated) {
      EXPECT_FALSE(a->font->flags.ft_substitute);
      EXPECT_EQ(b->to_unicode, nullptr);
      EXPECT_NE(a->to_unicode, nullptr);
      // The set holds the very font the page load returned, so the readied font is the one in use.
      EXPECT_EQ(state.glyphsOnly.count(b->font), 1u);
    }
    // Glyph by glyph the same: the page's two characters map to the same glyphs.
    for (int cid : {0x24, 0x2B}) EXPECT_EQ(pdf_font_cid_to_gid(ctx, b, cid), pdf_font_cid_to_gid(ctx, a, cid));
    // The set's references are the caller's to drop, apart from those held by the two descriptors
    // below.
    for (fz_font* f : state.glyphsOnly) fz_drop_font(ctx, f);
    pdf_drop_font(ctx, a);
    pdf_drop_font(ctx, b);
  }
}

}  // namespace
