/* A C host of the C surface: loads the settings file it is given, then
   prints the FDN of device 42 and the DN separator the file set. */

#include <ProductResourceIDConvertC.h>

#include <stdio.h>

int main(int argc, char** argv) {
  char fdn[PRIDC_DEVID_DN_MAX + 1];
  char separator[16];
  char message[256];
  int status;
  if (argc != 2) {
    fprintf(stderr, "usage: c_host SETTINGS_FILE\n");
    return 2;
  }
  if (pridc_load_settings(argv[1], message, sizeof message) != PRIDC_OK) {
    fprintf(stderr, "%s\n", message);
    return 1;
  }
  status = pridc_devid_to_fdn(42, fdn, sizeof fdn, NULL);
  if (status == PRIDC_OK) status = pridc_dn_separator(separator, sizeof separator, NULL);
  if (status != PRIDC_OK) {
    fprintf(stderr, "%s\n", pridc_strerror(status));
    return 1;
  }
  printf("%s separator=%s\n", fdn, separator);
  return 0;
}
