#pragma once
namespace vx::render {
struct PDEV;
void Job_LoadCommandLists(PDEV* pdev);  // at enable: VORDEX_M.QMD lists onto the PDEV
void Job_FreeCommandLists(PDEV* pdev);  // at disable
void Tpl_WriteJobHeader(PDEV* pdev);    // first page of a job, before the PCL XL stream header
void Tpl_WriteJobTrailer(PDEV* pdev);   // job end: list "PJL_EndCommand", entry "Trailer", record "EndJob"
}  // namespace vx::render

#include <cstdint>

namespace vx::render {
// The colour-setting list of VORDEX_D.QMD ("ColorSettingCommand"), loaded
// by the settings intake at enable, after Job_LoadCommandLists.
void Job_LoadColorSettingList(PDEV* pdev);
// 1 and the copy count when the job header asked the device to collate
// (the page end then writes that count with EndPage), else 0.
int32_t Job_PageCopiesOverride(const PDEV* pdev, uint16_t* copies);
// 1 when the job header could not be written whole: a secret or an identity
// the device needs could not be sent.  Output of the job is then stopped.
int32_t Job_HeaderFailed(const PDEV* pdev);
}  // namespace vx::render
