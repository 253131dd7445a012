#include "HostServices.h"

#include <Setting.h>
#include <TraceClient.h>

#include <cstdarg>
#include <cwchar>
#include <map>
#include <string>

// A host of the linked class has ACE, as the class's header does, and its
// trace hands out ACE's blocks. A host of the class over C has none: there a
// body is text of its own, handed out under the name of the contract's type.
// It never leaves the host, as setBody's result only comes back to trace.
// (Defining ACE_Message_Block instead would meet the ACE that the libraries
// load.)
#if !defined(PRIDC_CLASS_OVER_C)
#include <ace/Message_Block.h>
#endif

namespace host_services {
namespace {

std::FILE* g_out = nullptr;
bool g_failNextLookup = false;
bool g_failNextTraceCheck = false;

// Whether the service told to fail next is this one; it fails once.
[[nodiscard]] bool failsNow(bool& failNext) {
  const bool fails = failNext;
  failNext = false;
  return fails;
}

#if defined(PRIDC_CLASS_OVER_C)

struct Body {
  std::string text;
};

ACE_Message_Block* makeBody(const std::string& text) {
  return reinterpret_cast<ACE_Message_Block*>(new Body{text});
}

std::string takeBody(ACE_Message_Block* block) {
  const auto* body = reinterpret_cast<const Body*>(block);
  std::string text = body->text;
  delete body;
  return text;
}

#else

ACE_Message_Block* makeBody(const std::string& text) {
  auto* block = new ACE_Message_Block(text.size() + 1);
  block->copy(text.c_str(), text.size() + 1);
  return block;
}

std::string takeBody(ACE_Message_Block* block) {
  std::string text = block->rd_ptr();
  block->release();
  return text;
}

#endif

// %s (narrow text), %d and %%, the conversions the converter uses.
std::string render(const wchar_t* format, va_list args) {
  std::string text;
  for (const wchar_t* p = format; *p != L'\0'; ++p) {
    if (*p != L'%') {
      text += static_cast<char>(*p);
    } else if (*++p == L's') {
      text += va_arg(args, const char*);
    } else if (*p == L'd') {
      text += std::to_string(va_arg(args, int));
    } else {
      text += '%';
      if (*p == L'\0') break;
    }
  }
  return text;
}

}  // namespace

void reportTo(std::FILE* out) { g_out = out; }

void failNextLookup() { g_failNextLookup = true; }

void failNextTraceCheck() { g_failNextTraceCheck = true; }

}  // namespace host_services

namespace vORNcommon {

TraceClient* TraceClient::Instance() {
  static TraceClient client;
  return &client;
}

bool TraceClient::checkValid(const _ETraceLevel& level, const int& /*module*/) {
  if (host_services::failsNow(host_services::g_failNextTraceCheck)) {
    throw host_services::Unavailable();
  }
  return host_services::g_out != nullptr && level >= TRACE_DEBUG && level <= TRACE_ERROR;
}

ACE_Message_Block* TraceClient::setBody(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = host_services::render(format, args);
  va_end(args);
  return host_services::makeBody(text);
}

void TraceClient::trace(_ETraceLevel level, int module, ACE_Message_Block* body) {
  if (body == nullptr) return;
  const std::string text = host_services::takeBody(body);
  if (host_services::g_out != nullptr) {
    std::fprintf(host_services::g_out, "L%d M%d %s\n", static_cast<int>(level), module,
                 text.c_str());
  }
}

FuncTraceWrapper::FuncTraceWrapper(int module, const char* label)
    : m_module(module), m_label(label) {
  if (host_services::g_out != nullptr) {
    std::fprintf(host_services::g_out, "enter M%d %s\n", m_module, m_label);
  }
}

FuncTraceWrapper::~FuncTraceWrapper() {
  if (host_services::g_out != nullptr) {
    std::fprintf(host_services::g_out, "exit M%d %s\n", m_module, m_label);
  }
}

}  // namespace vORNcommon

namespace vORNSetting {

Setting* Setting::instance() {
  static Setting setting;
  return &setting;
}

int Setting::getParamValue(const std::string& key, std::string& value) {
  static const std::map<std::string, std::string> settings = {{"/vorn/eam/dn_separator", ";"},
                                                              {"/vorn/eam/dn_localne", "OS=9"}};
  if (host_services::g_out != nullptr)
    std::fprintf(host_services::g_out, "lookup %s\n", key.c_str());
  if (host_services::failsNow(host_services::g_failNextLookup)) throw host_services::Unavailable();
  const auto found = settings.find(key);
  if (found == settings.end()) return 1;
  value = found->second;
  return 0;
}

}  // namespace vORNSetting
