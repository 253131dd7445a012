package productresourceidconvert;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertInstanceOf;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.io.IOException;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.OptionalLong;
import java.util.function.Consumer;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/** One value at a time, with the default settings. */
class ConversionsTest {
  private static Oracle oracle;

  @BeforeAll
  static void startOracle() throws IOException {
    oracle = Oracle.start();
  }

  @AfterAll
  static void stopOracle() throws IOException {
    if (oracle != null) {
      oracle.close();
    }
  }

  @Test
  void deviceIdsGiveTheirRangesDns() {
    for (Map.Entry<Long, String> c : Cases.DEVICE_IDS.entrySet()) {
      assertEquals(c.getValue(), ProductResourceIDConvert.devIdToFdn(c.getKey()), "" + c.getKey());
      assertEquals(c.getValue(), ProductResourceIDConvert.devIdToResDn(c.getKey()), "" + c.getKey());
    }
  }

  @Test
  void dnsGiveTheNumberOfTheirFirstComponent() {
    for (Map.Entry<String, Long> c : Cases.DNS.entrySet()) {
      assertEquals(c.getValue(), ProductResourceIDConvert.fdnToDevId(c.getKey()), c.getKey());
      assertEquals(c.getValue(), ProductResourceIDConvert.resDnToDevId(c.getKey()), c.getKey());
    }
  }

  @Test
  void refusedDnsThrowWithTheirText() {
    for (String dn : Cases.REFUSED) {
      ConversionException fdn =
          assertThrows(ConversionException.class, () -> ProductResourceIDConvert.fdnToDevId(dn));
      assertEquals(dn, fdn.getText());
      assertEquals(-1, fdn.getIndex());
      assertInstanceOf(IllegalArgumentException.class, fdn);
      ConversionException resDn =
          assertThrows(ConversionException.class, () -> ProductResourceIDConvert.resDnToDevId(dn));
      assertEquals(dn, resDn.getText());
    }
    // The message shows the text on one line, whatever it holds.
    ConversionException e =
        assertThrows(ConversionException.class, () -> ProductResourceIDConvert.fdnToDevId("a\n\"b"));
    assertEquals("the converter refuses the DN \"a\\u000a\\\"b\"", e.getMessage());
  }

  @Test
  void textsComeBackAsTheyAre() {
    for (String text : Cases.TEXTS) {
      assertEquals(text, ProductResourceIDConvert.resDnToFdn(text));
      assertEquals(text, ProductResourceIDConvert.fdnToResDn(text));
    }
  }

  @Test
  void theParametersAreTheDefaults() {
    assertEquals(",", ProductResourceIDConvert.dnSeparator());
    assertEquals("OS=1", ProductResourceIDConvert.localNm());
  }

  @Test
  void deviceIdsOutsideTheirRangeAreRefused() {
    for (long id : new long[] {-1, 4294967296L, Long.MIN_VALUE, Long.MAX_VALUE}) {
      IllegalArgumentException e =
          assertThrows(
              IllegalArgumentException.class, () -> ProductResourceIDConvert.devIdToFdn(id));
      assertTrue(e.getMessage().contains(Long.toString(id)), e.getMessage());
      assertThrows(IllegalArgumentException.class, () -> ProductResourceIDConvert.devIdToResDn(id));
    }
  }

  @Test
  void anUnpairedSurrogateHasNoUtf8FormAndIsRefused() {
    List<Consumer<String>> calls = new ArrayList<>();
    calls.add(ProductResourceIDConvert::fdnToDevId);
    calls.add(ProductResourceIDConvert::resDnToDevId);
    calls.add(ProductResourceIDConvert::resDnToFdn);
    calls.add(ProductResourceIDConvert::fdnToResDn);
    for (Consumer<String> call : calls) {
      for (String text : new String[] {"NE=1\ud800", "\udc00NE=1", "NE=1\ude00\ud83d"}) {
        IllegalArgumentException e =
            assertThrows(IllegalArgumentException.class, () -> call.accept(text));
        assertFalse(e instanceof ConversionException, "not a refusal of the converter's");
        assertTrue(e.getMessage().contains("unpaired surrogate"), e.getMessage());
      }
    }
  }

  @Test
  void nullIsANullPointerException() {
    assertThrows(NullPointerException.class, () -> ProductResourceIDConvert.fdnToDevId(null));
    assertThrows(NullPointerException.class, () -> ProductResourceIDConvert.resDnToDevId(null));
    assertThrows(NullPointerException.class, () -> ProductResourceIDConvert.resDnToFdn(null));
    assertThrows(NullPointerException.class, () -> ProductResourceIDConvert.fdnToResDn(null));
  }

  /** Every case above, and every ID's DN read back, gives what the C surface gives. */
  @Test
  void everyResultIsTheCSurfaces() {
    assumeTrue(oracle != null, "no oracle (pridc.oracle) in this build");
    for (long id : Cases.DEVICE_IDS.keySet()) {
      String fdn = ProductResourceIDConvert.devIdToFdn(id);
      assertEquals(oracle.devIdToDn(true, id), fdn);
      assertEquals(oracle.devIdToDn(false, id), ProductResourceIDConvert.devIdToResDn(id));
      assertEquals(oracle.dnToDevId(true, fdn), OptionalLong.of(id));
    }
    List<String> dns = new ArrayList<>(Cases.DNS.keySet());
    dns.addAll(Cases.REFUSED);
    for (String dn : dns) {
      assertEquals(oracle.dnToDevId(true, dn), read(() -> ProductResourceIDConvert.fdnToDevId(dn)), dn);
      assertEquals(
          oracle.dnToDevId(false, dn), read(() -> ProductResourceIDConvert.resDnToDevId(dn)), dn);
    }
    for (String text : Cases.TEXTS) {
      assertEquals(oracle.dnToDn(true, text), ProductResourceIDConvert.resDnToFdn(text));
      assertEquals(oracle.dnToDn(false, text), ProductResourceIDConvert.fdnToResDn(text));
    }
    String[] parameters = oracle.parameters();
    assertEquals(parameters[0], ProductResourceIDConvert.dnSeparator());
    assertEquals(parameters[1], ProductResourceIDConvert.localNm());
  }

  interface Read {
    long id();
  }

  static OptionalLong read(Read read) {
    try {
      return OptionalLong.of(read.id());
    } catch (ConversionException e) {
      return OptionalLong.empty();
    }
  }
}
