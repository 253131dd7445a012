// When the static lock cannot be taken, the converter creates and deletes
// nothing unlocked, and says so in the trace. (On Windows the lock is a
// critical section, which cannot fail to be taken.)
//
// This executable interposes pthread_mutex_lock and makes it fail for the
// converter's mutex alone while a test asks for it.

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>

#include <ace/Thread_Mutex.h>
#include <gtest/gtest.h>

#include "ConverterFixture.h"
#include "ProductResourceIDConvert.h"
#include "RecordingServices.h"

namespace {

std::atomic<pthread_mutex_t*> failingMutex{nullptr};

pthread_mutex_t* converterMutex() {
  // The lock is exported data of the library; find it as a host's loader does.
  void* symbol = dlsym(RTLD_DEFAULT, "_ZN7vORNsac24ProductResourceIDConvert7m_mutexE");
  return symbol != nullptr ? &static_cast<ACE_Thread_Mutex*>(symbol)->lock() : nullptr;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int pthread_mutex_lock(pthread_mutex_t* mutex) {
  using Lock = int (*)(pthread_mutex_t*);
  static const Lock next = reinterpret_cast<Lock>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
  if (mutex == failingMutex.load(std::memory_order_relaxed)) return EINVAL;
  return next(mutex);
}

namespace {

using vORNsac::ProductResourceIDConvert;

class LockFailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProductResourceIDConvert::destroy();
    recording::reset();
    ASSERT_NE(converterMutex(), nullptr);
  }
  void TearDown() override {
    failingMutex.store(nullptr);
    ProductResourceIDConvert::destroy();
  }
};

TEST_F(LockFailureTest, InstanceCreatesNothingAndReturnsNull) {
  failingMutex.store(converterMutex());
  EXPECT_EQ(ProductResourceIDConvert::instance(), nullptr);
  EXPECT_TRUE(recording::lookups().empty());
  const std::vector<recording::Record> expected = {
      recording::enter("ProductResourceIDConvert, instance()"),
      recording::message(
          5, "ProductResourceIDConvert::instance acquire m_mutex failed! _instance(null)"),
      recording::exit("ProductResourceIDConvert, instance()"),
  };
  EXPECT_EQ(recording::records(), expected) << recording::describe(recording::records());

  failingMutex.store(nullptr);
  EXPECT_NE(ProductResourceIDConvert::instance(), nullptr);
}

TEST_F(LockFailureTest, DestroyKeepsTheObject) {
  ProductResourceIDConvert* converter = ProductResourceIDConvert::instance();
  ASSERT_NE(converter, nullptr);
  recording::clearRecords();

  failingMutex.store(converterMutex());
  ProductResourceIDConvert::destroy();
  failingMutex.store(nullptr);

  const std::vector<recording::Record> expected = {
      recording::enter("ProductResourceIDConvert, destroy()"),
      recording::message(5,
                         "ProductResourceIDConvert::destroy acquire m_mutex failed! object kept"),
      recording::exit("ProductResourceIDConvert, destroy()"),
  };
  EXPECT_EQ(recording::records(), expected) << recording::describe(recording::records());
  EXPECT_EQ(ProductResourceIDConvert::instance(), converter);
  EXPECT_EQ(converter->initialize(nullptr), 0);
  EXPECT_EQ(recording::lookups().size(), 2u);  // still initialised: nothing read again
}

// With no object there is nothing to keep: the process's flag is cleared as
// after any destroy(), so the next initialize() reads the parameters.
TEST_F(LockFailureTest, DestroyWithoutAnObjectStillClearsTheProcessFlag) {
  ProductResourceIDConvert& copy = copyOf(*ProductResourceIDConvert::instance());
  ProductResourceIDConvert::destroy();
  copy.initialize(nullptr);  // the flag set, and no object
  ASSERT_EQ(recording::lookups().size(), 4u);
  recording::clearRecords();

  failingMutex.store(converterMutex());
  ProductResourceIDConvert::destroy();
  failingMutex.store(nullptr);

  const std::vector<recording::Record> expected = {
      recording::enter("ProductResourceIDConvert, destroy()"),
      recording::exit("ProductResourceIDConvert, destroy()"),
  };
  EXPECT_EQ(recording::records(), expected) << recording::describe(recording::records());
  copy.initialize(nullptr);
  EXPECT_EQ(recording::lookups().size(), 6u) << "the flag stayed set";
}

}  // namespace
