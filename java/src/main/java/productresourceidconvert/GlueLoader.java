package productresourceidconvert;

import java.io.IOException;
import java.io.InputStream;
import java.net.URISyntaxException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Properties;

/**
 * Finds and loads the JNI glue, {@code productresourceidconvert_jni}, which links the C library
 * of the converter. In this order:
 *
 * <ol>
 *   <li>the file that the system property {@code productresourceidconvert.jni} names, and then
 *       nothing else;
 *   <li>the folder that the jar's {@code jni.properties} names relative to the jar, where {@code
 *       cmake --install} puts the glue for any prefix ({@code <prefix>/share/java} to {@code
 *       <prefix>/<libdir>/jni});
 *   <li>the JVM's library path ({@code java.library.path}), which holds Debian's {@code
 *       /usr/lib/<triplet>/jni}.
 * </ol>
 *
 * A file that is there but does not load (another architecture's, say) is passed over for the
 * next place. When none loads, the failure names every place and why.
 */
final class GlueLoader {
  private GlueLoader() {}

  static final String NAME = "productresourceidconvert_jni";
  static final String PROPERTY = "productresourceidconvert.jni";

  /** Null when the glue is loaded and of this jar's interface; otherwise why not. */
  static String load() {
    List<String> tried = new ArrayList<>();
    String named = System.getProperty(PROPERTY);
    if (named != null && !named.isEmpty()) {
      return loadFile(Path.of(named).toAbsolutePath(), "", tried)
          ? checked(named)
          : failure(tried, PROPERTY + " names " + named);
    }
    Path besideTheJar = besideTheJar(tried);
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

  private static boolean loadFile(Path file, String where, List<String> tried) {
    if (!Files.isRegularFile(file)) {
      tried.add(where + file + ": no such file");
      return false;
    }
    try {
      System.load(file.toString());
      return true;
    } catch (UnsatisfiedLinkError | SecurityException e) {
      tried.add(where + file + ": " + e.getMessage());
      return false;
    }
  }

  /** Where the jar's jni.properties says the glue is, or null when it says nothing. */
  private static Path besideTheJar(List<String> tried) {
    Properties properties = new Properties();
    try (InputStream in = GlueLoader.class.getResourceAsStream("jni.properties")) {
      if (in == null) {
        return null;
      }
      properties.load(in);
    } catch (IOException e) {
      tried.add("the jar's jni.properties: " + e.getMessage());
      return null;
    }
    String directory = properties.getProperty("directory");
    if (directory == null || directory.isEmpty()) {
      return null;
    }
    Path jar;
    try {
      jar = Path.of(GlueLoader.class.getProtectionDomain().getCodeSource().getLocation().toURI());
    } catch (URISyntaxException | RuntimeException e) {
      tried.add("beside the jar: its location is unknown (" + e + ")");
      return null;
    }
    // The jar's folder; for classes in a folder (no jar), that folder.
    Path folder = Files.isDirectory(jar) ? jar : jar.getParent();
    if (folder == null) {
      return null;
    }
    return folder.resolve(directory).resolve(System.mapLibraryName(NAME)).normalize();
  }

  private static String checked(String where) {
    int found = Glue.glueInterface();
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
