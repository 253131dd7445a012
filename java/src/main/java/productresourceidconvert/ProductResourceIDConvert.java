package productresourceidconvert;

import java.io.IOException;
import java.nio.file.AccessDeniedException;
import java.nio.file.FileSystemException;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;
import java.util.Map;
import java.util.Objects;
import java.util.function.Function;

/**
 * The converter between resource DN, FDN and device ID, as the C library {@code
 * libProductResourceIDConvertC} converts: every result is the library's own.
 *
 * <pre>{@code
 * ProductResourceIDConvert.devIdToFdn(42);            // "NE=42"
 * ProductResourceIDConvert.fdnToDevId("NE=42,SH=1");  // 42
 * ProductResourceIDConvert.devIdToFdn(4294967295L);   // "NE=-1"
 * }</pre>
 *
 * <p>A device ID is an unsigned 32-bit number, given and returned as a {@code long} from 0 to
 * 4294967295 ({@code 0xFFFFFFFFL}). Its DN is one component whose keyword the ID's range chooses
 * ({@code NE}, {@code OS}, {@code EMS} or {@code ONE}) and whose number is written as a signed
 * 32-bit decimal. A DN gives the number after the first {@code =} of its first non-empty
 * component (split at the DN separator, {@code ,} unless the settings say otherwise), which may
 * be written signed ({@code NE=-1} gives 4294967295); a DN without one is refused with a {@link
 * ConversionException}.
 *
 * <p>The process has one converter, which the first conversion or parameter read makes: it reads
 * the DN separator and the DN of the local NM from the settings then, once. The settings come
 * from a file ({@link #loadSettings(Path)}) or from the host ({@link #useSettings(Map)}), given
 * before that; without either the converter takes its defaults. Its trace records go to {@link
 * System.Logger} once {@link #traceToLogger(boolean)} says so.
 *
 * <p>Every method may be called from any number of threads at once. A {@code null} argument
 * throws {@link NullPointerException}. The package loads its JNI glue on first use; when it
 * cannot, that call and every later one throws an {@link UnsatisfiedLinkError} that names every
 * place it looked in and why each failed.
 *
 * @since 1.3
 */
public final class ProductResourceIDConvert {
  private ProductResourceIDConvert() {}

  /** The largest device ID, 2^32-1. */
  private static final long MAX_DEVICE_ID = 0xFFFFFFFFL;

  /**
   * Set once a call has made the converter. Not volatile: a thread that reads it stale makes no
   * mistake, it only asks the library once more, and the library publishes its converter itself.
   */
  private static boolean started;

  /** Whether {@link #useSettings} handed the host's settings over. */
  private static volatile boolean settingsGiven;

  private static final Object settingsLock = new Object();

  // --- device ID to DN -------------------------------------------------------------------------

  /**
   * The FDN of a device ID: {@code NE=42}, {@code OS=1}, {@code EMS=10485760}, {@code
   * ONE=4063232}, the keyword chosen by the ID's range, and the number as a signed 32-bit
   * decimal ({@code NE=-1} for 4294967295).
   *
   * @param devId the device ID, 0 … 4294967295
   * @return its FDN
   * @throws IllegalArgumentException when {@code devId} is outside 0 … 4294967295
   */
  public static String devIdToFdn(long devId) {
    ready();
    byte[] dn = new byte[Glue.DEVID_DN_MAX];
    int length = Glue.devIdToFdn(deviceId(devId, "devIdToFdn"), dn);
    if (length < 0) {
      throw Status.failure(length, "devIdToFdn");
    }
    return Text.fromAscii(dn, 0, length);
  }

  /**
   * The resource DN of a device ID, the same text as its FDN.
   *
   * @param devId the device ID, 0 … 4294967295
   * @return its resource DN
   * @throws IllegalArgumentException when {@code devId} is outside 0 … 4294967295
   * @see #devIdToFdn(long)
   */
  public static String devIdToResDn(long devId) {
    ready();
    byte[] dn = new byte[Glue.DEVID_DN_MAX];
    int length = Glue.devIdToResDn(deviceId(devId, "devIdToResDn"), dn);
    if (length < 0) {
      throw Status.failure(length, "devIdToResDn");
    }
    return Text.fromAscii(dn, 0, length);
  }

  // --- DN to device ID -------------------------------------------------------------------------

  /**
   * The device ID of an FDN: the number after the first {@code =} of its first non-empty
   * component. {@code NE=42,SH=1} gives 42, {@code NE=-1} and {@code NE=4294967295} give
   * 4294967295, {@code NE=} and {@code NE=abc} give 0.
   *
   * @param fdn the FDN
   * @return its device ID, 0 … 4294967295
   * @throws ConversionException when the converter refuses it: no non-empty component, no
   *     {@code =} in the first, or a number outside -2147483648 … 4294967295
   * @throws IllegalArgumentException when it holds an unpaired surrogate, which has no UTF-8 form
   */
  public static long fdnToDevId(String fdn) {
    ready();
    byte[] dn = Text.utf8(Objects.requireNonNull(fdn, "fdn"));
    long id = Glue.fdnToDevId(dn, dn.length);
    if (id < 0) {
      throw refusal(id, fdn, "fdnToDevId");
    }
    return id;
  }

  /**
   * The device ID of a resource DN, read as {@link #fdnToDevId(String)} reads an FDN.
   *
   * @param resDn the resource DN
   * @return its device ID, 0 … 4294967295
   * @throws ConversionException when the converter refuses it
   * @throws IllegalArgumentException when it holds an unpaired surrogate, which has no UTF-8 form
   */
  public static long resDnToDevId(String resDn) {
    ready();
    byte[] dn = Text.utf8(Objects.requireNonNull(resDn, "resDn"));
    long id = Glue.resDnToDevId(dn, dn.length);
    if (id < 0) {
      throw refusal(id, resDn, "resDnToDevId");
    }
    return id;
  }

  // --- resource DN and FDN ---------------------------------------------------------------------

  /**
   * The FDN of a resource DN: this product's rule gives the text as it is, NUL and any other
   * character included.
   *
   * @param resDn the resource DN
   * @return its FDN
   * @throws IllegalArgumentException when it holds an unpaired surrogate, which has no UTF-8 form
   */
  public static String resDnToFdn(String resDn) {
    ready();
    byte[] dn = Text.utf8(Objects.requireNonNull(resDn, "resDn"));
    return textOf(Glue.resDnToFdn(dn, dn.length), resDn, "resDnToFdn");
  }

  /**
   * The resource DN of an FDN: this product's rule gives the text as it is.
   *
   * @param fdn the FDN
   * @return its resource DN
   * @throws IllegalArgumentException when it holds an unpaired surrogate, which has no UTF-8 form
   */
  public static String fdnToResDn(String fdn) {
    ready();
    byte[] dn = Text.utf8(Objects.requireNonNull(fdn, "fdn"));
    return textOf(Glue.fdnToResDn(dn, dn.length), fdn, "fdnToResDn");
  }

  // --- the converter's parameters --------------------------------------------------------------

  /**
   * The DN separator: {@code ,} unless the settings say otherwise.
   *
   * @return the separator
   */
  public static String dnSeparator() {
    ready();
    return textOf(Glue.dnSeparator(), null, "dnSeparator");
  }

  /**
   * The DN of the local NM: {@code OS=1} unless the settings say otherwise.
   *
   * @return the DN
   */
  public static String localNm() {
    ready();
    return textOf(Glue.localNm(), null, "localNm");
  }

  // --- batches ---------------------------------------------------------------------------------

  /**
   * The FDNs of device IDs, each as {@link #devIdToFdn(long)} gives it.
   *
   * @param devIds the device IDs, each 0 … 4294967295
   * @return their FDNs, in their order
   * @throws IllegalArgumentException naming the index of the first ID outside 0 … 4294967295,
   *     before any is converted
   */
  public static String[] devIdsToFdns(long[] devIds) {
    ready();
    return Batches.devIdsToDns(true, devIds, "devIdsToFdns");
  }

  /**
   * The resource DNs of device IDs, each as {@link #devIdToResDn(long)} gives it.
   *
   * @param devIds the device IDs, each 0 … 4294967295
   * @return their resource DNs, in their order
   * @throws IllegalArgumentException naming the index of the first ID outside 0 … 4294967295,
   *     before any is converted
   */
  public static String[] devIdsToResDns(long[] devIds) {
    ready();
    return Batches.devIdsToDns(false, devIds, "devIdsToResDns");
  }

  /**
   * The device IDs of FDNs, each as {@link #fdnToDevId(String)} gives it.
   *
   * @param fdns the FDNs
   * @return their device IDs, in their order
   * @throws ConversionException for the first FDN the converter refuses, with its index
   * @throws NullPointerException naming the index of a null FDN, before any is converted
   */
  public static long[] fdnsToDevIds(String[] fdns) {
    ready();
    return Batches.dnsToDevIds(true, fdns, false, 0, "fdnsToDevIds");
  }

  /**
   * The device IDs of FDNs, and {@code whenRefused} in the place of each FDN the converter
   * refuses ({@code -1L}, say, which no device ID is).
   *
   * @param fdns the FDNs
   * @param whenRefused the value in the place of a refused FDN
   * @return their device IDs, in their order
   * @throws NullPointerException naming the index of a null FDN, before any is converted
   */
  public static long[] fdnsToDevIds(String[] fdns, long whenRefused) {
    ready();
    return Batches.dnsToDevIds(true, fdns, true, whenRefused, "fdnsToDevIds");
  }

  /**
   * The device IDs of resource DNs, each as {@link #resDnToDevId(String)} gives it.
   *
   * @param resDns the resource DNs
   * @return their device IDs, in their order
   * @throws ConversionException for the first resource DN the converter refuses, with its index
   * @throws NullPointerException naming the index of a null DN, before any is converted
   */
  public static long[] resDnsToDevIds(String[] resDns) {
    ready();
    return Batches.dnsToDevIds(false, resDns, false, 0, "resDnsToDevIds");
  }

  /**
   * The device IDs of resource DNs, and {@code whenRefused} in the place of each one the
   * converter refuses.
   *
   * @param resDns the resource DNs
   * @param whenRefused the value in the place of a refused DN
   * @return their device IDs, in their order
   * @throws NullPointerException naming the index of a null DN, before any is converted
   */
  public static long[] resDnsToDevIds(String[] resDns, long whenRefused) {
    ready();
    return Batches.dnsToDevIds(false, resDns, true, whenRefused, "resDnsToDevIds");
  }

  // --- settings --------------------------------------------------------------------------------

  /**
   * Takes the converter's settings from {@code values}, a copy of which is kept: for example
   * {@code Map.of("/vorn/eam/dn_separator", ";")}. The converter asks for {@code
   * /vorn/eam/dn_separator} and {@code /vorn/eam/dn_localne}, once each, when it is made; a key
   * the map lacks keeps the converter's default.
   *
   * @param values the settings' values by key; no key or value may be null
   * @throws IllegalStateException when the converter was made already, or settings were given
   *     before (once per process)
   */
  public static void useSettings(Map<String, String> values) {
    Map<String, String> copy = Map.copyOf(Objects.requireNonNull(values, "values"));
    useSettings(copy::get);
  }

  /**
   * Takes the converter's settings from {@code lookup}, which gives a key's value, or null when
   * it has none (the converter then keeps its default). The converter calls it when it is made,
   * on the thread of the call that makes it, once for each of its two keys; it must not call this
   * class. What it throws is thrown by that call, and the next call asks again.
   *
   * @param lookup the value of each key, or null
   * @throws IllegalStateException when the converter was made already, or settings were given
   *     before (once per process)
   */
  public static void useSettings(Function<String, String> lookup) {
    Objects.requireNonNull(lookup, "lookup");
    Glue.check();
    Settings.checkNotLooking();
    synchronized (settingsLock) {
      if (settingsGiven) {
        throw new IllegalStateException("useSettings: settings are given once per process");
      }
      Settings.use(lookup);
      int status = Glue.useSettings();
      if (status != Glue.OK) {
        Settings.use(null);
        if (status == Glue.E_STATE) {
          throw new IllegalStateException(
              "useSettings comes too late: the converter has read its settings already "
                  + "(once per process, when it is first used)");
        }
        throw Status.failure(status, "useSettings");
      }
      settingsGiven = true;
    }
  }

  /**
   * Loads the XML settings file {@code file}, from which the converter reads its parameters when
   * it is first used: so this must come before that. A file that cannot be used throws, and what
   * was loaded before stays.
   *
   * @param file the settings file
   * @throws NoSuchFileException when it does not exist
   * @throws AccessDeniedException when it may not be read
   * @throws FileSystemException when it cannot be used otherwise (malformed XML, say): {@link
   *     FileSystemException#getFile()} is the file, {@link FileSystemException#getReason()} the
   *     converter's message, which names the file and, for malformed XML, the line and column
   * @throws IOException as these are all IOExceptions
   * @throws IllegalStateException when the converter has read its settings already, or they come
   *     from {@link #useSettings}
   */
  public static void loadSettings(Path file) throws IOException {
    Objects.requireNonNull(file, "file");
    Glue.check();
    Settings.checkNotLooking();
    synchronized (settingsLock) {
      if (started) {
        throw new IllegalStateException(
            "loadSettings comes too late: the converter has read its settings already "
                + "(once per process, when it is first used)");
      }
      if (settingsGiven) {
        throw new IllegalStateException(
            "loadSettings: the settings come from useSettings, which takes a file's place");
      }
    }
    String name = file.toString();
    int status = Glue.loadSettings(Text.utf8(name));
    if (status == Glue.E_SETTINGS) {
      byte[] message = Glue.lastMessage();
      throw fileFailure(name, Text.fromUtf8(message, 0, message.length));
    }
    if (status != Glue.OK) {
      throw Status.failure(status, "loadSettings");
    }
  }

  // --- trace -----------------------------------------------------------------------------------

  /**
   * Sends the converter's trace records to the {@link System.Logger} named {@code
   * productresourceidconvert}, or sends them nowhere (the initial state). While they go there,
   * the Logger decides which are written: a record of the converter's level 1 is a {@code DEBUG}
   * one, 2 and 3 are {@code INFO}, 4 {@code WARNING}, 5 (every refusal) {@code ERROR}, and the
   * entry and exit of the converter's operations are {@code TRACE}. Each record is logged on the
   * thread that traced, while its conversion waits.
   *
   * <p>A logger that throws loses that record and nothing else (the first such failure is said
   * on {@code System.err}); one that blocks holds back only the conversion of its own thread. A
   * logger may call this class: a record that such a call would trace inside the logger is
   * dropped.
   *
   * @param on whether the records go to the Logger
   * @throws IllegalStateException when the converter was made before this package loaded its
   *     glue (by other code of the process), and so traces elsewhere
   */
  public static void traceToLogger(boolean on) {
    Glue.check();
    int status = Glue.traceService();
    if (on && status != Glue.OK) {
      throw new IllegalStateException(
          "traceToLogger: the converter's trace could not be taken over when the glue was "
              + "loaded ("
              + Status.describe(status)
              + ")");
    }
    Trace.toLogger(on);
  }

  // --- helpers ---------------------------------------------------------------------------------

  /**
   * Makes sure the glue is loaded and the converter made: the first call of the process makes
   * it, and whatever making it throws (the host's settings lookup) is thrown here.
   */
  private static void ready() {
    if (!started) {
      start();
    }
  }

  private static void start() {
    Glue.check();
    if (settingsGiven) {
      Settings.checkNotLooking();
    }
    if (Glue.dnSeparator() == null) {
      throw Status.failure(Glue.lastStatus(), "making the converter");
    }
    synchronized (settingsLock) {
      started = true;
    }
  }

  private static int deviceId(long devId, String operation) {
    if (devId < 0 || devId > MAX_DEVICE_ID) {
      throw new IllegalArgumentException(
          operation + ": the device ID " + devId + " is outside 0 … 4294967295");
    }
    return (int) devId;
  }

  private static RuntimeException refusal(long status, String dn, String operation) {
    if (status == Glue.E_CONVERSION) {
      return new ConversionException(dn, -1);
    }
    return Status.failure((int) status, operation);
  }

  private static String textOf(byte[] text, String dn, String operation) {
    if (text == null) {
      int status = Glue.lastStatus();
      throw dn != null && status == Glue.E_CONVERSION
          ? new ConversionException(dn, -1)
          : Status.failure(status, operation);
    }
    return Text.fromUtf8(text, 0, text.length);
  }

  /** The exception of a settings file that cannot be used, by the reason the converter gives. */
  private static FileSystemException fileFailure(String file, String message) {
    if (message.endsWith(": No such file or directory")) {
      return new NoSuchFileException(file, null, message);
    }
    if (message.endsWith(": Permission denied")) {
      return new AccessDeniedException(file, null, message);
    }
    return new FileSystemException(file, null, message);
  }
}
