// One model instance of a driver module (its names, whether its model is
// loaded, and its context block) and the reentrant lock held while a slot
// is chosen, loaded or released.
#pragma once
#include <cstdint>

struct ModelContext;

struct ModelInstanceSlot {
  char16_t wideName[64];
  char ansiName[64];
  int32_t loaded;
  ModelContext* context;
};
static_assert(sizeof(ModelInstanceSlot) == 208);

void Inst_Lock();
void Inst_Unlock();
