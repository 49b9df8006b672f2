// The colour-profile download tool: a program outside the driver that the
// colour and overlay dialogs offer when it is installed.  Only where it is
// and whether it is there; the model names its file.
#pragma once
#include <windef.h>

// 1 for a bare program file name ("NAME.EXE": no folder, drive or "..").
int ProfDl_IsBareExeName(const WCHAR* name);
// The tool's full path from its program registration (the folder of its
// "App Paths" entry and the model's tool file name, "VXPROFDL.EXE" when the
// model names none); empty when the tool is not registered.
void ProfDl_GetToolPath(WCHAR* buffer, int capacity);
// 1 when the tool's file exists, for the current model.
int ProfDl_IsToolInstalled();
// The same for the model of a printer (selected first).
int IsInstalledDLManager_Impl(HANDLE printer);
// Starts the tool for the current model: its full path as the program and,
// quoted, as the command line; 0 when it is not installed, else the start's
// result.  The driver neither waits for it nor tells it the printer.
int ProfDl_Launch(HANDLE printer);
