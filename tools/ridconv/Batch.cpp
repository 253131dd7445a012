#include "Batch.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "ByteBuffer.h"
#include "Interruptions.h"
#include "Messages.h"
#include "OutputBuffer.h"
#include "Processors.h"
#include "StandardStreams.h"
#include "ValueConversion.h"
#include "Writing.h"

namespace ridconv {
namespace {

// --- stdin in chunks ---------------------------------------------------------

// The input of a batch, read as it arrives and handed on in whole lines.

// Reading the input failed.
class ReadError : public std::system_error {
 public:
  using std::system_error::system_error;
};

// Lines of the input, as one read gave them.
struct Chunk {
  // A line longer than kMaxLineLength ended just before `text`; its bytes
  // were dropped.
  bool afterLongLine = false;
  // Whole lines, each ending with "\n" except the last line of an input that
  // does not end with one.
  ByteBuffer text;

  [[nodiscard]] bool empty() const { return !afterLongLine && text.empty(); }
};

class ChunkReader {
 public:
  // REQUIRES: 0 < readSize <= kMaxLineLength, so that no line longer than
  // the cap can be whole within one read.
  explicit ChunkReader(int fd, std::size_t readSize = std::size_t{256} << 10);

  // Reads once and fills `chunk` with the lines that this read completed,
  // which may be none. Before a read that would wait for input, calls
  // `beforeWaiting`: whoever converts the lines writes out its results then,
  // so that each result is written before ridconv waits for more input.
  // Returns false, with `chunk` empty, at the end of the input or once the
  // run has been interrupted. Throws ReadError when reading fails. `chunk`
  // keeps its capacity, so passing the same one again allocates nothing.
  [[nodiscard]] bool next(Chunk& chunk, const std::function<void()>& beforeWaiting);

 private:
  int fd_;
  std::size_t readSize_;
  ByteBuffer partial_;       // the start of a line that has not ended yet
  bool inLongLine_ = false;  // dropping the rest of a line that is too long
  bool atEnd_ = false;
};

// Calls `onLine(line)` for each line of `text`, without its line end: "\n",
// or "\r\n" as in files made on Windows. A last line without one counts too;
// any other carriage return is part of the line.
template <typename OnLine>
void forEachLine(std::string_view text, OnLine&& onLine) {
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    if (newline == std::string_view::npos) {
      onLine(text);
      return;
    }
    const bool crlf = newline > 0 && text[newline - 1] == '\r';
    onLine(text.substr(0, crlf ? newline - 1 : newline));
    text.remove_prefix(newline + 1);
  }
}

// The length of `line`, without its line end: a carriage return at its end
// is left out, whether a newline follows (CR LF) or may still follow in the
// next read.
[[nodiscard]] std::size_t lineLength(std::string_view line) {
  return !line.empty() && line.back() == '\r' ? line.size() - 1 : line.size();
}

ChunkReader::ChunkReader(int fd, std::size_t readSize)
    : fd_(fd), readSize_(std::clamp<std::size_t>(readSize, 1, kMaxLineLength)) {}

bool ChunkReader::next(Chunk& chunk, const std::function<void()>& beforeWaiting) {
  chunk.afterLongLine = false;
  ByteBuffer& text = chunk.text;
  text.assign(partial_.view());
  partial_.clear();
  if (atEnd_) {
    text.clear();
    return false;
  }

  if (!inputReady(fd_)) beforeWaiting();
  const std::size_t kept = text.size();
  char* const room = text.room(readSize_);
  std::size_t count = 0;
  try {
    count = readSome(fd_, room, readSize_);
  } catch (const std::system_error& error) {
    text.clear();
    throw ReadError(error.code());
  }
  text.commit(room + count);
  if (count == 0) {
    atEnd_ = true;
    // An interrupted run converts no more; at the true end, the last line
    // may have no newline, and a long one is reported all the same.
    if (interrupted()) {
      text.clear();
      return false;
    }
    chunk.afterLongLine = inLongLine_;
    inLongLine_ = false;
    // A last line without a newline: its carriage return, kept in case a
    // newline followed it, is part of the line after all.
    if (text.size() > kMaxLineLength) {
      chunk.afterLongLine = true;
      text.clear();
    }
    return !chunk.empty();
  }

  // Only the first line of `text` can be longer than the cap: what follows
  // its end came in this one read.
  const std::string_view read = text.view();
  const std::size_t firstLineEnd = read.find('\n', kept);
  if (inLongLine_ || lineLength(read.substr(0, firstLineEnd)) > kMaxLineLength) {
    if (firstLineEnd == std::string_view::npos) {
      inLongLine_ = true;
      text.clear();
      return true;
    }
    inLongLine_ = false;
    chunk.afterLongLine = true;
    text.eraseFront(firstLineEnd + 1);
  }

  // The chunk ends after its last newline; the rest starts the next one.
  const std::size_t lastLineEnd = text.view().rfind('\n') + 1;  // 0 when there is none
  partial_.assign(text.view().substr(lastLineEnd));
  text.truncate(lastLineEnd);
  return true;
}

// --- converting a chunk ------------------------------------------------------

// One chunk of input and what converting it gave.
struct ChunkWork {
  struct FailedLine {
    std::size_t line;  // from 1, within the chunk
    ValueConverter::Failure failure;
    std::string_view value;  // into `input`
  };

  Chunk input;
  ByteBuffer output;
  std::vector<FailedLine> failures;
  std::size_t lines = 0;
  // Set by the worker under the pool's lock once the fields above are final.
  bool converted = false;
  std::exception_ptr error;  // what converting threw (memory ran out)

  void clear() {
    output.clear();
    failures.clear();
    lines = 0;
    converted = false;
    error = nullptr;
  }
};

// Converts the lines of `work.input` into `work.output`, one output line for
// each, an empty one for a line that failed; calls `onFailure(failedLine)`
// for each line that failed, as soon as it has.
template <typename OnFailure>
void convertChunk(ValueConverter& values, ChunkWork& work, OnFailure&& onFailure) {
  ByteBuffer& output = work.output;
  std::size_t lines = 0;
  if (work.input.afterLongLine) {
    onFailure(ChunkWork::FailedLine{++lines, ValueConverter::Failure::kLineTooLong, {}});
    output.push_back('\n');
  }
  // Results are written through `out` into room reserved a step at a time:
  // a local that no store of a result can change, where the text's own
  // length would be stored and read back for every line.
  constexpr std::size_t kStep = std::size_t{64} << 10;
  char* out = output.room(kStep);
  char* room = out + kStep;
  const auto reserveStep = [&] {
    out = output.room(kStep);
    room = out + kStep;
  };
  const ByteBuffer& text = work.input.text;
  values.withConversionInPlace([&](const auto& convertInPlace) {
    forEachLine(text.view(), [&](std::string_view line) {
      ++lines;
      // A result and its "\n".
      if (static_cast<std::size_t>(room - out) <= kInPlaceMax) {
        output.commit(out);
        reserveStep();
      }
      if (char* const end = convertInPlace(line, out)) {
        out = end;
      } else {
        output.commit(out);
        const ValueConverter::Failure failure = values.convert(line, output);
        if (failure != ValueConverter::Failure::kNone) {
          onFailure(ChunkWork::FailedLine{lines, failure, line});
        }
        reserveStep();
      }
      *out++ = '\n';
    });
  });
  output.commit(out);
  work.lines = lines;
}

// Writes the results of a chunk after what `output` holds. Those of a large
// chunk go out as they are, without a copy into the buffer: on several
// threads, the one thread that reads and writes sets the pace.
void writeResults(OutputBuffer& output, std::string_view results) {
  constexpr std::size_t kLargeResults = std::size_t{64} << 10;
  if (results.size() < kLargeResults) {
    output.write(results);
    return;
  }
  output.flush();
  writeAll(kStandardOutput, results);
}

// --- on the calling thread ---------------------------------------------------

// Each failure is reported as soon as its line is converted, so messages and
// trace records stay in input order.
[[nodiscard]] bool convertBatchSerially(vORNsac::ProductResourceIDConvert& converter,
                                        Conversion conversion) {
  ValueConverter values(converter, conversion);
  OutputBuffer output(kStandardOutput);
  ChunkReader input(kStandardInput);
  ChunkWork work;
  LineNumber linesBefore = 0;  // in the chunks converted
  bool failed = false;
  bool readFailed = false;
  try {
    while (input.next(work.input, [&] { output.flush(); })) {
      work.clear();
      convertChunk(values, work, [&](const ChunkWork::FailedLine& line) {
        failed = true;
        reportFailure(linesBefore + line.line, line.failure, line.value);
      });
      linesBefore += work.lines;
      writeResults(output, work.output.view());
    }
  } catch (const ReadError& error) {
    output.flush();
    reportError("cannot read standard input: " + error.code().message());
    readFailed = true;
  }
  if (!readFailed) output.flush();
  return !readFailed && !failed;
}

// --- on several threads ------------------------------------------------------

// Converts `work` on a worker thread, keeping its failures to be reported
// when the chunk is written.
void convertChunkForLater(ValueConverter& values, ChunkWork& work) {
  try {
    convertChunk(values, work,
                 [&](const ChunkWork::FailedLine& line) { work.failures.push_back(line); });
  } catch (...) {
    work.error = std::current_exception();
  }
}

// A fixed set of threads that convert the chunks handed to them, the oldest
// first, each with a value converter of its own; the converter's conversions
// take no lock. The calling thread converts them too, while it waits for one
// (waitFor). Where no thread can be started at all, a chunk is converted on
// the calling thread when it is handed over.
class ChunkConverters {
 public:
  ChunkConverters(vORNsac::ProductResourceIDConvert& converter, Conversion conversion,
                  unsigned threads)
      : converter_(converter), conversion_(conversion), callerValues_(converter, conversion) {
    startThreadsWithoutInterrupts([&] {
      try {
        while (threads_.size() < threads) {
          ValueConverter& values = values_.emplace_back(converter_, conversion_);
          threads_.emplace_back([this, &values] { work(values); });
        }
      } catch (const std::system_error&) {
        // The threads there are will do: fewer only convert more slowly.
      } catch (...) {
        // No destructor runs for an object not yet made, and a thread
        // destroyed unjoined ends the process.
        stop();
        throw;
      }
    });
  }

  ~ChunkConverters() { stop(); }

  ChunkConverters(const ChunkConverters&) = delete;
  ChunkConverters& operator=(const ChunkConverters&) = delete;

  // Has `work` converted. REQUIRES: `work` stays put until waitFor(work).
  void convert(ChunkWork& work) {
    if (threads_.empty()) {
      convertChunkForLater(callerValues_, work);
      work.converted = true;
      return;
    }
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back(&work);
    }
    queued_.notify_one();
  }

  // Waits until `work` is converted, converting the chunks still queued
  // meanwhile; rethrows what converting `work` threw. A calling thread that
  // only slept here would, once woken, wait for a processor that the threads
  // keep busy until the queue runs dry: each time the chunks it reads come
  // late, and the threads wait for them in turn.
  void waitFor(ChunkWork& work) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!work.converted) {
      if (queue_.empty()) {
        converted_.wait(lock);
      } else {
        convertOldestQueued(callerValues_, lock);
      }
    }
    lock.unlock();
    if (work.error) std::rethrow_exception(work.error);
  }

 private:
  // Converts the oldest queued chunk with `values`, `lock` released
  // meanwhile. REQUIRES: `lock` holds mutex_, and a chunk is queued.
  void convertOldestQueued(ValueConverter& values, std::unique_lock<std::mutex>& lock) {
    ChunkWork& work = *queue_.front();
    queue_.pop_front();
    lock.unlock();
    convertChunkForLater(values, work);
    lock.lock();
    work.converted = true;
  }

  // Stops the threads once each has finished its chunk; chunks still queued
  // are left unconverted.
  void stop() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    queued_.notify_all();
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
  }

  void work(ValueConverter& values) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      queued_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      convertOldestQueued(values, lock);
      // Only the reading thread waits for chunks.
      converted_.notify_one();
    }
  }

  vORNsac::ProductResourceIDConvert& converter_;
  Conversion conversion_;
  std::mutex mutex_;
  std::condition_variable queued_;     // a chunk was queued, or the threads are to stop
  std::condition_variable converted_;  // a chunk was converted
  std::deque<ChunkWork*> queue_;
  bool stopping_ = false;
  std::deque<ValueConverter> values_;  // one for each thread, which it alone uses
  ValueConverter callerValues_;        // the calling thread's
  std::vector<std::thread> threads_;
};

// Chunks being converted, in input order, and the writing of their results.
// At most `maxInFlight` chunks are read and not yet written, so memory stays
// bounded whatever the length of the input; their buffers are reused from
// one chunk to the next.
class Pipeline {
 public:
  Pipeline(vORNsac::ProductResourceIDConvert& converter, Conversion conversion, unsigned workers,
           std::size_t maxInFlight)
      : maxInFlight_(maxInFlight),
        output_(kStandardOutput),
        converters_(converter, conversion, workers) {}

  // A chunk to read into: one that has been written, or a new one. Writes
  // the oldest chunk first when as many are in flight as may be.
  [[nodiscard]] std::unique_ptr<ChunkWork> freeChunk() {
    if (inFlight_.size() >= maxInFlight_) finishOldest();
    if (spare_.empty()) return std::make_unique<ChunkWork>();
    std::unique_ptr<ChunkWork> work = std::move(spare_.back());
    spare_.pop_back();
    work->clear();
    return work;
  }

  // Has `work` converted, to be written in its turn.
  void start(std::unique_ptr<ChunkWork> work) {
    inFlight_.push_back(std::move(work));
    converters_.convert(*inFlight_.back());
  }

  // Takes back a chunk that holds no line.
  void recycle(std::unique_ptr<ChunkWork> work) { spare_.push_back(std::move(work)); }

  // Waits for the oldest chunk and writes its messages and results.
  void finishOldest() {
    ChunkWork& work = *inFlight_.front();
    converters_.waitFor(work);
    for (const ChunkWork::FailedLine& failed : work.failures) {
      reportFailure(linesBefore_ + failed.line, failed.failure, failed.value);
    }
    failed_ = failed_ || !work.failures.empty();
    linesBefore_ += work.lines;
    writeResults(output_, work.output.view());
    spare_.push_back(std::move(inFlight_.front()));
    inFlight_.pop_front();
  }

  void finishAll() {
    while (!inFlight_.empty()) finishOldest();
    output_.flush();
  }

  [[nodiscard]] bool failed() const { return failed_; }

 private:
  std::size_t maxInFlight_;
  OutputBuffer output_;
  // Before the threads, so that it outlives them: a thread may still hold a
  // chunk when a write throws.
  std::deque<std::unique_ptr<ChunkWork>> inFlight_;
  std::vector<std::unique_ptr<ChunkWork>> spare_;
  ChunkConverters converters_;
  LineNumber linesBefore_ = 0;  // in the chunks written
  bool failed_ = false;
};

// On `workers` threads, a chunk of lines each, the converter's conversions
// taking no lock; results and messages are written in input order, a chunk at
// a time. The calling thread, which reads and writes, is one of them: it
// converts while it waits for a chunk to write, so that no more threads want
// a processor than there are.
[[nodiscard]] bool convertBatchInParallel(vORNsac::ProductResourceIDConvert& converter,
                                          Conversion conversion, unsigned workers) {
  // Twice as many chunks as threads: while the reading thread writes one
  // and reads the next, every worker has one to convert and one waiting.
  Pipeline pipeline(converter, conversion, workers - 1, std::size_t{2} * workers);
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
      } else {
        pipeline.start(std::move(work));
      }
    }
  } catch (const ReadError& error) {
    pipeline.finishAll();
    reportError("cannot read standard input: " + error.code().message());
    readFailed = true;
  }
  if (!readFailed) pipeline.finishAll();
  return !readFailed && !pipeline.failed();
}

// Beyond a few threads the converter's formatting no longer dominates and
// reading and writing, which stay on one thread, set the pace.
constexpr unsigned kMaxWorkers = 8;

}  // namespace

bool convertBatch(vORNsac::ProductResourceIDConvert& converter, Conversion conversion,
                  bool tracing) {
  // As many as the processors this process may use: under `taskset -c 0`
  // threads would only take turns.
  const unsigned workers = std::min(usableProcessors(), kMaxWorkers);
  // With tracing on, a person reads the records and the messages together:
  // one thread keeps each message right after the records of its line.
  if (tracing || workers < 2) return convertBatchSerially(converter, conversion);
  return convertBatchInParallel(converter, conversion, workers);
}

}  // namespace ridconv
