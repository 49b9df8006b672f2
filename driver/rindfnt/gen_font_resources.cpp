// Writes the font module's resources at build time: for each of the 128
// resident fonts its metrics in the printer-font metrics layout (type 258)
// and its font-driver metrics (type 259), the Shift-JIS glyph set, the version
// block, and the resource script that names them.
//
//   gen_font_resources OUTPUT_DIR
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "font_table.h"

namespace {

struct Out {
  std::vector<uint8_t> b;
  void U8(unsigned v) { b.push_back(static_cast<uint8_t>(v)); }
  void U16(unsigned v) { U8(v & 0xFF), U8((v >> 8) & 0xFF); }
  void U32(uint32_t v) { U16(v & 0xFFFF), U16(v >> 16); }
  void Bytes(const void* p, size_t n) { b.insert(b.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n); }
  void Put32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }
  void Align(size_t n) {
    while (b.size() % n) U8(0);
  }
};

bool Write(const std::string& path, const std::vector<uint8_t>& data) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  return static_cast<bool>(f);
}

// Printer-font metrics from dfType on: the fields up to dfBitsOffset, then
// the extension words, then the face name that dfFace points at.
std::vector<uint8_t> PfmBlob(const vxfont::FontFace& f) {
  Out o;
  const unsigned height = 12 * 300 / 72;
  o.U16(0x0080);           // dfType: a device font
  o.U16(12);               // dfPoints
  o.U16(300);              // dfVertRes
  o.U16(300);              // dfHorizRes
  o.U16(height * 8 / 10);  // dfAscent
  o.U16(height / 10);      // dfInternalLeading
  o.U16(0);                // dfExternalLeading
  o.U8(f.italic);          // dfItalic
  o.U8(0);                 // dfUnderline
  o.U8(0);                 // dfStrikeOut
  o.U16(f.weight);         // dfWeight
  o.U8(f.charSet);         // dfCharSet (offset 19)
  o.U16(f.fixedPitch ? height * 6 / 10 : 0);  // dfPixWidth
  o.U16(height);                              // dfPixHeight
  o.U8(f.fixedPitch ? 0x30 : 0x11);           // dfPitchAndFamily
  o.U16(height / 2);                          // dfAvgWidth
  o.U16(height);                              // dfMaxWidth
  o.U8(0x20);                                 // dfFirstChar
  o.U8(0xFF);                                 // dfLastChar
  o.U8(0x1F);                                 // dfDefaultChar
  o.U8(0x00);                                 // dfBreakChar
  o.U16(0);                                   // dfWidthBytes
  o.U32(0);                                   // dfDevice
  const size_t faceField = o.b.size();        // dfFace (offset 39)
  o.U32(0);
  o.U32(0);  // dfBitsPointer
  o.U32(0);  // dfBitsOffset
  o.Put32(faceField, static_cast<uint32_t>(o.b.size()));
  o.Bytes(f.family.data(), f.family.size());
  o.U8(0);
  return o.b;
}

std::vector<uint16_t> Utf16(const std::string& ascii, bool symbol) {
  std::vector<uint16_t> w;
  for (unsigned char c : ascii) w.push_back(static_cast<uint16_t>(symbol ? 0xF000 | c : c));
  w.push_back(0);
  return w;
}

// The 16-byte name of a resident font: the family's letters (spaces left
// out), then its style ("Bd", "It", "BdIt"), padded with blanks between.
std::string PrinterFontName(const vxfont::FontFace& f) {
  std::string style = f.weight >= 700 ? "Bd" : "";
  if (f.italic) style += "It";
  std::string letters;
  for (char c : f.family)
    if (c != ' ') letters += c;
  letters = letters.substr(0, 16 - style.size() - (style.empty() ? 0 : 1));
  return letters + std::string(16 - letters.size() - style.size(), ' ') + style;
}

// A 60-byte header of fifteen words and the font-driver metrics (IFIMETRICS
// layout) with its names behind it.
std::vector<uint8_t> IfiBlob(const vxfont::FontFace& f) {
  Out o;
  for (int i = 0; i < 15; ++i) o.U32(0);
  o.Put32(0, 60);  // header size
  o.Put32(8, 60);  // the metrics follow the header
  const size_t ifi = o.b.size();
  const bool symbol = f.charSet == 2;
  const unsigned em = 2048;
  o.U32(0);   // cjThis, set below
  o.U32(0);   // cjIfiExtra
  o.U32(0);   // dpwszFamilyName (8)
  o.U32(0);   // dpwszStyleName (12)
  o.U32(0);   // dpwszFaceName (16)
  o.U32(0);   // dpwszUniqueName (20)
  o.U32(0);   // dpFontSim
  o.U32(0);   // lEmbedId
  o.U32(f.italic ? 120 : 0);  // lItalicAngle (tenths of a degree)
  o.U32(0);   // lCharBias
  o.U32(0);   // dpCharSets
  o.U8(f.charSet);                        // jWinCharSet (44)
  o.U8(f.fixedPitch ? 0x31 : 0x12);       // jWinPitchAndFamily
  o.U16(f.weight);                        // usWinWeight
  o.U32(f.fixedPitch ? 0x1 : 0x0);        // flInfo
  o.U16((f.italic ? 1 : 0) | (f.weight >= 700 ? 0x20 : 0x40));  // fsSelection
  o.U16(0);                               // fsType
  o.U16(em);                              // fwdUnitsPerEm
  o.U16(3);                               // fwdLowestPPEm
  o.U16(em * 8 / 10);                     // fwdWinAscender
  o.U16(em * 2 / 10);                     // fwdWinDescender
  o.U16(em * 8 / 10);                     // fwdMacAscender
  o.U16(static_cast<uint16_t>(-static_cast<int>(em * 2 / 10)));  // fwdMacDescender
  o.U16(0);                               // fwdMacLineGap
  o.U16(em * 8 / 10);                     // fwdTypoAscender
  o.U16(static_cast<uint16_t>(-static_cast<int>(em * 2 / 10)));  // fwdTypoDescender
  o.U16(0);                               // fwdTypoLineGap
  o.U16(f.fixedPitch ? em * 6 / 10 : em / 2);  // fwdAveCharWidth
  o.U16(em);                              // fwdMaxCharInc
  o.U16(em * 7 / 10);                     // fwdCapHeight
  o.U16(em / 2);                          // fwdXHeight
  for (int i = 0; i < 8; ++i) o.U16(em / 2);  // sub- and superscript sizes and offsets
  o.U16(em / 20);                         // fwdUnderscoreSize
  o.U16(static_cast<uint16_t>(-static_cast<int>(em / 10)));  // fwdUnderscorePosition
  o.U16(em / 20);                         // fwdStrikeoutSize
  o.U16(em * 3 / 10);                     // fwdStrikeoutPosition
  o.U8(0x20), o.U8(0xFF), o.U8(0x1F), o.U8(0x20);                     // ANSI first, last, default, break
  o.U16(0x20), o.U16(f.charSet == 128 ? 0xFFE5 : 0xFF), o.U16(0x1F), o.U16(0x20);  // UTF-16 ones
  o.U32(1), o.U32(0);                     // ptlBaseline
  o.U32(300), o.U32(300);                 // ptlAspect
  o.U32(0), o.U32(1);                     // ptlCaret
  o.U32(0), o.U32(em * 8 / 10), o.U32(em), o.U32(static_cast<uint32_t>(-static_cast<int>(em * 2 / 10)));  // rclFontBox
  o.Bytes("VX  ", 4);                     // achVendId
  o.U32(0);                               // cKerningPairs
  o.U32(0);                               // ulPanoseCulture
  for (int i = 0; i < 10; ++i) o.U8(0);   // panose
  o.Align(4);
  auto name = [&](size_t field, const std::string& text, bool masked) {
    o.Put32(ifi + field, static_cast<uint32_t>(o.b.size() - ifi));
    for (uint16_t u : Utf16(text, masked)) o.U16(u);
  };
  name(8, f.family, symbol);
  name(12, f.italic ? (f.weight >= 700 ? "Bold Italic" : "Italic") : (f.weight >= 700 ? "Bold" : "Regular"), false);
  name(16, f.face, symbol);
  name(20, "VX:" + f.face, false);
  o.Align(4);
  o.Put32(ifi, static_cast<uint32_t>(o.b.size() - ifi));
  // Advance widths of a proportional font, first to last character and one more.
  if (!f.fixedPitch) {
    o.Put32(20, static_cast<uint32_t>(o.b.size()));
    for (unsigned c = 0x20; c <= 0x100; ++c) o.U16(em / 2);
  }
  // Extra metrics: a head, the font's name as the printer knows it and its
  // style markers ('B' and 'I' where the printer emboldens or slants a face
  // it lacks: the Japanese typefaces have upright faces only).
  o.Align(4);
  o.Put32(12, static_cast<uint32_t>(o.b.size()));
  o.U16(26), o.U16(1), o.U16(0);
  const std::string printerName = PrinterFontName(f);
  o.Bytes(printerName.data(), 16);
  const bool japanese = f.charSet == 128;
  o.U8(0);
  o.U8(japanese && f.weight >= 700 ? 'B' : 0);
  o.U8(japanese && f.italic ? 'I' : 0);
  o.U8(0);
  return o.b;
}

// Unicode to code page 932 for every character the code page decodes to
// outside its user-defined area, each with the code that the conversion from
// Unicode gives; runs of consecutive characters.
size_t Convert(iconv_t cd, const char* in, size_t inBytes, char* out, size_t outBytes) {
  char* ip = const_cast<char*>(in);
  char* op = out;
  size_t il = inBytes, ol = outBytes;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0) return 0;
  return outBytes - ol;
}

std::vector<uint8_t> GlyphSet() {
  iconv_t decode = iconv_open("UTF-16LE", "CP932");
  iconv_t encode = iconv_open("CP932", "UTF-16LE");
  std::vector<bool> present(0x10000, false);
  if (decode != reinterpret_cast<iconv_t>(-1)) {
    auto take = [&](const char* code, size_t n) {
      char out[8];
      if (Convert(decode, code, n, out, sizeof out) != 2) return;
      const uint16_t u = static_cast<uint16_t>(static_cast<uint8_t>(out[0]) | (static_cast<uint8_t>(out[1]) << 8));
      if (u >= 0x20 && u <= 0xFFE5 && !(u >= 0xE000 && u <= 0xF8FF)) present[u] = true;
    };
    for (int c = 0x20; c <= 0xDF; ++c) {
      if (c > 0x7E && c < 0xA1) continue;
      const char b = static_cast<char>(c);
      take(&b, 1);
    }
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
      if ((lead > 0x9F && lead < 0xE0) || (lead >= 0xF0 && lead <= 0xF9)) continue;
      for (int trail = 0x40; trail <= 0xFC; ++trail) {
        if (trail == 0x7F) continue;
        const char code[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        take(code, 2);
      }
    }
    iconv_close(decode);
  }
  std::vector<std::pair<uint16_t, uint16_t>> map;  // character, code
  if (encode != reinterpret_cast<iconv_t>(-1)) {
    for (uint32_t u = 0x20; u <= 0xFFE5; ++u) {
      if (!present[u]) continue;
      const char in[2] = {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
      char out[4];
      const size_t n = Convert(encode, in, 2, out, sizeof out);
      if (n == 0) continue;
      const uint16_t code = n == 1 ? static_cast<uint8_t>(out[0])
                                   : static_cast<uint16_t>((static_cast<uint8_t>(out[0]) << 8) | static_cast<uint8_t>(out[1]));
      map.push_back({static_cast<uint16_t>(u), code});
    }
    iconv_close(encode);
  }
  std::vector<std::pair<uint16_t, uint16_t>> runs;  // first, count
  for (size_t i = 0; i < map.size(); ++i) {
    if (!runs.empty() && runs.back().first + runs.back().second == map[i].first && runs.back().second < 0xFFFF)
      ++runs.back().second;
    else
      runs.push_back({map[i].first, 1});
  }
  Out o;
  o.U32(static_cast<uint32_t>(16 + 8 * runs.size()));  // cjThis
  o.U32(0);                                            // flAccel
  o.U32(static_cast<uint32_t>(map.size()));            // cGlyphsSupported
  o.U32(static_cast<uint32_t>(runs.size()));           // cRuns
  uint32_t position = 0;
  for (auto& r : runs) {
    o.U16(r.first);
    o.U16(r.second);
    o.U32(position);  // the handles' position in the array behind the runs
    position += r.second;
  }
  for (auto& m : map) o.U32(m.second);
  return o.b;
}

// A version block: file version 1.0.0.1, file description "Font Resource".
std::vector<uint8_t> VersionBlock() {
  auto wstr = [](Out& o, const std::string& s) {
    for (unsigned char c : s) o.U16(c);
    o.U16(0);
  };
  // One node: length, value length, type, key, padding, value, children.
  struct Node {
    std::string key;
    std::vector<uint8_t> value;
    bool text;
    std::vector<Node> children;
  };
  std::function<std::vector<uint8_t>(const Node&)> emit = [&](const Node& n) {
    Out o;
    o.U16(0);
    o.U16(static_cast<unsigned>(n.text ? n.value.size() / 2 : n.value.size()));
    o.U16(n.text ? 1 : 0);
    wstr(o, n.key);
    o.Align(4);
    o.Bytes(n.value.data(), n.value.size());
    o.Align(4);
    for (const Node& c : n.children) {
      auto child = emit(c);
      o.Bytes(child.data(), child.size());
      o.Align(4);
    }
    o.b[0] = static_cast<uint8_t>(o.b.size() & 0xFF);
    o.b[1] = static_cast<uint8_t>(o.b.size() >> 8);
    return o.b;
  };
  auto text = [&](const std::string& s) {
    Out o;
    wstr(o, s);
    return o.b;
  };
  Out fixed;
  fixed.U32(0xFEEF04BD), fixed.U32(0x00010000);
  fixed.U32(0x00010000), fixed.U32(0x00000001);  // file version 1.0.0.1
  fixed.U32(0x00010000), fixed.U32(0x00000001);  // product version
  fixed.U32(0x3F), fixed.U32(0), fixed.U32(0x00040004), fixed.U32(2), fixed.U32(0), fixed.U32(0), fixed.U32(0);
  Out translation;
  translation.U16(0x0409), translation.U16(1200);
  Node strings{"040904B0", {}, true,
               {{"FileDescription", text("Font Resource"), true, {}},
                {"FileVersion", text("1.0.0.1"), true, {}},
                {"InternalName", text("VORDEX_F"), true, {}},
                {"OriginalFilename", text("VORDEX_F.DLL"), true, {}},
                {"ProductVersion", text("1.0.0.1"), true, {}}}};
  Node root{"VS_VERSION_INFO", fixed.b, false,
            {{"StringFileInfo", {}, true, {strings}},
             {"VarFileInfo", {}, true, {{"Translation", translation.b, false, {}}}}}};
  return emit(root);
}

}  // namespace

constexpr char kUsage[] = "usage: vordex_f_gen OUTPUT_DIR\n";

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string dir = argv[1];
  std::string rc = "// Generated: the resident fonts, their glyph set and the version block.\nLANGUAGE 9, 1\n";
  for (int id = 1; id <= vxfont::kFonts; ++id) {
    const vxfont::FontFace f = vxfont::FontOf(id);
    const std::string base = "font" + std::to_string(id);
    if (!Write(dir + "/" + base + ".pfm", PfmBlob(f)) || !Write(dir + "/" + base + ".ifi", IfiBlob(f))) return 1;
    rc += std::to_string(id) + " 258 \"" + base + ".pfm\"\n";
    rc += std::to_string(id) + " 259 \"" + base + ".ifi\"\n";
  }
  if (!Write(dir + "/glyphset.bin", GlyphSet()) || !Write(dir + "/version.bin", VersionBlock())) return 1;
  rc += "1 GLYPHSET \"glyphset.bin\"\n1 16 \"version.bin\"\n";
  std::ofstream script(dir + "/vordex_f.rc");
  script << rc;
  return script ? 0 : 1;
}
