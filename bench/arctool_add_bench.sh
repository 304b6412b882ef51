#!/usr/bin/env bash
# Adding many files named one by one on the command line: arctool add against
# zip -q -6 with the same names and zip -qr -6 of their folder, wall seconds,
# median of the runs. The runs alternate (ours, zip, zip -r, ours, ...) so
# that a change of load on a shared machine falls on all three alike, and
# each is pinned to the same core. The files are small (100 bytes of Czech
# text each), so the figure is the cost per name and member, not compression.
# With BEFORE_BUILD_DIR, the arctool built there (the build before a change)
# takes its turn in each round too. The shell's own work of handing 50,000
# names to a program (about 0.6 s here, paid by both runs given the names
# and not by zip -r) is timed on its own, with true in place of the program.
# Usage: bench/arctool_add_bench.sh BUILD_DIR [FILES] [RUNS] [CPU] [BEFORE_BUILD_DIR]
set -euo pipefail
source "$(dirname "$(realpath "$0")")/wall_time.sh"
arctool=$(realpath "$1")/tools/arctool/arctool
files=${2:-50000}
runs=${3:-5}
pin=(taskset -c "${4:-5}")
before=${5:+$(realpath "$5")/tools/arctool/arctool}
dir=$(mktemp -d /tmp/vx-add-bench.XXXXXX)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/f"
cd "$dir/f"
python3 -c "
for i in range($files):
    open(f'file_{i}.txt', 'w').write(f'řádek {i} ' * 10)
"
names=(*)

reset="$dir/out.zip"
once() { runs=1 timed "$@"; }
echo "$files files, $runs runs, load average $(cut -d' ' -f1 /proc/loadavg)"
for _ in $(seq "$runs"); do
  echo "ours $(once "${pin[@]}" "$arctool" add "$dir/out.zip" "${names[@]}")"
  [ -z "$before" ] || echo "before $(once "${pin[@]}" "$before" add "$dir/out.zip" "${names[@]}")"
  echo "zip $(once "${pin[@]}" zip -q -6 "$dir/out.zip" "${names[@]}")"
  echo "zipr $(once "${pin[@]}" zip -qr -6 "$dir/out.zip" .)"
  echo "names $(once "${pin[@]}" true "${names[@]}")"
done >"$dir/times"
for what in ours ${before:+before} zip zipr names; do
  printf '%-28s %s s\n' "$(case $what in ours) echo 'arctool add:';; before) echo 'arctool add, before:';;
    zip) echo 'zip -q -6 (names):';; zipr) echo 'zip -qr -6 (folder):';;
    names) echo 'true (names), the shell:';; esac)" \
    "$(awk -v w=$what '$1 == w { print $2 }' "$dir/times" | median)"
done
echo "load average at the end $(cut -d' ' -f1 /proc/loadavg)"
