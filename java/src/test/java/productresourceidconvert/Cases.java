package productresourceidconvert;

import java.util.List;
import java.util.Map;

/** The cases the tests share: the device-ID range edges and the DN edge cases, with the
 * converter's answers for its default settings. */
final class Cases {
  private Cases() {}

  /** Each range's edges and the IDs just outside them, with their DNs. */
  static final Map<Long, String> DEVICE_IDS =
      Map.ofEntries(
          Map.entry(0L, "NE=0"),
          Map.entry(1L, "OS=1"),
          Map.entry(2L, "NE=2"),
          Map.entry(42L, "NE=42"),
          Map.entry(0x3DFFFFL, "NE=4063231"),
          Map.entry(0x3E0000L, "ONE=4063232"),
          Map.entry(0x3F7FFFL, "ONE=4161535"),
          Map.entry(0x3F8000L, "OS=4161536"),
          Map.entry(0x3F8FFFL, "OS=4165631"),
          Map.entry(0x3F9000L, "NE=4165632"),
          Map.entry(0x9FFFFFL, "NE=10485759"),
          Map.entry(0xA00000L, "EMS=10485760"),
          Map.entry(0xA0FFFFL, "EMS=10551295"),
          Map.entry(0xA10000L, "ONE=10551296"),
          Map.entry(0xAFFFFFL, "ONE=11534335"),
          Map.entry(0xB00000L, "NE=11534336"),
          Map.entry(2147483647L, "NE=2147483647"),
          Map.entry(2147483648L, "NE=-2147483648"),
          Map.entry(4294967295L, "NE=-1"));

  /** DNs that convert, at the default separator ",", with their device IDs. */
  static final Map<String, Long> DNS =
      Map.ofEntries(
          Map.entry("NE=42", 42L),
          Map.entry("NE=42,SH=1", 42L),
          Map.entry(",NE=42", 42L),
          Map.entry(",,NE=42,,", 42L),
          Map.entry("SH=3,NE=42", 3L),
          Map.entry("NE=12=3", 12L),
          Map.entry("NE=", 0L),
          Map.entry("NE=abc", 0L),
          Map.entry("XYZ=7", 7L),
          Map.entry("=7", 7L),
          Map.entry("NE= \t+42x", 42L),
          Map.entry("NE=-1", 4294967295L),
          Map.entry("NE=4294967295", 4294967295L),
          Map.entry("NE=-2147483648", 2147483648L),
          Map.entry("NE=0000000000042", 42L),
          Map.entry("NE=42\u0000,x", 42L),
          Map.entry("\u0000NE=5", 5L),
          Map.entry("NE=9\nSH=1", 9L),
          Map.entry("Ä=8,Ö=9", 8L),
          Map.entry("NE=3\u00e9", 3L),
          Map.entry("\ud83d\ude00=6", 6L));

  /** DNs the converter refuses. */
  static final List<String> REFUSED =
      List.of(
          "NE",
          "",
          ",,,",
          "NE,SH=1",
          "NE=4294967296",
          "NE=-2147483649",
          "NE=99999999999999999999999999",
          "\u0000",
          "NE\n,x=1");

  /** Texts that a DN-to-DN conversion gives back as they are. */
  static final List<String> TEXTS =
      List.of("", "NE=42", "NE=42,SH=1", "a\u0000b", "\u0000", "é,ü=1", "\ud83d\ude00", "x".repeat(5000));
}
