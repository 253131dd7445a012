// The process's converter as the C surface keeps it, the point from which
// the services are fixed, and the notes of a call in progress.

#include "Surface.h"

#include <atomic>
#include <mutex>

#include "port/Port.h"

namespace pridc_c {

// Held, so that a conversion calls neither instance() nor the function
// trace that instance() holds: one that succeeds calls no service, as the
// class's conversions promise, and pays for no call of instance().
std::atomic<ProductResourceIDConvert*> detail::g_converter{nullptr};

namespace {

// Guards the hand-over of services against the first use of the class.
std::mutex g_servicesMutex;
std::atomic<bool> g_servicesFixed{false};

thread_local bool t_leaveFailed = false;

// Whether this thread is inside the class's instance() or destroy(), which
// hold the class's lock while they call the services: a callback that calls
// in here to make or destroy the converter would wait for that lock for
// ever. Only the calls that make or destroy it look, so that a conversion of
// the converter once made pays nothing for it.
thread_local bool t_inLifecycle = false;

// Marks this thread as inside instance() or destroy() while it lives.
class LifecycleScope {
 public:
  LifecycleScope() {
    if (t_inLifecycle) throw Reentry{};
    t_inLifecycle = true;
  }
  ~LifecycleScope() { t_inLifecycle = false; }
  LifecycleScope(const LifecycleScope&) = delete;
  LifecycleScope& operator=(const LifecycleScope&) = delete;
};

}  // namespace

void keepModuleLoaded(const void* address) noexcept {
  if (address != nullptr) static_cast<void>(vORNcommon::port::pinModuleHolding(address));
}

void noteLeaveFailure() noexcept { t_leaveFailed = true; }

CallScope::CallScope() noexcept : m_outer(t_leaveFailed) { t_leaveFailed = false; }

CallScope::~CallScope() { t_leaveFailed = m_outer; }

bool CallScope::leaveFailed() const noexcept { return t_leaveFailed; }

void fixServices() {
  if (g_servicesFixed.load(std::memory_order_acquire)) return;
  const std::lock_guard<std::mutex> lock(g_servicesMutex);
  g_servicesFixed.store(true, std::memory_order_release);
}

int handOver(bool& handedOver, void (*install)(const void*), const void* what) {
  const std::lock_guard<std::mutex> lock(g_servicesMutex);
  if (handedOver || g_servicesFixed.load(std::memory_order_relaxed)) return PRIDC_E_STATE;
  install(what);
  handedOver = true;
  return PRIDC_OK;
}

ProductResourceIDConvert* freshInstance() {
  fixServices();
  ProductResourceIDConvert* instance = nullptr;
  {
    const LifecycleScope scope;
    instance = ProductResourceIDConvert::instance();
  }
  if (instance != nullptr) detail::g_converter.store(instance, std::memory_order_release);
  return instance;
}

ProductResourceIDConvert* converter() {
  ProductResourceIDConvert* const held = heldConverter();
  return held != nullptr ? held : freshInstance();
}

void destroyConverter() {
  fixServices();
  const LifecycleScope scope;
  detail::g_converter.store(nullptr, std::memory_order_release);
  ProductResourceIDConvert::destroy();
}

bool isConverter(const ProductResourceIDConvert* object) { return object == heldConverter(); }

}  // namespace pridc_c
