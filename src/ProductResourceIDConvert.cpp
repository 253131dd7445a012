// The converter's lifecycle: its static state, creation on first use, start-up
// and tear-down.

#include "ProductResourceIDConvert.h"

#include <atomic>

#include <ace/Guard_T.h>

#include "Trace.h"

#if defined(PRIDC_HAVE_TAO)
// The header's own file-scope initialiser runs TAO_POA_Initializer::init()
// when the library is loaded and keeps its result. It is included before
// m_mutex is defined, so it runs first.
#include <tao/PortableServer/PortableServer.h>
#endif

namespace vORNsac {

// Identifies a build: `strings libProductResourceIDConvert.so` shows it.
// Writable and marked used so that neither compiler nor linker drops it.
[[gnu::used]] char productResourceIdConvertVersionBanner[] =
    "@(#)ProductResourceIDConvert " PRIDC_VERSION_STRING " build " PRIDC_BUILD_VERSION
    " compiled " __DATE__ " " __TIME__;

ProductResourceIDConvert* ProductResourceIDConvert::_instance = nullptr;
ACE_Thread_Mutex ProductResourceIDConvert::m_mutex;

namespace {

// Whether the process's converter has read its parameters. It belongs to the
// process, not to an object: destroy() clears it for the next instance().
std::atomic<bool> isInit{false};

// _instance is exported as a plain pointer, so it cannot be a std::atomic.
// Every access goes through these: a reader that sees a pointer also sees the
// object that was finished before it was published. C++17 has no atomic
// access to a plain object (std::atomic_ref is C++20), so they use the
// __atomic builtins of GCC and Clang, the compilers the library is built
// with (docs/building.md).
#if !defined(__GNUC__)
#error "_instance is accessed with the __atomic builtins of GCC and Clang"
#endif
template <typename T>
[[nodiscard]] T* acquireLoad(T* const& slot) {
  return __atomic_load_n(&slot, __ATOMIC_ACQUIRE);
}

template <typename T>
void releaseStore(T*& slot, T* value) {
  __atomic_store_n(&slot, value, __ATOMIC_RELEASE);
}

}  // namespace

ProductResourceIDConvert::ProductResourceIDConvert() {
  vORNcommon::FuncTraceWrapper scope(trace::kModule,
                                     "ProductResourceIDConvert, ProductResourceIDConvert()");
}

// What the function trace throws passes on (the destructor is noexcept(false)):
// the members are destroyed all the same, and a delete-expression still frees
// the memory.
ProductResourceIDConvert::~ProductResourceIDConvert() noexcept(false) {
  vORNcommon::FuncTraceWrapper scope(trace::kModule,
                                     "ProductResourceIDConvert, ~ProductResourceIDConvert()");
}

ProductResourceIDConvert::ProductResourceIDConvert(const ProductResourceIDConvert&) = default;

ProductResourceIDConvert& ProductResourceIDConvert::operator=(const ProductResourceIDConvert&) =
    default;

ProductResourceIDConvert* ProductResourceIDConvert::instance() {
  vORNcommon::FuncTraceWrapper scope(trace::kModule, "ProductResourceIDConvert, instance()");

  if (ProductResourceIDConvert* ready = acquireLoad(_instance)) return ready;

  ACE_Guard<ACE_Thread_Mutex> guard(m_mutex);
  if (!guard.locked()) {
    // Creating the object unlocked could publish two of them; fail instead.
    trace::message(trace::kError,
                   L"ProductResourceIDConvert::instance acquire m_mutex failed! _instance(null)");
    return nullptr;
  }
  if (ProductResourceIDConvert* ready = acquireLoad(_instance)) return ready;

  // No object exists, so a set flag can only come from initialize() on a copy
  // (or from a destroy() that could not take the lock). The new object must
  // read its own parameters all the same: a published object is a ready one.
  isInit.store(false);
  ProductResourceIDConvert* const fresh = new ProductResourceIDConvert;
  try {
    if (fresh->initialize(nullptr) == 0) {
      releaseStore(_instance, fresh);
      return fresh;
    }
  } catch (...) {
    // The half-made object is freed. Should its destructor's trace throw as
    // well, that second exception is dropped: the caller gets the one that
    // made initialisation fail, not std::terminate.
    try {
      delete fresh;
    } catch (...) {
    }
    throw;
  }
  delete fresh;
  return nullptr;
}

void ProductResourceIDConvert::destroy() {
  vORNcommon::FuncTraceWrapper scope(trace::kModule, "ProductResourceIDConvert, destroy()");

  // Under the lock, isInit included: a destroy() that cleared isInit while a
  // first instance() was initialising could otherwise leave a published object
  // with the flag clear, and a later initialize() would read the parameters
  // again while conversions read them.
  ACE_Guard<ACE_Thread_Mutex> guard(m_mutex);
  if (!guard.locked()) {
    if (acquireLoad(_instance) == nullptr) {
      // Nothing to keep: the flag is cleared as after any destroy().
      isInit.store(false);
      return;
    }
    trace::message(trace::kError,
                   L"ProductResourceIDConvert::destroy acquire m_mutex failed! object kept");
    return;
  }
  ProductResourceIDConvert* doomed = acquireLoad(_instance);
  // Unpublish before deleting, so that instance() never hands out the
  // pointer of an object that is being destroyed; and clear the flag first,
  // so that it is clear even when the destructor's trace throws.
  releaseStore(_instance, static_cast<ProductResourceIDConvert*>(nullptr));
  isInit.store(false);
  delete doomed;
}

long ProductResourceIDConvert::initialize(void* /*arg*/) {
  if (isInit.load()) {
    trace::message(trace::kError,
                   L"@@@ProductResourceIDConvert::initialize return 0 for isInit = true");
    return 0;
  }
  const int code = GetNEParameterFromXml();
  trace::message(trace::kSummary, L"ProductResourceIDConvert, GetNEParameterFromXml()! return %d",
                 [code] { return std::make_tuple(code); });
  isInit.store(true);
  return 0;
}

long ProductResourceIDConvert::finalize() {
  vORNcommon::FuncTraceWrapper scope(trace::kModule, "ProductResourceIDConvert, finalize()");
  return 0;
}

}  // namespace vORNsac
