/*
 * Creates the shared dialog hooks on first call and never frees them.
 */
#include "stand_ins.h"

namespace parcelor2 {

DialogHooks& Hooks() {
  static DialogHooks* h = new DialogHooks;
  return *h;
}

}  // namespace parcelor2
