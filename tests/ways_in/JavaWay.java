import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.OutputStream;
import java.nio.ByteBuffer;
import java.nio.charset.CharacterCodingException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.logging.Handler;
import java.util.logging.Level;
import java.util.logging.LogRecord;
import java.util.logging.Logger;
import productresourceidconvert.ConversionException;
import productresourceidconvert.ProductResourceIDConvert;

/**
 * The Java binding as one way into the library, for the table that every way is held to
 * (WaysInTest.cpp, which runs this program and reads what it prints), on the protocol of
 * python_way.py:
 *
 * <pre>
 *   java -Dproductresourceidconvert.jni=GLUE -cp DRIVER:JAR JavaWay [SETTINGS] &lt;runs &gt;outcomes
 * </pre>
 *
 * <p>Each run on standard input is a line "run COMMAND FORM THRESHOLD" (FORM is single or batch,
 * THRESHOLD a library level, 0 for none), a line "value HEX" for each value (UTF-8, as a String
 * holds no other bytes), and "end". For each run it prints a line "result HEX" or "refused" for
 * each value, a line "record HEX" for each record that reached the Logger, "LEVEL MESSAGE" with
 * the System.Logger level, and "end".
 *
 * <p>The binding's records go to System.Logger "productresourceidconvert", here the JVM's own
 * java.util.logging, whose logger's level is the threshold and whose handler keeps the records.
 */
public final class JavaWay {
  private JavaWay() {}

  /** What a batch gives in a refused DN's place: no device ID is negative. */
  private static final long REFUSED = -1;

  /** Held: java.util.logging keeps its loggers only weakly. */
  private static final Logger LOGGER = Logger.getLogger("productresourceidconvert");

  private static final List<String> kept = new ArrayList<>();

  /** The java.util.logging level of each System.Logger level, as the JVM's backend maps them. */
  private static final Map<System.Logger.Level, Level> JUL_LEVELS =
      Map.of(
          System.Logger.Level.OFF, Level.OFF,
          System.Logger.Level.TRACE, Level.FINER,
          System.Logger.Level.DEBUG, Level.FINE,
          System.Logger.Level.INFO, Level.INFO,
          System.Logger.Level.WARNING, Level.WARNING,
          System.Logger.Level.ERROR, Level.SEVERE);

  /**
   * The Logger level that lets through the records of a library threshold and above (the
   * binding's table): the entries and exits, which the library traces at 1, are TRACE. INFO
   * stands for 2 and 3 at once, so none stands for 3.
   */
  private static System.Logger.Level thresholdOf(int level) {
    switch (level) {
      case 0:
        return System.Logger.Level.OFF;
      case 1:
        return System.Logger.Level.TRACE;
      case 2:
        return System.Logger.Level.INFO;
      case 4:
        return System.Logger.Level.WARNING;
      case 5:
        return System.Logger.Level.ERROR;
      default:
        throw new IllegalArgumentException("no Logger level stands for threshold " + level);
    }
  }

  /** The System.Logger level that java.util.logging logged at {@code level}. */
  private static String systemLevelOf(Level level) {
    for (Map.Entry<System.Logger.Level, Level> entry : JUL_LEVELS.entrySet()) {
      if (entry.getValue().equals(level)) {
        return entry.getKey().getName();
      }
    }
    return level.getName();
  }

  private static final class Keeper extends Handler {
    @Override
    public void publish(LogRecord record) {
      kept.add(systemLevelOf(record.getLevel()) + " " + record.getMessage());
    }

    @Override
    public void flush() {}

    @Override
    public void close() {}
  }

  private static String hex(byte[] bytes) {
    StringBuilder text = new StringBuilder();
    for (byte b : bytes) {
      text.append(String.format("%02x", b & 0xff));
    }
    return text.toString();
  }

  private static String unhex(String text) throws CharacterCodingException {
    byte[] bytes = new byte[text.length() / 2];
    for (int i = 0; i < bytes.length; i++) {
      bytes[i] = (byte) Integer.parseInt(text.substring(2 * i, 2 * i + 2), 16);
    }
    // Strictly: a value that is not UTF-8 would otherwise convert as another one.
    return StandardCharsets.UTF_8.newDecoder().decode(ByteBuffer.wrap(bytes)).toString();
  }

  private static List<String> convert(String command, boolean batch, List<String> values) {
    List<String> results = new ArrayList<>();
    boolean takesIds = command.startsWith("devid");
    if (batch && takesIds) {
      long[] ids = values.stream().mapToLong(Long::parseLong).toArray();
      String[] dns =
          command.equals("devid2fdn")
              ? ProductResourceIDConvert.devIdsToFdns(ids)
              : ProductResourceIDConvert.devIdsToResDns(ids);
      results.addAll(List.of(dns));
    } else if (batch) {
      String[] dns = values.toArray(new String[0]);
      long[] ids =
          command.equals("fdn2devid")
              ? ProductResourceIDConvert.fdnsToDevIds(dns, REFUSED)
              : ProductResourceIDConvert.resDnsToDevIds(dns, REFUSED);
      for (long id : ids) {
        results.add(id == REFUSED ? null : Long.toString(id));
      }
    } else {
      for (String value : values) {
        try {
          results.add(single(command, value));
        } catch (ConversionException refused) {
          results.add(null);
        }
      }
    }
    return results;
  }

  private static String single(String command, String value) {
    switch (command) {
      case "devid2fdn":
        return ProductResourceIDConvert.devIdToFdn(Long.parseLong(value));
      case "devid2resdn":
        return ProductResourceIDConvert.devIdToResDn(Long.parseLong(value));
      case "fdn2devid":
        return Long.toString(ProductResourceIDConvert.fdnToDevId(value));
      case "resdn2devid":
        return Long.toString(ProductResourceIDConvert.resDnToDevId(value));
      case "resdn2fdn":
        return ProductResourceIDConvert.resDnToFdn(value);
      case "fdn2resdn":
        return ProductResourceIDConvert.fdnToResDn(value);
      default:
        throw new IllegalArgumentException("no command " + command);
    }
  }

  private static byte[] utf8(String text) {
    return text.getBytes(StandardCharsets.UTF_8);
  }

  private static void println(OutputStream out, String line) throws IOException {
    out.write(utf8(line + "\n"));
  }

  public static void main(String[] args) throws IOException {
    if (args.length > 0) {
      ProductResourceIDConvert.loadSettings(Paths.get(args[0]));
    }
    // The converter is made before anything is traced.
    ProductResourceIDConvert.dnSeparator();
    LOGGER.setUseParentHandlers(false);
    Handler keeper = new Keeper();
    keeper.setLevel(Level.ALL);
    LOGGER.addHandler(keeper);
    ProductResourceIDConvert.traceToLogger(true);

    ByteArrayOutputStream out = new ByteArrayOutputStream();
    String[] lines = new String(System.in.readAllBytes(), StandardCharsets.US_ASCII).split("\n");
    for (int at = 0; at < lines.length; at++) {
      if (!lines[at].startsWith("run ")) {
        continue;
      }
      String[] run = lines[at].split(" ");
      List<String> values = new ArrayList<>();
      while (!lines[++at].equals("end")) {
        values.add(unhex(lines[at].substring("value ".length())));
      }
      kept.clear();
      LOGGER.setLevel(JUL_LEVELS.get(thresholdOf(Integer.parseInt(run[3]))));
      List<String> results = convert(run[1], run[2].equals("batch"), values);
      LOGGER.setLevel(Level.OFF);
      for (String result : results) {
        println(out, result == null ? "refused" : "result " + hex(utf8(result)));
      }
      for (String record : kept) {
        println(out, "record " + hex(utf8(record)));
      }
      println(out, "end");
    }
    ProductResourceIDConvert.traceToLogger(false);
    out.writeTo(System.out);
    System.out.flush();
  }
}
