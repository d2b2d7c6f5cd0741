#!/bin/sh
# The golden outputs: whole outputs of the program on a fixed set of networks, kept under
# tests/golden/ and compared byte for byte.
#
# For each network NAME, tests/golden/NAME/ holds
#   report.txt      the batch output file of a batch job on the network
#   batch.txt       that job's console (standard output, standard error, exit status)
#   keys.txt        the lines typed in an interactive job: LIST INPUT and LIST OUTPUT of
#                   every kind (each page answered), RUN, STORE, READ of the file stored,
#                   HALT
#   session.txt     that job's console (standard output, standard error, exit status)
#   stored.dat      the file STORE wrote
#   system.dat      the system file itself, for the generated networks only
#
# Usage: scripts/golden-outputs.sh check   KORVAN BENCH_NETWORK   (ctest; fails with a diff)
#        scripts/golden-outputs.sh rewrite KORVAN BENCH_NETWORK   (make golden)
# KORVAN is the program, BENCH_NETWORK the writer of the generated networks
# (korvan_bench_network). Every job runs in a fresh folder of its own, with its input
# from a pipe, so that nothing of the machine (paths, terminal, earlier files) shows.
set -eu
[ $# -eq 3 ] && { [ "$1" = check ] || [ "$1" = rewrite ]; } || {
  echo "usage: $0 check|rewrite KORVAN BENCH_NETWORK" >&2
  exit 2
}
mode=$1
korvan=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
writer=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
source_dir=$(cd "$(dirname "$0")/.." && pwd)
golden=$source_dir/tests/golden
LC_ALL=C
export LC_ALL
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The networks, each as NAME and where its system file comes from: a file of the tree, or
# a network written by the generator.
networks() {
  cat <<EOF
looped examples/looped.dat
pumped examples/pumped.dat
metric examples/metric.dat
ladder generated ladder
grid generated grid 10 11
metric-valves tests/golden/networks/metric-valves.dat
imperial-pumps tests/golden/networks/imperial-pumps.dat
cfs-manning tests/golden/networks/cfs-manning.dat
fragmented tests/golden/networks/fragmented.dat
EOF
}

# system_file NAME SOURCE... FILE: writes the network's system file to FILE.
system_file() {
  target=$1
  shift
  if [ "$1" = generated ]; then
    shift
    "$writer" "$@" "$target"
  else
    cp "$source_dir/$1" "$target"
  fi
}

# console FILE STATUS ERRORS: the console record of a job, its standard error and exit
# status after its standard output.
console() {
  {
    echo "--- standard error"
    cat "$3"
    echo "--- exit status $2"
  } >>"$1"
  rm -f "$3"
}

# count LABEL REPORT: the number printed before LABEL in the report's counts line.
count() {
  awk -v label="$1" '/READING OF INPUT DATA COMPLETE/ { getline; for (i = 2; i <= NF; ++i)
    if (index($i, label) == 1) { print $(i - 1); exit } }' "$2"
}

# pages ITEMS PER_PAGE: the paging questions a whole listing asks.
pages() {
  if [ "$1" -le 0 ]; then echo 0; else echo $((($1 + $2 - 1) / $2 - 1)); fi
}

# answers N: N lines YES.
answers() {
  i=0
  while [ "$i" -lt "$1" ]; do
    echo YES
    i=$((i + 1))
  done
}

# session_keys REPORT: the interactive job's lines for a network of the batch report's
# counts. A listing of nodes pages every 10 nodes in input form and every 20 in output
# form (input form again when RUN found no results), one of pipes every 20 pipes.
session_keys() {
  nodes=$(count NODES "$1")
  pipes=$(count PIPES "$1")
  output_per_page=20
  grep -q 'FLOW ANALYSIS UNSUCCESSFUL' "$1" && output_per_page=10
  echo I
  echo system.dat
  echo LIST INPUT NODE ALL
  answers "$(pages "$nodes" 10)"
  echo LIST INPUT PIPE ALL
  answers "$(pages "$pipes" 20)"
  for kind in RESE BOOS PRV CHECK ALL; do echo "LIST INPUT $kind"; done
  echo RUN
  answers 3
  echo LIST OUTPUT NODE ALL
  answers "$(pages "$nodes" "$output_per_page")"
  echo LIST OUTPUT PIPE ALL
  answers "$(pages "$pipes" 20)"
  for kind in RESE BOOS PRV CHECK ALL; do echo "LIST OUTPUT $kind"; done
  echo STORE
  echo stored.dat
  echo YES
  echo READ
  echo NO
  echo stored.dat
  echo HALT
  echo YES
}

# run_network NAME SOURCE...: the outputs of the network in $work/out/NAME.
run_network() {
  name=$1
  shift
  out=$work/out/$name
  mkdir -p "$out" "$work/batch/$name" "$work/session/$name"
  system_file "$work/batch/$name/system.dat" "$@"
  case $1 in generated) cp "$work/batch/$name/system.dat" "$out/system.dat" ;; esac
  cp "$work/batch/$name/system.dat" "$work/session/$name/system.dat"

  status=0
  (cd "$work/batch/$name" && printf 'B\nsystem.dat\nreport.txt\n' |
    "$korvan" >"$out/batch.txt" 2>"$work/errors") || status=$?
  console "$out/batch.txt" "$status" "$work/errors"
  cp "$work/batch/$name/report.txt" "$out/report.txt"

  # The typed lines are expected files too; a network without them yet (one just added
  # to the list) gets them made, and shows as written but not expected.
  if [ "$mode" = check ] && [ -f "$golden/$name/keys.txt" ]; then
    cp "$golden/$name/keys.txt" "$out/keys.txt"
  else
    session_keys "$out/report.txt" >"$out/keys.txt"
  fi
  status=0
  (cd "$work/session/$name" && "$korvan" <"$out/keys.txt" >"$out/session.txt" 2>"$work/errors") ||
    status=$?
  console "$out/session.txt" "$status" "$work/errors"
  cp "$work/session/$name/stored.dat" "$out/stored.dat"
}

networks | while read -r name source; do
  # shellcheck disable=SC2086  # the source is a word list
  run_network "$name" $source
done

if [ "$mode" = rewrite ]; then
  failed=0
  for keys in "$work"/out/*/session.txt; do
    # Every line typed must have been taken where it was meant: a stray answer shows as a
    # refused main command, a missing one as a listing left waiting.
    if grep -q 'INPUT MUST BE A MAIN COMMAND' "$keys"; then
      echo "golden-outputs: $keys: a typed line went astray" >&2
      failed=1
    fi
  done
  [ "$failed" -eq 0 ] || exit 1
  for dir in "$work"/out/*; do
    name=$(basename "$dir")
    rm -rf "$golden/$name"
    cp -R "$dir" "$golden/$name"
  done
  echo "golden-outputs: rewrote $(ls "$work/out" | wc -l) networks under tests/golden/"
  exit 0
fi

# Check: every expected file is produced byte for byte, and nothing more.
failed=0
for name in $( (ls "$work/out"; ls "$golden" | grep -v '^networks$') | sort -u); do
  for base in $( (ls "$work/out/$name" 2>/dev/null; ls "$golden/$name" 2>/dev/null) | sort -u); do
    expected=$golden/$name/$base
    actual=$work/out/$name/$base
    if [ ! -e "$expected" ]; then
      echo "golden: $name/$base is written but not expected"
      failed=1
    elif [ ! -e "$actual" ]; then
      echo "golden: $name/$base is expected but was not written"
      failed=1
    elif ! cmp -s "$expected" "$actual"; then
      # The first lines that differ, for the first few files; the others by name.
      shown=$((${shown:-0} + 1))
      if [ "$shown" -le 3 ]; then
        echo "golden: $name/$base differs (- expected, + written):"
        diff -u "$expected" "$actual" | sed -n '3,32p'
      else
        echo "golden: $name/$base differs too"
      fi
      failed=1
    fi
  done
done
if [ "$failed" -ne 0 ]; then
  echo "golden: the outputs differ from tests/golden/. If the change is meant, run"
  echo "golden: make golden and review the diff of tests/golden/ before committing it."
  exit 1
fi
echo "golden: $(ls "$work/out" | wc -l) networks, every output as expected"
