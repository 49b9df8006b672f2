// One slot of the model instance table and the table's reentrant lock, which
// the context block's own setup and release also take.
#pragma once
#include <cstdint>
#include <mutex>

struct ModelContext;

struct ModelInstanceSlot {
  char16_t wideName[64];
  char ansiName[64];
  int32_t loaded;
  ModelContext* context;
};
static_assert(sizeof(ModelInstanceSlot) == 208);

// The instance lock: reentrant, process-wide.
void Inst_Lock();
void Inst_Unlock();
// The lock itself, for scoped holders.
std::recursive_mutex& Inst_Mutex();
