#!/usr/bin/env bash
# Bytes written to the disk by adding a tree that holds members which do not
# compress: arctool add and zip -qr -6 of the same tree, write_bytes from
# /proc (the shell that runs the command reads its own counters, which take
# in the command's once it has been waited for), against the archive's size.
# The tree: gzip files of random text from 20 KB to 3 MB (they do not
# compress again) beside the texts they came from (which do).
# Usage: bench/arctool_written_bench.sh BUILD_DIR [FILES] [RUNS] [CPU]
set -euo pipefail
source "$(dirname "$(realpath "$0")")/wall_time.sh"
arctool=$(realpath "$1")/tools/arctool/arctool
files=${2:-54}
runs=${3:-3}
pin=(taskset -c "${4:-5}")
dir=$(mktemp -d /tmp/vx-written-bench.XXXXXX)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/t"
(cd "$dir/t" && python3 -c "
import gzip, random
random.seed(84)
words = [''.join(random.choice('abcdefghijklmnopqrstuvwxyz') for _ in range(random.randint(2, 9))) for _ in range(5000)]
for i in range($files):
    size = int(20000 * (150 ** (i / max($files - 1, 1))))
    text = ' '.join(random.choice(words) for _ in range(size // 6)).encode()[:size]
    open('text_%02d.txt' % i, 'wb').write(text)
    open('text_%02d.txt.gz' % i, 'wb').write(gzip.compress(text, 9))
")
# write_bytes of a command, then the archive's size.
written() {
  rm -f "$dir/out.zip"
  sh -c '"$@" >/dev/null 2>&1; awk "/^write_bytes/ { print \$2 }" /proc/$$/io' sh "$@"
  stat -c %s "$dir/out.zip"
}
echo "$(ls "$dir/t" | wc -l) files, $(du -sb "$dir/t" | cut -f1) bytes; $runs runs"
for _ in $(seq "$runs"); do
  cd "$dir/t"
  read -r -d '' ours oursize < <(written "${pin[@]}" "$arctool" add "$dir/out.zip" ./*) || true
  read -r -d '' zip zipsize < <(written "${pin[@]}" zip -qr -6 "$dir/out.zip" .) || true
  awk -v a="$ours" -v b="$oursize" -v c="$zip" -v d="$zipsize" 'BEGIN {
    printf "arctool add: written %d, archive %d (%.3fx); zip -qr -6: written %d, archive %d (%.3fx)\n",
      a, b, a / b, c, d, c / d }'
done
