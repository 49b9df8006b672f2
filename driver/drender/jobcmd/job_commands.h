#pragma once
namespace vx::render {
struct PDEV;
void Job_LoadCommandLists(PDEV* pdev);  // at enable: VORDEX_M.QMD lists onto the PDEV
void Job_FreeCommandLists(PDEV* pdev);  // at disable
void Tpl_WriteJobHeader(PDEV* pdev);    // first page of a job, before the PCL XL stream header
void Tpl_WriteJobTrailer(PDEV* pdev);   // job end: list "PJL_EndCommand", entry "Trailer", record "EndJob"
}  // namespace vx::render
