// The build configuration: which page and dialog variants this build holds.
#pragma once

// 1 when a UI-type keyword is on in this build; 0 for every other text.
// Keywords are compared exactly, case and whole length included.
int IsUITypeEnabled(const char* keyword);
