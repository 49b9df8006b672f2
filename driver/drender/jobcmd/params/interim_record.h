// The interim (middle-server) authentication form the interface module hands
// over for the job: up to ten input controls with their enciphered values.
#pragma once
#include <cstddef>
#include <cstdint>

#include "middle_server/interim_record.h"

namespace vx::render {

struct PDEV;

// The record is the settings' own: one layout for the sheet, the popups
// and the job header.
using ::InterimField;
using ::kInterimDate;
using ::kInterimDateKind;
using ::kInterimNumber;
using ::kInterimSelection;
using ::kInterimText;
using ::MiddleServerAuthItem;
using ::MiddleServerAuthRecord;

// The job's form as the PDEV holds it (copied out: the PDEV keeps it unaligned).
MiddleServerAuthRecord Interim_Record(const PDEV* pdev);
// The number of controls the header carries: 0 to 10.
int Interim_ControlCount(const MiddleServerAuthRecord& r);

}  // namespace vx::render
