package productresourceidconvert;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.Map;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.Executable;

/**
 * A glue that cannot be loaded: the file named for it is no library. Every call, the first and
 * each later one, throws the same error, which names the file and why it did not load.
 */
class LoadFailureTest {
  private static Path notALibrary;

  @BeforeAll
  static void nameAFileThatIsNoLibrary() throws IOException {
    notALibrary = Files.createTempFile("not-a-library", ".so");
    Files.writeString(notALibrary, "not a library\n");
    notALibrary.toFile().deleteOnExit();
    // Before the package is first used, which is when it loads the glue.
    System.setProperty("productresourceidconvert.jni", notALibrary.toString());
  }

  @Test
  void everyCallThrowsTheSameErrorThatSaysWhereItLooked() {
    List<Executable> calls =
        List.of(
            () -> ProductResourceIDConvert.devIdToFdn(42),
            () -> ProductResourceIDConvert.fdnToDevId("NE=42"),
            () -> ProductResourceIDConvert.dnSeparator(),
            () -> ProductResourceIDConvert.fdnsToDevIds(new String[] {"NE=1"}, 0),
            () -> ProductResourceIDConvert.useSettings(Map.of()),
            () -> ProductResourceIDConvert.loadSettings(Path.of("settings.xml")),
            () -> ProductResourceIDConvert.traceToLogger(true),
            () -> ProductResourceIDConvert.devIdToFdn(42));
    String first = null;
    for (Executable call : calls) {
      UnsatisfiedLinkError e = assertThrows(UnsatisfiedLinkError.class, call);
      if (first == null) {
        first = e.getMessage();
      }
      assertEquals(first, e.getMessage());
    }
    assertTrue(first.contains("productresourceidconvert.jni names " + notALibrary), first);
    // The file's own reason, as the JVM gives it.
    assertTrue(first.contains(notALibrary + ": "), first);
  }
}
