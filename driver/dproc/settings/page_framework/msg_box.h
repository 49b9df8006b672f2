// Message boxes of the pages and popups, with the model's message texts
// ("MessageStr") as caption and text.
#pragma once
#include <cstddef>
#include "lookup_misses/code_place.h"

#include "strformat.h"
#include "windows.h"

// Entry `entry` of the current model's message texts into `dest` (`capacity`
// characters, always terminated); backslash "n" pairs become a space and a
// line feed.  Nothing for a null destination or a capacity of 0.
// An empty entry is a lookup miss noted with the caller's place.
void MsgText_Load(int entry, WCHAR *dest, size_t capacity,
                  const CodePlace &where = CodePlace::current());
// The text entry `textId` (followed by entry `text2Id` when it is above 0)
// with its %d/%u conversions filled from `a` and `b`, captioned by entry
// `captionId`.  The model's text is only used as a format when its
// conversions take those values; otherwise it is shown as it stands.
int Msg_BoxInt(HWND owner, int captionId, int textId, int text2Id, UINT type, int a, int b,
               const CodePlace &where = CodePlace::current());
// The same with two texts (null counts as empty) for %s conversions.
int Msg_BoxStr(HWND owner, int captionId, int textId, int text2Id, UINT type, const WCHAR *a, const WCHAR *b,
               const CodePlace &where = CodePlace::current());
// Fills `format` with up to two arguments, using as many as its conversions
// take; a format that takes none of these forms is copied as it stands.
void Msg_Format(WCHAR *out, size_t capacity, const WCHAR *format, const vx::FmtArg &a, const vx::FmtArg &b);

// The current model's "MessageStr" block (1000 entries of 290 characters):
// allocated when a model is loaded, freed when it is released.
HGLOBAL MsgText_Alloc();
void MsgText_Free();
HGLOBAL MsgText_GetBlock();
// 1 when entry `entry` is not empty; an empty one is noted as missing,
// since the box it would head is then not shown.
int MsgText_HasText(int entry, const CodePlace &where = CodePlace::current());
// 1 when entry `entry` holds "%d".
int MsgText_HasNumberField(int entry);
