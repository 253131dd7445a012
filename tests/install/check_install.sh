#!/usr/bin/env bash
# Installs the build into a temporary prefix of its own and uses the
# installed tree the way a host does, with nothing of the source or build
# tree in sight:
#   check_install.sh find_package <build dir> <config> <c++ compiler> <cmake generator> <c compiler>
#       builds the consumer project with find_package and runs its hosts
#   check_install.sh pkg-config <build dir> <config> <c++ compiler> <c compiler>
#       builds the default-services host, a host on its own services and the
#       C host from pkg-config's flags and runs them
#   check_install.sh ridconv <build dir> <config>
#       runs the installed ridconv and looks for its manual page and its
#       bash completion
#   check_install.sh python <build dir> <config>
#       imports the installed Python package with python3, with PYTHONPATH
#       alone, and converts, with the C library of the prefix
#   check_install.sh java <build dir> <config> <javac> <java>
#       builds a Java host against the installed jar and runs it with
#       `java -cp <the jar>:. MyHost`, nothing more: the jar finds its glue,
#       and the glue its C library, by themselves
#   check_install.sh other-runtimes <build dir> <config> <c++ compiler> <clang++>
#       builds hosts of the class over the C surface that share no C++
#       run-time with the libraries (libc++, and libstdc++'s old string),
#       each with its own services (in the program, and in a library of the
#       host's own that exports them) and with the default ones, and checks
#       that they convert exactly as the installed ridconv (the linked
#       class) does, read their settings and write their trace records; and
#       docs/library.md's host on the default services, built over C with
#       each of these compilers and run-times and with the libraries' own
# Nothing runs with LD_LIBRARY_PATH: the installed run paths find the
# libraries (for the packages, see system_search below).
# HOST_CXXFLAGS (HOST_CFLAGS for the C host) and HOST_LDFLAGS, when set, go
# on the hosts' compile and link lines, and HOST_CXX_WARNINGS
# (HOST_C_WARNINGS) beside -Wall -Wextra -Wpedantic -Werror: the build's own
# warnings, which the installed headers must pass.
# With PRIDC_DEBS=<dir>, the tree is not installed with cmake but extracted
# from the Debian packages in <dir> (all of them, into one scratch root, as
# dpkg would unpack them), and the prefix is that root's /usr.
# Every run has its own prefix, so runs in parallel never meet.
set -euo pipefail

mode=$1
build=$2
config=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_root=$(cd "$here/../.." && pwd)
# The services that the hosts which bring their own build in: the tests'
# recording double, against the installed headers.
support=$source_root/tests/support

scratch=$(mktemp -d "${TMPDIR:-/tmp}/pridc-install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
log=$scratch/log

fail() {
  echo "check_install ($mode): $*" >&2
  exit 1
}

# Runs a step quietly; on failure shows what it printed.
step() {
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    fail "failed: $*"
  fi
}

# The hosts print the FDN of device 42 and the separator their settings gave.
# The C host reads its settings from this file.
settings=$scratch/settings.xml
echo '<vorn><eam><dn_separator>;</dn_separator></eam></vorn>' >"$settings"
expect_host_output() {
  local output
  output=$("$@") || fail "$* exited with $?"
  [[ $output == "NE=42 separator=;" ]] || fail "$* printed '$output'"
}

if [[ -n ${PRIDC_DEBS:-} ]]; then
  for deb in "$PRIDC_DEBS"/*.deb; do
    step dpkg-deb -x "$deb" "$scratch/root"
  done
  prefix=$scratch/root/usr
else
  step cmake --install "$build" --prefix "$prefix" --config "$config"
fi

# The directory of the installed libraries, wherever GNUInstallDirs put it.
library=$(find "$prefix" -name libProductResourceIDConvert.so.1)
[[ -n $library ]] || fail "no libProductResourceIDConvert.so.1 under the prefix"
libdir=$(dirname "$library")

# What the dynamic linker searches by itself. A tree that cmake installed
# runs as it is, with nothing on LD_LIBRARY_PATH: its programs and libraries,
# and hosts linked with its pkg-config flags, carry the run path to it. The
# packages' tree stands for /usr, which the linker searches, so there
# LD_LIBRARY_PATH stands for that search.
system_search=()
if [[ -n ${PRIDC_DEBS:-} ]]; then
  system_search=(LD_LIBRARY_PATH="$libdir")
fi
run() { env -u LD_LIBRARY_PATH "${system_search[@]}" "$@"; }

case $mode in
  find_package)
    cxx=$4
    generator=$5
    cc=$6
    step cmake -S "$here/consumer" -B "$scratch/build" -G "$generator" \
      -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_C_COMPILER="$cc" -DCMAKE_PREFIX_PATH="$prefix" \
      -DCMAKE_CXX_FLAGS="${HOST_CXXFLAGS:-}" -DCMAKE_C_FLAGS="${HOST_CFLAGS:-}" \
      -DCMAKE_EXE_LINKER_FLAGS="${HOST_LDFLAGS:-}" \
      -DHOST_CXX_WARNINGS="${HOST_CXX_WARNINGS:-}" -DHOST_C_WARNINGS="${HOST_C_WARNINGS:-}"
    # Another copy of the package (an installed .deb, say) must not stand in.
    package_dir=$(sed -n 's/^ProductResourceIDConvert_DIR:PATH=//p' "$scratch/build/CMakeCache.txt")
    [[ $package_dir == "$prefix"/* ]] || fail "found the package in $package_dir"
    step cmake --build "$scratch/build"
    # The imported targets give the hosts a run path to the prefix.
    expect_host_output "$scratch/build/default_services_host"
    expect_host_output "$scratch/build/own_services_host"
    expect_host_output "$scratch/build/c_host" "$settings"
    # A project of the C library and the class over it alone, the components
    # that need no ACE.
    step cmake -S "$here/c_consumer" -B "$scratch/c-build" -G "$generator" \
      -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_C_COMPILER="$cc" -DCMAKE_PREFIX_PATH="$prefix" \
      -DCMAKE_CXX_FLAGS="${HOST_CXXFLAGS:-}" -DCMAKE_C_FLAGS="${HOST_CFLAGS:-}" \
      -DCMAKE_EXE_LINKER_FLAGS="${HOST_LDFLAGS:-}"
    step cmake --build "$scratch/c-build"
    expect_host_output "$scratch/c-build/c_host" "$settings"
    output=$("$scratch/c-build/class_over_c_host" devid2fdn 42 2>/dev/null) ||
      fail "class_over_c_host exited with $?"
    [[ $output == "NE=42" ]] || fail "class_over_c_host printed '$output'"
    ;;
  pkg-config)
    cxx=$4
    export PKG_CONFIG_PATH=$libdir/pkgconfig
    if [[ -n ${PRIDC_DEBS:-} ]]; then
      # The packages' files name /usr as it is: no path through .., and no
      # -L of the system's library directory, which would come before the
      # host's own.
      plain=$(pkg-config --cflags --libs ProductResourceIDConvert ProductResourceIDConvertC) ||
        fail "pkg-config failed"
      [[ $plain != *..* && " $plain " != *" -L"* ]] || fail "the packages' pkg-config gives '$plain'"
      # The unpacked root stands for the system's /.
      export PKG_CONFIG_SYSROOT_DIR=$scratch/root
    fi
    flags=$(pkg-config --cflags --libs ProductResourceIDConvert) || fail "pkg-config failed"
    # The flags are lists of words: split them.
    # shellcheck disable=SC2086
    step "$cxx" -std=c++17 -Wall -Wextra -Wpedantic -Werror ${HOST_CXX_WARNINGS:-} ${HOST_CXXFLAGS:-} \
      "$here/consumer/DefaultServicesHost.cpp" -o "$scratch/host" $flags ${HOST_LDFLAGS:-}
    expect_host_output run "$scratch/host"
    # A host on its own services, linked as docs/library.md shows: the
    # converter alone, and ACE's own flags. The run path is this check's:
    # the line links no pkg-config --libs of ours, which would carry it.
    libdir_flag=$(pkg-config --variable=libdir ProductResourceIDConvert)
    # shellcheck disable=SC2046,SC2086
    step "$cxx" -std=c++17 -Wall -Wextra -Wpedantic -Werror ${HOST_CXX_WARNINGS:-} ${HOST_CXXFLAGS:-} \
      "$here/consumer/OwnServicesHost.cpp" "$support/RecordingServices.cpp" -I"$support" \
      -o "$scratch/own_host" \
      $(pkg-config --cflags ProductResourceIDConvert) \
      -L"$libdir_flag" -lProductResourceIDConvert $(pkg-config --libs ACE) \
      -Wl,-rpath,"$libdir_flag" ${HOST_LDFLAGS:-}
    expect_host_output run "$scratch/own_host"
    # The C host: a C99 compiler and the C library's own pkg-config file.
    cc=$5
    flags=$(pkg-config --cflags --libs ProductResourceIDConvertC) || fail "pkg-config failed"
    # shellcheck disable=SC2086
    step "$cc" -std=c99 -Wall -Wextra -Wpedantic -Werror ${HOST_C_WARNINGS:-} ${HOST_CFLAGS:-} \
      "$here/consumer/CHost.c" -o "$scratch/c_host" $flags ${HOST_LDFLAGS:-}
    expect_host_output run "$scratch/c_host" "$settings"
    ;;
  ridconv)
    [[ -x $prefix/bin/ridconv ]] || fail "no bin/ridconv under the prefix"
    output=$(run "$prefix/bin/ridconv" devid2fdn 42) ||
      fail "ridconv exited with $?"
    [[ $output == "NE=42" ]] || fail "ridconv printed '$output'"
    if [[ -f $source_root/tools/ridconv/ridconv.1 ]]; then
      [[ -n $(find "$prefix" -path '*/man1/ridconv.1.gz') ]] ||
        fail "no man1/ridconv.1.gz under the prefix"
    fi
    [[ -f $prefix/share/bash-completion/completions/ridconv ]] ||
      fail "no share/bash-completion/completions/ridconv under the prefix"
    ;;
  python)
    package=$(find "$prefix" -type d -path '*/python3*/dist-packages/productresourceidconvert')
    [[ -n $package ]] || fail "no python3*/dist-packages/productresourceidconvert under the prefix"
    [[ -f $package/py.typed ]] || fail "the Python package has no py.typed"
    site=${package%/productresourceidconvert}
    site=${site#"$prefix"/}
    # Where the prefix's python3 imports it: for /usr Debian's own folder,
    # for any other prefix the one Debian's python3 has for /usr/local.
    if [[ -n ${PRIDC_DEBS:-} ]]; then
      [[ $site == lib/python3/dist-packages ]] || fail "the Python package is in usr/$site"
    else
      /usr/bin/python3 -c 'import sys; sys.exit("/usr/local/" + sys.argv[1] not in sys.path)' "$site" ||
        fail "the Python package is in <prefix>/$site, which python3 does not search for /usr/local"
    fi
    # Neither PRIDC_LIBRARY nor the build tree, and PYTHONPATH alone: the
    # library is found in the tree that holds the package.
    output=$(cd "$scratch" && run env -u PRIDC_LIBRARY PYTHONPATH="$(dirname "$package")" \
      PYTHONDONTWRITEBYTECODE=1 python3 -c '
import productresourceidconvert as pridc
mapped = {line.split()[-1] for line in open("/proc/self/maps") if "ProductResourceIDConvertC" in line}
print(pridc.devid_to_fdn(42), pridc.fdn_to_devid("NE=42"), *sorted(mapped))') ||
      fail "python3 could not use the installed package"
    [[ $output == "NE=42 42 $libdir/libProductResourceIDConvertC.so.1"* ]] ||
      fail "the installed package printed '$output'"
    ;;
  java)
    javac=$4
    java=$5
    jar=$prefix/share/java/productresourceidconvert.jar
    [[ -f $jar ]] || fail "no share/java/productresourceidconvert.jar under the prefix"
    [[ -L $jar && -f $(dirname "$jar")/$(readlink "$jar") ]] ||
      fail "share/java/productresourceidconvert.jar is not a link to the jar of its version"
    glue=$(find "$prefix" -path '*/jni/libproductresourceidconvert_jni.so')
    [[ -n $glue ]] || fail "no <libdir>/jni/libproductresourceidconvert_jni.so under the prefix"
    # Installed, the package's glue is where Debian's JVM looks for JNI
    # libraries by itself. (Unpacked here under a scratch root, the jar
    # finds it beside itself, as it does under any prefix.)
    if [[ -n ${PRIDC_DEBS:-} ]]; then
      installed=$(dirname "${glue#"$scratch/root"}")
      search=$(env -u LD_LIBRARY_PATH "$java" -XshowSettings:properties -version 2>&1 |
        sed -n '/java.library.path = /,/java.runtime/p')
      grep -qE "(= |^ +)$installed\$" <<<"$search" ||
        fail "the JVM's library path does not hold $installed: $search"
    fi
    mkdir "$scratch/host"
    cat >"$scratch/host/MyHost.java" <<'JAVA'
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.stream.Collectors;
import productresourceidconvert.ProductResourceIDConvert;

public class MyHost {
  public static void main(String[] args) throws Exception {
    System.out.println(
        ProductResourceIDConvert.devIdToFdn(42) + " " + ProductResourceIDConvert.fdnToDevId("NE=42"));
    // The glue and the C library this JVM loaded.
    System.out.println(
        Files.readAllLines(Path.of("/proc/self/maps")).stream()
            .map(line -> line.substring(line.lastIndexOf(' ') + 1))
            .filter(file -> file.contains("productresourceidconvert_jni") || file.contains("ProductResourceIDConvertC"))
            .distinct()
            .collect(Collectors.joining("\n")));
  }
}
JAVA
    step "$javac" -cp "$jar" -d "$scratch/host" "$scratch/host/MyHost.java"
    # As docs/java.md tells a host to run it: no -Djava.library.path, and
    # nothing on LD_LIBRARY_PATH (but for the packages' stand-in for /usr).
    output=$(cd "$scratch/host" && run "$java" -cp "$jar:." MyHost | sort) ||
      fail "MyHost exited with $?"
    c_library=$(realpath "$libdir/libProductResourceIDConvertC.so.1")
    expected=$(printf '%s\n' "NE=42 42" "$c_library" "$glue" | sort)
    [[ $output == "$expected" ]] || fail "MyHost printed '$output', not '$expected'"
    ;;
  other-runtimes)
    cxx=$4
    clangxx=$5
    [[ -n $clangxx && $clangxx != *NOTFOUND ]] || fail "no clang++ (scripts/setup installs it)"
    # The device-ID range edges and the DN edge cases; the DNs are read with
    # the separator ";" that the hosts' settings give.
    ids=(0 1 2 42 4063231 4063232 4161535 4161536 4165631 4165632 10485759 10485760 10551295
      10551296 11534335 11534336 2147483647 2147483648 4294967295)
    dns=("NE=42" "NE=42;SH=1" ";NE=42" "SH=3;NE=42" "NE=12=3" "NE=" "NE=abc" "=7" "NE= +42x"
      "NE=-1" "NE=4294967295" "NE=-2147483648" "NE=2147483648" "NE=-0" "NE=0000000000042"
      "NE=42,SH=1" "NE" "" ";;;" "NE;SH=1" "NE=4294967296" "NE=-2147483649"
      "NE=99999999999999999999999999999999" $'NE=1\x80\xff;x')
    echo '<vorn><eam><dn_separator>;</dn_separator><dn_localne>OS=9</dn_localne></eam></vorn>' \
      >"$settings"
    # Each command's lines and exit status, from ridconv or from a host.
    results() {
      local command
      for command in devid2fdn devid2resdn; do run "$@" "$command" "${ids[@]}" || echo "exit $?"; done
      for command in fdn2devid resdn2devid resdn2fdn fdn2resdn; do
        run "$@" "$command" "${dns[@]}" || echo "exit $?"
      done
      run "$@" params || echo "exit $?"
    }
    expected=$(results "$prefix/bin/ridconv" --settings "$settings" 2>/dev/null)
    grep -qxF 'EMS=10485760' <<<"$expected" || fail "ridconv printed '$expected'"
    host=$here/runtimes/OtherRuntimeHost.cpp
    # A compiler, its flags for the run-time, and the services: the
    # library's default ones, the host's own in the program, or the host's
    # own in a shared library of the host's that exports them (which the
    # libraries, defining the same classes, must never bind to by name).
    hosts=("libc++ own $clangxx -stdlib=libc++" "libc++ default $clangxx -stdlib=libc++"
      "libc++ library $clangxx -stdlib=libc++"
      "old-string own $cxx -D_GLIBCXX_USE_CXX11_ABI=0"
      "old-string default $cxx -D_GLIBCXX_USE_CXX11_ABI=0"
      "old-string library $cxx -D_GLIBCXX_USE_CXX11_ABI=0")
    for entry in "${hosts[@]}"; do
      read -r runtime services compiler flags <<<"$entry"
      program=$scratch/host-$runtime-$services
      defines=(-DPRIDC_CLASS_OVER_C)
      sources=("$host")
      libraries=()
      if [[ $services == own ]]; then
        defines+=(-DPRIDC_HOST_SERVICES)
        sources+=("$support/RecordingServices.cpp")
      elif [[ $services == library ]]; then
        defines+=(-DPRIDC_HOST_SERVICES '-DVORN_PLATFORM_API=__attribute__((visibility("default")))')
        step "$compiler" -std=c++17 -Wall -Wextra -Wpedantic -Werror "$flags" "${defines[@]}" \
          -I"$prefix/include/ProductResourceIDConvert" -fPIC -shared "$support/RecordingServices.cpp" \
          -o "$scratch/libhost_services-$runtime.so"
        # Before the C library, so that the dynamic linker meets it first.
        libraries=(-L"$scratch" "-Wl,-rpath,$scratch" -lhost_services-"$runtime")
      fi
      # The installed headers and the C library alone: no ACE, no class.
      step "$compiler" -std=c++17 -Wall -Wextra -Wpedantic -Werror "$flags" "${defines[@]}" \
        -I"$prefix/include/ProductResourceIDConvert" -I"$support" "${sources[@]}" -o "$program" \
        "${libraries[@]}" -L"$libdir" -Wl,-rpath,"$libdir" -lProductResourceIDConvertC
      if readelf -d "$program" | grep -F NEEDED | grep -v ProductResourceIDConvertC |
        grep -q ProductResourceIDConvert; then
        fail "the $runtime host with $services services links more than the C library"
      fi
      if [[ $services == default ]]; then
        run=("$program" --settings "$settings")
      else
        run=("$program")
        # Each service throws in turn at the first instance(): the host's
        # own exception comes back, and the next instance() makes one.
        actual=$(run "${run[@]}" faults 2>/dev/null) ||
          fail "the $runtime host with $services services failed its faults"
        [[ $actual == "lookup: recording double: lookup fails
lookup: then a converter
trace: recording double: checkValid fails
trace: then a converter" ]] ||
          fail "the $runtime host with $services services, when they throw: $actual"
      fi
      actual=$(results "${run[@]}" 2>"$scratch/trace") ||
        fail "the $runtime host with $services services failed"
      [[ $actual == "$expected" ]] ||
        fail "the $runtime host with $services services differs from ridconv:
$(diff <(echo "$expected") <(echo "$actual"))"
      # Its trace records, through the services it runs on.
      grep -qE 'L5 M1 (T[0-9]+ )?AdpResDN2DevID: get DevID failed! strResDN\(NE;SH=1\)$' \
        "$scratch/trace" ||
        fail "the $runtime host with $services services wrote no record of the failed DN"
      if [[ $services != default ]]; then
        for line in 'lookup /vorn/eam/dn_separator' 'enter M1 ProductResourceIDConvert, instance()' \
          'L3 M1 GetNEParameterFromXml :  m_strLocalNM = OS=9, iRet=0'; do
          grep -qxF "$line" "$scratch/trace" ||
            fail "the $runtime host's own services did not see '$line'"
        done
      fi
    done
    # docs/library.md's host on the default services, its source unchanged,
    # built over C with each compiler and run-time the class over C is
    # tested with, the libraries' own included.
    mkdir -p "$scratch/library-host"
    for entry in "$cxx" "$clangxx -stdlib=libc++" "$cxx -D_GLIBCXX_USE_CXX11_ABI=0"; do
      read -r -a compiler <<<"$entry"
      step "$here/runtimes/check_library_host.sh" "$source_root/docs/library.md" \
        "$scratch/library-host" "" "${compiler[@]}" -std=c++17 -Wall -Wextra -Wpedantic -Werror \
        -I"$prefix/include/ProductResourceIDConvert" -L"$libdir" -Wl,-rpath,"$libdir" \
        -lProductResourceIDConvertC
    done
    ;;
  *)
    fail "unknown mode"
    ;;
esac
