#!/bin/sh
# Counts the instructions of whole batch jobs of a built korvan with valgrind's callgrind
# (the whole process, start-up included): the benchmark ladder network, with the share of
# reading its system file (per byte), of RUN and of the report; then RUN alone on square
# grids of growing size, against equations x bandwidth^2.
# Usage: scripts/callgrind-batch.sh BUILD_DIR   (as `make callgrind` runs it)
set -eu
build=$(cd "${1:-build-release}" && pwd)
command -v valgrind >/dev/null 2>&1 || {
  echo "valgrind is needed: apt-get install -y --no-install-recommends valgrind" >&2
  exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# inclusive INSTRUCTIONS_FILE FUNCTION: the instructions of FUNCTION and all it calls.
inclusive() {
  callgrind_annotate --threshold=100 --inclusive=yes "$1" 2>/dev/null |
    awk -v f="$2" 'index($0, f "(") { gsub(",", "", $1); print $1; exit }'
}

# job NAME: a batch job on NAME.dat in the work folder; leaves NAME.cg and NAME.rpt.
job() {
  (cd "$work" && printf 'B\n%s.dat\n%s.rpt\n' "$1" "$1" |
    valgrind --tool=callgrind --callgrind-out-file="$1.cg" "$build/korvan" >"$1.console" 2>"$1.vg")
  grep -o 'Collected : [0-9]*' "$work/$1.vg" | awk '{ print $3 }'
}

"$build/korvan_bench_network" ladder "$work/ladder.dat"
bytes=$(wc -c <"$work/ladder.dat")
total=$(job ladder)
# Reading the system file: opening it (the model emptied first) and reading its records;
# the start-up step around it also asks the job's questions and writes the banners.
start_up=$(inclusive "$work/ladder.cg" "korvan::read_system_file")
opening=$(inclusive "$work/ladder.cg" "korvan::(anonymous namespace)::open_system_file")
records=$(inclusive "$work/ladder.cg" "korvan::(anonymous namespace)::read_fixed_records")
reading=$((opening + records))
run=$(inclusive "$work/ladder.cg" "korvan::run_command")
report=$(inclusive "$work/ladder.cg" "korvan::batch_command")
echo "Batch job of the benchmark ladder ($bytes bytes; $(grep -c . "$work/ladder.rpt") report lines)"
printf '  whole process      %10d instructions\n' "$total"
printf '  reading the file   %10d instructions, %s per byte\n' "$reading" \
  "$(awk -v r="$reading" -v b="$bytes" 'BEGIN { printf "%.1f", r / b }')"
printf '  (start-up step     %10d instructions, with the job questions and banners)\n' "$start_up"
printf '  RUN                %10d instructions\n' "$run"
printf '  report             %10d instructions\n' "$report"

echo "RUN on grids (one reservoir at a corner); the band solver factors once per iteration"
printf '  %6s %6s %9s %10s %12s %12s %12s\n' pipes "loops n" "band m" iterations "RUN" "band solver" "solver/n*m^2"
for size in "5 6" "7 8" "10 11" "14 15"; do
  set -- $size
  name="grid$1x$2"
  "$build/korvan_bench_network" grid "$1" "$2" "$work/$name.dat"
  job "$name" >/dev/null
  run=$(inclusive "$work/$name.cg" "korvan::run_command")
  pipes=$(awk '/PIPES,/ { sub(",", "", $3); print $3; exit }' "$work/$name.rpt")
  loops=$(awk '/NUMBER OF LOOPS =/ { print $5; exit }' "$work/$name.rpt")
  band=$(awk '/BANDWIDTH =/ { print $3; exit }' "$work/$name.rpt")
  iterations=$(awk '/NUMBER OF ITERATIONS=/ { print $4; exit }' "$work/$name.rpt")
  solver=$(inclusive "$work/$name.cg" "korvan::band_solve")
  printf '  %6s %6s %9s %10s %12d %12d %12d\n' "$pipes" "$loops" "$band" "$iterations" "$run" "$solver" \
    $((solver / (loops * band * band)))
done
