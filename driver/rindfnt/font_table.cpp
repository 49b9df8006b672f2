/*
 * Works out the description of one resident font from its id alone. The id is split into a
 * typeface row and a style, general rules then give the face name, weight and slant, and a few
 * families replace those results with values of their own. Nothing is kept between calls, and the
 * resource generator calls this once per id.
 */
#include "font_table.h"

namespace vxfont {
namespace {

struct Typeface {
  const char* family;
  uint8_t charSet;
  bool fixedPitch;
};

// Position sets the font ids, so moving a row renumbers four fonts for each typeface it passes. A
// missing row would leave a null family, which FontOf turns into a std::string.
const Typeface kTypefaceTable[kTypefaces] = {
    {"ITC AvantGarde Book", 0, false}, {"Albertus Extra", 0, false},      {"Albertus Medium", 0, false},
    {"Antique Olive", 0, false},       {"Arial", 0, false},               {"ITC Bookman Light", 0, false},
    {"Clarendon Condensed", 0, false}, {"CG Omega", 0, false},            {"CG Times", 0, false},
    {"Coronet", 0, false},             {"Courier", 0, true},              {"Courier PS", 0, true},
    {"Garamond", 0, false},            {"Helvetica", 0, false},           {"Helvetica Narrow", 0, false},
    {"Letter Gothic", 0, true},        {"Marigold", 0, false},            {"New Century Schoolbook", 0, false},
    {"Palatino", 0, false},            {"Symbol", 2, false},              {"Symbol PS", 2, false},
    {"Times", 0, false},               {"Times New Roman", 0, false},     {"Univers", 0, false},
    {"Univers Condensed", 0, false},   {"Wingdings", 2, false},           {"ITC Zapf Chancery", 0, false},
    {"ITC Zapf Dingbats", 2, false},   {"HGGothic-Bold", 128, true},      {"HGPGothic-Bold", 128, false},
    {"HGMincho-Light", 128, true},     {"HGPMincho-Light", 128, false},
};

// The values that replace the general rules for one style; family, character set and pitch still
// come from the typeface row.
struct Special {
  const char* face;
  uint16_t weight;
  bool italic;
};

}  // namespace

// The caller must keep id within 1 to 128, as it is used for indexing unchecked. Id 6 gives t = 1
// and k = 1: Albertus Extra, bold.
FontFace FontOf(int id) {
  const int t = (id - 1) / 4;  // typeface index
  const int k = (id - 1) % 4;  // regular, bold, italic, bold italic
  const Typeface& tf = kTypefaceTable[t];
  FontFace f{tf.family, tf.family, tf.charSet, 400, false, tf.fixedPitch};
  static const char* const kSuffix[4] = {"", " Bold", " Italic", " Italic Bold"};
  f.face = std::string(tf.family) + kSuffix[k];
  f.weight = (k == 1 || k == 3) ? 700 : 400;
  f.italic = k >= 2;
  const std::string family = tf.family;
  auto set = [&](const Special (&s)[4]) {
    f.face = s[k].face;
    f.weight = s[k].weight;
    f.italic = s[k].italic;
  };
  if (family == "ITC AvantGarde Book") {
    static const Special s[4] = {{"ITC AvantGarde Book", 400, false},
                                 {"ITC AvantGarde Demi", 600, false},
                                 {"ITC AvantGarde Book Italic", 400, true},
                                 {"ITC AvantGarde Demi Italic", 600, true}};
    set(s);
  } else if (family == "Albertus Extra") {
    // Weight 0 goes into the generated metrics as it stands.
    static const Special s[4] = {{"Albertus Extra Light", 0, false},
                                 {"Albertus Extra Bold", 900, false},
                                 {"Albertus Extra Italic Light", 0, true},
                                 {"Albertus Extra Italic Bold", 900, true}};
    set(s);
  } else if (family == "Albertus Medium") {
    // Only the weight differs here; bold styles keep 700 and all four keep the suffixed names.
    if (k == 0 || k == 2) f.weight = 500;
  } else if (family == "ITC Bookman Light") {
    static const Special s[4] = {{"ITC Bookman Light Light", 0, false},
                                 {"ITC Bookman Demi", 600, false},
                                 {"ITC Bookman Light Italic Light", 0, true},
                                 {"ITC Bookman Demi Italic", 600, true}};
    set(s);
  } else if (family == "Clarendon Condensed") {
    // Regular and bold share a face name, so only the weight, 700 or 800, tells them apart.
    static const Special s[4] = {{"Clarendon Condensed Bold", 700, false},
                                 {"Clarendon Condensed Bold", 800, false},
                                 {"Clarendon Condensed Italic Bold", 700, true},
                                 {"Clarendon Condensed Italic Bold", 800, true}};
    set(s);
  } else if (family == "HGMincho-Light" && k >= 2) {
    // Italic takes the bold italic values, so ids 123 and 124 come out identical.
    f.face = "HGMincho-Light Italic Bold";
    f.weight = 700;
    f.italic = true;
  }
  return f;
}

}  // namespace vxfont
