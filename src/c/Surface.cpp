// The process's converter as the C surface keeps it, the point from which
// the services are fixed, and the notes of a call in progress.

#include "Surface.h"

#include <atomic>
#include <mutex>

namespace pridc_c {
namespace {

// The converter, once instance() has given it, so that a conversion costs no
// call to instance() (nor the function trace it holds). Cleared by
// destroyConverter(); the class's own destroy() must not be called while the
// surface is in use.
std::atomic<ProductResourceIDConvert*> g_converter{nullptr};

// Guards the hand-over of services against the first use of the class.
std::mutex g_servicesMutex;
std::atomic<bool> g_servicesFixed{false};

thread_local bool t_leaveFailed = false;

}  // namespace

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
  ProductResourceIDConvert* const instance = ProductResourceIDConvert::instance();
  if (instance != nullptr) g_converter.store(instance, std::memory_order_release);
  return instance;
}

ProductResourceIDConvert* converter() {
  ProductResourceIDConvert* const ready = g_converter.load(std::memory_order_acquire);
  return ready != nullptr ? ready : freshInstance();
}

void destroyConverter() {
  fixServices();
  g_converter.store(nullptr, std::memory_order_release);
  ProductResourceIDConvert::destroy();
}

bool isConverter(const ProductResourceIDConvert* object) {
  return object == g_converter.load(std::memory_order_acquire);
}

}  // namespace pridc_c
