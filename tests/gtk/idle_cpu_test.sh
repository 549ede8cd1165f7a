#!/usr/bin/env bash
# The program idles as a Linux program should: at the title menu, and in the
# map window of a new game with its first unit blinking, with nothing
# happening, it uses at most 2 % of a core over 10 s as pidstat measures it,
# in its window on the X server this runs under (ctest runs it through
# xvfb-run) and headless alike, without a script (a player's run).
#   idle_cpu_test.sh ZAN64 MAKE_GAME_FOLDER
set -u
zan64=$1 make_game_folder=$2
limit=2.0

for need in pidstat:sysstat xdotool:xdotool; do
  command -v "${need%%:*}" >/dev/null ||
    { echo "FAIL: ${need%%:*} is missing (Debian package ${need#*:})"; exit 1; }
done
[ -n "${DISPLAY:-}" ] || { echo "FAIL: no X display (the test runs under xvfb-run)"; exit 1; }

tmp=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$tmp"' EXIT
"$make_game_folder" --folder "$tmp/game" >/dev/null || { echo "FAIL: no game folder"; exit 1; }
export HOME=$tmp/home ZAN64_SETTINGS_DIR=$tmp/settings XDG_CONFIG_HOME=$tmp/config
export XDG_DATA_HOME=$tmp/data LC_ALL=C
unset ZAN64_EVENTS ZAN64_TRACE ZAN64_BACKEND
mkdir -p "$HOME"
args=(--data "$tmp/game" --dos-data none --music-sfx none --scale 1)

# The share of a core the process used over 10 s, as pidstat gives it.
cpu_of() {
  pidstat -u -p "$1" 10 1 | awk '$1 == "Average:" && $3 == "'"$1"'" { print $8 }'
}
failed=0
judge() {  # what, share
  if [ -z "$2" ]; then
    echo "FAIL: $1: no measurement (did the program end?)"
    failed=1
  elif awk -v c="$2" -v l="$limit" 'BEGIN { exit !(c <= l) }'; then
    echo "ok: $1: $2 % of a core (at most $limit %)"
  else
    echo "FAIL: $1: $2 % of a core, more than $limit %"
    failed=1
  fi
}

# In the window: a key skips the intro, then the title menu waits.
"$zan64" "${args[@]}" >"$tmp/window.out" 2>"$tmp/window.err" &
pid=$!
if ! timeout 60 xdotool search --sync --onlyvisible --name '^Zanovia 64bit$' >"$tmp/ids"; then
  echo "FAIL: no window titled Zanovia 64bit"; cat "$tmp/window.err"; exit 1
fi
sleep 2
xdotool windowfocus --sync "$(head -1 "$tmp/ids")" key a
sleep 8
judge "the title menu in the window" "$(cpu_of "$pid")"
kill -TERM "$pid"
wait "$pid"
status=$?
pid=
[ "$status" -eq 0 ] || { echo "FAIL: the window run ended with status $status"; failed=1; }

# The map window: New game from the title, every question of the set-up
# answered with its default (Return, some seconds apart as a player gives
# them), then the first turn waits with its unit blinking.
"$zan64" "${args[@]}" >"$tmp/map.out" 2>"$tmp/map.err" &
pid=$!
if ! timeout 60 xdotool search --sync --onlyvisible --name '^Zanovia 64bit$' >"$tmp/ids"; then
  echo "FAIL: no window titled Zanovia 64bit"; cat "$tmp/map.err"; exit 1
fi
sleep 2
window=$(head -1 "$tmp/ids")
xdotool windowfocus --sync "$window" key a
sleep 3
for answer in 1 2 3 4 5 6 7 8 9 10; do
  xdotool windowfocus --sync "$window" key Return
  sleep 3
done
sleep 5
judge "the map window with its unit blinking" "$(cpu_of "$pid")"
kill -TERM "$pid"
wait "$pid"
status=$?
pid=
[ "$status" -eq 0 ] || { echo "FAIL: the map run ended with status $status"; failed=1; }

# Headless: the intro plays to its end by itself (some 20 s of real time),
# then the title menu waits.
ZAN64_BACKEND=headless "$zan64" "${args[@]}" >"$tmp/headless.out" 2>"$tmp/headless.err" &
pid=$!
sleep 30
judge "the headless run" "$(cpu_of "$pid")"
kill -9 "$pid"
wait "$pid" 2>/dev/null
pid=

[ "$failed" -eq 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit "$failed"
