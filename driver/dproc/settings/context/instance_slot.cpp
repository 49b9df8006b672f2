// The model instance table's lock.
#include "context/instance_slot.h"

std::recursive_mutex& Inst_Mutex() {
  static std::recursive_mutex m;
  return m;
}

void Inst_Lock() { Inst_Mutex().lock(); }
void Inst_Unlock() { Inst_Mutex().unlock(); }
