// The names the user gave the device's custom media, shown in the model's
// media lists.
#pragma once
#include "records/devoption.h"

// Shows the names of the device's custom media in the model's media lists:
// slot n names media value 1000 + n, and 1020 + n (its second side) with the
// model's side-2 suffix.  Names are cut to what an entry's text holds.
void Prc_ApplyCustomMediaNames(const DevOption* options);
