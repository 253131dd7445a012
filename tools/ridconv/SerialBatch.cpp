/*
 * Converts standard input on the calling thread, one chunk at a time, with a single line count
 * running across all chunks.
 */
#include <cstddef>
#include <string_view>

#include "Batch.h"
#include "ChunkReader.h"
#include "Conversions.h"
#include "Messages.h"
#include "StandardStreams.h"

namespace ridconv {

bool convertBatchSerially(vORNsac::ProductResourceIDConvert& converter, Conversion conversion) {
  Conversions conversions(converter, conversion);
  ChunkReader input(kStandardInput);
  Chunk chunk;
  std::size_t lineNumber = 0;
  bool readFailed = false;
  try {
    while (input.next(chunk, [&] { conversions.flush(); })) {
      // The skipped line takes its number before this chunk's lines take theirs, so later messages
      // still name the right line.
      if (chunk.afterLongLine) conversions.skipLongLine(++lineNumber);
      forEachLine(std::string_view(chunk.text.data(), chunk.text.size()),
                  [&](std::string_view line) { conversions.convert(++lineNumber, line); });
    }
  } catch (const ReadError& error) {
    reportError("cannot read standard input: " + error.code().message());
    readFailed = true;
  }
  // Also reached after a read error, so results still buffered are written before false is
  // returned.
  conversions.flush();
  return !readFailed && !conversions.failed();
}

}  // namespace ridconv
