# Sourced by scripts/test. The test passes leave the cores idle for much of
# their time (tests wait on servers, peers' processes and the disk), so the
# next passes' programs build behind the passes at the lowest priority, one
# build after another, their output kept for their ends. A build's end is
# told by a file it leaves, which a later build and the pass that needs it
# wait for. Needs $logs, a folder the run removes at its end.
declare -A behind=()
last_behind=

# Stops the builds still running (each a process group of its own): a run
# that ends early calls it on its way out.
stop_behind() {
  local pid
  for pid in "${behind[@]}"; do kill -TERM -- "-$pid" 2>/dev/null || true; done
}

build_behind() { # name, then the build's command
  local name=$1 after=$last_behind
  shift
  set -m  # a process group of its own, for stop_behind
  (
    if [ -n "$after" ]; then
      # (or until the run has ended, its folder gone with it)
      while [ ! -e "$logs/$after.status" ]; do [ -d "$logs" ] || exit 0; sleep 1; done
    fi
    if nice -n 19 "$@" >"$logs/$name" 2>&1; then echo 0; else echo 1; fi >"$logs/$name.part"
    mv "$logs/$name.part" "$logs/$name.status"
  ) &
  set +m
  behind[$name]=$!
  last_behind=$name
}

built_behind() { # name; says whether that build succeeded, its output if not
  # Waited for as a child: a build that died without its status fails the
  # run, and the status it leaves lets the build after it start.
  wait "${behind[$1]}" || true
  unset "behind[$1]"
  [ -e "$logs/$1.status" ] || echo 1 >"$logs/$1.status"
  if [ "$(cat "$logs/$1.status")" = 0 ]; then
    tail -n 1 "$logs/$1"
  else
    cat "$logs/$1"
    echo "$1 build failed"
    return 1
  fi
}
