#!/usr/bin/env bash
# The Debian packages of the build, made the way a user makes them:
#   check_debs.sh make <build dir> <config> <package dir> <soversion>
#       runs `cpack -G DEB` on the build into <package dir> and checks the
#       packages: their names, what each holds, their relations, the shlibs
#       file, and the copyright and changelog each carries
#   check_debs.sh lintian <package dir>
#       runs lintian on each package; any error fails, warnings are shown
set -euo pipefail

mode=$1

fail() {
  echo "check_debs ($mode): $*" >&2
  exit 1
}

# field <deb> <name>: one control field.
field() { dpkg-deb -f "$1" "$2"; }

case $mode in
  make)
    build=$2
    config=$3
    out=$4
    soversion=$5
    runtime=libproductresourceidconvert$soversion
    dev=libproductresourceidconvert-dev
    tool=ridconv
    python=python3-productresourceidconvert
    java=libproductresourceidconvert-java
    jni=libproductresourceidconvert-jni

    rm -rf "$out"
    mkdir -p "$out"
    log=$out/cpack.log
    if ! (cd "$build" && cpack -G DEB -C "$config" -B "$out") >"$log" 2>&1; then
      cat "$log" >&2
      fail "cpack failed"
    fi
    rm -rf "$out/_CPack_Packages"

    mapfile -t debs < <(find "$out" -maxdepth 1 -name '*.deb' | sort)
    declare -A deb_of=()
    for deb in "${debs[@]}"; do
      name=$(field "$deb" Package)
      deb_of[$name]=$deb
      # Debian's file name, and a version of this build.
      [[ $(basename "$deb") == "${name}_$(field "$deb" Version)_$(field "$deb" Architecture).deb" ]] ||
        fail "$deb: not named package_version_architecture.deb"
      # Every package carries its copyright file, in the machine-readable
      # format, and its changelog, compressed, whose latest entry is this
      # version.
      contents=$(dpkg-deb -c "$deb")
      grep -q " ./usr/share/doc/$name/copyright\$" <<<"$contents" || fail "$name: no copyright file"
      copyright=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO "./usr/share/doc/$name/copyright")
      [[ $(head -n 1 <<<"$copyright") == "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]] ||
        fail "$name: copyright file not in the machine-readable format"
      changelog=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO "./usr/share/doc/$name/changelog.gz" | gzip -dc) ||
        fail "$name: no changelog.gz"
      [[ $(head -n 1 <<<"$changelog") == *" ($(field "$deb" Version)) "* ]] ||
        fail "$name: changelog's latest entry is not $(field "$deb" Version)"
      # A synopsis, then a long description.
      description=$(field "$deb" Description)
      (($(wc -l <<<"$description") >= 3)) || fail "$name: no long description"
    done
    expected=$(printf '%s\n' "$dev" "$runtime" "$tool" "$python" "$java" "$jni" | sort)
    [[ $(printf '%s\n' "${!deb_of[@]}" | sort) == "$expected" ]] ||
      fail "packages are [${!deb_of[*]}], expected [${expected//$'\n'/ }]"

    # What each holds: the versioned libraries in the run-time package, the
    # rest of a library install in -dev, the command in its own.
    has() { grep -Eq " \./usr/$2( ->|\$)" <<<"$(dpkg-deb -c "${deb_of[$1]}")"; }
    holds() { has "$@" || fail "$1 lacks usr/$2"; }
    lacks() { ! has "$@" || fail "$1 holds usr/$2"; }
    holds "$runtime" 'lib/([^ ]*/)?libProductResourceIDConvert\.so\.[0-9.]+'
    holds "$runtime" 'lib/([^ ]*/)?libProductResourceIDConvertPlatform\.so\.[0-9.]+'
    holds "$runtime" 'lib/([^ ]*/)?libProductResourceIDConvertC\.so\.[0-9.]+'
    lacks "$runtime" 'lib/([^ ]*/)?[^/ ]*\.so'
    lacks "$runtime" 'include/[^ ]*'
    holds "$dev" 'lib/([^ ]*/)?libProductResourceIDConvert\.so'
    holds "$dev" 'lib/([^ ]*/)?libProductResourceIDConvertPlatform\.so'
    holds "$dev" 'lib/([^ ]*/)?libProductResourceIDConvertC\.so'
    holds "$dev" 'include/ProductResourceIDConvert/ProductResourceIDConvert\.h'
    holds "$dev" 'include/ProductResourceIDConvert/ProductResourceIDConvertC\.h'
    holds "$dev" 'lib/([^ ]*/)?cmake/ProductResourceIDConvert/ProductResourceIDConvertConfig\.cmake'
    holds "$dev" 'lib/([^ ]*/)?pkgconfig/ProductResourceIDConvert\.pc'
    holds "$dev" 'lib/([^ ]*/)?pkgconfig/ProductResourceIDConvertC\.pc'
    lacks "$dev" 'lib/([^ ]*/)?[^/ ]*\.so\.[0-9.]+'
    holds "$tool" 'bin/ridconv'
    holds "$tool" 'share/man/man1/ridconv\.1\.gz'
    holds "$tool" 'share/bash-completion/completions/ridconv'
    holds "$python" 'lib/python3/dist-packages/productresourceidconvert/__init__\.py'
    holds "$python" 'lib/python3/dist-packages/productresourceidconvert/py\.typed'
    lacks "$python" '[^ ]*(__pycache__|\.pyc)[^ ]*'
    lacks "$python" 'lib/([^ ]*/)?[^/ ]*\.so[^ ]*'
    # Debian's Java policy: the jar named with its version in /usr/share/java
    # and the link without it; the glue in /usr/lib/<triplet>/jni.
    holds "$java" 'share/java/productresourceidconvert-[0-9.]+\.jar'
    holds "$java" 'share/java/productresourceidconvert\.jar'
    lacks "$java" 'lib/[^ ]*'
    holds "$jni" 'lib/([^ ]*/)?jni/libproductresourceidconvert_jni\.so'
    lacks "$jni" 'share/java/[^ ]*'

    # No file is in two packages: dpkg would refuse to install the second.
    duplicates=$(for deb in "${debs[@]}"; do dpkg-deb -c "$deb" | grep -v '^d' | awk '{ print $6 }'; done |
      sort | uniq -d)
    [[ -z $duplicates ]] || fail "files in more than one package: $duplicates"

    # The run-time package is named after the converter's SONAME, and its
    # shlibs file maps every library's SONAME to it.
    root=$out/root
    dpkg-deb -x "${deb_of[$runtime]}" "$root"
    shlibs=$(dpkg-deb --ctrl-tarfile "${deb_of[$runtime]}" | tar -xO ./shlibs) || fail "$runtime: no shlibs file"
    version=$(field "${deb_of[$runtime]}" Version)
    while read -r library; do
      soname=$(readelf -d "$library" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
      [[ $soname =~ ^(.*)\.so\.([0-9]+)$ ]] || fail "$library: SONAME '$soname'"
      [[ ${BASH_REMATCH[2]} == "$soversion" ]] || fail "$library: SONAME '$soname' is not version $soversion"
      grep -qxF "${BASH_REMATCH[1]} ${BASH_REMATCH[2]} $runtime (>= $version)" <<<"$shlibs" ||
        fail "$runtime: shlibs has no line for $soname: $shlibs"
      if [[ ${BASH_REMATCH[1]} == libProductResourceIDConvert ]]; then
        [[ ${BASH_REMATCH[1],,}$soversion == "$runtime" ]] || fail "$runtime is not named after $soname"
      fi
    done < <(find "$root" -type f -name '*.so.*')
    rm -rf "$root"
    # The packages install into /usr, whose library directories the dynamic
    # linker searches: no run path to them, from a build for any prefix. The
    # C library's own, $ORIGIN (the converter and the services beside it),
    # is the one run path left.
    root=$out/root
    dpkg-deb -x "${deb_of[$runtime]}" "$root"
    dpkg-deb -x "${deb_of[$tool]}" "$root"
    dpkg-deb -x "${deb_of[$jni]}" "$root"
    while read -r file; do
      run_path=$(readelf -d "$file" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]/\2/p')
      allowed=
      [[ $(basename "$file") != libProductResourceIDConvertC.so.* ]] || allowed='$ORIGIN'
      [[ $run_path == "$allowed" ]] || fail "${file#"$root"}: run path '$run_path'"
    done < <(find "$root" -type f \( -name '*.so.*' -o -name '*_jni.so' -o -path '*/bin/*' \))
    rm -rf "$root"
    # libc's trigger updates the ldconfig cache.
    [[ $(dpkg-deb --ctrl-tarfile "${deb_of[$runtime]}" | tar -xO ./triggers) == "activate-noawait ldconfig" ]] ||
      fail "$runtime: does not activate the ldconfig trigger"

    # The packages depend on each other at exactly this version, and -dev
    # on what a host needs to build against it.
    depends_on() {
      local depends
      depends=$(field "${deb_of[$1]}" Depends)
      [[ ", $depends," == *", $2,"* ]] || fail "$1 does not depend on '$2': $depends"
    }
    depends_on "$dev" "$runtime (= $version)"
    depends_on "$dev" "libace-dev"
    depends_on "$tool" "$runtime (= $version)"
    # The Python package is for every architecture, and depends on the
    # run-time package of its version in a form that a binNMU of that one
    # keeps; it byte-compiles its modules when installed, and removes the
    # byte code before it is removed.
    [[ $(field "${deb_of[$python]}" Architecture) == all ]] || fail "$python is not Architecture: all"
    depends_on "$python" "python3"
    depends_on "$python" "$runtime (>= $version)"
    depends_on "$python" "$runtime (<< $version.1~)"
    for script in postinst prerm; do
      dpkg-deb --ctrl-tarfile "${deb_of[$python]}" | tar -tvf - "./$script" | grep -q '^-rwxr-xr-x' ||
        fail "$python: no executable $script"
    done
    # The jar is for every architecture and needs the glue of its version,
    # in a form a binNMU of the glue keeps; the glue needs the run-time
    # package of exactly its version, and is of the architecture of both.
    [[ $(field "${deb_of[$java]}" Architecture) == all ]] || fail "$java is not Architecture: all"
    depends_on "$java" "$jni (>= $version)"
    depends_on "$java" "$jni (<< $version.1~)"
    depends_on "$jni" "$runtime (= $version)"
    [[ $(field "${deb_of[$jni]}" Architecture) == "$(field "${deb_of[$runtime]}" Architecture)" ]] ||
      fail "$jni is not of the run-time package's architecture"
    # Every other dependency names a package this machine has: the ones the
    # build linked against.
    for deb in "${debs[@]}"; do
      field "$deb" Depends | tr ',' '\n' | sed 's/^ *//; s/[ (].*//' | while read -r package; do
        [[ -n $package && -z ${deb_of[$package]:-} ]] || continue
        dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q 'install ok installed' ||
          fail "$(field "$deb" Package) depends on $package, which is not installed here"
      done
    done
    ;;
  lintian)
    out=$2
    # Errors fail; warnings and the rest are printed, for docs/packaging.md
    # explains the ones that are left.
    lintian --fail-on error --tag-display-limit 0 "$out"/*.deb
    ;;
  *)
    fail "unknown mode"
    ;;
esac
