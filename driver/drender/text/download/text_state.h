// The text and font-download state of a PDEV: the fonts sent to the printer
// in this job, the font memory they take, the open character block and the
// font selection in force.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "pdev.h"
#include "output/xl_encoder.h"

namespace vx::render {

// One realization of a downloaded font: which character codes were sent.
struct FontRealizationRecord {
  uint32_t key = 0;             // font key of a bitmap font; 0 for outline fonts
  uint8_t style = 0;            // style code of an outline font
  uint32_t glyphIndexFlag = 0;  // outline text drawn with glyph indices
  uint32_t sent[2048] = {};     // code c: word c / 32, mask 0x80000000 >> (c % 32)
};

struct DownloadedFontEntry {
  char name[64] = {};
  std::vector<std::unique_ptr<FontRealizationRecord>> records;
};

constexpr uint16_t kNoFont = 0xFFFF;
constexpr uint16_t kMaxDownloadedFonts = 200;

struct TextState {
  std::vector<DownloadedFontEntry> fonts;  // slots; at most 200
  uint16_t cursor = 0;                     // next slot to fill (round robin)
  uint16_t currentEntry = kNoFont, currentRecord = kNoFont, entryInUse = kNoFont;
  uint32_t memoryUsed = 0;   // bytes charged for fonts sent
  uint32_t memoryLimit = 0;  // printer font memory; 0: no limit
  bool charBlockOpen = false;
  // The font selection in force: written again when any of these differs.
  uint32_t fontKey = 0;
  char fontName[64] = {};
  uint8_t simulation = 0;
  uint32_t fontPage = 0;  // the page the selection was written on
  std::unique_ptr<XlSink> sink;
};

// The PDEV's text state, created on first use (null when out of memory).
TextState* Txt_State(PDEV* pdev);
// Frees the state without writing anything (the PDEV goes away).
void Txt_FreeState(PDEV* pdev);

// Where the text output writes.
XlSink& Txt_Sink(PDEV* pdev);

// Removes every downloaded font (one RemoveFont per realization) and forgets
// the font selection.  Called at the end of the job, and when the printer's
// font memory runs out.
void Job_FreeDownloadedFonts(PDEV* pdev);
// The printer's font memory in bytes (0: no limit).
void Txt_SetFontMemoryLimit(PDEV* pdev, uint32_t bytes);

}  // namespace vx::render
