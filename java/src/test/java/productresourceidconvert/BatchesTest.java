package productresourceidconvert;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.ArrayList;
import java.util.List;
import java.util.function.Function;
import org.junit.jupiter.api.Test;

/** The batch forms, with the default settings: each value as its single form converts it. */
class BatchesTest {
  /** More than a chunk of the glue's, so that a batch crosses it in several calls. */
  private static final int MANY = Batches.CHUNK * 2 + 17;

  @Test
  void deviceIdsGiveTheDnsTheirSingleFormGives() {
    long[] ids = new long[MANY];
    for (int i = 0; i < ids.length; i++) {
      ids[i] = (i * 2654435761L) & 0xFFFFFFFFL;
    }
    List<Long> edges = new ArrayList<>(Cases.DEVICE_IDS.keySet());
    for (int i = 0; i < edges.size(); i++) {
      // Around the end of the first chunk too.
      ids[i] = edges.get(i);
      ids[Batches.CHUNK - 1 - i] = edges.get(i);
    }
    String[] fdns = ProductResourceIDConvert.devIdsToFdns(ids);
    String[] resDns = ProductResourceIDConvert.devIdsToResDns(ids);
    assertEquals(ids.length, fdns.length);
    for (int i = 0; i < ids.length; i++) {
      assertEquals(ProductResourceIDConvert.devIdToFdn(ids[i]), fdns[i], "index " + i);
      assertEquals(fdns[i], resDns[i], "index " + i);
    }
    assertEquals(0, ProductResourceIDConvert.devIdsToFdns(new long[0]).length);
  }

  @Test
  void anIdOutOfRangeIsRefusedByItsIndex() {
    IllegalArgumentException e =
        assertThrows(
            IllegalArgumentException.class,
            () -> ProductResourceIDConvert.devIdsToFdns(new long[] {1, 2, 4294967296L}));
    assertTrue(e.getMessage().contains("index 2"), e.getMessage());
    assertThrows(
        IllegalArgumentException.class,
        () -> ProductResourceIDConvert.devIdsToResDns(new long[] {-1}));
    assertThrows(NullPointerException.class, () -> ProductResourceIDConvert.devIdsToFdns(null));
  }

  /** The DN cases, repeated past a chunk's end, with DNs that hold the batch's delimiter. */
  private static String[] manyDns() {
    List<String> cases = new ArrayList<>(Cases.DNS.keySet());
    String[] dns = new String[MANY];
    for (int i = 0; i < dns.length; i++) {
      dns[i] = cases.get(i % cases.size());
    }
    dns[Batches.CHUNK] = "NE=5\nSH=1";
    dns[Batches.CHUNK + 1] = "\nNE=6";
    dns[7] = "NE=7,x=" + "y".repeat(Batches.CHUNK_BYTES + 10);
    return dns;
  }

  @Test
  void dnsGiveTheIdsTheirSingleFormGives() {
    String[] dns = manyDns();
    check(dns, ProductResourceIDConvert.fdnsToDevIds(dns, -1), ProductResourceIDConvert::fdnToDevId);
    check(
        dns,
        ProductResourceIDConvert.resDnsToDevIds(dns, -1),
        ProductResourceIDConvert::resDnToDevId);
    assertEquals(0, ProductResourceIDConvert.fdnsToDevIds(new String[0]).length);
  }

  private static void check(String[] dns, long[] ids, Function<String, Long> single) {
    assertEquals(dns.length, ids.length);
    for (int i = 0; i < dns.length; i++) {
      long expected;
      try {
        expected = single.apply(dns[i]);
      } catch (ConversionException e) {
        expected = -1;
      }
      assertEquals(expected, ids[i], "index " + i);
    }
  }

  @Test
  void refusedDnsGetTheValueForThemOrThrowWithTheirIndex() {
    String[] dns = manyDns();
    int refused = Batches.CHUNK + 3;
    dns[refused] = "NE";
    dns[refused + 5] = "";
    long[] ids = ProductResourceIDConvert.fdnsToDevIds(dns, 99);
    assertEquals(99, ids[refused]);
    assertEquals(99, ids[refused + 5]);
    assertEquals(ProductResourceIDConvert.fdnToDevId(dns[refused + 1]), ids[refused + 1]);

    ConversionException e =
        assertThrows(ConversionException.class, () -> ProductResourceIDConvert.fdnsToDevIds(dns));
    assertEquals(refused, e.getIndex());
    assertEquals("NE", e.getText());
    e = assertThrows(ConversionException.class, () -> ProductResourceIDConvert.resDnsToDevIds(dns));
    assertEquals(refused, e.getIndex());
    // A DN converted alone, for the delimiter it holds, is refused by its index too.
    e =
        assertThrows(
            ConversionException.class,
            () -> ProductResourceIDConvert.fdnsToDevIds(new String[] {"NE=1", "NE\n"}));
    assertEquals(1, e.getIndex());
    assertArrayEquals(
        new long[] {1, -1}, ProductResourceIDConvert.fdnsToDevIds(new String[] {"NE=1", "NE\n"}, -1));
  }

  @Test
  void aNullDnIsRefusedByItsIndexBeforeAnyConverts() {
    NullPointerException e =
        assertThrows(
            NullPointerException.class,
            () -> ProductResourceIDConvert.fdnsToDevIds(new String[] {"NE=1", null}, 0));
    assertTrue(e.getMessage().contains("index 1"), e.getMessage());
    assertThrows(NullPointerException.class, () -> ProductResourceIDConvert.fdnsToDevIds(null));
    IllegalArgumentException surrogate =
        assertThrows(
            IllegalArgumentException.class,
            () -> ProductResourceIDConvert.resDnsToDevIds(new String[] {"NE=1\ud800"}));
    assertTrue(surrogate.getMessage().contains("unpaired surrogate"), surrogate.getMessage());
  }
}
