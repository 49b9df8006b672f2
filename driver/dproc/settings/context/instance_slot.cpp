#include "context/instance_slot.h"

#include <mutex>

namespace {

std::recursive_mutex& Lock() {
  static std::recursive_mutex m;
  return m;
}

}  // namespace

void Inst_Lock() { Lock().lock(); }
void Inst_Unlock() { Lock().unlock(); }
