// The feature switch passes over node "FeatureSetting".
#pragma once
#include "devcap/devcap_record.h"

void Qmd_LoadFeatureSetting(QmdFile* file, CmnDevCap* cap, const DevCapEnv& env);
void Qmd_ParseFeatureSetting1(QmdFile* file, CmnDevCap* cap, const DevCapEnv& env);
void Qmd_ParseFeatureSetting2(QmdFile* file, CmnDevCap* cap, const DevCapEnv& env);
void Qmd_LoadMyTabSetting(QmdFile* file, CmnDevCap* cap);
// n of the first "TYPE%d" (n = 1 .. 255) the text equals (ASCII case
// ignored), 0 when none.
int Qmd_ParseTypeNumber(const char* text);
