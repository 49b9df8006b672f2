// The papers a sheet offers: the model's papers, the printer's user-defined
// papers ("CustomPaperData") and the spooler forms a custom size allows.
// Every sheet builds its input and output paper lists once, hands them to
// the constraint engine as the options of "PaperSize" and "OutPaperSize"
// while it is open, and gives the model's lists back when it closes.
#pragma once
#include <cstdint>

#include <winspool.h>

#include "records/devoption.h"
#include "records/oemdev.h"
#include "records/by_feature/paper_list.h"
#include "sheet/sheet.h"

// The printer's "CustomPaperData" into `data` (1,002 bytes, zero-filled
// first; its count held to 0..10 and to the entries the value holds, its
// names terminated); 1 when read, 0 without a buffer or a value (the buffer
// then reads as an empty list).
int CustomPaper_Read(HANDLE printer, CustomPaperData* data);
// Stores the whole 1,002 bytes as REG_BINARY "CustomPaperData"; 1 when the
// spooler took them.
int CustomPaper_Write(HANDLE printer, const CustomPaperData* data);

// 1 when a spooler form may be offered as a paper: its size lies in a custom
// range (or is exactly a model paper's), it is not wider than long where the
// model forbids that, and no model or user-defined paper has its name.
// `inRange` (may be null): 1 when the size lies in the standard or
// long-length range.
int Paper_CheckCustomSize(const CustomPaperData* userPapers, const FORM_INFO_1W* form, int32_t* inRange);

// The input paper list (model papers, user-defined papers, then the forms
// allowed) into `*out` (LocalAlloc'd, ending with a zero entry); its count,
// 0 on failure.
int Paper_LoadCustomList(const WCHAR* printerName, const CustomPaperData* userPapers, int formsAllowed,
                         PaperListEntry** out);
// The output paper list (the model's output papers, the user-defined papers,
// then the input list's forms).
int Paper_LoadServerFormList(const void* ignored, const CustomPaperData* userPapers, int ignored2,
                             const PaperListEntry* inputList, PaperListEntry** out);

// ---- The sheet's lists.
// Builds and publishes both lists once per sheet: 1 when built now, 0 when
// they were built already or the sheet has no work area.
int Page_LoadPaperLists(HWND window, UINT message, WPARAM wParam, const PageContext* page);
// Frees both lists and restores the model's option lists.
void Page_FreePaperLists(HWND window, const PageContext* page);
// The hook every page offers its messages: WM_INITDIALOG loads, WM_DESTROY
// frees.
int PageHook_PaperLists(HWND window, UINT message, WPARAM wParam, const PageContext* page);
PaperListEntry* Page_GetCustomPaperList(const PageContext* page);
int Page_GetCustomPaperCount(const PageContext* page);
PaperListEntry* Page_GetServerFormList(const PageContext* page);
int Page_GetServerFormCount(const PageContext* page);

// ---- The combined paper combo: model papers, the printer's user-defined
// papers, then (only with a device section whose "UseServerForm" is on) the
// forms a custom size allows.  The printer is `printer`, or the handle the
// settings carry when it is 0.
int32_t Paper_GetIdAtIndex(const void* ignored, const OEMDEV* priv, const DevOption* device, const void* ignored2,
                           int index, HANDLE printer);
int Paper_GetIndexOfId(const void* ignored, const OEMDEV* priv, const DevOption* device, const void* ignored2,
                       int32_t paperId);
void Paper_GetDisplayName(const void* ignored, const OEMDEV* priv, const DevOption* device, const void* ignored2,
                          int index, WCHAR* dest, int capacity, HANDLE printer);

// Size of a paper in 0.001 mm from the sheet's lists; 0 when the sheet has
// no list or a model paper is unknown.
int Paper_GetSizeScaled(const PageContext* page, const void* ignored, const OEMDEV* priv, int32_t paperId,
                        int output, int32_t size[2]);
