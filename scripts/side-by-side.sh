#!/bin/sh
# Times whole batch jobs of KORVAN (start-up, reading the system file, RUN, the report)
# side by side with the EPANET engine run as its command-line program runs it (reading
# the INP file, solving the steady state, writing the full report) on the same networks:
# the generated city grids and towns (bench/large_networks.cpp) of the given sizes,
# exported with --export-inp --match-korvan, and the public networks in
# ../shared/networks (imported with --import-inp, the engine reading the original file).
# The files are made in a folder of the script's own, replaced when a size is repeated.
# KORVAN's time is the best of RUNS whole processes; the engine's the best of RUNS runs
# in one process, the engine loaded first (its start-up not counted).
# Usage: scripts/side-by-side.sh [BUILD_DIR] [SIZES...]   (default: build-release 1000 10000 100000)
# Environment: RUNS (default 5), SHARED_NETWORKS (the folder of the public networks,
# default ../shared/networks beside the checkout), CAPACITY_OPTION (default "--capacity N" for a network of
# N nodes; empty to run the program as built).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-release}" && pwd)
[ $# -gt 0 ] && shift
sizes=${*:-1000 10000 100000}
runs=${RUNS:-5}
korvan="$build/korvan"
[ -x "$korvan" ] && [ -x "$build/korvan_bench_network" ] || {
  echo "build $build first: make release" >&2
  exit 1
}
[ -d "$root/tools/epanet/node_modules" ] || (cd "$root/tools/epanet" && npm ci --no-audit --no-fund >/dev/null)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The capacity option for a network of N nodes and pipes.
capacity() {
  if [ "${CAPACITY_OPTION-unset}" = unset ]; then echo "--capacity $1"; else echo "${CAPACITY_OPTION}"; fi
}

# now_ms: a clock in milliseconds.
now_ms() { date +%s%N | awk '{ printf "%.2f", $1 / 1000000 }'; }

# korvan_job NAME ELEMENTS: the best time of whole batch jobs on NAME.dat, in ms.
korvan_job() {
  best=""
  for _ in $(seq "$runs"); do
    rm -f "$work/$1.rpt"
    start=$(now_ms)
    # shellcheck disable=SC2046
    (cd "$work" && printf 'B\n%s.dat\n%s.rpt\n' "$1" "$1" |
      "$korvan" $(capacity "$2") >"$1.console" 2>"$1.err") || {
      echo "KORVAN failed on $1: $(tail -n 3 "$work/$1.console" "$work/$1.err")" >&2
      return 1
    }
    end=$(now_ms)
    best=$(awk -v b="$best" -v t="$(awk -v s="$start" -v e="$end" 'BEGIN { print e - s }')" \
      'BEGIN { if (b == "" || t < b) print t; else print b }')
  done
  grep -q "FLOW ANALYSIS UNSUCCESSFUL\|NO CONVERGENCE" "$work/$1.rpt" && echo "  ($1: no converged result)" >&2
  echo "$best"
}

# engine_job FILE.INP: the engine's best time in ms.
engine_job() { node "$root/tools/epanet/run.mjs" "$1" "$runs" | awk '{ print $1 }'; }

# counts NAME: "NODES PIPES" of NAME.dat, as its NODE and PIPES records give them.
counts() {
  awk '/^NODE/ { n = $2 } /^PIPES/ { p = $2 } END { print n + 0, p + 0 }' "$work/$1.dat"
}

# row NAME NODES PIPES INP: one line of the table.
row() {
  k=$(korvan_job "$1" "$(($2 > $3 ? $2 : $3))")
  e=$(engine_job "$4")
  loops=$(awk '/NUMBER OF LOOPS =/ { print $5; exit }' "$work/$1.rpt")
  awk -v n="$1" -v nodes="$2" -v pipes="$3" -v l="${loops:-0}" -v k="$k" -v e="$e" 'BEGIN {
    printf "%-12s %8d %8d %8d %10.1f %10.1f %7.2f %9.2f\n", n, nodes, pipes, l, k, e, k / e, 1000 * k / pipes }'
}

printf '%-12s %8s %8s %8s %10s %10s %7s %9s\n' network nodes pipes loops "KORVAN ms" "engine ms" ratio "us/pipe"
for size in $sizes; do
  for layout in city town; do
    name="$layout$size"
    "$build/korvan_bench_network" "$layout" "$size" "$work/$name.dat"
    set -- $(counts "$name")
    # A network beyond the capacities the program offers is named and passed over.
    # shellcheck disable=SC2046
    if (cd "$work" && "$korvan" $(capacity "$(($1 > $2 ? $1 : $2))") --export-inp "$name.dat" \
      "$name.inp" --match-korvan --overwrite >"$name.export" 2>&1); then
      row "$name" "$1" "$2" "$work/$name.inp"
    else
      echo "$name: not exported ($(grep -v '^ *$' "$work/$name.export" | head -n 1))"
    fi
  done
done
# The public networks: the engine reads the original file as one steady state.
for inp in "${SHARED_NETWORKS:-$root/../shared/networks}"/*.inp; do
  [ -f "$inp" ] || continue
  name=$(basename "$inp" .inp)
  awk 'BEGIN { IGNORECASE = 1 } /^\[/ { times = toupper($1) == "[TIMES]" }
       times && toupper($1) == "DURATION" { print "Duration 0"; next } { print }' "$inp" >"$work/$name.inp"
  # shellcheck disable=SC2046
  if (cd "$work" && "$korvan" $(capacity 5000) --import-inp "$name.inp" "$name.dat" --overwrite >"$name.import" 2>&1); then
    set -- $(counts "$name")
    row "$name" "$1" "$2" "$work/$name.inp"
  else
    echo "$name: not imported ($(tail -n 1 "$work/$name.import"))"
  fi
done
