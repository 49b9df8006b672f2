// The section dispatch: every section of a complete settings file
// (SetIO_All) or of an EasySet favourite (SetIO_EasySetAll) run in a fixed
// order over one image.  A failing section never stops the dispatch; the
// result is 0 with the error of the last failing section.
#pragma once
#include "transfer/document/settings_image.h"

// Direction 1 writes the image into the document, 0 reads the document into
// the image.  Every list section reads everything the document holds, and
// the private part's bPPTRmvWhiteBkg is cleared after a read.
int SetIO_All(int direction, SettingsDoc* doc, HANDLE printer, SettingsImage* image);
// The sections of a favourite: header, "OEMDEV" (not as a complete file) and
// the list sections, read with the restore items of the image's header.
int SetIO_EasySetAll(int direction, SettingsDoc* doc, HANDLE printer, SettingsImage* image);
int SetIO_WriteEasySetAll(SettingsDoc* doc, HANDLE printer, SettingsImage* image);
