package productresourceidconvert;

/** The C surface's statuses as Java's exceptions. */
final class Status {
  private Status() {}

  /**
   * What a failed call of {@code operation} throws for {@code status}: the caller throws the
   * exception it returns. Memory that ran out is an {@link OutOfMemoryError}, and what the host's
   * settings lookup threw is thrown as it is; both are thrown from here.
   */
  static RuntimeException failure(int status, String operation) {
    switch (status) {
      case Glue.E_MEMORY:
        throw new OutOfMemoryError(operation + ": the converter ran out of memory");
      case Glue.E_SERVICE:
        Throwable thrown = Settings.takeThrown();
        if (thrown instanceof RuntimeException) {
          throw (RuntimeException) thrown;
        }
        if (thrown instanceof Error) {
          throw (Error) thrown;
        }
        return new IllegalStateException(
            operation + ": a settings or trace service of the host failed (" + status + ")");
      case Glue.E_STATE:
      case Glue.E_REENTRY:
        return new IllegalStateException(operation + ": " + describe(status));
      case Glue.E_ARGUMENT:
      case Glue.E_OVERFLOW:
        return new IllegalArgumentException(operation + ": " + describe(status));
      default:
        return new IllegalStateException(operation + ": the converter failed: " + describe(status));
    }
  }

  /** The C surface's own words for {@code status} (pridc_strerror). */
  static String describe(int status) {
    byte[] text = Glue.strerror(status);
    return Text.fromUtf8(text, 0, text.length);
  }
}
