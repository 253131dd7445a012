// The processors of a Windows process: its affinity, as start /affinity sets
// it.

#include <windows.h>

#include "Processors.h"

namespace ridconv {

unsigned usableProcessors() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  unsigned count = 0;
  if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system)) {
    for (; process != 0; process &= process - 1) ++count;
  }
  return count > 0 ? count : 1;
}

}  // namespace ridconv
