// Which optional controls of the pages the selected model offers.  The page
// templates carry every control any model of the series can need; a page
// hides the ones its model lacks when it opens.
#pragma once
#include "windows.h"

#include <cstdint>

#include "features/builtin_list_ids.h"
#include "sheet/sheet.h"

// 1 when the page shall show the control, 0 when the model lacks it.  An id
// the availability table does not list is always available.
int Page_IsControlAvailable(const PageContext *context, int controlId);

// 1 when some sheet of the current model shows the control (the UI core's
// or another's, whatever the settings it holds), 0 when none does: a
// setting only that control makes is one the model does not offer.
int Model_OffersControl(int controlId);

// The Carbon Copy dialog's box of each tray the copies may come from: trays
// 1 to 5, the large-capacity tray and the manual feed.
constexpr int kCarbonCopyTrayBox[7] = {3332, 3334, 3336, 3338, 3340, 3342, 3344};
// 1 when the model offers carbon copies from tray k (0 to 6, as above): the
// dialog, the job and a settings import hold to the same trays.
int CarbonCopy_TrayOffered(int k);

// The list of stamp texts the copy-protect editors' String combo shows: the
// model's stamps and registration slots, and on a model whose driver prints
// the stamp itself the entry that stands for the user's own text.
BuiltinList CopyProtect_StampList();
// 1 when that combo stores `value` as the fixed stamp (an entry of the list
// that is not a registration slot), 0 when not: the editors and a settings
// import hold the stamp to the same entries.
int CopyProtect_OffersFixedStamp(int32_t value);

// Shows or hides each control of the list (ended by an id below 1) that the
// dialog has, as the model offers it.
void Page_ShowAvailableControls(HWND dialog, const PageContext *context, const int *controlIds);

// Whether the model's colour-matching list offers a choice with a dialog of
// its own (ICM, Custom): then the Setting... button beside the list (1007)
// opens that dialog.
bool ColorMatch_OffersDetail();
