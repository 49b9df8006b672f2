// The overlay form file of a job that creates a form: named by the user
// once the spooler has the job, registered in the user's list of forms,
// given its header, and handed to the graphics module at the first page,
// which writes the form's body behind the header.
#pragma once
#include <string>

#include "overlay_forms/overlay_forms.h"
#include "records/devoption.h"
#include "records/oemdev.h"
#include "windows.h"

// Whether the job's settings make an overlay form (by the model's overlay
// dialog kind) rather than print.
bool Udc_JobCreatesForm(const OEMDEV& dev);

// Registers `path` in the form list under `userKey` ("FormCount",
// "SharedFormCount", "Form%d", "FormLastAccessed"); `writeShared` writes
// "SharedFormCount" back.  True when every registry call succeeded (the
// file then gets its header); false also when the user has no form list.
bool Udc_RegisterFormFile(const std::u16string& userKey, const DevOption& devOption, bool writeShared,
                          const std::u16string& path);

// After the spooler made job `jobId`: asks for the form file's name, makes
// the file and registers it; a refused name cancels the job.
void Udc_NameFormFile(HANDLE printer, HDC dc, DWORD jobId);
// At a page start of a form-creating job: the registered file, opened behind
// its header, to the graphics module (once).
void Udc_HandOverFormFile(HANDLE printer, HDC dc);

// Whether the DC's job creates an overlay form (FALSE without a record
// copy).
BOOL Udc_IsFormCreationJob(HDC dc);
// The settings module's check of the job's overlay form file; 0 refuses the
// job (1 when the check is missing).
int Udc_CheckFormFile(HANDLE printer, HDC dc);
