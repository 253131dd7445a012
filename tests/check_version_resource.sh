#!/usr/bin/env bash
# Checks the VERSIONINFO resource of Windows DLLs and programs: the product
# name, the file and product version, and the file's own name, as Explorer
# shows them in its properties.
#   check_version_resource.sh VERSION BUILD_VERSION FILE...
set -euo pipefail
version=$1
build_version=$2
shift 2
fail() { echo "check_version_resource: $*" >&2; exit 1; }

for file in "$@"; do
  # The resource's strings are UTF-16: each value follows its key.
  text=$(strings -el "$file")
  value_of() { awk -v key="$1" 'found { print; exit } $0 == key { found = 1 }' <<<"$text"; }
  [[ $(value_of ProductName) == ProductResourceIDConvert ]] || fail "$file: ProductName"
  [[ $(value_of FileVersion) == "$version" ]] || fail "$file: FileVersion is not $version"
  [[ $(value_of ProductVersion) == "$build_version" ]] ||
    fail "$file: ProductVersion is not $build_version"
  [[ $(value_of OriginalFilename) == "$(basename "$file")" ]] || fail "$file: OriginalFilename"
  [[ -n $(value_of FileDescription) ]] || fail "$file: no FileDescription"
done
echo "check_version_resource: ok"
