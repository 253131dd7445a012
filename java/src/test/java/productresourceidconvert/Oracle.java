package productresourceidconvert;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.io.UncheckedIOException;
import java.io.Writer;
import java.io.OutputStreamWriter;
import java.nio.charset.StandardCharsets;
import java.util.OptionalLong;

/**
 * The C surface's own answers, from the program that the system property {@code pridc.oracle}
 * names (java/src/test/c/Oracle.c), run with the settings file {@code pridc.oracle.settings} when
 * that is set: what the binding gives must be exactly these.
 */
final class Oracle implements AutoCloseable {
  private final Process process;
  private final Writer requests;
  private final BufferedReader answers;

  private Oracle(String program, String settings) throws IOException {
    ProcessBuilder builder =
        settings == null ? new ProcessBuilder(program) : new ProcessBuilder(program, settings);
    process = builder.redirectError(ProcessBuilder.Redirect.INHERIT).start();
    requests = new OutputStreamWriter(process.getOutputStream(), StandardCharsets.US_ASCII);
    answers =
        new BufferedReader(new InputStreamReader(process.getInputStream(), StandardCharsets.US_ASCII));
  }

  /** The oracle of this build, or null where there is none (a Maven build without one). */
  static Oracle start() throws IOException {
    String program = System.getProperty("pridc.oracle");
    if (program == null || program.isEmpty()) {
      return null;
    }
    return new Oracle(program, System.getProperty("pridc.oracle.settings"));
  }

  /** The FDN or resource DN of {@code devId}. */
  String devIdToDn(boolean fdn, long devId) {
    String[] answer = ask((fdn ? "devid2fdn " : "devid2resdn ") + devId);
    return answer[0].equals("0") ? fromHex(answer[1]) : null;
  }

  /** The device ID of {@code dn}, or empty when the C surface refuses it. */
  OptionalLong dnToDevId(boolean fdn, String dn) {
    String[] answer = ask((fdn ? "fdn2devid " : "resdn2devid ") + hex(dn));
    return answer[0].equals("0") ? OptionalLong.of(Long.parseLong(answer[1])) : OptionalLong.empty();
  }

  /** The FDN of a resource DN, or the resource DN of an FDN. */
  String dnToDn(boolean toFdn, String dn) {
    String[] answer = ask((toFdn ? "resdn2fdn " : "fdn2resdn ") + hex(dn));
    return answer[0].equals("0") ? fromHex(answer[1]) : null;
  }

  /** The DN separator and the local NM's DN. */
  String[] parameters() {
    String[] answer = ask("params");
    return new String[] {fromHex(answer[1]), fromHex(answer[2])};
  }

  private String[] ask(String request) {
    try {
      requests.write(request + "\n");
      requests.flush();
      String line = answers.readLine();
      if (line == null) {
        throw new IllegalStateException(
            "the oracle ended at: " + request.substring(0, Math.min(request.length(), 80)));
      }
      return line.split(" ");
    } catch (IOException e) {
      throw new UncheckedIOException(e);
    }
  }

  private static String hex(String text) {
    byte[] bytes = text.getBytes(StandardCharsets.UTF_8);
    if (bytes.length == 0) {
      return "-";
    }
    StringBuilder out = new StringBuilder();
    for (byte b : bytes) {
      out.append(String.format("%02x", b & 0xff));
    }
    return out.toString();
  }

  private static String fromHex(String hex) {
    if (hex.equals("-")) {
      return "";
    }
    byte[] bytes = new byte[hex.length() / 2];
    for (int i = 0; i < bytes.length; i++) {
      bytes[i] = (byte) Integer.parseInt(hex.substring(2 * i, 2 * i + 2), 16);
    }
    return new String(bytes, StandardCharsets.UTF_8);
  }

  @Override
  public void close() throws IOException {
    requests.close();
    try {
      process.waitFor();
    } catch (InterruptedException e) {
      Thread.currentThread().interrupt();
    }
  }
}
