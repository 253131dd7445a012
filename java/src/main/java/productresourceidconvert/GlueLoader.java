package productresourceidconvert;

import java.io.File;
import java.net.URISyntaxException;
import java.util.ArrayList;
import java.util.List;

/**
 * Finds and loads the JNI glue, {@code productresourceidconvert_jni}, which links the C library
 * of the converter. In this order:
 *
 * <ol>
 *   <li>the file that the system property {@code productresourceidconvert.jni} names, and then
 *       nothing else;
 *   <li>the folder that {@link GlueLocation} names relative to the jar, where {@code cmake
 *       --install} puts the glue for any prefix ({@code <prefix>/share/java} to {@code
 *       <prefix>/<libdir>/jni});
 *   <li>the JVM's library path ({@code java.library.path}), which holds Debian's {@code
 *       /usr/lib/<triplet>/jni}.
 * </ol>
 *
 * A file that is there but does not load (another architecture's, say) is passed over for the
 * next place. When none loads, the failure names every place and why. Files are java.io's here:
 * java.nio's would cost the package's first call the loading of its file system.
 */
final class GlueLoader {
  private GlueLoader() {}

  static final String NAME = "productresourceidconvert_jni";
  static final String PROPERTY = "productresourceidconvert.jni";

  /**
   * Null when the glue is loaded and of this jar's interface; otherwise why not. Throws nothing:
   * the class whose initialiser calls it must not fail to initialise, or every later call would
   * see only a NoClassDefFoundError.
   */
  static String load() {
    try {
      return search();
    } catch (RuntimeException | LinkageError e) {
      return "the JNI glue of productresourceidconvert could not be loaded: " + e;
    }
  }

  private static String search() {
    List<String> tried = new ArrayList<>();
    String named = System.getProperty(PROPERTY);
    if (named != null && !named.isEmpty()) {
      return loadFile(new File(named).getAbsoluteFile(), "", tried)
          ? checked(named)
          : failure(tried, PROPERTY + " names " + named);
    }
    File besideTheJar = besideTheJar(tried);
    if (besideTheJar != null && loadFile(besideTheJar, "beside the jar, ", tried)) {
      return checked(besideTheJar.toString());
    }
    String path = System.getProperty("java.library.path", "");
    try {
      System.loadLibrary(NAME);
      return checked("java.library.path");
    } catch (UnsatisfiedLinkError | SecurityException e) {
      tried.add("the JVM's library path (java.library.path=" + path + "): " + e.getMessage());
    }
    return failure(tried, null);
  }

  private static boolean loadFile(File file, String where, List<String> tried) {
    if (!file.isFile()) {
      tried.add(where + file + ": no such file");
      return false;
    }
    try {
      System.load(file.getPath());
      return true;
    } catch (UnsatisfiedLinkError | SecurityException e) {
      tried.add(where + file + ": " + e.getMessage());
      return false;
    }
  }

  /** Where the build put the glue relative to the jar, or null when it says nothing. */
  private static File besideTheJar(List<String> tried) {
    String directory = GlueLocation.DIRECTORY;
    if (directory == null || directory.isEmpty()) {
      return null;
    }
    File jar;
    try {
      jar = new File(GlueLoader.class.getProtectionDomain().getCodeSource().getLocation().toURI());
    } catch (URISyntaxException | RuntimeException e) {
      tried.add("beside the jar: its location is unknown (" + e + ")");
      return null;
    }
    // The jar's folder; for classes in a folder (no jar), that folder.
    File folder = jar.isDirectory() ? jar : jar.getParentFile();
    if (folder == null) {
      return null;
    }
    return new File(new File(folder, directory), System.mapLibraryName(NAME));
  }

  private static String checked(String where) {
    int found;
    try {
      found = Glue.glueInterface();
    } catch (UnsatisfiedLinkError e) {
      found = 0;
    }
    if (found == Glue.INTERFACE) {
      return null;
    }
    return "the JNI glue of productresourceidconvert loaded from "
        + where
        + " is of another release (interface "
        + found
        + ", this jar's is "
        + Glue.INTERFACE
        + "): install the glue and the jar of one release";
  }

  private static String failure(List<String> tried, String only) {
    StringBuilder message =
        new StringBuilder("the JNI glue of productresourceidconvert (")
            .append(System.mapLibraryName(NAME))
            .append(") could not be loaded");
    if (only != null) {
      message.append(": ").append(only);
    }
    message.append("; looked for it in:");
    for (String place : tried) {
      message.append("\n  ").append(place);
    }
    return message.toString();
  }
}
