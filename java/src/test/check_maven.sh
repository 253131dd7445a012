#!/usr/bin/env bash
# Builds and tests the Java binding with java/pom.xml, as docs/java.md tells
# a Java user to: Debian's Maven, offline, with the repository of Debian's
# packages, in a scratch copy of the sources (Maven writes target/ beside its
# pom), against the glue and the oracle of this build.
#   check_maven.sh <mvn> <java source dir> <glue> <oracle>
set -euo pipefail

mvn=$1
sources=$2
glue=$3
oracle=$4

scratch=$(mktemp -d "${TMPDIR:-/tmp}/pridc-maven.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cp -R "$sources/pom.xml" "$sources/src" "$scratch/"
cd "$scratch"

if ! "$mvn" -o -B -q -Dmaven.repo.local=/usr/share/maven-repo \
  -Dpridc.jni="$glue" -Dpridc.oracle="$oracle" package >"$scratch/log" 2>&1; then
  cat "$scratch/log" >&2
  echo "check_maven: mvn package failed" >&2
  exit 1
fi

jar=target/productresourceidconvert-$(sed -n 's|^  <version>\(.*\)</version>$|\1|p' pom.xml).jar
[[ -f $jar ]] || { echo "check_maven: no $jar" >&2; exit 1; }
# Every test class ran, and none failed.
ran=$(grep -h -o 'Tests run: [0-9]*, Failures: 0, Errors: 0' target/surefire-reports/*.txt | wc -l)
classes=$(find src/test/java -name '*Test.java' | wc -l)
((ran == classes)) || { echo "check_maven: $ran of $classes test classes passed" >&2; exit 1; }
unzip -p "$jar" META-INF/MANIFEST.MF | grep -q '^Automatic-Module-Name: productresourceidconvert' ||
  { echo "check_maven: $jar has no Automatic-Module-Name" >&2; exit 1; }
