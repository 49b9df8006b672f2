// The framework's dialog classes (CDialog and its data exchange live with
// the windows).
#pragma once
#include "afxwin.h"
