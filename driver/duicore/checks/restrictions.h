// Settings a job cannot keep when it is printed through the 32-bit print
// host: the model's message that lists them (the user may refuse the job)
// and the record that tells the graphics module to drop them.
#pragma once
#include <cstdint>
#include <string>

#include "records/oemdev.h"
#include "windows.h"

constexpr size_t kRestrictionBytes = 7644;
constexpr size_t kRestrictionEntries = 13, kRestrictionEntryBytes = 588, kRestrictionTextChars = 290;

// What decides which restrictions apply.
struct RestrictionFacts {
  bool newDevMode = false;     // the settings were made on Windows 6.0 or later
  bool connection = false;     // the printer is a connection to another machine's
  bool emf = false;            // the job is spooled as EMF
  bool overlayForm = false;    // it prints an overlay form
  bool formCreation = false;   // it creates one
  bool tabList = false;        // its per-page list prints text on tab paper
  bool excel = false;          // the user's spreadsheet job control is on
  bool pptWhite = false;       // white backgrounds of presentations are removed
  bool watermark = false;
  bool copyProtect = false;
  bool perPageSet = false;     // the job uses a per-page setting list
};

// A record with the message ids and no restriction flagged.
void Udc_InitRestrictionRecord(uint8_t* record);
void Udc_MarkRestrictions(uint8_t* record, const RestrictionFacts& facts);
// The record of a job's settings (`dev`) for its printer; false without a
// model or a valid printer handle.
bool Udc_BuildRestrictionRecord(uint8_t* record, const OEMDEV& dev, HANDLE printer, bool emf, DWORD jobId);
// The model's texts into the record; true when all 13 are there.
struct QmdFile;
bool Udc_LoadRestrictionTexts(uint8_t* record, QmdFile* modelData);
// Caption and text of the message; false when nothing is flagged.
bool Udc_ComposeRestrictionMessage(const uint8_t* record, std::u16string* caption, std::u16string* text);

// Document start: 1 when the user refused the job.
int Udc_ModelMessageAtStartDoc(HANDLE printer, HDC dc);
// ResetDC (`in` points to the new DEVMODE pointer) and the first page: the
// record applied without asking; 1 when one was applied.
int Udc_ModelMessageAtResetDc(HANDLE printer, HDC dc, void* in);
int Udc_ModelMessageAtFirstPage(HANDLE printer, HDC dc);
