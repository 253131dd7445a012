package productresourceidconvert;

/**
 * The JNI glue: one native method for each call of the C surface the package makes, and the
 * glue's loading, which happens when this class is first used. Text crosses as UTF-8 bytes with a
 * length, numbers as Java's own (a device ID as an int of the same 32 bits); results that are
 * text come back as bytes for the caller to make a String of.
 *
 * <p>A method that gives a number gives the C surface's status instead when that is not {@code
 * OK}: a status is negative, and so never a length, an index or a device ID (which is given as a
 * long for that reason). A method that gives bytes gives null on failure, and {@link
 * #lastStatus()} then says why.
 */
final class Glue {
  private Glue() {}

  /**
   * The version of the methods below, which the glue was built with: a jar and a glue of two
   * releases that differ here say so instead of failing on a missing method later.
   */
  static final int INTERFACE = 1;

  // The C surface's statuses (ProductResourceIDConvertC.h).
  static final int OK = 0;
  static final int E_CONVERSION = -1;
  static final int E_BUFFER = -2;
  static final int E_ARGUMENT = -3;
  static final int E_MEMORY = -4;
  static final int E_SETTINGS = -5;
  static final int E_INTERNAL = -6;
  static final int E_NOT_FOUND = -7;
  static final int E_STATE = -8;
  static final int E_SERVICE = -9;
  static final int E_OVERFLOW = -10;
  static final int E_REENTRY = -11;

  /** Room for the longest DN of a device ID ("NE=-2147483648"). */
  static final int DEVID_DN_MAX = 14;

  /** The byte that joins the DNs of a batch of DNs; a DN that holds it is converted alone. */
  static final byte DELIMITER = '\n';

  /** Null when the glue is loaded; otherwise what was looked for, where, and why it failed. */
  static final String LOAD_FAILURE = GlueLoader.load();

  /** Throws the load failure, the same error each time, when there is one. */
  static void check() {
    if (LOAD_FAILURE != null) {
      throw new UnsatisfiedLinkError(LOAD_FAILURE);
    }
  }

  /** {@link #INTERFACE} of the glue's build. */
  static native int glueInterface();

  /** The C surface's description of {@code status}. */
  static native byte[] strerror(int status);

  /** The status of this thread's last call that gave null. */
  static native int lastStatus();

  /** The message of this thread's last {@link #loadSettings} that failed, UTF-8. */
  static native byte[] lastMessage();

  /** The DN of {@code deviceId} into {@code dn} (DEVID_DN_MAX bytes): its length, or a status. */
  static native int devIdToFdn(int deviceId, byte[] dn);

  static native int devIdToResDn(int deviceId, byte[] dn);

  /** The device ID of {@code length} bytes of {@code dn} (0 … 2^32-1), or a status. */
  static native long fdnToDevId(byte[] dn, int length);

  static native long resDnToDevId(byte[] dn, int length);

  /** The FDN of {@code length} bytes of {@code resDn}, or null. */
  static native byte[] resDnToFdn(byte[] resDn, int length);

  static native byte[] fdnToResDn(byte[] fdn, int length);

  /** The DN separator, or null. The first call of the process makes the converter. */
  static native byte[] dnSeparator();

  static native byte[] localNm();

  /**
   * The DNs of {@code count} device IDs from {@code deviceIds[offset]} on (each 0 … 2^32-1), one
   * after the other into {@code dns}, which has room for DEVID_DN_MAX bytes each and one more, and
   * the length of each into {@code lengths}: their whole length, or a status.
   */
  static native int devIdsToDns(
      boolean fdn, long[] deviceIds, int offset, int count, byte[] dns, byte[] lengths);

  /**
   * The device IDs of the {@code count} DNs in {@code length} bytes of {@code dns}, joined by
   * DELIMITER, into {@code deviceIds} from {@code offset} on. With {@code replace}, a refused
   * DN's place gets {@code whenRefused}, and the call gives {@code count}; without, it gives the
   * index in the batch of the first refused DN, or {@code count} when none was (and the IDs are
   * written only then). A status when the batch fails as a whole.
   */
  static native long dnsToDevIds(
      boolean fdn,
      byte[] dns,
      int length,
      int count,
      long[] deviceIds,
      int offset,
      boolean replace,
      long whenRefused);

  /** Loads the settings file at the UTF-8 {@code path}: a status; the message is {@link #lastMessage}. */
  static native int loadSettings(byte[] path);

  /** Hands the glue's settings lookup, which asks {@link Settings}, to the library: a status. */
  static native int useSettings();

  /**
   * Whether the glue's trace service, which asks {@link Trace}, became the converter's when the
   * glue was loaded: a status.
   */
  static native int traceService();

  /** Lets the glue's trace service ask {@link Trace} about records, or not. */
  static native void traceToJava(boolean on);
}
