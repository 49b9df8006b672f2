// Refusing a forbidden change and confirming the changes the setting rules
// make as a consequence: the texts of the warning and confirmation boxes and
// the boxes themselves.
#pragma once
#include <cstddef>
#include <cstdint>

#include "constraint/engine/cst_page.h"
#include "text_format/box_text.h"

// The text of one box under construction: its lines, the message numbers it
// holds already (each number is added once) and the text block it takes its
// entries from (entry 0 caption, entry 1 heading before the first message).
struct CstMessageBox {
  WCHAR* text;
  size_t capacity;  // units of `text`, the terminator included
  int32_t* numbers;
  int32_t numberCount;
  int32_t numberCapacity;
  LPCWSTR block;  // locked text block, may be null
};

// Appends message `number` of the box's block unless the box holds it; the
// first message is preceded by the heading.  1 when appended.
int Cst_AddMessage(CstMessageBox* box, int32_t number);

// Answers 1 when a prohibition rule with a refusal message holds for the
// changed control's item, and collects the messages of the rules whose
// forbidden option is the current value.
int Cst_CollectRefusals(const CstPage* page, uint16_t controlId, int printerSide, CstMessageBox* box);
// A setting stored before the printer's options changed: every prohibition
// rule with a condition on a device option that holds now and forbids the
// target's current value gives the setting back its value in `defaults`
// (the model's default settings) and adds its refusal message to `box`.
// Answers the number of settings changed.
int Cst_DropOptionForbidden(const CstPage* page, int printerSide, const OEMDEV* defaults, CstMessageBox* box);
// 101 when the option is marked forbidden and is the changed item's current
// value (the warning box is shown with `text` when `show`), 0xFFFF when the
// changed control has no item, else 0.
int Cst_RefuseRecord(const CstPage* page, uint16_t controlId, int32_t target, int32_t option, const WCHAR* text,
                     int show = 1);
void Cst_ShowRefusalBox(const WCHAR* text);
// Decides the values the setting rules give their targets: pending values
// and changed marks; with `showMessages` the rules' change messages go into
// the box and the answer is 1 when there is one.
int Cst_CollectChanges(const CstPage* page, uint16_t controlId, int printerSide, int32_t* changedMarks,
                       CstMessageBox* box, int showMessages, int changed);
// 1 for Yes (any answer but No), 0 for No.
int Cst_ConfirmChanges(const CstPage* page, const WCHAR* text);
