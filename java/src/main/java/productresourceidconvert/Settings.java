package productresourceidconvert;

import java.util.function.Function;

/**
 * The host's own settings, which the glue's lookup asks when the library makes the converter:
 * {@link #lookup} is called from the glue, on the thread that makes it.
 */
final class Settings {
  private Settings() {}

  /** What {@link #lookup} gives when the host's lookup threw: the glue reports a failure. */
  static final byte[] FAILED = new byte[0];

  private static volatile Function<String, String> host;

  /** What the host's lookup threw on this thread, for the call that made the converter. */
  private static final ThreadLocal<Throwable> thrown = new ThreadLocal<>();

  /** Whether this thread is inside the host's lookup. */
  private static final ThreadLocal<Boolean> looking = new ThreadLocal<>();

  static void use(Function<String, String> lookup) {
    host = lookup;
  }

  /**
   * Called by the glue: the UTF-8 value of the UTF-8 {@code key}, null when the host has none,
   * {@link #FAILED} when its lookup threw or gave a value without a UTF-8 form.
   */
  static byte[] lookup(byte[] key) {
    Function<String, String> lookup = host;
    if (lookup == null) {
      return null;
    }
    String name = Text.fromUtf8(key, 0, key.length);
    looking.set(Boolean.TRUE);
    try {
      String value = lookup.apply(name);
      if (value == null) {
        return null;
      }
      try {
        return Text.utf8(value);
      } catch (IllegalArgumentException e) {
        throw new IllegalArgumentException("the value of " + name + ": " + e.getMessage(), e);
      }
    } catch (RuntimeException | Error e) {
      thrown.set(e);
      return FAILED;
    } finally {
      looking.remove();
    }
  }

  /** Takes what the host's lookup threw on this thread, if anything. */
  static Throwable takeThrown() {
    Throwable t = thrown.get();
    thrown.remove();
    return t;
  }

  /**
   * Refuses a call of the package from inside the host's lookup: the converter is being made
   * there, and such a call would wait for it forever.
   */
  static void checkNotLooking() {
    if (looking.get() != null) {
      throw new IllegalStateException(
          "the settings lookup called the converter, which it is making: a lookup must not");
    }
  }
}
