// Resource ids of the package setup program.
#pragma once
#include "package/package_ids.h"


// The Confirm Package dialog: column titles, operation words by kind
// (add, update, delete, tool) and the restart question on Start.
#define IDS_COLUMN_OPERATION 1000
#define IDS_COLUMN_NAME 1001
#define IDS_COLUMN_WARNING 1002
#define IDS_CONFIRM_REBOOT 5009
#define IDS_KIND_ADD 6002
#define IDS_KIND_UPDATE 6003
#define IDS_KIND_DELETE 6004
#define IDS_KIND_TOOL 6005
