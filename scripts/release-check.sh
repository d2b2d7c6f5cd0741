#!/bin/sh
# Builds the release executable (optimised, no index checks, linked statically) and checks
# that it gives, byte for byte, the batch reports and STORE files of the checked build
# `build/korvan` on the examples and on the generated benchmark networks.
# Usage: scripts/release-check.sh   (after `make test`, which builds build/korvan)
set -eu
cd "$(dirname "$0")/.."
make release >/dev/null
checked=$(pwd)/build/korvan
release=$(pwd)/build-release/korvan
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/nets"
cp examples/*.dat "$work/nets/"
build-release/korvan_bench_network ladder "$work/nets/ladder.dat"
build-release/korvan_bench_network grid 14 15 "$work/nets/grid.dat"

# job BINARY NET FOLDER: a batch job and a STORE of NET, their files left in FOLDER.
job() {
  mkdir -p "$3"
  cp "$2" "$3/net.dat"
  (cd "$3" && printf 'B\nnet.dat\nreport.txt\n' | "$1" >console.txt 2>&1 &&
    printf 'I\nnet.dat\nSTORE\nstored.dat\nYES\nHALT YES\n' | "$1" >>console.txt 2>&1)
}

failed=0
for net in "$work"/nets/*.dat; do
  name=$(basename "$net" .dat)
  job "$checked" "$net" "$work/checked/$name"
  job "$release" "$net" "$work/release/$name"
  for f in report.txt stored.dat console.txt; do
    if ! cmp -s "$work/checked/$name/$f" "$work/release/$name/$f"; then
      echo "release-check: $name: $f differs between the checked and the release build" >&2
      failed=1
    fi
  done
done
[ "$failed" -eq 0 ] && echo "release-check: the release build gives the checked build's reports and files"
exit "$failed"
