package productresourceidconvert;

import java.lang.System.Logger;
import java.lang.System.Logger.Level;

/**
 * The converter's trace records into {@link System.Logger}: the glue is the converter's trace
 * service, and while the records go to Java it asks here whether a record is to be written and
 * hands over each one, on the thread that traced. The converter's levels map onto the Logger's:
 *
 * <pre>
 *   converter level   1 debug   2 info   3 notice   4 warning   5 error   function entry and exit
 *   Logger level      DEBUG     INFO     INFO       WARNING     ERROR     TRACE
 * </pre>
 *
 * A logger that throws loses its record and nothing else: the conversion that traced goes on and
 * gives its result. The first such failure is reported on {@code System.err}, as {@link
 * java.util.logging.ErrorManager} reports a handler's.
 */
final class Trace {
  private Trace() {}

  static final String LOGGER_NAME = "productresourceidconvert";

  private static volatile Logger logger;
  private static volatile boolean reported;

  /** The records go to the Logger {@link #LOGGER_NAME}, or to none. */
  static synchronized void toLogger(boolean on) {
    logger = on ? System.getLogger(LOGGER_NAME) : null;
    Glue.traceToJava(on);
  }

  static Level levelOf(int level) {
    switch (level) {
      case 1:
        return Level.DEBUG;
      case 2:
      case 3:
        return Level.INFO;
      case 5:
        return Level.ERROR;
      default:
        return Level.WARNING;
    }
  }

  /** Called by the glue, before the record is formatted. */
  static boolean isLoggable(int level) {
    Logger to = logger;
    try {
      return to != null && to.isLoggable(levelOf(level));
    } catch (Throwable t) {
      report(t);
      return false;
    }
  }

  /** Called by the glue with a record's body, UTF-8. */
  static void record(int level, byte[] text) {
    Logger to = logger;
    if (to == null) {
      return;
    }
    try {
      to.log(levelOf(level), Text.fromUtf8(text, 0, text.length));
    } catch (Throwable t) {
      report(t);
    }
  }

  /** Called by the glue when an operation of the converter starts or ends. */
  static void function(boolean enter, byte[] label) {
    Logger to = logger;
    try {
      if (to != null && to.isLoggable(Level.TRACE)) {
        String name = Text.fromUtf8(label, 0, label.length);
        to.log(Level.TRACE, (enter ? "enter " : "leave ") + name);
      }
    } catch (Throwable t) {
      report(t);
    }
  }

  private static void report(Throwable t) {
    if (reported) {
      return;
    }
    reported = true;
    try {
      System.err.println(
          "productresourceidconvert: the logger "
              + LOGGER_NAME
              + " threw "
              + t
              + "; its records are dropped, the conversions go on");
    } catch (Throwable ignored) {
      // Nowhere left to say it.
    }
  }
}
