// Which optional controls of the pages the selected model offers.  The page
// templates carry every control any model of the series can need; a page
// hides the ones its model lacks when it opens.
#pragma once
#include "windows.h"

#include "sheet/sheet.h"

// 1 when the page shall show the control, 0 when the model lacks it.  An id
// the availability table does not list is always available.
int Page_IsControlAvailable(const PageContext *context, int controlId);

// Shows or hides each control of the list (ended by an id below 1) that the
// dialog has, as the model offers it.
void Page_ShowAvailableControls(HWND dialog, const PageContext *context, const int *controlIds);

// Whether the model's colour-matching list offers a choice with a dialog of
// its own (ICM, Custom): then the Setting... button beside the list (1007)
// opens that dialog.
bool ColorMatch_OffersDetail();
