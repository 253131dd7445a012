package productresourceidconvert;

import java.util.Arrays;
import java.util.Objects;

/**
 * The batch forms: a whole array crosses the glue in chunks of {@link #CHUNK} values (and of
 * about {@link #CHUNK_BYTES} bytes of DNs), each chunk one call of the C surface's batch, so that
 * the JVM is never inside one call for long. DNs go over as their UTF-8 bytes joined by {@link
 * Glue#DELIMITER}; a DN that holds that byte is converted alone, in its place.
 */
final class Batches {
  private Batches() {}

  static final int CHUNK = 1 << 16;
  static final int CHUNK_BYTES = 1 << 20;

  private static final long MAX_DEVICE_ID = 0xFFFFFFFFL;

  static String[] devIdsToDns(boolean fdn, long[] deviceIds, String operation) {
    Objects.requireNonNull(deviceIds, "devIds");
    for (int i = 0; i < deviceIds.length; i++) {
      if (deviceIds[i] < 0 || deviceIds[i] > MAX_DEVICE_ID) {
        throw new IllegalArgumentException(
            operation
                + ": the device ID at index "
                + i
                + ", "
                + deviceIds[i]
                + ", is outside 0 … 4294967295");
      }
    }
    String[] out = new String[deviceIds.length];
    int chunk = Math.min(deviceIds.length, CHUNK);
    byte[] dns = new byte[chunk * Glue.DEVID_DN_MAX + 1];
    byte[] lengths = new byte[chunk];
    for (int offset = 0; offset < deviceIds.length; offset += CHUNK) {
      int count = Math.min(CHUNK, deviceIds.length - offset);
      int written = Glue.devIdsToDns(fdn, deviceIds, offset, count, dns, lengths);
      if (written < 0) {
        throw Status.failure(written, operation);
      }
      int start = 0;
      for (int i = 0; i < count; i++) {
        out[offset + i] = Text.fromAscii(dns, start, lengths[i]);
        start += lengths[i];
      }
    }
    return out;
  }

  static long[] dnsToDevIds(
      boolean fdn, String[] dns, boolean replace, long whenRefused, String operation) {
    Objects.requireNonNull(dns, "DNs");
    for (int i = 0; i < dns.length; i++) {
      if (dns[i] == null) {
        throw new NullPointerException(operation + ": the DN at index " + i + " is null");
      }
    }
    return new DnBatch(fdn, dns, replace, whenRefused, operation).convert();
  }

  /** One batch of DNs on its way through the chunks. */
  private static final class DnBatch {
    private final boolean fdn;
    private final String[] dns;
    private final boolean replace;
    private final long whenRefused;
    private final String operation;
    private final long[] ids;

    private byte[] buffer;
    /** The DNs of the chunk in the buffer: dns[first] … dns[first + count - 1]. */
    private int first;
    private int count;
    private int length;

    DnBatch(boolean fdn, String[] dns, boolean replace, long whenRefused, String operation) {
      this.fdn = fdn;
      this.dns = dns;
      this.replace = replace;
      this.whenRefused = whenRefused;
      this.operation = operation;
      this.ids = new long[dns.length];
      this.buffer = new byte[(int) Math.min(CHUNK_BYTES, Math.max(64L, 16L * dns.length))];
    }

    long[] convert() {
      // The chunk's state in locals on the way, and in the fields for the long way.
      byte[] to = buffer;
      int filled = length;
      int held = count;
      for (int i = 0; i < dns.length; i++) {
        String dn = dns[i];
        // The usual DN, ASCII without the delimiter, straight into the buffer; any other
        // (or one that does not fit) the long way.
        int chars = dn.length();
        int at = held == 0 ? 0 : filled + 1;
        int copied = 0;
        if (chars <= to.length - at) {
          for (; copied < chars; copied++) {
            char c = dn.charAt(copied);
            if (c >= 0x80 || c == Glue.DELIMITER) {
              break;
            }
            to[at + copied] = (byte) c;
          }
        }
        if (copied < chars || chars > to.length - at) {
          length = filled;
          count = held;
          add(i);
        } else {
          if (held > 0) {
            to[filled] = Glue.DELIMITER;
          }
          filled = at + chars;
          if (++held < CHUNK && filled < CHUNK_BYTES) {
            continue;
          }
          length = filled;
          count = held;
          flush();
        }
        to = buffer;
        filled = length;
        held = count;
      }
      length = filled;
      count = held;
      flush();
      return ids;
    }

    /** Adds dns[index], which is not ASCII, holds the delimiter or does not fit. */
    private void add(int index) {
      String dn = dns[index];
      int at = count == 0 ? 0 : length + 1;
      int end = encode(dn, at);
      if (end == HOLDS_DELIMITER) {
        flush();
        alone(index);
        first = index + 1;
        return;
      }
      if (end == NO_ROOM && count > 0) {
        flush();
        at = 0;
        end = encode(dn, at);
      }
      if (end == NO_ROOM) {
        buffer =
            Arrays.copyOf(
                buffer, (int) Math.min(Integer.MAX_VALUE - 8, Text.utf8Room(dn.length())));
        end = encode(dn, at);
      }
      if (count > 0) {
        buffer[length] = Glue.DELIMITER;
      }
      length = end;
      if (++count == CHUNK || length >= CHUNK_BYTES) {
        flush();
      }
    }

    private static final int NO_ROOM = -1;
    private static final int HOLDS_DELIMITER = -2;

    /**
     * Writes the UTF-8 bytes of {@code dn} into the buffer from {@code at}: where they end, or
     * NO_ROOM, or HOLDS_DELIMITER.
     */
    private int encode(String dn, int at) {
      byte[] bytes = Text.utf8(dn);
      for (byte b : bytes) {
        if (b == Glue.DELIMITER) {
          return HOLDS_DELIMITER;
        }
      }
      if (bytes.length > buffer.length - at) {
        return NO_ROOM;
      }
      System.arraycopy(bytes, 0, buffer, at, bytes.length);
      return at + bytes.length;
    }

    /** Converts the DNs of the buffer, and starts the next chunk after them. */
    private void flush() {
      if (count > 0) {
        long result =
            Glue.dnsToDevIds(fdn, buffer, length, count, ids, first, replace, whenRefused);
        if (result < 0) {
          throw Status.failure((int) result, operation);
        }
        if (result < count) {
          int index = first + (int) result;
          throw new ConversionException(dns[index], index);
        }
      }
      first += count;
      count = 0;
      length = 0;
    }

    /** Converts dns[index] on its own. */
    private void alone(int index) {
      byte[] dn = Text.utf8(dns[index]);
      long id = fdn ? Glue.fdnToDevId(dn, dn.length) : Glue.resDnToDevId(dn, dn.length);
      if (id == Glue.E_CONVERSION && replace) {
        id = whenRefused;
      } else if (id == Glue.E_CONVERSION) {
        throw new ConversionException(dns[index], index);
      } else if (id < 0) {
        throw Status.failure((int) id, operation);
      }
      ids[index] = id;
    }
  }
}
