package productresourceidconvert;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import java.util.function.Consumer;
import java.util.logging.Handler;
import java.util.logging.Level;
import java.util.logging.LogRecord;
import java.util.logging.Logger;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;

/**
 * The trace records into System.Logger, here the JVM's default one over java.util.logging, whose
 * handler sees each record with its level: a refusal is ERROR (SEVERE), the name conversions'
 * records DEBUG (FINE), the entry and exit of an operation TRACE (FINER).
 */
class TraceTest {
  /** Held here: java.util.logging keeps its loggers only weakly. */
  private static final Logger LOGGER = Logger.getLogger("productresourceidconvert");

  private final List<String> records = new ArrayList<>();
  private volatile Consumer<LogRecord> onRecord = r -> {};

  private final Handler handler =
      new Handler() {
        @Override
        public void publish(LogRecord record) {
          onRecord.accept(record);
          synchronized (records) {
            records.add(record.getLevel() + " " + record.getMessage());
          }
        }

        @Override
        public void flush() {}

        @Override
        public void close() {}
      };

  @BeforeEach
  void listen() {
    LOGGER.setUseParentHandlers(false);
    LOGGER.addHandler(handler);
    LOGGER.setLevel(Level.SEVERE);
    handler.setLevel(Level.ALL);
  }

  @AfterEach
  void stop() {
    ProductResourceIDConvert.traceToLogger(false);
    LOGGER.removeHandler(handler);
  }

  private List<String> taken() {
    synchronized (records) {
      List<String> copy = new ArrayList<>(records);
      records.clear();
      return copy;
    }
  }

  @Test
  void aRefusalIsTwoErrorRecordsOnceTheRecordsGoToTheLogger() {
    assertThrows(ConversionException.class, () -> ProductResourceIDConvert.fdnToDevId("NE"));
    assertEquals(List.of(), taken());

    ProductResourceIDConvert.traceToLogger(true);
    assertThrows(ConversionException.class, () -> ProductResourceIDConvert.fdnToDevId("NE"));
    assertEquals(
        List.of(
            "SEVERE AdpResDN2DevID: get DevID failed! strResDN(NE)",
            "SEVERE ProductResourceIDConvert::AdpFDN2DevID return error, strFdn=NE, iRet=-1"),
        taken());
    // A batch traces each refused DN as its single form does.
    ProductResourceIDConvert.resDnsToDevIds(new String[] {"NE=1", "{é}"}, 0);
    assertEquals(List.of("SEVERE AdpResDN2DevID: get DevID failed! strResDN({é})"), taken());

    ProductResourceIDConvert.traceToLogger(false);
    assertThrows(ConversionException.class, () -> ProductResourceIDConvert.fdnToDevId("NE"));
    assertEquals(List.of(), taken());
  }

  @Test
  void theLoggersLevelDecidesWhichRecordsAreWritten() {
    ProductResourceIDConvert.traceToLogger(true);
    ProductResourceIDConvert.resDnToFdn("NE=1");
    assertEquals(List.of(), taken());

    LOGGER.setLevel(Level.FINE);
    ProductResourceIDConvert.resDnToFdn("NE=1");
    assertEquals(
        List.of(
            "FINE AdpResDN2FDN: Use product dll resourceId2Fdn strResDN(NE=1)",
            "FINE AdpResDN2FDN: Exit resourceId2Fdn strFdn(NE=1)"),
        taken());

    LOGGER.setLevel(Level.FINER);
    ProductResourceIDConvert.fdnToResDn("NE=1");
    assertEquals(
        List.of(
            "FINE AdpFDN2ResDN:  Use product dll fdn2ResourceId in strFdn(NE=1)",
            "FINER enter ProductResourceIDConvert, fdn2Oid()",
            "FINER leave ProductResourceIDConvert, fdn2Oid()",
            "FINE AdpFDN2ResDN: Exit fdn2ResourceId strResDN(NE=1)"),
        taken());
  }

  @Test
  void aLoggerThatThrowsLosesItsRecordAndNoConversion() {
    ProductResourceIDConvert.traceToLogger(true);
    LOGGER.setLevel(Level.ALL);
    onRecord =
        r -> {
          throw new IllegalStateException("the handler fails");
        };
    assertThrows(ConversionException.class, () -> ProductResourceIDConvert.fdnToDevId("NE"));
    assertEquals("NE=1", ProductResourceIDConvert.resDnToFdn("NE=1"));
    assertEquals(-1, ProductResourceIDConvert.fdnsToDevIds(new String[] {"NE", "NE=3"}, -1)[0]);
    assertEquals(List.of(), taken());
  }

  @Test
  void aLoggerThatBlocksHoldsBackOnlyItsOwnThread() throws Exception {
    ProductResourceIDConvert.traceToLogger(true);
    CountDownLatch blocked = new CountDownLatch(1);
    CountDownLatch release = new CountDownLatch(1);
    onRecord =
        r -> {
          if (Thread.currentThread().getName().equals("blocked")) {
            blocked.countDown();
            try {
              release.await();
            } catch (InterruptedException e) {
              Thread.currentThread().interrupt();
            }
          }
        };
    CompletableFuture<Long> held = new CompletableFuture<>();
    Thread thread =
        new Thread(
            () -> held.complete(ProductResourceIDConvert.fdnsToDevIds(new String[] {"NE", "NE=4"}, 9)[1]),
            "blocked");
    thread.start();
    assertTrue(blocked.await(30, TimeUnit.SECONDS));
    // While that thread's record waits, others convert, refusals and their records included.
    assertEquals(42, ProductResourceIDConvert.fdnToDevId("NE=42"));
    assertThrows(ConversionException.class, () -> ProductResourceIDConvert.fdnToDevId(""));
    release.countDown();
    assertEquals(4, held.get(30, TimeUnit.SECONDS));
    thread.join();
  }

  @Test
  void aLoggerThatConvertsTracesNothingOfItsOwnCalls() {
    ProductResourceIDConvert.traceToLogger(true);
    List<Long> fromInside = new ArrayList<>();
    onRecord =
        r -> {
          assertThrows(ConversionException.class, () -> ProductResourceIDConvert.fdnToDevId("X"));
          fromInside.add(ProductResourceIDConvert.fdnToDevId("NE=8"));
        };
    assertThrows(ConversionException.class, () -> ProductResourceIDConvert.resDnToDevId("NE"));
    assertEquals(List.of("SEVERE AdpResDN2DevID: get DevID failed! strResDN(NE)"), taken());
    assertEquals(List.of(8L), fromInside);
  }
}
