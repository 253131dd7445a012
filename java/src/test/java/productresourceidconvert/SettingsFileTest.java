package productresourceidconvert;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.FileSystemException;
import java.nio.file.Files;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;
import java.util.Map;
import org.junit.jupiter.api.MethodOrderer;
import org.junit.jupiter.api.Order;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.TestMethodOrder;
import org.junit.jupiter.api.io.TempDir;

/** The settings file: loaded before the converter is made, refused with the reason after. */
@TestMethodOrder(MethodOrderer.OrderAnnotation.class)
class SettingsFileTest {
  @TempDir static Path folder;

  private static Path write(String name, String text) throws IOException {
    return Files.write(folder.resolve(name), text.getBytes(StandardCharsets.UTF_8));
  }

  @Test
  @Order(1)
  void aFileThatCannotBeUsedThrowsWithTheFileAndTheReason() throws IOException {
    Path missing = folder.resolve("missing.xml");
    NoSuchFileException absent =
        assertThrows(NoSuchFileException.class, () -> ProductResourceIDConvert.loadSettings(missing));
    assertEquals(missing.toString(), absent.getFile());
    assertTrue(absent.getReason().endsWith("No such file or directory"), absent.getReason());

    Path malformed = write("malformed.xml", "<vorn><eam>\n");
    FileSystemException bad =
        assertThrows(
            FileSystemException.class, () -> ProductResourceIDConvert.loadSettings(malformed));
    assertEquals(malformed.toString(), bad.getFile());
    assertTrue(bad.getReason().contains("line 2, column 1"), bad.getReason());
    assertTrue(bad.getMessage().contains(malformed.toString()), bad.getMessage());
  }

  @Test
  @Order(2)
  void theFileLoadedBeforeTheFirstUseGivesTheParameters() throws IOException {
    Path settings =
        write(
            "settings.xml",
            "<vorn><eam><dn_separator>;</dn_separator><dn_localne>OS=9</dn_localne></eam></vorn>\n");
    ProductResourceIDConvert.loadSettings(settings);
    // A file that fails afterwards keeps what was loaded.
    assertThrows(
        FileSystemException.class,
        () -> ProductResourceIDConvert.loadSettings(write("bad.xml", "<vorn>")));
    System.setProperty("pridc.oracle.settings", settings.toString());

    assertEquals(";", ProductResourceIDConvert.dnSeparator());
    assertEquals("OS=9", ProductResourceIDConvert.localNm());
    assertEquals(42, ProductResourceIDConvert.fdnToDevId("NE=42;SH=1"));
    // At ";", the first component of "NE;SH=5" has no "=".
    assertThrows(ConversionException.class, () -> ProductResourceIDConvert.fdnToDevId("NE;SH=5"));
    assertEquals(5, ProductResourceIDConvert.resDnsToDevIds(new String[] {";NE=5"})[0]);
  }

  @Test
  @Order(3)
  void theResultsAreTheCSurfacesWithTheSameFile() throws IOException {
    try (Oracle oracle = Oracle.start()) {
      assumeTrue(oracle != null, "no oracle (pridc.oracle) in this build");
      String[] parameters = oracle.parameters();
      assertEquals(parameters[0], ProductResourceIDConvert.dnSeparator());
      assertEquals(parameters[1], ProductResourceIDConvert.localNm());
      for (String dn : new String[] {"NE;SH=5", "NE=1,SH=2;X", ";;NE=3", "NE,x;SH=4", ";"}) {
        assertEquals(
            oracle.dnToDevId(true, dn), ConversionsTest.read(() -> ProductResourceIDConvert.fdnToDevId(dn)), dn);
      }
    }
  }

  @Test
  @Order(4)
  void afterTheFirstUseTheSettingsCanNoLongerChange() throws IOException {
    Path settings = write("late.xml", "<vorn><eam><dn_separator>:</dn_separator></eam></vorn>\n");
    IllegalStateException late =
        assertThrows(
            IllegalStateException.class, () -> ProductResourceIDConvert.loadSettings(settings));
    assertTrue(late.getMessage().contains("too late"), late.getMessage());
    assertThrows(
        IllegalStateException.class,
        () -> ProductResourceIDConvert.useSettings(Map.of("/vorn/eam/dn_separator", ":")));
    assertEquals(";", ProductResourceIDConvert.dnSeparator());
  }
}
