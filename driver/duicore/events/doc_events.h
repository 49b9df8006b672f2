// The document-event dispatcher of the printer interface module.
#pragma once
#include "windows.h"

// Runs the steps of one document event for the DC's job; every event
// answers 1 (a job is refused through the graphics module's cancel flag).
int Udc_DispatchDocumentEvent(HANDLE printer, HDC dc, int event, void* in);

// Whether the dispatcher has steps for the event: the events it has none
// for (the escapes the module's own steps send, among others) need no
// model selected.
bool Udc_HasDocumentEventSteps(int event);
