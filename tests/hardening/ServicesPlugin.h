#ifndef PRIDC_TESTS_HARDENING_SERVICES_PLUGIN_H_
#define PRIDC_TESTS_HARDENING_SERVICES_PLUGIN_H_

// A plugin of a host (ServicesPlugin.cpp): a module built on the class over
// the C surface with services of its own, which makes the converter first,
// so that its services are the ones the library takes, and which its host
// may then unload. Its services write what they are asked into a log of the
// host's, which outlives the plugin.

// What the plugin's services saw.
struct ServicesPluginLog {
  int lookups;
  int records;
  int functionTraces;  // entered and left
  char lastRecord[256];
};

// The plugin's one export: makes the converter, with the plugin's services,
// which log into `log` from then on. Returns 0 when it made one.
#define SERVICES_PLUGIN_START "services_plugin_start"
using ServicesPluginStart = int (*)(ServicesPluginLog* log);

// The settings of the plugin's services: the separator alone.
#define SERVICES_PLUGIN_SEPARATOR ";"

#endif  // PRIDC_TESTS_HARDENING_SERVICES_PLUGIN_H_
