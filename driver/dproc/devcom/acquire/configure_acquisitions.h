// The Configure page's acquisitions: the device's installed options and
// input trays (over USB through a status job, or over the network through
// the device module's library), then, except for the plain option query,
// the device's authentication settings and its print-encryption setting
// through the web service.  The option and tray answers stay in the
// caller's option-info buffer; the authentication selections go into the
// device options and the encryption setting into the buffer's extra block.
// Each answers 1 when the device was reached and answered, 0 otherwise;
// every out pointer may be null.
#pragma once
#include <cstdint>

#include "devcom/link/device_link.h"
#include "devcom/session/rlva_session.h"
#include "records/devoption.h"
#include "records/oemdev.h"
#include "windows.h"

struct PageWorkArea;

inline constexpr int kCustomPaperAnswers = 20;     // entries of the cached custom-paper answer
inline constexpr int kCustomPaperAnswerSize = 280;  // bytes of one

// Installed options only, silently.
int DevCom_AcquireDeviceOptions(HWND owner, HANDLE printer, RlvaComObject* com, DevOption* opt, OEMDEV* dev,
                                PageWorkArea* work, OptionInfoBuffer* info);
// Options, trays and custom papers, then the authentication configuration
// and the encryption setting; tells only a refused login (441) and a
// refused driver password (447).  *reserved is always 0; *authChanged 1
// when the authentication mapping changed a selection.
int DevCom_AcquireEncryptionAndMachine(HWND owner, HANDLE printer, RlvaComObject* com, DevOption* opt, OEMDEV* dev,
                                       PageWorkArea* work, int* reserved, int* authChanged, OptionInfoBuffer* info,
                                       int32_t* statusesOut, void* customPapersOut, int* customPaperCount);
// The same without its two change outputs.
int DevCom_ReacquireEncryptionAndMachine(HWND owner, HANDLE printer, RlvaComObject* com, DevOption* opt,
                                         OEMDEV* dev, PageWorkArea* work, OptionInfoBuffer* info,
                                         int32_t* statusesOut, void* customPapersOut, int* customPaperCount);
// The same conversation telling every failure, and asking (438) before the
// device options are set back to the model's defaults when the device
// reports another machine type than the one set: *declined 1 for No,
// *devOptionReset 1 after Yes.
int DevCom_AcquireEncryptionInfo(HWND owner, HANDLE printer, RlvaComObject* com, DevOption* opt, OEMDEV* dev,
                                 PageWorkArea* work, OptionInfoBuffer* info, int* declined, int* devOptionReset,
                                 int* authChanged, int32_t* statusesOut, void* customPapersOut,
                                 int* customPaperCount);

// Sets the device options a confirmed machine change takes from the model's
// defaults: the tray records, the key fields, the option count and the
// option choices.
void DevCom_ResetMachineOptions(DevOption* opt, const DevOption& defaults);
// 1 when the answered "OpMachine" (first 31 characters, case ignored)
// differs from the installed machine type; 0 without either.
int DevCom_AnsweredOtherMachine(const OptionInfoBuffer* info, const DevOption* opt);
