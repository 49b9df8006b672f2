// Naming an overlay form file: the save dialog that names the file a
// form-creating job makes, and the open dialog that picks a form file to
// import, both with the "Form Name:" field of template 108 below the
// system's controls.
#pragma once
#include <cstddef>

#include <windows.h>

#include "records/by_feature/form_file_request.h"

// Non-zero when the user chose a file (its path in the request; a created
// form's name too); 0 for Cancel, a missing request, or a shared-folder
// choice whose folders cannot be told.  A file taken outside the shared
// folder becomes the user's "FormInitialDir".
int GetFormFileName_Impl(FormFileRequest* request);

// The hook procedure of template 108.
INT_PTR CALLBACK FormNameHook_Proc(HWND hook, UINT message, WPARAM wParam, LPARAM lParam);

// The model's file filter into `buffer` (zero-filled by the caller), at most
// `limit` characters, each "|" turned into a NUL; the characters copied.
int Form_GetFileFilter(WCHAR* buffer, size_t limit);

// 1 when a file of `path` can be made for reading and writing.  A file of
// that path that exists already is only opened (never truncated, never
// removed); for a new name a hidden probe file is made and removed at once.
int Form_CanCreateFile(const WCHAR* path);

// The naming checks of a chosen path, before the writability probe: an
// extension of three characters or more and the length limit.  For the
// shared-folder case `expandedFolder` is the chosen folder with short names
// expanded and the whole path measured with it; otherwise null.
bool Form_IsAcceptableName(const WCHAR* path, const WCHAR* expandedFolder);
