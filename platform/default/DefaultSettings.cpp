// The default settings service: values from an XML file, looked up by the
// path of nested elements from the root.

#include "Setting.h"

#include <pugixml.hpp>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "DefaultSettings.h"
#include "FileMessages.h"
#include "QuotedText.h"
#include "SettingsXml.h"
#include "port/Read.h"

namespace vORNSetting {
namespace {

using Document = std::shared_ptr<const pugi::xml_document>;

// The loaded document. A lookup copies the pointer under the lock and reads
// the document outside it; a load replaces the pointer, so a lookup sees
// either the old document or the new one, whole. Never destroyed, so lookups
// from static destructors of the host still work at exit.
struct LoadedSettings {
  std::mutex mutex;
  Document document;
};

[[nodiscard]] LoadedSettings& loadedSettings() {
  static LoadedSettings* const settings = new LoadedSettings;
  return *settings;
}

[[nodiscard]] Document currentDocument() {
  LoadedSettings& settings = loadedSettings();
  const std::lock_guard<std::mutex> lock(settings.mutex);
  return settings.document;
}

void replaceDocument(Document document) {
  LoadedSettings& settings = loadedSettings();
  {
    const std::lock_guard<std::mutex> lock(settings.mutex);
    settings.document.swap(document);
  }
  // The previous document, if no lookup still holds it, is freed here,
  // outside the lock.
}

[[nodiscard]] pugi::xml_node childElement(const pugi::xml_node& parent, std::string_view name) {
  for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_element && name == child.name()) return child;
  }
  return {};
}

// Walks "/a/b/c" down from the document, taking the first element of each
// name. A key without the leading slash, or with an empty step, names
// nothing.
[[nodiscard]] pugi::xml_node findElement(const pugi::xml_document& document, std::string_view key) {
  if (key.empty() || key.front() != '/') return {};
  key.remove_prefix(1);
  pugi::xml_node node = document;
  for (;;) {
    const std::size_t slash = key.find('/');
    const std::string_view name = key.substr(0, slash);
    if (name.empty()) return {};
    node = childElement(node, name);
    if (!node || slash == std::string_view::npos) return node;
    key.remove_prefix(slash + 1);
  }
}

// The element's own text: its text and CDATA children, joined, with the
// references of the text expanded.
[[nodiscard]] std::string elementText(const pugi::xml_node& element) {
  std::string text;
  for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_pcdata) settings_xml::appendText(child.value(), text);
    if (child.type() == pugi::node_cdata) text += child.value();
  }
  return text;
}

[[nodiscard]] std::string placedError(const std::string& subject,
                                      settings_xml::TextPosition position,
                                      const std::string& reason) {
  return subject + ", line " + std::to_string(position.line) + ", column " +
         std::to_string(position.column) + ": " + reason;
}

// Parses `xml` and, when it holds no fault, makes it the loaded settings.
// `subject` names the source in errors ("settings file '/etc/x.xml'").
[[nodiscard]] bool loadXml(std::string_view xml, const std::string& subject, std::string& error) {
  if (xml.size() > default_settings::kMaxDocumentSize) {
    error = subject + ": larger than " + std::to_string(default_settings::kMaxDocumentSize >> 20) +
            " MiB, the most that settings may hold";
    return false;
  }
  try {
    auto document = std::make_shared<pugi::xml_document>();
    if (const auto fault = settings_xml::parse(xml, *document)) {
      error = placedError(subject, fault->position, fault->reason);
      return false;
    }
    replaceDocument(std::move(document));
    return true;
  } catch (const std::bad_alloc&) {
    error = subject + ": out of memory";
    return false;
  }
}

constexpr std::string_view kCannotRead = "cannot read settings file";

[[nodiscard]] bool readFile(const std::string& path, std::string& contents, std::string& error) {
  if (path.find('\0') != std::string::npos) {
    error = shared::fileFailure(kCannotRead, path, shared::kNulInFileName);
    return false;
  }
  // loadXml refuses a file above the cap, which is all it needs to see of one.
  if (const int readErrno =
          vORNcommon::port::readWholeFile(path, contents, default_settings::kMaxDocumentSize)) {
    error = shared::fileFailure(kCannotRead, path, readErrno);
    return false;
  }
  return true;
}

Setting g_setting;

// The host's lookup, when one was handed over. The context is stored before
// the lookup is published, so a reader that sees the lookup sees its context.
std::atomic<default_settings::HostLookup> g_hostLookup{nullptr};
std::atomic<void*> g_hostContext{nullptr};

}  // namespace

Setting* Setting::instance() { return &g_setting; }

int Setting::getParamValue(const std::string& key, std::string& value) {
  if (const default_settings::HostLookup lookup = g_hostLookup.load(std::memory_order_acquire)) {
    return lookup(g_hostContext.load(std::memory_order_relaxed), key, value);
  }
  const Document document = currentDocument();
  if (!document) return default_settings::kNothingLoaded;
  const pugi::xml_node element = findElement(*document, key);
  if (!element) return default_settings::kKeyNotFound;
  value = elementText(element);
  return 0;
}

namespace default_settings {

bool loadFile(const std::string& path, std::string& error) {
  std::string contents;
  try {
    if (!readFile(path, contents, error)) return false;
  } catch (const std::bad_alloc&) {
    error = shared::fileFailure(kCannotRead, path, "out of memory");
    return false;
  }
  return loadXml(contents, shared::namedFile("settings file", path), error);
}

bool loadText(const std::string& xml, const std::string& origin, std::string& error) {
  return loadXml(xml, "settings " + shared::quoted(origin), error);
}

void unload() { replaceDocument(nullptr); }

void forwardTo(HostLookup lookup, void* context) {
  g_hostContext.store(context, std::memory_order_relaxed);
  g_hostLookup.store(lookup, std::memory_order_release);
}

}  // namespace default_settings
}  // namespace vORNSetting
