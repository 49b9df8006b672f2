// Text drawing with the extended options of the user interface library:
// DrawTextExW and its parameter record.
#pragma once
#include "wingdi.h"

typedef struct tagDRAWTEXTPARAMS {
  UINT cbSize;
  int iTabLength;
  int iLeftMargin;
  int iRightMargin;
  UINT uiLengthDrawn;
} DRAWTEXTPARAMS, *LPDRAWTEXTPARAMS;

// As DrawTextW; DT_PATH_ELLIPSIS keeps the last path component and puts the
// ellipsis before it, and DT_MODIFYSTRING writes the shown text back (the
// buffer must hold `count` + 4 characters).
int WINAPI DrawTextExW(HDC dc, LPWSTR text, int count, LPRECT rect, UINT format, LPDRAWTEXTPARAMS params);
