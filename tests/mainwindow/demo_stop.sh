#!/usr/bin/env bash
# The demo's stop: scripts/demo run headless ends the console first, through its own
# shutdown (the logout row is written, its layer service ends, its instance socket
# and lock go), then what it started under it; nothing it started runs afterwards.
#   demo_stop.sh <source folder> <build folder>
# The demo runs from a folder of its own (its var/ there, the scripts and data of the
# source folder linked in) against the build folder given.
set -euo pipefail
src=$(cd "$1" && pwd) build=$(cd "$2" && pwd)
top=$(mktemp -d)
mark=demo-stop-$$-$RANDOM
fail() { echo "FAIL: $*"; exit 1; }
finish() {
  # Whatever failed: the database of the demo's folder and anything left of the demo.
  bash "$src/tests/fixture/mariadb.sh" stop "$top/var/db" >/dev/null 2>&1 || true
  for p in $(marked); do kill -9 "$p" 2>/dev/null || true; done
  rm -rf "$top"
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
mkdir -p "$top/scripts" "$top/tests"
for f in demo demo-settings deps build; do ln -s "$src/scripts/$f" "$top/scripts/$f"; done
ln -s "$src/tests/fixture" "$top/tests/fixture"
ln -s "$src/db" "$top/db"

export DEMO_STOP_MARK=$mark
unset DISPLAY
set +e
SC_BUILD_DIR=$build SC_DEMO_SECONDS=1 "$top/scripts/demo" >"$top/demo.out" 2>&1 &
demo=$!
# The history the demo generates holds logins and logouts up to the moment it writes
# its settings; the console's own come after.
until grep -q '^Settings file:' "$top/demo.out" 2>/dev/null || ! kill -0 "$demo" 2>/dev/null; do sleep 0.1; done
since=$(TZ=Asia/Seoul date '+%F %T')
wait "$demo"
rc=$?
set -e
((rc == 0)) || { tail -30 "$top/demo.out"; fail "the demo ended with $rc"; }
var=$top/var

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
