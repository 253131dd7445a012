#ifndef PRIDC_TESTS_CONVERTER_FIXTURE_H_
#define PRIDC_TESTS_CONVERTER_FIXTURE_H_

#include <new>

#include <gtest/gtest.h>

#include "ProductResourceIDConvert.h"
#include "RecordingServices.h"

// Each test starts with no converter, a fresh recording double, and ends by
// destroying whatever converter it made.
class ConverterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vORNsac::ProductResourceIDConvert::destroy();
    recording::reset();
  }
  void TearDown() override {
    recording::reset();
    vORNsac::ProductResourceIDConvert::destroy();
  }

  // A converter initialised with `separator`, and no records so far.
  [[nodiscard]] static vORNsac::ProductResourceIDConvert& converterWithSeparator(
      const std::string& separator) {
    recording::setSetting("/vorn/eam/dn_separator", separator);
    vORNsac::ProductResourceIDConvert* converter = vORNsac::ProductResourceIDConvert::instance();
    recording::clearRecords();
    return *converter;
  }
};

// A converter outside the singleton, made with the public copy constructor.
// Its destructor is private, so it lives in static storage and is never
// destroyed; a later call builds over it.
[[nodiscard]] inline vORNsac::ProductResourceIDConvert& copyOf(
    const vORNsac::ProductResourceIDConvert& original) {
  alignas(vORNsac::ProductResourceIDConvert) static unsigned char
      storage[sizeof(vORNsac::ProductResourceIDConvert)];
  return *new (storage) vORNsac::ProductResourceIDConvert(original);
}

#endif  // PRIDC_TESTS_CONVERTER_FIXTURE_H_
