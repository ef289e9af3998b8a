#!/usr/bin/env bash
# The settings file as the window meets it: F11 changes its fullscreen line
# and keeps every other byte; a file that is there but is not read (too
# large, a named pipe, a link to a device) is named on standard error, the
# defaults are used and the file is never written over; the stop signals
# work all the while.
set -euo pipefail

# shellcheck source=data/window_test.sh
. "$MAREVOL_SOURCE_DIR/tests/programs/data/window_test.sh" Xvfb xdotool
fail=0
ok() { echo "ok: $1"; }
bad() { echo "FAIL: $1"; fail=1; }

printf '5000,0,5001,1,9\r\n-1\r\n' >marevol.dat
settings="$XDG_CONFIG_HOME/marevol/settings.ini"
mkdir -p "$XDG_CONFIG_HOME/marevol"
start() {
  "$MAREVOL" --scale 1 --no-aspect "$@" >game.out 2>&1 &
  game=$!
  window=$(game_window)
}
stop() {  # stop SIGNAL: ends the game by that signal; its exit status in $status
  kill -s "$1" "$game"
  status=0
  wait "$game" || status=$?
  game=""
}

# F11: the fullscreen line changes, nothing else does.
printf '# my own notes\r\nvolume = 7\r\n\r\nfullscreen = off   # F11 remembers\r\nscale = 1\r\n' >"$settings"
printf '# my own notes\r\nvolume = 7\r\n\r\nfullscreen = yes   # F11 remembers\r\nscale = 1\r\n' >expected.ini
start
xdotool key --window "$window" F11
wait_until grep -q "fullscreen = yes" "$settings" || true
stop TERM
[ "$status" = 0 ] && ok "F11 run: SIGTERM ends with status 0" || { bad "F11 run: status $status"; cat game.out; }
cmp -s expected.ini "$settings" && ok "F11 kept every other byte" || { bad "F11 rewrote the file:"; od -c "$settings" | head; }

# Files that are there but are not read: named, never written over, and the
# game still starts and stops on SIGTERM.
while IFS='@' read -r label make reason; do
  rm -rf "$settings"
  eval "$make"
  before=$(ls -l "$settings")
  start
  xdotool key --window "$window" F11
  sleep 0.5
  stop TERM
  [ "$status" = 0 ] && ok "$label: SIGTERM ends with status 0" || bad "$label: status $status"
  grep -qF "cannot read the settings file $settings: $reason; the defaults are used" game.out &&
    ok "$label: named on standard error" || { bad "$label: no message"; cat game.out; }
  [ "$(ls -l "$settings")" = "$before" ] && ok "$label: left as it was" || bad "$label: changed"
done <<'CASES'
too large@head -c 70000 /dev/zero | tr '\0' '#' >"$settings"@larger than 65536 bytes
a named pipe@mkfifo "$settings"@not a regular file
a link to /dev/zero@ln -s /dev/zero "$settings"@not a regular file
CASES
exit $fail
