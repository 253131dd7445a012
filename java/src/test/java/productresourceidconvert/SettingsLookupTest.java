package productresourceidconvert;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertSame;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.ArrayList;
import java.util.List;
import org.junit.jupiter.api.Test;

/**
 * The host's settings as a function, which the converter calls when it is made: what it throws
 * is thrown by the call that made it, and the next call asks again.
 */
class SettingsLookupTest {
  private static final IllegalStateException UNAVAILABLE =
      new IllegalStateException("the settings are not there yet");

  @Test
  void whatTheLookupThrowsReachesTheCallerAndTheNextCallAsksAgain() {
    List<String> asked = new ArrayList<>();
    int[] attempt = {0};
    ProductResourceIDConvert.useSettings(
        key -> {
          asked.add(key);
          switch (attempt[0]) {
            case 0:
              throw UNAVAILABLE;
            case 1:
              // A lookup must not call the converter it is making.
              return ProductResourceIDConvert.localNm();
            default:
              return key.endsWith("dn_separator") ? ";" : null;
          }
        });

    assertSame(UNAVAILABLE, assertThrows(IllegalStateException.class, () -> call()));
    attempt[0] = 1;
    IllegalStateException inside = assertThrows(IllegalStateException.class, () -> call());
    assertTrue(inside.getMessage().contains("lookup called the converter"), inside.getMessage());
    attempt[0] = 2;
    assertEquals(7, call());
    assertEquals(";", ProductResourceIDConvert.dnSeparator());
    // A key the lookup has no value for keeps the default.
    assertEquals("OS=1", ProductResourceIDConvert.localNm());
    assertEquals(
        List.of(
            "/vorn/eam/dn_separator",
            "/vorn/eam/dn_separator",
            "/vorn/eam/dn_separator",
            "/vorn/eam/dn_localne"),
        asked);
  }

  private static long call() {
    return ProductResourceIDConvert.fdnToDevId("NE=7;SH=1");
  }
}
