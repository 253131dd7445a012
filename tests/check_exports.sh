#!/usr/bin/env bash
# Checks what the two libraries export: the converter exports its class and
# the two statics, and defines nothing of the platform services; the
# platform library defines the services.
#   check_exports.sh CONVERTER PLATFORM               ELF: the dynamic symbols
#   check_exports.sh --pe OBJDUMP CONVERTER PLATFORM  a DLL's export table
set -euo pipefail
objdump=
if [[ $1 == --pe ]]; then
  objdump=$2
  shift 2
fi
converter=$1
platform=$2

# The exported names, demangled, one per line.
defined() {
  if [[ -z $objdump ]]; then
    nm -DC --defined-only "$1" | awk '{ $1 = ""; $2 = ""; sub(/^  /, ""); print }'
  else
    # The name pointer table of `objdump -p`, from its heading to the next
    # blank line: "\t[   3] _ZN7vORNsac...".
    "$objdump" -p "$1" | awk '
      /^\[Ordinal\/Name Pointer\] Table/ { names = 1; next }
      names && NF == 0 { names = 0 }
      names { sub(/^[ \t]*\[[ \t]*[0-9]+\] /, ""); print }' | c++filt
  fi
}
fail() { echo "check_exports: $*" >&2; exit 1; }

converter_symbols=$(defined "$converter")

for symbol in \
  'vORNsac::ProductResourceIDConvert::instance()' \
  'vORNsac::ProductResourceIDConvert::destroy()' \
  'vORNsac::ProductResourceIDConvert::initialize(void*)' \
  'vORNsac::ProductResourceIDConvert::finalize()' \
  'vORNsac::ProductResourceIDConvert::ProductResourceIDConvert(vORNsac::ProductResourceIDConvert const&)' \
  'vORNsac::ProductResourceIDConvert::operator=(vORNsac::ProductResourceIDConvert const&)' \
  'vORNsac::ProductResourceIDConvert::ProductResourceIDConvert()' \
  'vORNsac::ProductResourceIDConvert::~ProductResourceIDConvert()' \
  'vORNsac::ProductResourceIDConvert::GetNEDNSeparator' \
  'vORNsac::ProductResourceIDConvert::GetLocalNM' \
  'vORNsac::ProductResourceIDConvert::GetNEParameterFromXml()' \
  'vORNsac::ProductResourceIDConvert::resourceId2Fdn(std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> > const&, std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >&)' \
  'vORNsac::ProductResourceIDConvert::fdn2ResourceId(' \
  'vORNsac::ProductResourceIDConvert::AdpResDN2FDN(' \
  'vORNsac::ProductResourceIDConvert::AdpFDN2ResDN(' \
  'vORNsac::ProductResourceIDConvert::AdpDevID2FDN(unsigned int, ' \
  'vORNsac::ProductResourceIDConvert::AdpDevID2ResDN(unsigned int const&, ' \
  'vORNsac::ProductResourceIDConvert::AdpResDN2DevID(' \
  'vORNsac::ProductResourceIDConvert::AdpFDN2DevID(' \
  'vORNsac::ProductResourceIDConvert::CvtString2List(' \
  'vORNsac::ProductResourceIDConvert::CvtList2String(' \
  'vORNsac::ProductResourceIDConvert::_instance' \
  'vORNsac::ProductResourceIDConvert::m_mutex'; do
  grep -qF -- "$symbol" <<<"$converter_symbols" || fail "$converter does not export $symbol"
done

if grep -E 'vORNcommon|vORNSetting' <<<"$converter_symbols"; then
  fail "$converter defines platform service symbols"
fi
# Nothing but the class and the version banner: internal helpers stay hidden.
unexpected=$(grep -vE '^(vORNsac::ProductResourceIDConvert::|vORNsac::productResourceIdConvertVersionBanner|_init|_fini|_edata|_end|__bss_start)' <<<"$converter_symbols" || true)
[[ -z $unexpected ]] || fail "$converter exports more than the class: $unexpected"

platform_symbols=$(defined "$platform")
for symbol in \
  'vORNcommon::TraceClient::Instance()' \
  'vORNcommon::TraceClient::checkValid(' \
  'vORNcommon::TraceClient::setBody(' \
  'vORNcommon::TraceClient::trace(' \
  'vORNcommon::FuncTraceWrapper::FuncTraceWrapper(int, char const*)' \
  'vORNcommon::FuncTraceWrapper::~FuncTraceWrapper()' \
  'vORNSetting::Setting::instance()' \
  'vORNSetting::Setting::getParamValue('; do
  grep -qF -- "$symbol" <<<"$platform_symbols" || fail "$platform does not export $symbol"
done
if [[ -n $objdump ]]; then
  # A DLL names the DLL of each import: the services must come from the
  # services DLL, by name, so that a DLL of that name with the same exports
  # can stand in for it.
  service_dlls=$("$objdump" -p "$converter" | awk '
    /DLL Name:/ { dll = $3; next }
    /_ZN10vORNcommon|_ZN11vORNSetting/ { print dll }' | sort -u)
  [[ $service_dlls == "$(basename "$platform")" ]] ||
    fail "$converter imports the services from '${service_dlls//$'\n'/ }', not from $(basename "$platform")"
fi
echo "check_exports: ok"
