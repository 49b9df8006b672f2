// The device options the device last reported, kept per user and printer.
#pragma once
#include "devcom/link/device_link.h"  // the USB printing-port test
#include "windows.h"

namespace vx::render {

struct PDEV;

// Reads the value "QA521149_HKCU" of an open key into `dest`: as many bytes as
// the value holds, at most a whole device-option record; 0 when it is missing
// or longer.
int Tpl_ReadDevOptionCopy(void* dest, HKEY key);
// Before the job header: a printer that talks back takes the device options
// stored for the user (not on a USB port, whose record is the settings' own).
void Tpl_RefreshDevOption(PDEV* pdev);

}  // namespace vx::render
