#!/bin/sh
# The network maps as a reader sees them: the map of each example network and of each
# network of the golden outputs (tests/golden/networks: pumps, valves, metric units, a
# fragmented network), of the networks of tests/drawing/maps (three pumps in parallel),
# of the generated ladder (pumps, PRVs, check valves), of a 14 x 14 grid and of a public
# county network of about a thousand nodes, opened in headless
# Chromium by tools/browser/check_maps.mjs, which checks that every text lies inside the
# picture, that no two labels overlap and that the page shows no error. The maps and a
# screenshot of each are left in OUT_FOLDER for a person to look at.
#
# Usage: scripts/map-browser-check.sh KORVAN BENCH_NETWORK OUT_FOLDER
set -eu
[ $# -eq 3 ] || { echo "usage: $0 KORVAN BENCH_NETWORK OUT_FOLDER" >&2; exit 2; }
korvan=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
writer=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
mkdir -p "$3"
out=$(cd "$3" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
if [ ! -d "$source_dir/tools/browser/node_modules/puppeteer-core" ]; then
  echo "map-browser-check: puppeteer-core is not installed (scripts/install-build-tools.sh installs it)" >&2
  exit 1
fi
rm -f "$out"/*.dat "$out"/*.svg "$out"/*.png
cp "$source_dir"/examples/*.dat "$source_dir"/tests/golden/networks/*.dat \
   "$source_dir"/tests/drawing/maps/*.dat "$out"/
"$writer" ladder "$out/ladder.dat" >/dev/null
"$writer" grid 14 14 "$out/grid.dat" >/dev/null
maps=""
for file in "$out"/*.dat; do
  name=$(basename "$file" .dat)
  # A network whose analysis does not succeed is drawn all the same (its status says so).
  (cd "$out" && "$korvan" --map "$name.dat" "$name.svg" >/dev/null 2>&1) || true
  [ -f "$out/$name.svg" ] || { echo "map-browser-check: no map was drawn of $name.dat" >&2; exit 1; }
  maps="$maps $out/$name.svg"
done
# A public network of about a thousand nodes (a county system, see
# tests/interchange/networks/README.md), imported into tables for 5000 nodes.
"$korvan" --import-inp "$source_dir/tests/interchange/networks/ky4.inp" "$out/ky4.dat" \
   --overwrite --capacity 5000 >/dev/null
(cd "$out" && "$korvan" --map ky4.dat ky4.svg --capacity 5000 >/dev/null)
maps="$maps $out/ky4.svg"
# Negative pressures marked and the other quantities coloured, on the pumped example.
(cd "$out" && "$korvan" --map pumped.dat pumped-velocity.svg --colour velocity --colour hgl \
   --min-pressure 50 >/dev/null)
maps="$maps $out/pumped-velocity.svg"
# shellcheck disable=SC2086
exec node "$source_dir/tools/browser/check_maps.mjs" "$out" $maps
