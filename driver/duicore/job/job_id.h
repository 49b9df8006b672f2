// The driver's job id, the job date and the print-start notification.
#pragma once
#include <cstddef>

#include "windows.h"

// A new id: twelve hex digits of an adapter address or "ACDE48" and six
// random ones, then the UTC month, day, hour, minute, second (two digits
// each) and milliseconds (four).  1 on success.
int Udc_MakeDriverJobId(WCHAR* out, size_t length);
int Udc_GetAdapterAddressText(WCHAR* out);
int Udc_GetTimeStampText(WCHAR* out);
int Udc_TimeStampText(const SYSTEMTIME& t, WCHAR* out);
// "YYYYMMDD" of a date.
void Udc_JobDateText(const SYSTEMTIME& t, char out[9]);

// Sends the local date of the job (document start) and a new job id (first
// page) to the graphics module; both answer 1.
int Udc_SendJobDate(HANDLE printer, HDC dc);
int Udc_SendDriverJobId(HANDLE printer, HDC dc);
// Tells the job-id listener beside the module that the DC's job starts, with
// that job's own id; the listener's answer, 0 when there is none.
int Udc_NotifyPrintStart(HANDLE printer, HDC dc);

// The id of the DC's current job (false when it has none); the last id made
// in the process; forgetting a DC's id when the DC goes.
bool Udc_JobIdOf(HDC dc, char out[27]);
void Udc_LastDriverJobId(char out[27]);
void Udc_ForgetJobId(HDC dc);
