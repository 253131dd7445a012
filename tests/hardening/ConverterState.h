#ifndef PRIDC_TESTS_HARDENING_CONVERTER_STATE_H_
#define PRIDC_TESTS_HARDENING_CONVERTER_STATE_H_

// The state a fault leaves behind: the published object and the lock.

#include <ace/Thread_Mutex.h>

#include "PrivateMembers.h"
#include "ProductResourceIDConvert.h"

namespace converter_state {

using vORNsac::ProductResourceIDConvert;

// The object in _instance, read the way instance() reads it.
[[nodiscard]] inline ProductResourceIDConvert* published() {
  return __atomic_load_n(get(private_members::InstanceSlot{}), __ATOMIC_ACQUIRE);
}

// True when nobody holds the converter's lock. Takes and drops it at once, so
// call it only while no other thread may be creating or destroying.
[[nodiscard]] inline bool lockIsFree() {
  ACE_Thread_Mutex& lock = *get(private_members::Lock{});
  if (lock.tryacquire() != 0) return false;
  lock.release();
  return true;
}

}  // namespace converter_state

#endif  // PRIDC_TESTS_HARDENING_CONVERTER_STATE_H_
