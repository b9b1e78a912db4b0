#!/usr/bin/env bash
# The demo on a busy machine (two processes keep the processors busy while it runs):
# scripts/demo run headless takes its screenshot once the map has drawn its markers
# in the colours of their states (the picture shows them, not the page still
# loading); a second demo started on the same build folder meanwhile is refused with
# a message and a nonzero exit and leaves the first's settings alone; the demo's stop
# ends the console first, through its own shutdown (the logout row is written, its
# layer service ends, its instance socket and lock go), then what it started under
# it; nothing it started runs afterwards.
#   demo_stop.sh <source folder> <build folder>
# The demo runs from a folder of its own (its var/ there, the scripts and data of the
# source folder linked in) against the build folder given.
set -euo pipefail
src=$(cd "$1" && pwd) build=$(cd "$2" && pwd)
top=$(mktemp -d)
second=$(mktemp -d)
mark=demo-stop-$$-$RANDOM
fail() { echo "FAIL: $*"; exit 1; }
busy=()
unbusy() {
  for p in "${busy[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${busy[@]}"; do wait "$p" 2>/dev/null || true; done
  busy=()
}
finish() {
  unbusy
  # Whatever failed: the database of the demo's folder and anything left of the demo.
  bash "$src/tests/fixture/mariadb.sh" stop "$top/var/db" >/dev/null 2>&1 || true
  for p in $(marked); do kill -9 "$p" 2>/dev/null || true; done
  rm -rf "$top" "$second"
}
# Processes carrying this run's mark in their environment (everything the demo started).
marked() {
  local e p
  for e in /proc/[0-9]*/environ; do
    p=${e#/proc/}; p=${p%/environ}
    [[ $p == "$$" || $p == "$BASHPID" ]] && continue
    { tr '\0' '\n' <"$e"; } 2>/dev/null | grep -qx "DEMO_STOP_MARK=$mark" && echo "$p"
  done
  return 0
}
trap finish EXIT
for t in "$top" "$second"; do
  mkdir -p "$t/scripts" "$t/tests"
  for f in demo demo-settings deps build; do ln -s "$src/scripts/$f" "$t/scripts/$f"; done
  ln -s "$src/tests/fixture" "$t/tests/fixture"
  ln -s "$src/db" "$t/db"
done

# A busy machine with two cores: the demo runs on two of the processors this test may
# use, beside two processes that keep them busy.
cores=$(python3 -c 'import os; print(",".join(map(str, sorted(os.sched_getaffinity(0))[:2])))')
for _ in 1 2; do
  taskset -c "$cores" bash -c 'while :; do :; done' &
  busy+=($!)
done
export DEMO_STOP_MARK=$mark
unset DISPLAY
set +e
SC_BUILD_DIR=$build taskset -c "$cores" "$top/scripts/demo" >"$top/demo.out" 2>&1 &
demo=$!
# The history the demo generates holds logins and logouts up to the moment it writes
# its settings; the console's own come after.
until grep -q '^Settings file:' "$top/demo.out" 2>/dev/null || ! kill -0 "$demo" 2>/dev/null; do sleep 0.1; done
since=$(TZ=Asia/Seoul date '+%F %T')
# A second demo from another folder on the same build folder: refused at once, the
# first's settings file as it was.
ini=$build/bin/signal-console.ini
before=$(sha1sum <"$ini" 2>/dev/null)
SC_BUILD_DIR=$build taskset -c "$cores" "$second/scripts/demo" >"$second/demo.out" 2>&1
second_rc=$?
after=$(sha1sum <"$ini" 2>/dev/null)
wait "$demo"
rc=$?
set -e
unbusy
((second_rc != 0)) || { cat "$second/demo.out"; fail "a second demo on the same build folder ran (exit 0)"; }
grep -q "Another demo runs" "$second/demo.out" || { cat "$second/demo.out"; fail "the second demo said nothing"; }
[[ $before == "$after" ]] || fail "the second demo changed the first's settings file"
[[ ! -e $second/var/db ]] || fail "the second demo made a database"
((rc == 0)) || { tail -30 "$top/demo.out"; fail "the demo ended with $rc"; }
var=$top/var

# The screenshot shows the live map: the markers in the colours of their states.
python3 "$src/tests/mainwindow/demo_picture.py" "$var/demo.png" ||
  { tail -20 "$var/console.log"; fail "the screenshot does not show the markers in their states' colours"; }

# Nothing it started runs: the console, its layer service, the browser's processes,
# the simulator, the virtual screen, the database.
left=$(marked)
[[ -z $left ]] || { ps -o pid,args -p "${left//$'\n'/,}" || true; fail "processes of the demo still run"; }
# No socket: the layer service's pipe and its lock, the console's instance channel and lock.
tmp=${TMPDIR:-/tmp}
[[ ! -e $tmp/OvikAppSvr-demo-$demo ]] || fail "the layer service's pipe stayed"
[[ ! -e $tmp/OvikAppSvr-demo-$demo.lock ]] || fail "the layer service's lock stayed"
user=${USER:-$(basename "$HOME")}
channel=signal-console-$(printf '%s\n%s' "$user" "$(realpath "$build/bin")" | sha1sum | cut -c1-16)
[[ ! -e $tmp/$channel ]] || fail "the console's instance socket $channel stayed"
[[ ! -e $tmp/$channel.lock ]] || fail "the console's instance lock $channel.lock stayed"
# The console ended by its own shutdown, not by the X server's going.
if grep -q "X11 connection broke" "$var/console.log"; then fail "the console lost its display before it ended"; fi

# The demo operator's login and logout rows, read from the demo's database again.
bash "$src/tests/fixture/mariadb.sh" start "$var/db" >/dev/null
count() {
  mariadb --no-defaults --socket="$var/db/mysqld.sock" -u"$(id -un)" -N scsdb -e \
    "SELECT COUNT(*) FROM SCS_L_USERCONTROL WHERE USER_ID = 'admin' AND CTL_CODE = 160 AND CTL_VALUE = $1
     AND CTL_CREDATE >= '$since'"
}
logins=$(count 0) logouts=$(count 1)
bash "$src/tests/fixture/mariadb.sh" stop "$var/db" >/dev/null
((logins == 1)) || { tail -20 "$var/console.log"; fail "the demo did not log its operator in ($logins login rows)"; }
((logouts == 1)) || { tail -20 "$var/console.log"; fail "$logouts logout rows after the demo's stop"; }
echo "the demo's stop wrote the logout row and left nothing behind"
