// Resource ids of the package setup program.
#pragma once
#include "package/package_ids.h"

// The Enter Name dialog and its name field.
#define IDD_ENTER_NAME 138
#define IDC_ENTER_NAME_EDIT 1001
