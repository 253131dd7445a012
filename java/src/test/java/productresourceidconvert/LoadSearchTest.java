package productresourceidconvert;

import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import org.junit.jupiter.api.Test;

/**
 * No glue anywhere the package looks: it names each place, the folder beside the jar and the
 * JVM's library path. Run with an empty folder as java.library.path and the system property
 * pridc.test.nowhere set (ctest does; elsewhere the JVM's own path may hold a glue).
 */
class LoadSearchTest {
  @Test
  void theErrorNamesEveryPlace() {
    assumeTrue(System.getProperty("pridc.test.nowhere") != null, "not run without a glue");
    System.clearProperty("productresourceidconvert.jni");
    String message =
        assertThrows(UnsatisfiedLinkError.class, () -> ProductResourceIDConvert.localNm())
            .getMessage();
    String library = System.mapLibraryName("productresourceidconvert_jni");
    assertTrue(message.contains("(" + library + ") could not be loaded"), message);
    assertTrue(message.contains("java.library.path=" + System.getProperty("java.library.path")), message);
    // The folder beside the jar, where cmake --install puts the glue.
    assertTrue(message.contains(library + ": no such file"), message);
  }
}
