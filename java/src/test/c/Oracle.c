/*
 * What the C surface gives, for the Java tests to hold the binding's results
 * against: one request a line on stdin, one answer a line on stdout.
 *
 *   oracle [SETTINGS_FILE]
 *
 *   devid2fdn ID | devid2resdn ID        ->  STATUS TEXT
 *   fdn2devid TEXT | resdn2devid TEXT    ->  STATUS ID
 *   resdn2fdn TEXT | fdn2resdn TEXT      ->  STATUS TEXT
 *   params                               ->  STATUS SEPARATOR LOCAL_NM
 *
 * TEXT is hexadecimal, two digits a byte, or "-" for the empty text, so a
 * text may hold any byte, NUL and line ends included. STATUS is the call's
 * PRIDC_ status.
 */

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ProductResourceIDConvertC.h"

enum { kTextMax = 1 << 16 };

static char g_answer[2 * kTextMax + 64];
static size_t g_used;

static int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/* Decodes `hex` into `text`; its length, or -1 when it is no TEXT. */
static long fromHex(const char* hex, char* text) {
  size_t n = 0;
  if (strcmp(hex, "-") == 0) return 0;
  while (hex[0] != '\0' && hex[1] != '\0' && n < kTextMax) {
    int high = hexDigit(hex[0]);
    int low = hexDigit(hex[1]);
    if (high < 0 || low < 0) return -1;
    text[n++] = (char)(high * 16 + low);
    hex += 2;
  }
  return hex[0] == '\0' ? (long)n : -1;
}

/* Appends to the answer; 0 when it does not fit. */
static int add(const char* text, size_t length) {
  size_t i;
  if (length >= sizeof g_answer - g_used) return 0;
  for (i = 0; i < length; ++i) g_answer[g_used++] = text[i];
  return 1;
}

static int addText(const char* text) { return add(text, strlen(text)); }

/* A status or a device ID, whose 32 bits unsigned a 32-bit long cannot hold. */
static int addNumber(long long value) {
  char digits[24];
  size_t at = sizeof digits;
  unsigned long long magnitude =
      value < 0 ? 0ULL - (unsigned long long)value : (unsigned long long)value;
  do {
    digits[--at] = (char)('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
  if (value < 0) digits[--at] = '-';
  return add(digits + at, sizeof digits - at);
}

static int addHex(const char* text, size_t length) {
  static const char kDigits[] = "0123456789abcdef";
  size_t i;
  if (length == 0) return addText("-");
  for (i = 0; i < length; ++i) {
    char pair[2];
    pair[0] = kDigits[(unsigned char)text[i] >> 4];
    pair[1] = kDigits[(unsigned char)text[i] & 15];
    if (!add(pair, 2)) return 0;
  }
  return 1;
}

/* Writes the answer `command argument` asks for; 0 when the request is bad. */
static int answer(const char* command, const char* argument) {
  static char text[kTextMax];
  static char out[kTextMax + 1];
  size_t length = 0;
  int status;
  long n;
  if (strcmp(command, "devid2fdn") == 0 || strcmp(command, "devid2resdn") == 0) {
    uint32_t id = (uint32_t)strtoul(argument, NULL, 10);
    status = command[6] == 'f' ? pridc_devid_to_fdn(id, out, sizeof out, &length)
                               : pridc_devid_to_resdn(id, out, sizeof out, &length);
    return addNumber(status) && addText(" ") && addHex(out, status == PRIDC_OK ? length : 0);
  }
  if (strcmp(command, "fdn2devid") == 0 || strcmp(command, "resdn2devid") == 0) {
    uint32_t id = 0;
    n = fromHex(argument, text);
    if (n < 0) return 0;
    status = command[0] == 'f' ? pridc_fdn_to_devid(text, (size_t)n, &id)
                               : pridc_resdn_to_devid(text, (size_t)n, &id);
    return addNumber(status) && addText(" ") && addNumber((long long)id);
  }
  if (strcmp(command, "resdn2fdn") == 0 || strcmp(command, "fdn2resdn") == 0) {
    n = fromHex(argument, text);
    if (n < 0) return 0;
    status = command[0] == 'r' ? pridc_resdn_to_fdn(text, (size_t)n, out, sizeof out, &length)
                               : pridc_fdn_to_resdn(text, (size_t)n, out, sizeof out, &length);
    return addNumber(status) && addText(" ") && addHex(out, status == PRIDC_OK ? length : 0);
  }
  if (strcmp(command, "params") == 0) {
    status = pridc_dn_separator(out, sizeof out, &length);
    if (!addNumber(status) || !addText(" ") || !addHex(out, status == PRIDC_OK ? length : 0)) {
      return 0;
    }
    status = pridc_local_nm(out, sizeof out, &length);
    return addText(" ") && addHex(out, status == PRIDC_OK ? length : 0);
  }
  return 0;
}

int main(int argc, char** argv) {
  static char line[2 * kTextMax + 64];
  if (argc > 1) {
    char message[512];
    if (pridc_load_settings(argv[1], message, sizeof message) != PRIDC_OK) {
      (void)fprintf(stderr, "oracle: %s\n", message);
      return 2;
    }
  }
  while (fgets(line, sizeof line, stdin) != NULL) {
    char* argument;
    line[strcspn(line, "\n")] = '\0';
    argument = strchr(line, ' ');
    if (argument != NULL) *argument++ = '\0';
    g_used = 0;
    if (!answer(line, argument != NULL ? argument : "") || !addText("\n")) return 2;
    if (fwrite(g_answer, 1, g_used, stdout) != g_used || fflush(stdout) != 0) return 2;
  }
  return 0;
}
