package productresourceidconvert;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.file.Path;
import java.util.HashMap;
import java.util.Map;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/** The host's settings as a map, given once, before the converter is made. */
class SettingsMapTest {
  @BeforeAll
  static void useTheMap() {
    Map<String, String> values = new HashMap<>();
    values.put("/vorn/eam/dn_separator", "→");
    values.put("/vorn/eam/dn_localne", "OS=7");
    ProductResourceIDConvert.useSettings(values);
    // The map was copied: a change afterwards changes nothing.
    values.put("/vorn/eam/dn_separator", ";");
  }

  @Test
  void theMapGivesTheParameters() {
    assertEquals("→", ProductResourceIDConvert.dnSeparator());
    assertEquals("OS=7", ProductResourceIDConvert.localNm());
    // A separator of three UTF-8 bytes, matched whole.
    assertEquals(5, ProductResourceIDConvert.fdnToDevId("NE=5→SH=1"));
    assertEquals(6, ProductResourceIDConvert.fdnToDevId("→→NE=6"));
    assertThrows(ConversionException.class, () -> ProductResourceIDConvert.fdnToDevId("NE→SH=5"));
    assertEquals(5, ProductResourceIDConvert.fdnsToDevIds(new String[] {"NE=5→SH=1"})[0]);
  }

  @Test
  void settingsAreGivenOncePerProcess() {
    IllegalStateException twice =
        assertThrows(
            IllegalStateException.class,
            () -> ProductResourceIDConvert.useSettings(Map.of("/vorn/eam/dn_separator", ";")));
    assertTrue(twice.getMessage().contains("once"), twice.getMessage());
    assertThrows(
        IllegalStateException.class,
        () -> ProductResourceIDConvert.loadSettings(Path.of("settings.xml")));
  }

  @Test
  void aMapWithNullIsRefused() {
    Map<String, String> withNull = new HashMap<>();
    withNull.put("/vorn/eam/dn_separator", null);
    assertThrows(NullPointerException.class, () -> ProductResourceIDConvert.useSettings(withNull));
  }
}
