// Makes the sample PDF documents the printing tests use, with the PDF
// library's own writer: text in Latin, Greek and CJK (fonts from the
// system's DejaVu and Droid font packages, embedded), vector art, transparency,
// images, gradients, text and an image under clips, full-page shadings,
// pages of large headings, a 20-page mixed document, line ends and joins,
// miter limits, clips (text outlines, saw-tooths at three sizes), two broken
// files, and pages as people print them: text in four fonts, three pages of
// large titles, a photograph over the page, text outlines clipping a
// photograph, and a page filled by a radial shading pattern under a clipped
// axial shading.
//
//   vx_mkdocs OUTPUT_FOLDER
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kSerif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
const char* kSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const char* kCjk = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
const char* kCffSansBold = "base14:Helvetica-Bold";
const char* kCffSerif = "base14:Times-Roman";

struct Doc {
  fz_context* ctx;
  pdf_document* doc;
  struct Font {
    fz_font* font;
    pdf_obj* ref;
    std::string name;
  };
  std::vector<Font> fonts;
  std::vector<std::pair<std::string, pdf_obj*>> xobjects, shadings, states, patterns;

  explicit Doc(fz_context* c) : ctx(c), doc(pdf_create_document(c)) {}
  ~Doc() {
    for (auto* list : {&xobjects, &shadings, &states, &patterns})
      for (auto& [name, ref] : *list) pdf_drop_obj(ctx, ref);
    for (auto& f : fonts) {
      pdf_drop_obj(ctx, f.ref);
      fz_drop_font(ctx, f.font);
    }
    pdf_drop_document(ctx, doc);
  }

  // A font embedded whole as a CID font; answers its resource name.  A
  // path names a font file; "base14:NAME" one of the PDF library's own
  // standard fonts (compact font format outlines).
  std::string AddFont(const char* path) {
    for (auto& f : fonts)
      if (f.name == path) return "F" + std::to_string(&f - fonts.data());
    const std::string p = path;
    fz_font* font = p.rfind("base14:", 0) == 0 ? fz_new_base14_font(ctx, p.c_str() + 7)
                                                : fz_new_font_from_file(ctx, nullptr, path, 0, 0);
    fonts.push_back(Font{font, pdf_add_cid_font(ctx, doc, font), path});
    return "F" + std::to_string(fonts.size() - 1);
  }
  // Text as the font's glyph ids for a show-text operator.
  std::string Hex(const std::string& res, const std::string& utf8) {
    fz_font* font = fonts[std::stoul(res.substr(1))].font;
    std::string out = "<";
    for (size_t i = 0; i < utf8.size();) {
      int c = 0;
      i += fz_chartorune(&c, utf8.c_str() + i);
      char buf[8];
      std::snprintf(buf, sizeof buf, "%04X", fz_encode_character(ctx, font, c));
      out += buf;
    }
    return out + ">";
  }
  std::string Text(const char* fontPath, double size, double x, double y, const std::string& utf8) {
    std::string f = AddFont(fontPath);
    char head[96];
    std::snprintf(head, sizeof head, "BT /%s %.2f Tf %.2f %.2f Td ", f.c_str(), size, x, y);
    return head + Hex(f, utf8) + " Tj ET\n";
  }
  std::string AddImage(fz_pixmap* pix, fz_pixmap* mask = nullptr) {
    fz_image* m = mask ? fz_new_image_from_pixmap(ctx, mask, nullptr) : nullptr;
    fz_image* img = fz_new_image_from_pixmap(ctx, pix, m);
    pdf_obj* ref = pdf_add_image(ctx, doc, img);
    fz_drop_image(ctx, img);
    fz_drop_image(ctx, m);
    std::string name = "Im" + std::to_string(xobjects.size());
    xobjects.push_back({name, ref});
    return name;
  }
  std::string AddRaw(std::vector<std::pair<std::string, pdf_obj*>>& list, const char* prefix, pdf_obj* obj) {
    std::string name = prefix + std::to_string(list.size());
    list.push_back({name, pdf_add_object(ctx, doc, obj)});
    pdf_drop_obj(ctx, obj);
    return name;
  }
  std::string AlphaState(double fill, double stroke) {
    pdf_obj* gs = pdf_new_dict(ctx, doc, 2);
    pdf_dict_puts_drop(ctx, gs, "ca", pdf_new_real(ctx, static_cast<float>(fill)));
    pdf_dict_puts_drop(ctx, gs, "CA", pdf_new_real(ctx, static_cast<float>(stroke)));
    return AddRaw(states, "GS", gs);
  }
  // A graphics state with a blend mode, or a luminosity soft mask made of
  // the form XObject named `mask`.
  std::string BlendState(const char* mode) {
    pdf_obj* gs = pdf_new_dict(ctx, doc, 1);
    pdf_dict_puts_drop(ctx, gs, "BM", pdf_new_name(ctx, mode));
    return AddRaw(states, "GS", gs);
  }
  std::string MaskState(const std::string& mask) {
    pdf_obj* sm = pdf_new_dict(ctx, doc, 3);
    pdf_dict_puts_drop(ctx, sm, "Type", pdf_new_name(ctx, "Mask"));
    pdf_dict_puts_drop(ctx, sm, "S", pdf_new_name(ctx, "Luminosity"));
    for (auto& [name, ref] : xobjects)
      if (name == mask) pdf_dict_puts(ctx, sm, "G", ref);
    pdf_obj* gs = pdf_new_dict(ctx, doc, 1);
    pdf_dict_puts_drop(ctx, gs, "SMask", sm);
    return AddRaw(states, "GS", gs);
  }
  // A form XObject over `bbox` drawing `content`, a transparency group when
  // `group`; it may use the shadings made so far.
  std::string Form(const std::string& content, fz_rect bbox, bool group) {
    pdf_obj* dict = pdf_new_dict(ctx, doc, 5);
    pdf_dict_puts_drop(ctx, dict, "Type", pdf_new_name(ctx, "XObject"));
    pdf_dict_puts_drop(ctx, dict, "Subtype", pdf_new_name(ctx, "Form"));
    pdf_dict_puts_drop(ctx, dict, "BBox", pdf_new_rect(ctx, doc, bbox));
    if (group) {
      pdf_obj* g = pdf_new_dict(ctx, doc, 2);
      pdf_dict_puts_drop(ctx, g, "S", pdf_new_name(ctx, "Transparency"));
      pdf_dict_puts_drop(ctx, g, "CS", pdf_new_name(ctx, "DeviceRGB"));
      pdf_dict_puts_drop(ctx, dict, "Group", g);
    }
    pdf_obj* res = pdf_new_dict(ctx, doc, 1);
    pdf_obj* sh = pdf_new_dict(ctx, doc, static_cast<int>(shadings.size()));
    for (auto& [name, ref] : shadings) pdf_dict_puts(ctx, sh, name.c_str(), ref);
    pdf_dict_puts_drop(ctx, res, "Shading", sh);
    pdf_dict_puts_drop(ctx, dict, "Resources", res);
    fz_buffer* buf = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(content.data()),
                                                    content.size());
    pdf_obj* ref = pdf_add_stream(ctx, doc, buf, dict, 0);
    fz_drop_buffer(ctx, buf);
    pdf_drop_obj(ctx, dict);
    std::string name = "Fm" + std::to_string(xobjects.size());
    xobjects.push_back({name, ref});
    return name;
  }
  // An axial (type 2) or radial (type 3) shading between two RGB colours,
  // extended past both ends unless `extend` is false.
  std::string Shading(int type, std::vector<float> coords, const float c0[3], const float c1[3], bool extend = true) {
    pdf_obj* fn = pdf_new_dict(ctx, doc, 5);
    pdf_dict_puts_drop(ctx, fn, "FunctionType", pdf_new_int(ctx, 2));
    pdf_dict_puts_drop(ctx, fn, "Domain", pdf_new_array(ctx, doc, 2));
    pdf_obj* d = pdf_dict_gets(ctx, fn, "Domain");
    pdf_array_push_real(ctx, d, 0);
    pdf_array_push_real(ctx, d, 1);
    pdf_obj* a0 = pdf_new_array(ctx, doc, 3);
    pdf_obj* a1 = pdf_new_array(ctx, doc, 3);
    for (int i = 0; i < 3; ++i) {
      pdf_array_push_real(ctx, a0, c0[i]);
      pdf_array_push_real(ctx, a1, c1[i]);
    }
    pdf_dict_puts_drop(ctx, fn, "C0", a0);
    pdf_dict_puts_drop(ctx, fn, "C1", a1);
    pdf_dict_puts_drop(ctx, fn, "N", pdf_new_real(ctx, 1));
    pdf_obj* sh = pdf_new_dict(ctx, doc, 5);
    pdf_dict_puts_drop(ctx, sh, "ShadingType", pdf_new_int(ctx, type));
    pdf_dict_puts_drop(ctx, sh, "ColorSpace", pdf_new_name(ctx, "DeviceRGB"));
    pdf_obj* co = pdf_new_array(ctx, doc, static_cast<int>(coords.size()));
    for (float v : coords) pdf_array_push_real(ctx, co, v);
    pdf_dict_puts_drop(ctx, sh, "Coords", co);
    pdf_dict_puts_drop(ctx, sh, "Function", fn);
    if (extend) {
      pdf_obj* ext = pdf_new_array(ctx, doc, 2);
      pdf_array_push_bool(ctx, ext, 1);
      pdf_array_push_bool(ctx, ext, 1);
      pdf_dict_puts_drop(ctx, sh, "Extend", ext);
    }
    return AddRaw(shadings, "Sh", sh);
  }
  // A shading pattern (a fill colour) of the shading named `shading`.
  std::string ShadingPattern(const std::string& shading) {
    pdf_obj* pat = pdf_new_dict(ctx, doc, 3);
    pdf_dict_puts_drop(ctx, pat, "Type", pdf_new_name(ctx, "Pattern"));
    pdf_dict_puts_drop(ctx, pat, "PatternType", pdf_new_int(ctx, 2));
    for (auto& [name, ref] : shadings)
      if (name == shading) pdf_dict_puts(ctx, pat, "Shading", ref);
    return AddRaw(patterns, "P", pat);
  }
  // Adds a page with `content`; the resources name everything made so far.
  void Page(const std::string& content, double w = 595, double h = 842) {
    pdf_obj* res = pdf_new_dict(ctx, doc, 4);
    auto group = [&](const char* key, const std::vector<std::pair<std::string, pdf_obj*>>& list) {
      if (list.empty()) return;
      pdf_obj* d = pdf_new_dict(ctx, doc, static_cast<int>(list.size()));
      for (auto& [name, ref] : list) pdf_dict_puts(ctx, d, name.c_str(), ref);
      pdf_dict_puts_drop(ctx, res, key, d);
    };
    std::vector<std::pair<std::string, pdf_obj*>> fl;
    for (size_t i = 0; i < fonts.size(); ++i) fl.push_back({"F" + std::to_string(i), fonts[i].ref});
    group("Font", fl);
    group("XObject", xobjects);
    group("Shading", shadings);
    group("ExtGState", states);
    group("Pattern", patterns);
    fz_buffer* buf = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(content.data()),
                                                    content.size());
    pdf_obj* page = pdf_add_page(ctx, doc, fz_make_rect(0, 0, static_cast<float>(w), static_cast<float>(h)), 0, res, buf);
    pdf_insert_page(ctx, doc, -1, page);
    pdf_drop_obj(ctx, page);
    pdf_drop_obj(ctx, res);
    fz_drop_buffer(ctx, buf);
  }
  void Save(const std::string& path) {
    pdf_write_options opts = pdf_default_write_options;
    opts.do_compress = 1;
    opts.do_compress_fonts = 1;
    opts.do_garbage = 1;
    pdf_save_document(ctx, doc, path.c_str(), &opts);
  }
};

// A synthetic photograph: sky, sun, hills and grain.
fz_pixmap* Photo(fz_context* ctx, int w, int h) {
  fz_pixmap* p = fz_new_pixmap(ctx, fz_device_rgb(ctx), w, h, nullptr, 0);
  unsigned seed = 12345;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double fx = double(x) / w, fy = double(y) / h;
      double r = 90 + 120 * fy, g = 150 + 80 * fy, b = 250 - 40 * fy;
      double dsun = std::hypot(fx - 0.75, fy - 0.25);
      if (dsun < 0.08) r = 255, g = 230, b = 120;
      double hill = 0.65 + 0.08 * std::sin(fx * 9) + 0.04 * std::sin(fx * 23);
      if (fy > hill) r = 40 + 60 * fy, g = 110 + 50 * std::sin(fx * 40), b = 40;
      seed = seed * 1103515245 + 12345;
      double n = static_cast<int>((seed >> 16) & 31) - 16;
      unsigned char* s = p->samples + y * p->stride + 3 * x;
      s[0] = static_cast<unsigned char>(std::clamp(r + n, 0.0, 255.0));
      s[1] = static_cast<unsigned char>(std::clamp(g + n, 0.0, 255.0));
      s[2] = static_cast<unsigned char>(std::clamp(b + n, 0.0, 255.0));
    }
  return p;
}

// Line art: a grey grid with diagonal strokes.
fz_pixmap* LineArt(fz_context* ctx, int w, int h) {
  fz_pixmap* p = fz_new_pixmap(ctx, fz_device_gray(ctx), w, h, nullptr, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p->samples[y * p->stride + x] = (x % 16 == 0 || y % 16 == 0 || (x + y) % 37 == 0) ? 0 : 255;
  return p;
}

std::string Rect(double x, double y, double w, double h, const char* rgb, const char* op = "f") {
  char b[128];
  std::snprintf(b, sizeof b, "%s rg %.1f %.1f %.1f %.1f re %s\n", rgb, x, y, w, h, op);
  return b;
}

std::string Circle(double cx, double cy, double r) {
  const double k = 0.5523 * r;
  char b[400];
  std::snprintf(b, sizeof b,
                "%.2f %.2f m %.2f %.2f %.2f %.2f %.2f %.2f c %.2f %.2f %.2f %.2f %.2f %.2f c "
                "%.2f %.2f %.2f %.2f %.2f %.2f c %.2f %.2f %.2f %.2f %.2f %.2f c h\n",
                cx + r, cy, cx + r, cy + k, cx + k, cy + r, cx, cy + r, cx - k, cy + r, cx - r, cy + k, cx - r, cy,
                cx - r, cy - k, cx - k, cy - r, cx, cy - r, cx + k, cy - r, cx + r, cy - k, cx + r, cy);
  return b;
}

std::string Vector() {
  std::string c;
  c += Rect(50, 650, 200, 120, "0.9 0.2 0.2");
  c += "0 0 0.8 RG 6 w 1 J 1 j 300 650 m 500 770 l 540 650 l S\n";
  c += "0 0.5 0 RG 3 w [12 6] 0 d 50 600 m 545 600 l S [] 0 d\n";
  c += "0.2 0.6 0.9 rg 0 0 0 RG 2 w " + Circle(150, 480, 80) + "B\n";
  // An even-odd star.
  c += "0.9 0.7 0.1 rg 400 560 m 440 420 l 320 510 l 480 510 l 360 420 l h f*\n";
  // Hatching: lines clipped to a rectangle.
  c += "q 50 250 200 120 re W n 0.3 0.3 0.3 RG 1 w\n";
  for (int i = -120; i < 200; i += 10) c += std::to_string(50 + i) + " 250 m " + std::to_string(50 + i + 120) + " 370 l\n";
  c += "S Q 0 0 0 RG 1 w 50 250 200 120 re S\n";
  c += "q 0 0 0.6 RG 0.5 w 300 250 200 120 re W n\n";
  for (int x = 300; x <= 500; x += 8) c += std::to_string(x) + " 250 m " + std::to_string(x) + " 370 l\n";
  for (int y = 250; y <= 370; y += 8) c += "300 " + std::to_string(y) + " m 500 " + std::to_string(y) + " l\n";
  c += "S Q\n";
  return c;
}


// A table of wide strokes: each line cap against each line join, with the
// path drawn thin over them, and a sharp corner under two miter limits.
std::string LineEnds(Doc& d) {
  std::string c = d.Text(kSans, 14, 50, 800, "Line ends and joins: butt, round, square caps by miter, round, bevel joins");
  const char* colour[3] = {"0.8 0.1 0.1", "0.1 0.5 0.1", "0.1 0.2 0.8"};
  char b[320];
  for (int cap = 0; cap < 3; ++cap)
    for (int join = 0; join < 3; ++join) {
      const double x = 90 + join * 170, y = 380 + (2 - cap) * 150;
      std::snprintf(b, sizeof b,
                    "%s RG 18 w %d J %d j 10 M %.1f %.1f m %.1f %.1f l %.1f %.1f l S\n"
                    "0 0 0 RG 0.5 w 0 J 0 j %.1f %.1f m %.1f %.1f l %.1f %.1f l S\n",
                    colour[cap], cap, join, x, y, x + 50, y + 90, x + 100, y, x, y, x + 50, y + 90, x + 100, y);
      c += b;
    }
  // A sharp corner: mitered under a limit of 10, beveled under 1.5.
  for (int i = 0; i < 2; ++i) {
    const double x = 120 + i * 250, y = 60;
    std::snprintf(b, sizeof b,
                  "0.4 0.2 0.6 RG 14 w 0 J 0 j %s M %.1f %.1f m %.1f %.1f l %.1f %.1f l S\n", i ? "1.5" : "10", x, y,
                  x + 40, y + 200, x + 80, y);
    c += b;
  }
  return c;
}

// Wide strokes under each line join (columns: miter, round, bevel) and the
// miter limits 1, 4, 10 and 100 (rows): in each cell four corners of 90,
// 45, 20 and 8 degrees, whose miters are 1.4, 2.6, 5.8 and 14.3 times the
// line width long, with the path drawn thin over them.
std::string Miters(Doc& d) {
  std::string c = d.Text(kSans, 14, 50, 800, "Miter limits 1, 4, 10 and 100 under miter, round and bevel joins");
  const char* joins[3] = {"miter", "round", "bevel"};
  const int limits[4] = {1, 4, 10, 100};
  const double angles[4] = {90, 45, 20, 8}, at[4] = {40, 102, 140, 163};
  char b[400];
  for (int j = 0; j < 3; ++j) c += d.Text(kSans, 10, 60 + j * 185, 770, joins[j]);
  for (int row = 0; row < 4; ++row) {
    const double base = 590 - row * 180;
    c += d.Text(kSans, 10, 20, base + 140, "limit " + std::to_string(limits[row]));
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 4; ++k) {
        // A corner pointing up, its legs 50 long.
        const double x = 30 + j * 185 + at[k], half = angles[k] / 2 * 3.14159265358979 / 180;
        const double dx = 50 * std::sin(half), dy = 50 * std::cos(half), top = base + 70;
        std::snprintf(b, sizeof b,
                      "0.1 0.3 0.7 RG 8 w 0 J %d j %d M %.2f %.2f m %.2f %.2f l %.2f %.2f l S\n"
                      "1 0.9 0.2 RG 0.6 w 0 j %.2f %.2f m %.2f %.2f l %.2f %.2f l S\n",
                      j, limits[row], x - dx, top - dy, x, top, x + dx, top - dy, x - dx, top - dy, x, top, x + dx,
                      top - dy);
        c += b;
      }
  }
  return c;
}

// Text outlines as the clip of 62 colour stripes, then an image in a circular clip.
std::string TextClip(Doc& d, const std::string& image) {
  std::string c = d.Text(kSans, 14, 50, 800, "Clips: text outlines over stripes, an image in a circle");
  c += "q BT 7 Tr /" + d.AddFont(kSansBold) + " 150 Tf 40 560 Td " + d.Hex(d.AddFont(kSansBold), "CLIP") + " Tj ET\n";
  char b[128];
  for (int i = 0; i < 62; ++i) {
    std::snprintf(b, sizeof b, "%.3f %.3f %.3f rg 30 %.1f 540 3.2 re f\n", (i * 37 % 62) / 62.0, (i * 11 % 62) / 62.0,
                  1.0 - i / 62.0, 540 + i * 3.2);
    c += b;
  }
  c += "Q\nq " + Circle(300, 280, 150) + "W n 300 0 0 300 150 130 cm /" + image + " Do Q\n";
  return c;
}

// A clip whose closing edge crosses every spike of a saw-tooth, over a page-wide fill.
std::string SawTooth(int spikes) {
  std::string c = "q 50 80 m";
  char b[64];
  for (int i = 1; i <= spikes; ++i) {
    std::snprintf(b, sizeof b, " %.2f %d l", 50 + 495.0 * i / spikes, i % 2 || i == spikes ? 780 : 80);
    c += b;
  }
  c += " h W n 0.1 0.4 0.8 rg 0 0 595 842 re f Q\n";
  return c;
}

}  // namespace

constexpr char kUsage[] = "usage: vx_mkdocs OUTPUT_FOLDER\n";

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::string out = argv[1];
  fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
  volatile int rc = 0;
  fz_try(ctx) {
    {
      Doc d(ctx);
      std::string c = d.Text(kSans, 24, 50, 780, "Vordex printing: Latin text");
      c += d.Text(kSerif, 12, 50, 750, "The quick brown fox jumps over the lazy dog. 0123456789");
      c += d.Text(kSansBold, 14, 50, 720, "Bold heading — with accents: àéîõü ÀÉÎÕÜ ç ß");
      c += "BT /F0 18 Tf 0.7071 0.7071 -0.7071 0.7071 300 400 Tm " + d.Hex("F0", "Rotated text") + " Tj ET\n";
      c += "1 0 0 rg " + d.Text(kSans, 10, 50, 690, "Red small print");
      d.Page(c);
      d.Save(out + "/latin.pdf");
    }
    {
      Doc d(ctx);
      std::string c = d.Text(kSerif, 20, 50, 780, "Ελληνικά: Καλημέρα κόσμε");
      c += d.Text(kSans, 12, 50, 750, "Ξεσκεπάζω την ψυχοφθόρα βδελυγμία.");
      d.Page(c);
      d.Save(out + "/greek.pdf");
    }
    {
      Doc d(ctx);
      std::string c = d.Text(kCjk, 20, 50, 780, "日本語のテキスト：印刷テスト");
      c += d.Text(kCjk, 16, 50, 740, "中文文本：打印测试");
      c += d.Text(kCjk, 16, 50, 700, "한국어 텍스트");
      c += d.Text(kSans, 12, 50, 660, "Latin beside CJK");
      d.Page(c);
      d.Save(out + "/cjk.pdf");
    }
    {
      Doc d(ctx);
      d.Page(Vector());
      d.Save(out + "/vector.pdf");
    }
    {
      Doc d(ctx);
      std::string half = d.AlphaState(0.5, 0.5);
      fz_pixmap* photo = Photo(ctx, 120, 80);
      fz_pixmap* mask = fz_new_pixmap(ctx, fz_device_gray(ctx), 120, 80, nullptr, 0);
      for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x) mask->samples[y * mask->stride + x] = static_cast<unsigned char>(x * 255 / 119);
      std::string im = d.AddImage(photo, mask);
      fz_drop_pixmap(ctx, photo);
      fz_drop_pixmap(ctx, mask);
      std::string c = Rect(50, 600, 300, 40, "0 0 0");
      c += "q /" + half + " gs 1 0 0 rg " + Circle(200, 500, 90) + "f 0 0 1 rg " + Circle(280, 500, 90) + "f Q\n";
      c += "q /" + half + " gs 0 0.6 0 RG 12 w 50 350 m 500 380 l S Q\n";
      c += "q 240 0 0 160 300 100 cm /" + im + " Do Q\n";
      c += d.Text(kSans, 14, 50, 780, "Transparency: half-opaque fills, strokes and a soft-masked image");
      d.Page(c);
      // Groups, a blend mode and a soft mask.  A half-opaque group of two
      // opaque discs shows no darker overlap; multiply darkens where two
      // rectangles meet; the soft mask fades a red band from left to right.
      const float white[3] = {1, 1, 1}, black[3] = {0, 0, 0};
      std::string fade = d.Shading(2, {50, 0, 545, 0}, white, black);
      std::string maskForm = d.Form("/" + fade + " sh\n", fz_make_rect(0, 0, 595, 842), true);
      std::string masked = d.MaskState(maskForm);
      std::string discs = d.Form("1 0.5 0 rg " + Circle(180, 600, 80) + "f 0 0.4 0.8 rg " + Circle(260, 600, 80) + "f\n",
                                 fz_make_rect(0, 0, 595, 842), true);
      std::string multiply = d.BlendState("Multiply");
      std::string third = d.AlphaState(0.3, 0.3);
      std::string p2 = d.Text(kSans, 14, 50, 780, "Transparency: a group, a blend mode and a soft mask");
      p2 += "q /" + half + " gs /" + discs + " Do Q\n";
      p2 += Rect(350, 520, 160, 120, "1 1 0") + "q /" + multiply + " gs " + Rect(420, 560, 140, 120, "0 1 1") + "Q\n";
      p2 += "q /" + masked + " gs " + Rect(50, 380, 495, 70, "0.9 0 0") + "Q\n";
      p2 += "q /" + third + " gs " + Rect(60, 150, 470, 160, "0 0 0.5") + "Q\n";
      p2 += d.Text(kSerif, 18, 80, 220, "Opaque text over a translucent panel");
      d.Page(p2);
      d.Save(out + "/transparency.pdf");
    }
    {
      Doc d(ctx);
      fz_pixmap* big = Photo(ctx, 600, 400);
      fz_pixmap* small = Photo(ctx, 60, 40);
      fz_pixmap* art = LineArt(ctx, 256, 256);
      std::string a = d.AddImage(big), b = d.AddImage(small), l = d.AddImage(art);
      fz_drop_pixmap(ctx, big);
      fz_drop_pixmap(ctx, small);
      fz_drop_pixmap(ctx, art);
      std::string c = "q 300 0 0 200 50 580 cm /" + a + " Do Q\n";
      c += "q 150 0 0 100 380 680 cm /" + b + " Do Q\n";
      c += "q 200 0 0 200 50 330 cm /" + l + " Do Q\n";
      c += "q 100 0 0 100 320 330 cm /" + l + " Do Q\n";
      c += "q 106 106 -106 106 450 200 cm /" + b + " Do Q\n";  // rotated
      c += d.Text(kSans, 12, 50, 800, "Images: a photograph at two resolutions, line art at two scales, rotated");
      d.Page(c);
      d.Save(out + "/images.pdf");
    }
    {
      Doc d(ctx);
      const float red[3] = {1, 0, 0}, blue[3] = {0, 0, 1}, white[3] = {1, 1, 1}, green[3] = {0, 0.6f, 0};
      std::string ax = d.Shading(2, {50, 0, 545, 0}, red, blue);
      std::string rad = d.Shading(3, {300, 300, 0, 300, 300, 150}, white, green);
      std::string c = "q 50 600 495 150 re W n /" + ax + " sh Q\n";
      c += "q " + Circle(300, 300, 150) + "W n /" + rad + " sh Q\n";
      c += d.Text(kSans, 12, 50, 800, "Gradients: axial and radial shadings");
      d.Page(c);
      d.Save(out + "/gradients.pdf");
    }
    {
      Doc d(ctx);
      fz_pixmap* photo = Photo(ctx, 200, 130);
      std::string im = d.AddImage(photo);
      fz_drop_pixmap(ctx, photo);
      const float c0[3] = {1, 0.8f, 0}, c1[3] = {0.2f, 0, 0.6f};
      std::string sh = d.Shading(2, {0, 0, 595, 0}, c0, c1);
      std::string half = d.AlphaState(0.4, 0.4);
      for (int p = 1; p <= 20; ++p) {
        std::string c = d.Text(kSans, 16, 50, 800, "Mixed document, page " + std::to_string(p) + " of 20");
        switch (p % 5) {
          case 0: c += d.Text(kSerif, 12, 50, 760, "Καλημέρα — 日本語 — Latin"); c += d.Text(kCjk, 12, 50, 740, "日本語のページ"); break;
          case 1: c += Vector(); break;
          case 2: c += "q 400 0 0 260 80 300 cm /" + im + " Do Q\n"; break;
          case 3: c += "q 50 400 495 200 re W n /" + sh + " sh Q\n"; break;
          default: c += "q /" + half + " gs 0 0.5 1 rg " + Circle(300, 450, 120) + "f Q\n"; break;
        }
        d.Page(c);
      }
      d.Save(out + "/mixed20.pdf");
    }
    {
      // Text outlines as the clip of 62 colour stripes; an image in a
      // circular clip.
      Doc d(ctx);
      fz_pixmap* photo = Photo(ctx, 300, 200);
      std::string im = d.AddImage(photo);
      fz_drop_pixmap(ctx, photo);
      std::string f = d.AddFont(kSansBold);
      std::string c = d.Text(kSans, 12, 50, 800, "Clips: text outlines over stripes, an image in a circle");
      c += "q BT 7 Tr /" + f + " 110 Tf 40 620 Td " + d.Hex(f, "CLIPS") + " Tj ET\n";
      for (int i = 0; i < 62; ++i) {
        char rgb[48];
        std::snprintf(rgb, sizeof rgb, "%.3f %.3f %.3f", 0.5 + 0.5 * std::sin(i * 0.3), 0.5 + 0.5 * std::sin(i * 0.3 + 2.1),
                      0.5 + 0.5 * std::sin(i * 0.3 + 4.2));
        c += Rect(40 + i * 8.5, 590, 8.5, 130, rgb);
      }
      c += "Q\nq " + Circle(300, 330, 150) + "W n 400 0 0 300 100 180 cm /" + im + " Do Q\n";
      d.Page(c);
      d.Save(out + "/clips.pdf");
    }
    {
      // Whole pages filled by one shading each: axial, then radial.
      Doc d(ctx);
      const float orange[3] = {1, 0.55f, 0}, navy[3] = {0, 0.1f, 0.4f}, white[3] = {1, 1, 1}, teal[3] = {0, 0.5f, 0.5f};
      std::string ax = d.Shading(2, {0, 0, 595, 842}, orange, navy);
      std::string rad = d.Shading(3, {297, 421, 0, 297, 421, 520}, white, teal);
      d.Page("/" + ax + " sh\n" + d.Text(kSans, 12, 50, 800, "A full-page axial shading"));
      d.Page("/" + rad + " sh\n" + d.Text(kSans, 12, 50, 800, "A full-page radial shading"));
      d.Save(out + "/shadings.pdf");
    }
    {
      // Three pages of large headings over a little body text; most headings
      // in fonts of compact font format outlines, one in a TrueType face.
      Doc d(ctx);
      const char* titles[3][3] = {{"Annual Report", "Printing at scale", "Colour and paper"},
                                  {"Quarterly Review", "Numbers that matter", "Toner and drums"},
                                  {"Field Notes", "What we learned", "Next steps for 2027"}};
      for (auto& t : titles) {
        std::string c = d.Text(kCffSansBold, 64, 50, 740, t[0]);
        c += d.Text(kCffSerif, 40, 50, 660, t[1]);
        c += d.Text(kSans, 12, 50, 630, "The body text stays small; the headings above and below are large.");
        c += d.Text(kSansBold, 48, 50, 540, t[2]);
        c += d.Text(kCffSerif, 28, 50, 470, "Section headings in serif type");
        c += d.Text(kSans, 12, 50, 440, "Another line of body text, in the sans serif face.");
        d.Page(c);
      }
      d.Save(out + "/headings.pdf");
    }
    {
      // A page of text in four fonts: two TrueType faces, two of compact
      // font format outlines.
      Doc d(ctx);
      const char* fonts[4] = {kSerif, kSans, kCffSerif, kCffSansBold};
      const char* lines[3] = {"Printing a page of ordinary text set in one of four faces, line after line,",
                              "with numbers 0123456789, punctuation (;:!?) and accents: cafe, naive, facade.",
                              "The quick brown fox jumps over the lazy dog; pack my box with five dozen jugs."};
      std::string c;
      for (int row = 0; row < 44; ++row)
        c += d.Text(fonts[row / 11], 11, 50, 790 - row * 17.0, lines[row % 3]);
      d.Page(c);
      d.Save(out + "/fonts4.pdf");
    }
    {
      // Three pages of large titles in TrueType faces over a few lines of text.
      Doc d(ctx);
      const char* titles[3][2] = {{"Welcome", "to the open day"}, {"Programme", "talks and tours"},
                                  {"Thank you", "see you next year"}};
      for (auto& t : titles) {
        std::string c = d.Text(kSansBold, 96, 50, 680, t[0]);
        c += d.Text(kSerif, 54, 50, 580, t[1]);
        c += d.Text(kSans, 12, 50, 520, "Doors open at nine; the hall is on the ground floor.");
        c += d.Text(kSansBold, 72, 50, 300, t[0]);
        d.Page(c);
      }
      d.Save(out + "/titles.pdf");
    }
    {
      // A photograph over most of the page.
      Doc d(ctx);
      fz_pixmap* photo = Photo(ctx, 1200, 900);
      std::string im = d.AddImage(photo);
      fz_drop_pixmap(ctx, photo);
      d.Page("q 495 0 0 371 50 400 cm /" + im + " Do Q\n" + d.Text(kSans, 12, 50, 370, "A photograph"));
      d.Save(out + "/photo.pdf");
    }
    {
      // Large text outlines as the clip of a photograph.
      Doc d(ctx);
      fz_pixmap* photo = Photo(ctx, 600, 400);
      std::string im = d.AddImage(photo);
      fz_drop_pixmap(ctx, photo);
      std::string f = d.AddFont(kSansBold);
      std::string c = "q BT 7 Tr /" + f + " 110 Tf 40 580 Td " + d.Hex(f, "SUMMER") + " Tj ET\n";
      c += "495 0 0 330 50 450 cm /" + im + " Do Q\n" + d.Text(kSans, 12, 50, 420, "Text outlines clip a photograph");
      d.Page(c);
      d.Save(out + "/outlineclip.pdf");
    }
    {
      // The page filled with a radial shading pattern (not extended), and an
      // axial shading (not extended) under a rectangle clip that lies inside it.
      Doc d(ctx);
      const float white[3] = {1, 1, 1}, plum[3] = {0.45f, 0.1f, 0.4f}, gold[3] = {1, 0.8f, 0.1f};
      std::string rad = d.Shading(3, {297, 421, 20, 297, 421, 480}, white, plum, false);
      std::string ax = d.Shading(2, {80, 0, 515, 0}, gold, plum, false);
      std::string pat = d.ShadingPattern(rad);
      std::string c = "/Pattern cs /" + pat + " scn 0 0 595 842 re f\n";
      c += "q 100 120 395 180 re W n /" + ax + " sh Q\n";
      c += "0 g " + d.Text(kSans, 14, 50, 800, "A radial shading pattern over the page, a clipped axial shading");
      d.Page(c);
      d.Save(out + "/shadepattern.pdf");
    }
    {
      Doc d(ctx);
      d.Page(LineEnds(d));
      d.Save(out + "/lineends.pdf");
    }
    {
      Doc d(ctx);
      d.Page(Miters(d));
      d.Save(out + "/miters.pdf");
    }
    {
      Doc d(ctx);
      fz_pixmap* photo = Photo(ctx, 160, 160);
      std::string im = d.AddImage(photo);
      fz_drop_pixmap(ctx, photo);
      d.Page(TextClip(d, im));
      d.Save(out + "/textclip.pdf");
    }
    for (int spikes : {40, 80, 150}) {
      Doc d(ctx);
      d.Page(SawTooth(spikes));
      d.Save(out + "/sawtooth" + std::to_string(spikes) + ".pdf");
    }
    {
      // Not a PDF at all behind its header.
      FILE* f = std::fopen((out + "/broken.pdf").c_str(), "wb");
      if (!f) fz_throw(ctx, FZ_ERROR_GENERIC, "cannot write broken.pdf");
      std::fputs("%PDF-1.7\n1 0 obj << /Type /Catalog /Pages 9 0 R >>\nthis is not a document\n", f);
      std::fclose(f);
    }
    {
      // A first page that prints, then a damaged one.
      Doc d(ctx);
      d.Page(d.Text(kSans, 14, 50, 780, "This page prints; the next one is missing."));
      // Resources the page uses but does not have.
      d.Page("BT /F9 12 Tf 50 700 Td (Never seen.) Tj ET q 100 0 0 100 50 50 cm /Missing Do Q\n");
      d.Save(out + "/badpage.pdf");
    }
  }
  fz_catch(ctx) {
    std::fprintf(stderr, "vx_mkdocs: %s\n", fz_caught_message(ctx));
    rc = 1;
  }
  fz_drop_context(ctx);
  return rc;
}
