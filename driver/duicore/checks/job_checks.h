// Checks made while a job starts and ends: jobs from other computers, and
// the pages that came out (almost) blank.
#pragma once
#include <cstdint>
#include <string>

#include "windows.h"

// Cancels a spooled job of the printer (nothing reported).
void Udc_CancelJob(HANDLE printer, DWORD jobId);

// Whether the printer is a connection to another computer's printer.
BOOL Udc_IsRemotePrinter(HANDLE printer);
// Whether a job's computer (leading backslashes removed) is another one than
// the printer's server, or this computer for a local printer.  Computer names
// compare without case.
BOOL Udc_IsOtherHost(const char16_t* jobMachine, const char16_t* serverName, const char16_t* thisComputer);
BOOL Udc_IsJobFromAnotherHost(HANDLE printer, HDC dc);

// The page numbers, "1,3,5", of spooled-page records (544 bytes each: the
// page number at +4, the share of the page that was drawn on at +540) whose
// blank share in percent is at least `ratio`.
std::string Udc_BlankPageList(const uint8_t* records, size_t count, int ratio);
// End of document: asks about blank pages when the job's settings say so;
// the popup's answer, 2 without a popup, 5 when nothing was checked, -1 when
// a page could not be read.
int Udc_CheckBlankPages(HANDLE printer, HDC dc);

// On Windows before 6.0 only: a job for a remote printer or from another
// computer has its authentication settings cleared by the graphics module
// (the escape's answer, else 1), and its copy protection dropped when it is
// spooled as EMF (1, 0 without a record copy).
int Udc_ClearDisabledAuthOnOldOs(HANDLE printer, HDC dc);
int Udc_ResetCopyProtectOnOldOs(HANDLE printer, HDC dc);
