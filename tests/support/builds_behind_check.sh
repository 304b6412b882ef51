#!/usr/bin/env bash
# The builds that run behind the CI script's test passes (scripts/builds_behind.sh):
# a failed build, or one that died before it could say, fails with its
# output; a good one passes; each starts only after the one before it ended.
# Usage: builds_behind_check.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
logs=$(mktemp -d)
. "$root/scripts/builds_behind.sh"
trap 'stop_behind; rm -rf "$logs"' EXIT

failed=0
fail() { echo "$*"; failed=1; }

build_behind broken sh -c 'echo "no rule to make target"; exit 2'
# It looks for the status of the build before it, which must be there.
build_behind good sh -c 'test -e "$1/broken.status" && echo "built after the broken one"' sh "$logs"
build_behind killed sh -c 'kill -KILL "$PPID"'  # its subshell dies before the status

if built_behind broken >"$logs/said"; then
  fail "a failed build passed"
elif ! grep -q "no rule to make target" "$logs/said" || ! grep -q "broken build failed" "$logs/said"; then
  fail "a failed build did not show its output and its name:"; cat "$logs/said"
fi
if ! built_behind good >"$logs/said"; then
  fail "a good build failed (or started before the one ahead of it ended):"; cat "$logs/said"
fi
if built_behind killed >"$logs/said"; then
  fail "a build that died without its status passed"
fi
[ "$failed" -eq 1 ] || echo "a failed and a dead build fail, a good one passes, in turn"
exit $failed
