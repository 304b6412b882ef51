#!/bin/sh
# arctool add against a file cut short while it is read, and two adds to one
# archive at once, for every kind: an add either fails by name (exit 1, the
# archive without the member) or gives an archive that arctool and the
# format's peer test whole; of two adds, both members are there or one was
# refused by name. Either outcome is right, so the timing of the cut decides
# nothing about the verdict.
#   arctool_races.sh ARCTOOL [MEGABYTES]   (CI: 12; by hand: 300, cut to 50)
set -u
arctool=$1
mb=${2:-24}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
failed=0
fail() { echo "FAIL: $*"; failed=1; }

peer_test() {  # the format's own reader tests ARCHIVE whole
  case $1 in
    *.zip) unzip -tq "$1" >/dev/null ;;
    *.tar) tar -tf "$1" >/dev/null ;;
    *.tgz) tar -tzf "$1" >/dev/null ;;
    *.gz) gzip -t "$1" ;;
    *.bz2) bzip2 -t "$1" ;;
  esac
}

printf 'first\n' >first.txt
for kind in zip tar tgz gz bz2; do
  # A file cut to a sixth of its size while add reads it.
  rm -f "cut.$kind"
  [ "$kind" = gz ] || [ "$kind" = bz2 ] || "$arctool" add "cut.$kind" first.txt >/dev/null 2>&1
  head -c $((mb * 1048576)) /dev/urandom >big.bin
  "$arctool" add "cut.$kind" big.bin >out 2>err &
  pid=$!
  sleep 0.3
  truncate -s $((mb * 1048576 / 6)) big.bin
  wait $pid
  code=$?
  if [ $code -eq 1 ]; then
    grep -q 'big.bin' err || fail "$kind: exit 1 without naming the file: $(cat err)"
    if [ -e "cut.$kind" ] && "$arctool" list "cut.$kind" 2>/dev/null | grep -q '^big.bin'; then
      fail "$kind: a failed add left its member"
    fi
  elif [ $code -eq 0 ]; then
    "$arctool" test "cut.$kind" >/dev/null || fail "$kind: arctool test refuses what add wrote"
    peer_test "cut.$kind" || fail "$kind: the peer refuses what add wrote"
  else
    fail "$kind: exit $code"
  fi
  if [ -e "cut.$kind" ] && [ "$kind" != gz ] && [ "$kind" != bz2 ]; then
    "$arctool" list "cut.$kind" | grep -q '^first.txt' || fail "$kind: the member held before is gone"
  fi
  echo "$kind cut: exit $code"

  # Two adds at once.
  [ "$kind" = gz ] || [ "$kind" = bz2 ] && continue
  rm -f "two.$kind"
  head -c $((mb * 1048576 / 2)) /dev/urandom >one.bin
  head -c $((mb * 1048576 / 2)) /dev/urandom >two.bin
  "$arctool" add "two.$kind" first.txt >/dev/null
  "$arctool" add "two.$kind" one.bin 2>err1 & p1=$!
  "$arctool" add "two.$kind" two.bin 2>err2 & p2=$!
  wait $p1; c1=$?
  wait $p2; c2=$?
  listing=$("$arctool" list "two.$kind" | cut -f1 | tr '\n' ' ')
  for n in 1 2; do
    eval "code=\$c$n"
    name=$([ $n = 1 ] && echo one.bin || echo two.bin)
    if [ "$code" = 0 ]; then
      echo "$listing" | grep -q "$name" || fail "$kind: add of $name said done, the archive holds: $listing"
    else
      grep -q 'another program' "err$n" || fail "$kind: add of $name failed without saying why: $(cat "err$n")"
    fi
  done
  echo "$listing" | grep -q first.txt || fail "$kind: the member held before is gone"
  "$arctool" test "two.$kind" >/dev/null && peer_test "two.$kind" || fail "$kind: two adds left an archive the readers refuse"
  echo "$kind two adds: exit $c1 and $c2, holding $listing"
done
exit $failed
