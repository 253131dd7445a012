#ifndef PRIDC_TESTS_HARDENING_CONVERTER_STATE_H_
#define PRIDC_TESTS_HARDENING_CONVERTER_STATE_H_

// The converter's two private statics, read by tests that must see the state
// a fault leaves behind: the published object and the lock.
//
// An explicit instantiation may name private members, and a friend defined
// in the instantiated class hands the address out; no test hook goes into
// the public header.

#include <ace/Thread_Mutex.h>

#include "ProductResourceIDConvert.h"

namespace converter_state {

using vORNsac::ProductResourceIDConvert;

template <typename Tag, typename Tag::type Address>
struct Expose {
  friend typename Tag::type get(Tag) { return Address; }
};

struct InstanceSlot {
  using type = ProductResourceIDConvert**;
  friend type get(InstanceSlot);
};
template struct Expose<InstanceSlot, &ProductResourceIDConvert::_instance>;

struct Lock {
  using type = ACE_Thread_Mutex*;
  friend type get(Lock);
};
template struct Expose<Lock, &ProductResourceIDConvert::m_mutex>;

// The object in _instance, read the way instance() reads it.
inline ProductResourceIDConvert* published() {
  return __atomic_load_n(get(InstanceSlot{}), __ATOMIC_ACQUIRE);
}

// True when nobody holds the converter's lock. Takes and drops it at once, so
// call it only while no other thread may be creating or destroying.
inline bool lockIsFree() {
  ACE_Thread_Mutex& lock = *get(Lock{});
  if (lock.tryacquire() != 0) return false;
  lock.release();
  return true;
}

}  // namespace converter_state

#endif  // PRIDC_TESTS_HARDENING_CONVERTER_STATE_H_
