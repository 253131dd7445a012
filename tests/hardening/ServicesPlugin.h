#ifndef PRIDC_TESTS_HARDENING_SERVICES_PLUGIN_H_
#define PRIDC_TESTS_HARDENING_SERVICES_PLUGIN_H_

// A plugin of a host (ServicesPlugin.cpp): a module built on the class over
// the C surface with services of its own, which makes the converter first,
// so that its services are the ones the library takes, and which its host
// may then unload; or which only sends the trace's records to a sink of its
// own. Its services and its sink write what they see into a log of the
// host's, which outlives the plugin.

// What the plugin's services saw.
struct ServicesPluginLog {
  int lookups;
  int records;
  int functionTraces;  // entered and left
  char lastRecord[256];
};

// The plugin's exports, each of this type. The first makes the converter,
// with the plugin's services, which log into `log` from then on. The second
// sends the default trace's records (level 5 and up) to a sink of the
// plugin's, which counts them in `log`, and makes no converter. Each
// returns 0 when it worked.
using ServicesPluginEntry = int (*)(ServicesPluginLog* log);
#define SERVICES_PLUGIN_START "services_plugin_start"
#define SERVICES_PLUGIN_TRACE_TO_SINK "services_plugin_trace_to_sink"

// The settings of the plugin's services: the separator alone.
#define SERVICES_PLUGIN_SEPARATOR ";"

#endif  // PRIDC_TESTS_HARDENING_SERVICES_PLUGIN_H_
