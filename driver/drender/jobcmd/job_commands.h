// The job commands as the rest of the module sees them: the job header and
// trailer, and the model's command lists they are built from.
#pragma once
#include "lists/command_lists.h"

namespace vx::render {
struct PDEV;
void Tpl_WriteJobHeader(PDEV* pdev);   // first page of a job, before the PCL XL stream header
void Tpl_WriteJobTrailer(PDEV* pdev);  // job end: list "PJL_EndCommand", entry "Trailer", record "EndJob"
}  // namespace vx::render
