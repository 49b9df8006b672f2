// Finishing by binding edge: the staple and punch variants of the model's
// finishing lists, the per-page staple codes and the controls the binding
// edge governs.
#pragma once
#include <cstdint>

#include "constraint/engine/cst_page.h"

int PerPage_MapStapleCode(uint16_t code, uint8_t* value);
int Cst_IsBindingDependentControl(const CstPage* page, uint16_t controlId);

// The per-binding staple and punch table of the model's finishing lists, for
// the binding codes 15 (left), 16 (right) and 17 (top).
struct CmnDevCap;
int Staple_GetBindingWarning(const CmnDevCap* cap, uint8_t value, uint8_t code);
int Punch_GetBindingWarning(const CmnDevCap* cap, uint8_t value, uint8_t code);
int Staple_GetBindingChange(const CmnDevCap* cap, uint8_t value, uint8_t code, int* newValue);
int Punch_GetBindingChange(const CmnDevCap* cap, uint8_t value, uint8_t code, int* newValue);
// The binding code of the job's binding edge (15 left, 16 right, 17 top ...).
int Cst_BindingCode(const OEMDEV* dm);
// The edge the job's holes are punched on (Paper_GetPunchEdgeCode): on a
// model that binds on any of four edges too, a hole position off it is said.
int Cst_PunchEdgeCode(const OEMDEV* dm);
