package productresourceidconvert;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;

import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.concurrent.CyclicBarrier;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import org.junit.jupiter.api.Test;

/** Many threads at once, from the very first call on: each gets what one thread alone gets. */
class ThreadsTest {
  private static final int THREADS = 8;
  private static final int ROUNDS = 300;

  @Test
  void threadsThatStartTogetherGetTheSameResults() throws Exception {
    long[] ids = Cases.DEVICE_IDS.keySet().stream().mapToLong(Long::longValue).toArray();
    String[] dns = Cases.DNS.keySet().toArray(new String[0]);
    ExecutorService pool = Executors.newFixedThreadPool(THREADS);
    CyclicBarrier start = new CyclicBarrier(THREADS);
    try {
      List<Future<?>> done = new ArrayList<>();
      for (int t = 0; t < THREADS; t++) {
        done.add(
            pool.submit(
                () -> {
                  // The first calls of the process, on every thread at once: one converter.
                  start.await();
                  for (int round = 0; round < ROUNDS; round++) {
                    for (Map.Entry<Long, String> c : Cases.DEVICE_IDS.entrySet()) {
                      assertEquals(c.getValue(), ProductResourceIDConvert.devIdToFdn(c.getKey()));
                    }
                    for (Map.Entry<String, Long> c : Cases.DNS.entrySet()) {
                      assertEquals(c.getValue(), ProductResourceIDConvert.fdnToDevId(c.getKey()));
                    }
                    for (String dn : Cases.REFUSED) {
                      assertEquals(-7, ProductResourceIDConvert.resDnsToDevIds(new String[] {dn}, -7)[0]);
                    }
                    String[] fdns = ProductResourceIDConvert.devIdsToFdns(ids);
                    for (int i = 0; i < ids.length; i++) {
                      assertEquals(Cases.DEVICE_IDS.get(ids[i]), fdns[i]);
                    }
                    long[] read = ProductResourceIDConvert.fdnsToDevIds(dns);
                    for (int i = 0; i < dns.length; i++) {
                      assertEquals(Cases.DNS.get(dns[i]), read[i]);
                    }
                    assertArrayEquals(
                        new String[] {",", "OS=1"},
                        new String[] {
                          ProductResourceIDConvert.dnSeparator(), ProductResourceIDConvert.localNm()
                        });
                  }
                  return null;
                }));
      }
      for (Future<?> f : done) {
        f.get();
      }
    } finally {
      pool.shutdownNow();
    }
  }
}
