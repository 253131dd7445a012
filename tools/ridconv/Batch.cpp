#include <cstddef>
#include <deque>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Batch.h"
#include "ChunkReader.h"
#include "Messages.h"
#include "OutputBuffer.h"
#include "StandardStreams.h"
#include "ValueConversion.h"

namespace ridconv {
namespace {

// One chunk of input and what converting it gave.
struct ChunkWork {
  struct FailedLine {
    std::size_t line;  // from 1, within the chunk
    ValueConverter::Failure failure;
    std::string_view value;  // into `input`
  };

  Chunk input;
  std::string output;
  std::vector<FailedLine> failures;
  std::size_t lines = 0;

  void clear() {
    output.clear();
    failures.clear();
    lines = 0;
  }
};

// Runs on a worker thread; touches nothing but `work` and the converter.
void convertChunk(vORNsac::ProductResourceIDConvert& converter, Conversion conversion,
                  ChunkWork& work) {
  ValueConverter values(converter, conversion);
  if (work.input.afterLongLine) {
    work.failures.push_back({++work.lines, ValueConverter::Failure::kLineTooLong, {}});
    work.output += '\n';
  }
  const std::vector<char>& text = work.input.text;
  forEachLine(std::string_view(text.data(), text.size()), [&](std::string_view line) {
    ++work.lines;
    const ValueConverter::Failure failure = values.convert(line);
    if (failure == ValueConverter::Failure::kNone) {
      work.output.append(values.result());
    } else {
      work.failures.push_back({work.lines, failure, line});
    }
    work.output += '\n';
  });
}

// Chunks being converted, in input order, and the writing of their results.
class Pipeline {
 public:
  Pipeline(vORNsac::ProductResourceIDConvert& converter, Conversion conversion)
      : converter_(converter), conversion_(conversion), output_(kStandardOutput) {}

  // Waits for every chunk still converting, so that none outlives its
  // buffers, whatever is thrown.
  ~Pipeline() {
    for (auto& [work, converted] : inFlight_) {
      if (converted.valid()) converted.wait();
    }
  }

  // A chunk to read into: one that has been written, or a new one.
  std::unique_ptr<ChunkWork> freeChunk() {
    if (spare_.empty()) return std::make_unique<ChunkWork>();
    std::unique_ptr<ChunkWork> work = std::move(spare_.back());
    spare_.pop_back();
    work->clear();
    return work;
  }

  // Converts `work` on a thread of its own; when no thread can be had, it
  // is converted when its turn to be written comes.
  void start(std::unique_ptr<ChunkWork> work) {
    ChunkWork& chunk = *work;
    std::future<void> converted;
    startThreadsWithoutInterrupts([&] {
      converted = std::async(std::launch::async | std::launch::deferred, convertChunk,
                             std::ref(converter_), conversion_, std::ref(chunk));
    });
    inFlight_.emplace_back(std::move(work), std::move(converted));
  }

  // Takes back a chunk that holds no line.
  void recycle(std::unique_ptr<ChunkWork> work) { spare_.push_back(std::move(work)); }

  std::size_t size() const { return inFlight_.size(); }

  // Waits for the oldest chunk and writes its messages and results.
  void finishOldest() {
    auto& [work, converted] = inFlight_.front();
    converted.get();
    for (const ChunkWork::FailedLine& failed : work->failures) {
      reportFailure(linesBefore_ + failed.line, failed.failure, failed.value);
    }
    failed_ = failed_ || !work->failures.empty();
    linesBefore_ += work->lines;
    output_.write(work->output);
    spare_.push_back(std::move(work));
    inFlight_.pop_front();
  }

  void finishAll() {
    while (!inFlight_.empty()) finishOldest();
    output_.flush();
  }

  bool failed() const { return failed_; }

 private:
  vORNsac::ProductResourceIDConvert& converter_;
  Conversion conversion_;
  OutputBuffer output_;
  std::deque<std::pair<std::unique_ptr<ChunkWork>, std::future<void>>> inFlight_;
  std::vector<std::unique_ptr<ChunkWork>> spare_;
  std::size_t linesBefore_ = 0;
  bool failed_ = false;
};

}  // namespace

bool convertBatchInParallel(vORNsac::ProductResourceIDConvert& converter, Conversion conversion,
                            unsigned workers) {
  Pipeline pipeline(converter, conversion);
  ChunkReader input(kStandardInput);
  bool readFailed = false;
  try {
    for (;;) {
      std::unique_ptr<ChunkWork> work = pipeline.freeChunk();
      // When the input is slow, every chunk is written before the wait, not
      // once enough of them have come to keep the workers busy.
      if (!input.next(work->input, [&] { pipeline.finishAll(); })) break;
      if (work->input.empty()) {
        pipeline.recycle(std::move(work));
        continue;
      }
      pipeline.start(std::move(work));
      // While the oldest chunk is written and the next one read, the others
      // go on converting.
      if (pipeline.size() >= workers) pipeline.finishOldest();
    }
  } catch (const ReadError& error) {
    pipeline.finishAll();
    reportError("cannot read standard input: " + error.code().message());
    readFailed = true;
  }
  if (!readFailed) pipeline.finishAll();
  return !readFailed && !pipeline.failed();
}

}  // namespace ridconv
