// The calls the window manager's files make into the parts above them,
// as those parts hand them over (see UpperCalls).
#include "user_internal.h"

namespace vx::user {

UpperCalls& Upper() {
  static UpperCalls calls;
  return calls;
}

}  // namespace vx::user
