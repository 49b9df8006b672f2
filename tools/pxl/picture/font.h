// Downloaded fonts of a PCL XL job: bitmap fonts and TrueType fonts (the
// global tables of the font header plus the glyphs sent one by one), read
// back through FreeType.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "raster.h"

namespace pxl {

struct BitmapGlyph {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<uint8_t> rows;  // ceil(width / 8) bytes a row
};

struct TrueTypeGlyph {
  std::vector<uint8_t> data;  // glyf data
  int lsb = 0, advance = 0;
  bool hasMetrics = false;
};

class DownloadedFont {
 public:
  DownloadedFont();
  ~DownloadedFont();
  DownloadedFont(const DownloadedFont&) = delete;
  DownloadedFont& operator=(const DownloadedFont&) = delete;

  // The font header (all ReadFontHeader blocks); false with `err` when malformed.
  bool SetHeader(std::span<const uint8_t> header, std::string& err);
  // One character of ReadChar.
  bool AddChar(uint16_t code, std::span<const uint8_t> data, std::string& err);

  bool IsBitmap() const { return bitmap_; }
  bool IsTrueType() const { return trueType_; }
  int ResolutionX() const { return resX_; }
  int ResolutionY() const { return resY_; }
  int Orientation() const { return orientation_; }

  const BitmapGlyph* Bitmap(uint16_t code) const;
  // TrueType: the glyph id of a character code, or -1.
  int GlyphOf(uint16_t code) const;
  // The glyph's outline in font units (y up) and its advance in font units.
  bool Outline(int glyph, std::vector<Polygon>& out, double& advance, std::string& err);
  int UnitsPerEm();

 private:
  bool BuildFace(std::string& err);
  bool bitmap_ = false, trueType_ = false;
  int resX_ = 300, resY_ = 300, orientation_ = 0;
  std::vector<uint8_t> gt_;
  std::map<uint16_t, BitmapGlyph> bitmaps_;
  std::map<uint16_t, uint16_t> codes_;
  std::map<uint16_t, TrueTypeGlyph> glyphs_;
  std::vector<uint8_t> sfnt_;
  struct Face;
  std::unique_ptr<Face> face_;
  bool dirty_ = true;
  int upem_ = 2048;
};

}  // namespace pxl
