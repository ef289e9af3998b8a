#!/usr/bin/env bash
# The window as a player meets it, under a window manager: the title's key
# help and its notes, a held key repeating at the PC's own rate whatever the
# desktop's repeat, and the race pausing (Pause key, minimised window).
set -euo pipefail

# shellcheck source=data/window_test.sh
. "$MAREVOL_SOURCE_DIR/tests/programs/data/window_test.sh" Xvfb xdotool openbox xprop
start_window_manager
fail=0
ok() { echo "ok: $1"; }
bad() { echo "FAIL: $1"; fail=1; }

printf '5000,0,5001,1,9\r\n-1\r\n' >marevol.dat
start() {
  "$MAREVOL" --scale 1 --no-aspect --trace trace.jsonl "$@" >game.out 2>&1 &
  game=$!
  window=$(timeout 20 xdotool search --sync --name "^MAREVOL II" | head -n 1)
  xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
  sleep 0.3
}
finish() {  # finish [STATUS]: Esc, and the exit status (default 0)
  xdotool key --window "$window" Escape
  for _ in $(seq 1 100); do kill -0 "$game" 2>/dev/null || break; sleep 0.05; done
  local status=0
  wait "$game" || status=$?
  [ "$status" = "${1:-0}" ] || { bad "exit status $status"; cat game.out; }
  game=""
}
frames() { grep -c '"frame"' trace.jsonl || true; }
title() { xdotool getwindowname "$window"; }

# --- The title: key help, then a screenshot's note for a few seconds.
start
case "$(title)" in
  "MAREVOL II - Left/Right steer, Up/Down sail, Space motor, Esc end, F10 course file (at the title), F11 fullscreen, F12 screenshot"*) ok "key help in the title" ;;
  *) bad "title: $(title)" ;;
esac
xdotool key --window "$window" F12
sleep 0.5
shot=$(ls marevol-*.png 2>/dev/null | head -n 1)
[ -n "$shot" ] && ok "F12 wrote $shot" || bad "F12 wrote no screenshot"
case "$(title)" in "MAREVOL II - screenshot saved: $shot") ok "the title names the screenshot" ;; *) bad "title after F12: $(title)" ;; esac
grep -qF "Screenshot written: $shot" game.out && ok "the terminal names it too" || bad "no note on the terminal"
sleep 4.5
case "$(title)" in "MAREVOL II - Left/Right steer"*) ok "the note goes after a few seconds" ;; *) bad "title later: $(title)" ;; esac
finish

# A screenshot that cannot be written says so in the title.
(cd /proc && "$MAREVOL" --scale 1 --no-aspect --course-file "$tmp/marevol.dat" >"$tmp/game.out" 2>&1) &
game=$!
window=$(timeout 20 xdotool search --sync --name "^MAREVOL II" | head -n 1)
sleep 0.3
xdotool key --window "$window" F12
sleep 0.5
case "$(title)" in "MAREVOL II - screenshot failed: "*) ok "a failed screenshot in the title" ;; *) bad "title after a failed F12: $(title)" ;; esac
# An output that could not be written: status 3.
finish 3
# On the terminal as every failed output is: "cannot write PATH: reason".
grep -qE '^marevol: cannot write marevol-[0-9]{8}-[0-9]{6}(-[0-9]+)?\.png: .+' "$tmp/game.out" &&
  ok "the terminal names the picture and the reason" || bad "terminal after a failed F12: $(cat "$tmp/game.out")"

# --- A held arrow: the desktop repeats at its own rate (here 25 a second
# after 660 ms); the game repeats at the PC's (after 500 ms, 10.9 a second).
start
xdotool key --window "$window" shift
sleep 0.5
xdotool keydown --window "$window" Right
sleep 2
xdotool keyup --window "$window" Right
sleep 0.3
finish
# Heading steps, frame by frame (clockwise turns, 8 headings).
steps=$(sed -n 's/.*"heading":\([0-9]*\).*/\1/p' trace.jsonl | awk '
  NR > 1 { d = ($1 - last + 8) % 8; total += d; if (d > most) most = d }
  { last = $1 } END { print total + 0, most + 0 }')
read -r total most <<<"$steps"
echo "held Right for 2 s: $total heading steps, at most $most in one frame"
# 1 + (2 - 0.5) * 10.9 = 17.4; the desktop's repeat would give about 34.
if [ "$total" -ge 13 ] && [ "$total" -le 21 ]; then ok "held key repeats at the PC's rate"; else bad "$total steps"; fi
[ "$most" -le 1 ] && ok "never two steps in one frame" || bad "$most steps in one frame"

# --- Keys of one's own in the settings file; F11's fullscreen remembered.
settings="$XDG_CONFIG_HOME/marevol/settings.ini"
[ -f "$settings" ] && ok "a first run wrote the settings file" || bad "no $settings"
grep -q '^steer-right = Right$' "$settings" && ok "it names the keys" || bad "settings: $(cat "$settings")"
sed -i 's/^steer-right = .*/steer-right = D/' "$settings"
start
xdotool key --window "$window" shift
sleep 0.5
xdotool key --window "$window" d
sleep 0.3
xdotool key --window "$window" F11
sleep 0.5
finish
grep -q '"heading":1' trace.jsonl && ok "a key of one's own steers" || bad "D did not steer"
grep -q '^fullscreen = yes$' "$settings" && ok "fullscreen remembered" || bad "settings after F11: $(cat "$settings")"
grep -q '^steer-right = D$' "$settings" && ok "the player's key kept" || bad "settings lost the key"
rm -f "$settings"

# --- Pausing: the Pause key until the next key, and a minimised window.
start
xdotool key --window "$window" shift
sleep 1
xdotool key --window "$window" Pause
sleep 0.3
case "$(title)" in "MAREVOL II - paused: any key goes on") ok "Pause in the title" ;; *) bad "title when paused: $(title)" ;; esac
before=$(frames)
sleep 1.5
after=$(frames)
xdotool key --window "$window" a
sleep 0.5
case "$(title)" in "MAREVOL II - Left/Right steer"*) ok "a key ends the pause" ;; *) bad "title after the pause: $(title)" ;; esac
xdotool windowminimize --sync "$window"
sleep 0.5
case "$(title)" in "MAREVOL II - paused while in the background") ok "minimised: paused" ;; *) bad "title when minimised: $(title)" ;; esac
sleep 1.5
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || xdotool windowmap --sync "$window"
sleep 0.5
case "$(title)" in "MAREVOL II - Left/Right steer"*) ok "back in front: running" ;; *) bad "title when restored: $(title)" ;; esac
finish
echo "frames written while paused by the key: $((after - before)); whole run: $(frames)"
# The trace is written as frames end, in blocks: compare whole runs instead.
# About 3.3 s ran, 3.8 s were paused: 60 frames running, 130 if the pause did nothing.
n=$(frames)
if [ "$n" -ge 35 ] && [ "$n" -le 95 ]; then ok "the race stood still while paused ($n frames)"; else bad "$n frames"; fi
exit $fail
