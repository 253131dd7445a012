import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Locale;
import productresourceidconvert.ProductResourceIDConvert;

/**
 * The Java binding against the best plain Java a developer would write for the same question,
 * over the same generated input, side by side in each round of one JVM.
 *
 * <p>Every contender's results are checked equal to the binding's before any of them is timed,
 * so the plain code is known to do the same work. Each row is timed in every round, the
 * contenders one after the other, and reported as the medians over the rounds with its ratio
 * against its bound:
 *
 * <ul>
 *   <li>devIdToFdn, one call: at most 2.5 times plain Java;
 *   <li>fdnToDevId, one call: at most 4 times;
 *   <li>devIdsToFdns, a batch: at most 1.5 times;
 *   <li>fdnsToDevIds, a batch: at most 1.8 times;
 *   <li>the first call of a fresh JVM, the glue's loading included: at most plain Java's first
 *       call, each in JVMs of their own.
 * </ul>
 *
 * A missed bound is reported (MISS), never a failure: timing depends on the machine and its load.
 *
 * <pre>
 *   java -cp productresourceidconvert.jar:classes BenchJava [COUNT [ROUNDS]]
 *   java -cp ... BenchJava first binding|plain|plain-concat    (one first call, in ns)
 * </pre>
 */
public final class BenchJava {
  private BenchJava() {}

  public static void main(String[] args) throws Exception {
    if (args.length == 2 && args[0].equals("first")) {
      firstCall(args[1]);
      return;
    }
    int count = args.length > 0 ? Integer.parseInt(args[0]) : 1_000_000;
    int rounds = args.length > 1 ? Integer.parseInt(args[1]) : 11;
    new BenchJava.Run(count, rounds).run();
  }

  // --- the first call, each in a JVM of its own ------------------------------------------------

  /** Prints the DN of device 42 and the nanoseconds of the call that gave it. */
  private static void firstCall(String contender) {
    long start = System.nanoTime();
    String dn;
    switch (contender) {
      case "binding":
        dn = ProductResourceIDConvert.devIdToFdn(42);
        break;
      case "plain":
        dn = PlainJava.devIdToFdn(42);
        break;
      case "plain-concat":
        dn = PlainConcat.devIdToFdn(42);
        break;
      default:
        throw new IllegalArgumentException(contender);
    }
    long took = System.nanoTime() - start;
    System.out.println(dn);
    System.out.println(took);
  }

  // --- one run ------------------------------------------------------------------------------------

  private static final class Run {
    private final int count;
    private final int rounds;
    private final long[] ids;
    private final String[] fdns;
    private final String[] dns;
    private final List<Row> rows = new ArrayList<>();
    private long sink;

    Run(int count, int rounds) {
      this.count = count;
      this.rounds = rounds;
      ids = Inputs.variedDeviceIds(count);
      fdns = new String[count];
      dns = new String[count];
      for (int i = 0; i < count; i++) {
        fdns[i] = PlainJava.devIdToFdn(ids[i]);
        // Two components, as an FDN of a shelf has them.
        dns[i] = fdns[i] + ",SH=" + (i & 15);
      }
    }

    void run() throws IOException, InterruptedException {
      check();
      Row devIdToFdn = row("devIdToFdn, per call", 2.5);
      Row fdnToDevId = row("fdnToDevId, per call", 4);
      Row devIdsToFdns = row("devIdsToFdns, " + count + " IDs", 1.5);
      Row fdnsToDevIds = row("fdnsToDevIds, " + count + " FDNs", 1.8);
      // Warm-up rounds first, for the JIT, which compiles the loops below in several steps
      // (a round of fewer than a few hundred thousand values is still warming up); not
      // counted.
      int warmUp = Math.max(3, (int) Math.min(20, 8_000_000L / count));
      for (int round = -warmUp; round < rounds; round++) {
        boolean counted = round >= 0;
        devIdToFdn.add(counted, time(this::plainDevIdToFdn), time(this::bindingDevIdToFdn));
        fdnToDevId.add(counted, time(this::plainFdnToDevId), time(this::bindingFdnToDevId));
        devIdsToFdns.add(counted, time(this::plainDevIdsToFdns), time(this::bindingDevIdsToFdns));
        fdnsToDevIds.add(counted, time(this::plainFdnsToDevIds), time(this::bindingFdnsToDevIds));
      }
      FirstCalls first = new FirstCalls(rounds);
      print(first);
    }

    private Row row(String label, double bound) {
      Row row = new Row(label, bound);
      rows.add(row);
      return row;
    }

    /** Every contender gives the binding's results for every input, before any is timed. */
    private void check() {
      String[] batch = ProductResourceIDConvert.devIdsToFdns(ids);
      long[] read = ProductResourceIDConvert.fdnsToDevIds(dns);
      for (int i = 0; i < count; i++) {
        String fdn = ProductResourceIDConvert.devIdToFdn(ids[i]);
        long id = ProductResourceIDConvert.fdnToDevId(dns[i]);
        if (!fdn.equals(fdns[i]) || !batch[i].equals(fdn) || !PlainConcat.devIdToFdn(ids[i]).equals(fdn)) {
          throw new IllegalStateException("the DNs of " + ids[i] + " differ: " + fdn + ", " + fdns[i]);
        }
        if (id != ids[i] || read[i] != id || PlainJava.fdnToDevId(dns[i]) != id) {
          throw new IllegalStateException("the device IDs of " + dns[i] + " differ");
        }
      }
      if (!Arrays.equals(PlainJava.devIdsToFdns(ids), batch)
          || !Arrays.equals(PlainJava.fdnsToDevIds(dns), read)) {
        throw new IllegalStateException("the plain batches differ from the binding's");
      }
    }

    /** Nanoseconds per value of one pass over the input. */
    private double time(Runnable pass) {
      long start = System.nanoTime();
      pass.run();
      return (double) (System.nanoTime() - start) / count;
    }

    private void plainDevIdToFdn() {
      long s = 0;
      for (long id : ids) {
        s += PlainJava.devIdToFdn(id).length();
      }
      sink += s;
    }

    private void bindingDevIdToFdn() {
      long s = 0;
      for (long id : ids) {
        s += ProductResourceIDConvert.devIdToFdn(id).length();
      }
      sink += s;
    }

    private void plainFdnToDevId() {
      long s = 0;
      for (String dn : dns) {
        s += PlainJava.fdnToDevId(dn);
      }
      sink += s;
    }

    private void bindingFdnToDevId() {
      long s = 0;
      for (String dn : dns) {
        s += ProductResourceIDConvert.fdnToDevId(dn);
      }
      sink += s;
    }

    private void plainDevIdsToFdns() {
      sink += PlainJava.devIdsToFdns(ids)[count - 1].length();
    }

    private void bindingDevIdsToFdns() {
      sink += ProductResourceIDConvert.devIdsToFdns(ids)[count - 1].length();
    }

    private void plainFdnsToDevIds() {
      sink += PlainJava.fdnsToDevIds(dns)[count - 1];
    }

    private void bindingFdnsToDevIds() {
      sink += ProductResourceIDConvert.fdnsToDevIds(dns)[count - 1];
    }

    private void print(FirstCalls first) {
      System.out.printf(
          Locale.ROOT,
          "%s, %d values, medians of %d rounds (%s %s)%n%n",
          "BenchJava",
          count,
          rounds,
          System.getProperty("java.vm.name"),
          System.getProperty("java.vm.version"));
      String format = "%-36s %12s %12s %7s %7s  %s%n";
      System.out.printf(Locale.ROOT, format, "operation", "plain Java", "binding", "ratio", "bound", "result");
      List<String> missed = new ArrayList<>();
      for (Row row : rows) {
        double plain = median(row.plain);
        double binding = median(row.binding);
        print(format, row.label, ns(plain), ns(binding), binding / plain, row.bound, missed);
      }
      print(
          format,
          "first call, load included",
          ms(first.plain),
          ms(first.binding),
          first.binding / first.plain,
          1,
          missed);
      System.out.printf(
          Locale.ROOT,
          format,
          "  against String.concat (no indy)",
          ms(first.plainConcat),
          "",
          String.format(Locale.ROOT, "%.2f", first.binding / first.plainConcat),
          "",
          "reported");
      System.out.println();
      if (missed.isEmpty()) {
        System.out.println("every bound held");
      } else {
        System.out.println(missed.size() + " of " + (rows.size() + 1) + " bounds missed: " + String.join("; ", missed));
      }
      System.out.println("Timing depends on the machine and its load: a miss is reported, never fatal.");
      if (sink == 42) {
        System.out.println();
      }
    }

    private static void print(
        String format, String label, String plain, String binding, double ratio, double bound, List<String> missed) {
      boolean held = ratio <= bound;
      if (!held) {
        missed.add(label);
      }
      System.out.printf(
          Locale.ROOT,
          format,
          label,
          plain,
          binding,
          String.format(Locale.ROOT, "%.2f", ratio),
          String.format(Locale.ROOT, "<= %.1f", bound),
          held ? "PASS" : "MISS");
    }
  }

  /** One row: the plain and the binding's time per value in each counted round. */
  private static final class Row {
    final String label;
    final double bound;
    final List<Double> plain = new ArrayList<>();
    final List<Double> binding = new ArrayList<>();

    Row(String label, double bound) {
      this.label = label;
      this.bound = bound;
    }

    void add(boolean counted, double plainTime, double bindingTime) {
      if (counted) {
        plain.add(plainTime);
        binding.add(bindingTime);
      }
    }
  }

  /** The first calls, each contender in fresh JVMs of this one's kind, one after the other. */
  private static final class FirstCalls {
    final double plain;
    final double plainConcat;
    final double binding;

    FirstCalls(int rounds) throws IOException, InterruptedException {
      List<Double> plainTimes = new ArrayList<>();
      List<Double> concatTimes = new ArrayList<>();
      List<Double> bindingTimes = new ArrayList<>();
      for (int round = 0; round < rounds; round++) {
        plainTimes.add(firstCallInAJvm("plain"));
        concatTimes.add(firstCallInAJvm("plain-concat"));
        bindingTimes.add(firstCallInAJvm("binding"));
      }
      plain = median(plainTimes);
      plainConcat = median(concatTimes);
      binding = median(bindingTimes);
    }

    private static double firstCallInAJvm(String contender) throws IOException, InterruptedException {
      String java = ProcessHandle.current().info().command().orElse("java");
      List<String> command = new ArrayList<>();
      command.add(java);
      String glue = System.getProperty("productresourceidconvert.jni");
      if (glue != null) {
        command.add("-Dproductresourceidconvert.jni=" + glue);
      }
      command.addAll(List.of("-cp", System.getProperty("java.class.path"), "BenchJava", "first", contender));
      Process process = new ProcessBuilder(command).redirectError(ProcessBuilder.Redirect.INHERIT).start();
      List<String> lines = new ArrayList<>();
      try (BufferedReader out =
          new BufferedReader(new InputStreamReader(process.getInputStream(), StandardCharsets.UTF_8))) {
        for (String line; (line = out.readLine()) != null; ) {
          lines.add(line);
        }
      }
      if (process.waitFor() != 0 || lines.size() != 2 || !lines.get(0).equals("NE=42")) {
        throw new IllegalStateException("the first call of " + contender + " gave " + lines);
      }
      return Double.parseDouble(lines.get(1));
    }
  }

  private static double median(List<Double> values) {
    double[] sorted = values.stream().mapToDouble(Double::doubleValue).sorted().toArray();
    int n = sorted.length;
    return n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
  }

  private static String ns(double value) {
    return String.format(Locale.ROOT, "%.1f ns", value);
  }

  private static String ms(double nanoseconds) {
    return String.format(Locale.ROOT, "%.2f ms", nanoseconds / 1e6);
  }
}

/** Varied device IDs: every class of the device-ID table, small and large IDs, and IDs from 2^31 up. */
final class Inputs {
  private Inputs() {}

  static long[] variedDeviceIds(int count) {
    long[][] classes = {
      {0, 0xFFFFFFFFL}, {0, 1000}, {1, 1}, {0x3E0000L, 0x3F7FFFL}, {0x3F8000L, 0x3F8FFFL},
      {0xA00000L, 0xA0FFFFL}, {0xA10000L, 0xAFFFFFL}, {0x80000000L, 0xFFFFFFFFL}
    };
    long[] ids = new long[count];
    long state = 0x2545F4914F6CDD1DL;
    for (int i = 0; i < count; i++) {
      state ^= state << 13;
      state ^= state >>> 7;
      state ^= state << 17;
      long[] range = classes[(int) Long.remainderUnsigned(state, classes.length)];
      long span = range[1] - range[0] + 1;
      ids[i] = range[0] + Long.remainderUnsigned(state >>> 8, span);
    }
    return ids;
  }
}

/**
 * The best plain Java for the same questions: the device-ID table as ranges tested in order and
 * the signed number's decimal (the fastest of the forms tried: Integer.toString and concat, a
 * StringBuilder, or the int appended by +, which is this); for a DN, one loop over the chars of its first
 * non-empty component at ",", the number after its first "=" read as C's atoi reads it, refused
 * outside -2^31 … 2^32-1 (-1 for a refusal).
 */
final class PlainJava {
  private PlainJava() {}

  private static final long[] FIRST = {0x3E0000L, 0xA00000L, 0xA10000L, 0x3F8000L, 1};
  private static final long[] LAST = {0x3F7FFFL, 0xA0FFFFL, 0xAFFFFFL, 0x3F8FFFL, 1};
  private static final String[] KEYWORD = {"ONE=", "EMS=", "ONE=", "OS=", "OS="};

  static String keyword(long id) {
    for (int i = 0; i < FIRST.length; i++) {
      if (id >= FIRST[i] && id <= LAST[i]) {
        return KEYWORD[i];
      }
    }
    return "NE=";
  }

  /** The string concatenation writes the int's digits as Integer.toString does, in place. */
  static String devIdToFdn(long id) {
    return keyword(id) + (int) id;
  }

  static long fdnToDevId(String dn) {
    int n = dn.length();
    int i = 0;
    while (i < n && dn.charAt(i) == ',') {
      i++;
    }
    while (i < n && dn.charAt(i) != '=' && dn.charAt(i) != ',') {
      i++;
    }
    if (i == n || dn.charAt(i) == ',') {
      return -1;
    }
    i++;
    while (i < n && (dn.charAt(i) == ' ' || (dn.charAt(i) >= '\t' && dn.charAt(i) <= '\r'))) {
      i++;
    }
    boolean negative = false;
    if (i < n && (dn.charAt(i) == '+' || dn.charAt(i) == '-')) {
      negative = dn.charAt(i) == '-';
      i++;
    }
    long limit = negative ? 0x80000000L : 0xFFFFFFFFL;
    long value = 0;
    for (; i < n; i++) {
      char c = dn.charAt(i);
      if (c < '0' || c > '9') {
        break;
      }
      value = value * 10 + (c - '0');
      if (value > limit) {
        return -1;
      }
    }
    return negative ? (-value) & 0xFFFFFFFFL : value;
  }

  static String[] devIdsToFdns(long[] ids) {
    String[] out = new String[ids.length];
    for (int i = 0; i < ids.length; i++) {
      out[i] = devIdToFdn(ids[i]);
    }
    return out;
  }

  static long[] fdnsToDevIds(String[] dns) {
    long[] out = new long[dns.length];
    for (int i = 0; i < dns.length; i++) {
      out[i] = fdnToDevId(dns[i]);
    }
    return out;
  }
}

/** devIdToFdn as PlainJava has it, with String.concat, which needs no invokedynamic. */
final class PlainConcat {
  private PlainConcat() {}

  static String devIdToFdn(long id) {
    return PlainJava.keyword(id).concat(Integer.toString((int) id));
  }
}
