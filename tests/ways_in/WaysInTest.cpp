// Every way into the library held to one table (Table.cpp): the class, the
// C surface by handle, without one and in batches, ridconv and the Python
// package, each given the same values under the same settings, at every
// trace threshold.
//
// The class is the reference. It must give the table's results and keep its
// promise (ProductResourceIDConvert.h): a device-ID conversion that succeeds
// traces nothing and calls no service; one that fails traces. Every other
// way must give the class's results and the class's records, in the same
// order, and those in this process must ask the services as often. The C
// calls without a handle, the batches, ridconv and Python convert without
// the class and call it only for a DN that fails: a record that the class
// wrote for a success would be missing from each of them.
//
// A build over C runs the ways of this process again, with the class over
// the C surface as the class.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Table.h"
#include "Ways.h"
#if defined(PRIDC_WAYS_OTHER_PROCESSES)
#include "OtherProcessWays.h"
#endif

namespace ways_in {
namespace {

// The services are handed over before anything makes the converter.
class HandOver : public ::testing::Environment {
 public:
  void SetUp() override { handOverServices(); }
};
[[maybe_unused]] const ::testing::Environment* const kHandOver =
    ::testing::AddGlobalTestEnvironment(new HandOver);

[[nodiscard]] std::vector<std::string> valuesOf(Command command) {
  std::vector<std::string> values;
  for (const Row& row : rowsOf(command)) values.push_back(row.value);
  return values;
}

[[nodiscard]] std::string describe(Command command, int threshold) {
  return std::string(commandName(command)) + " at threshold " + std::to_string(threshold);
}

// `way`'s outcome against the class's for the same values.
void expectTheClasss(const Outcome& way, const Outcome& theClass, bool asksTheServices) {
  EXPECT_EQ(way.results, theClass.results);
  EXPECT_EQ(way.records, theClass.records);
  if (asksTheServices) {
    EXPECT_EQ(way.serviceCalls, theClass.serviceCalls);
  }
}

// A device-ID conversion that succeeded wrote no record and asked no
// service, each value seen on its own.
void expectThePromiseKept(Command command, const Outcome& outcome) {
  if (!keepsThePromise(command)) return;
  std::string broken;
  for (std::size_t i = 0; i < outcome.perValue.size(); ++i) {
    const Outcome::PerValue& seen = outcome.perValue[i];
    if (outcome.results[i] && (seen.records > 0 || seen.serviceCalls > 0)) {
      broken += "\n  value " + std::to_string(i) + " (" + *outcome.results[i] +
                "): " + std::to_string(seen.records) + " records, " +
                std::to_string(seen.serviceCalls) + " service calls";
    }
  }
  EXPECT_TRUE(broken.empty()) << "conversions that succeeded and traced or asked:" << broken;
}

class WaysIn : public ::testing::TestWithParam<Setup> {
 protected:
  void SetUp() override { startConverter(GetParam()); }

  // Each way in this process against the class, for every command it has
  // and every threshold.
  static void expectTheClasssFrom(Way way) {
    SCOPED_TRACE(wayName(way));
    for (const Command command : kCommands) {
      if (!hasForm(way, command)) continue;
      for (const int threshold : kThresholds) {
        SCOPED_TRACE(describe(command, threshold));
        const Outcome theClass = convert(Way::kClass, command, threshold, valuesOf(command));
        const Outcome outcome = convert(way, command, threshold, valuesOf(command));
        expectTheClasss(outcome, theClass, true);
        expectThePromiseKept(command, outcome);
      }
    }
  }
};

TEST_P(WaysIn, TheClassGivesTheTablesResultsAndKeepsItsPromise) {
  for (const Command command : kCommands) {
    const std::vector<Row>& rows = rowsOf(command);
    for (const int threshold : kThresholds) {
      SCOPED_TRACE(describe(command, threshold));
      const Outcome outcome = convert(Way::kClass, command, threshold, valuesOf(command));
      ASSERT_EQ(outcome.results.size(), rows.size());
      for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(outcome.results[i], expected(rows[i], GetParam())) << "value " << i;
        // A DN that yields no device ID is traced at level 5.
        if (givesDeviceIds(command) && !outcome.results[i] && threshold > 0) {
          EXPECT_GT(outcome.perValue[i].records, 0u) << "value " << i << " failed unseen";
        }
      }
      expectThePromiseKept(command, outcome);
    }
  }
}

TEST_P(WaysIn, TheCCallsByHandleAreTheClasss) { expectTheClasssFrom(Way::kHandle); }

TEST_P(WaysIn, TheCCallsWithoutAHandleAreTheClasss) { expectTheClasssFrom(Way::kSingle); }

TEST_P(WaysIn, TheCBatchesAreTheClasss) { expectTheClasssFrom(Way::kBatch); }

#if defined(PRIDC_WAYS_OTHER_PROCESSES)

TEST_P(WaysIn, RidconvOnItsInputIsTheClasss) {
  for (const Command command : kCommands) {
    for (const int threshold : kThresholds) {
      SCOPED_TRACE(describe(command, threshold));
      const Outcome theClass = convert(Way::kClass, command, threshold, valuesOf(command));
      expectTheClasss(viaRidconvInput(GetParam(), threshold, command, valuesOf(command)), theClass,
                      false);
    }
  }
}

// An empty line stands for a value that failed, and a message says so.
TEST_P(WaysIn, RidconvWithArgumentsIsTheClasss) {
  for (const Command command : kCommands) {
    std::vector<std::string> values;
    for (const std::string& value : valuesOf(command)) {
      if (passesAsArgument(value)) values.push_back(value);
    }
    for (const int threshold : kThresholds) {
      SCOPED_TRACE(describe(command, threshold));
      Outcome theClass = convert(Way::kClass, command, threshold, values);
      int refused = 0;
      for (Result& result : theClass.results) {
        if (!result) ++refused;
        result = result.value_or("");
      }
      int messages = 0;
      const Outcome outcome = viaRidconvArguments(GetParam(), threshold, command, values, messages);
      expectTheClasss(outcome, theClass, false);
      EXPECT_EQ(messages, refused);
    }
  }
}

#if defined(PRIDC_WAYS_PYTHON)

void expectPythonIsTheClasss(PythonTrace trace) {
  std::vector<PythonRun> runs;
  for (const Command command : kCommands) {
    for (const int threshold : kThresholds) {
      if (!pythonTakes(threshold)) continue;
      runs.push_back({command, threshold, false});
      if (hasForm(Way::kBatch, command)) runs.push_back({command, threshold, true});
    }
  }
  const std::vector<Outcome> outcomes = viaPython(WaysIn::GetParam(), trace, runs);
  ASSERT_EQ(outcomes.size(), runs.size());
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(describe(runs[i].command, runs[i].threshold) +
                 (runs[i].batch ? ", the batch form" : ", one value a call"));
    const Outcome theClass =
        convert(Way::kClass, runs[i].command, runs[i].threshold, valuesOf(runs[i].command));
    expectTheClasss(outcomes[i], theClass, false);
  }
}

TEST_P(WaysIn, PythonTracingToAFileIsTheClasss) { expectPythonIsTheClasss(PythonTrace::kFile); }

TEST_P(WaysIn, PythonOverCtypesTracingToLoggingIsTheClasss) {
  expectPythonIsTheClasss(PythonTrace::kLogging);
}

#endif  // PRIDC_WAYS_PYTHON

#endif  // PRIDC_WAYS_OTHER_PROCESSES

INSTANTIATE_TEST_SUITE_P(Setups, WaysIn, ::testing::ValuesIn(kSetups),
                         [](const ::testing::TestParamInfo<Setup>& setup) {
                           return std::string(setup.param.name);
                         });

}  // namespace
}  // namespace ways_in
