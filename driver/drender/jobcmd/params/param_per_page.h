// Template parameters of the per-page settings list: the words and numbers
// of the entry being emitted in the job header.
#pragma once
#include <cstdint>
#include <string>

namespace vx::render {

struct PDEV;

// The thirteen words of "PPSParam2" and the second-side word of
// "PPSMediaPrePrinted" for the entry being emitted; false outside the
// emission.
bool Pps_Param2Text(PDEV* pdev, std::string* text);
// The older thirteen-word form, whose media words come from the tray's own settings.
bool Pps_ParamText(PDEV* pdev, std::string* text);
bool Pps_MediaPrePrintedText(PDEV* pdev, std::string* text);

// Template value writers (see param_values.h for their shape).
int Tpl_PpsParam2(PDEV* pdev, bool api, bool utf8, int cipher, char* out, uint32_t n);
int Tpl_PpsParam(PDEV* pdev, bool api, bool utf8, int cipher, char* out, uint32_t n);
int Tpl_PpsMediaPrePrinted(PDEV* pdev, bool api, bool utf8, int cipher, char* out, uint32_t n);
int Tpl_PpsIndex(PDEV* pdev, bool api, bool utf8, int cipher, char* out, uint32_t n);
// "PPSIndex" followed by a number k: the index of the entry k on from the one
// being written (k of 0 or no number: as "PPSIndex").
int Tpl_PpsIndexFrom(PDEV* pdev, const char* suffix, bool utf8, char* out, uint32_t n);
int Tpl_PpsInsertPage(PDEV* pdev, bool api, bool utf8, int cipher, char* out, uint32_t n);
int Tpl_PpsInsertPages(PDEV* pdev, bool api, bool utf8, int cipher, char* out, uint32_t n);
int Tpl_ChapterPages(PDEV* pdev, bool api, bool utf8, int cipher, char* out, uint32_t n);

}  // namespace vx::render
