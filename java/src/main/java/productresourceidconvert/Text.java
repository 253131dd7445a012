package productresourceidconvert;

import java.nio.charset.StandardCharsets;

/**
 * Text across the glue: a String goes over as its UTF-8 bytes, and comes back from them. The
 * converter's text is bytes; a String is UTF-16, whose only text without a UTF-8 form is an
 * unpaired surrogate, which is refused rather than turned into {@code ?} as {@link
 * String#getBytes(java.nio.charset.Charset)} would turn it: a DN that the converter gives back as
 * it is must come back the same.
 */
final class Text {
  private Text() {}

  /**
   * The UTF-8 bytes of {@code text}.
   *
   * @throws IllegalArgumentException when it holds an unpaired surrogate
   */
  static byte[] utf8(String text) {
    int length = text.length();
    byte[] bytes = new byte[length];
    // ASCII, which every DN of a device ID and nearly every DN is, one byte a char; anything
    // else goes the long way.
    for (int i = 0; i < length; i++) {
      char c = text.charAt(i);
      if (c >= 0x80) {
        return nonAscii(text);
      }
      bytes[i] = (byte) c;
    }
    return bytes;
  }

  /**
   * Writes the UTF-8 bytes of {@code text} into {@code buffer} from {@code at} when they fit, and
   * returns where they end; when they do not fit, returns -1 and what was written past {@code at}
   * means nothing.
   *
   * @throws IllegalArgumentException when it holds an unpaired surrogate
   */
  static int utf8Into(String text, byte[] buffer, int at) {
    int length = text.length();
    if (length <= buffer.length - at) {
      int i = 0;
      for (; i < length; i++) {
        char c = text.charAt(i);
        if (c >= 0x80) {
          break;
        }
        buffer[at + i] = (byte) c;
      }
      if (i == length) {
        return at + length;
      }
    }
    byte[] bytes = utf8(text);
    if (bytes.length > buffer.length - at) {
      return -1;
    }
    System.arraycopy(bytes, 0, buffer, at, bytes.length);
    return at + bytes.length;
  }

  /** The longest UTF-8 form of {@code chars} chars: three bytes each (a pair of four is two). */
  static long utf8Room(int chars) {
    return 3L * chars;
  }

  /** The String of UTF-8 {@code bytes}; a byte sequence that is no UTF-8 becomes U+FFFD. */
  static String fromUtf8(byte[] bytes, int offset, int length) {
    return new String(bytes, offset, length, StandardCharsets.UTF_8);
  }

  /** The String of ASCII {@code bytes}, as a device ID's DN is. */
  static String fromAscii(byte[] bytes, int offset, int length) {
    return new String(bytes, offset, length, StandardCharsets.ISO_8859_1);
  }

  private static byte[] nonAscii(String text) {
    for (int i = 0; i < text.length(); i++) {
      char c = text.charAt(i);
      if (Character.isHighSurrogate(c)
          && i + 1 < text.length()
          && Character.isLowSurrogate(text.charAt(i + 1))) {
        i++;
      } else if (Character.isSurrogate(c)) {
        throw new IllegalArgumentException(
            "the text holds an unpaired surrogate at index " + i + ", which has no UTF-8 form");
      }
    }
    return text.getBytes(StandardCharsets.UTF_8);
  }

  /**
   * Appends {@code text} in double quotes, with a quote, a backslash and every control character
   * escaped, so that a message stays on its line whatever the text holds.
   */
  static void appendQuoted(StringBuilder out, String text) {
    out.append('"');
    for (int i = 0; i < text.length(); i++) {
      char c = text.charAt(i);
      if (c == '"' || c == '\\') {
        out.append('\\').append(c);
      } else if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0) || c == 0x2028 || c == 0x2029) {
        out.append(String.format("\\u%04x", (int) c));
      } else {
        out.append(c);
      }
    }
    out.append('"');
  }
}
