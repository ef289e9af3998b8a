#!/usr/bin/env bash
# The window as a player meets it, under a window manager: the title's key
# help and its notes, a held key repeating at the PC's own rate whatever the
# desktop's repeat, and the race pausing (Pause key, minimised window).
set -euo pipefail

# shellcheck source=data/window_test.sh
. "$MAREVOL_SOURCE_DIR/tests/programs/data/window_test.sh" Xvfb xdotool xwd python3 openbox xprop
start_window_manager
fail=0
ok() { echo "ok: $1"; }
bad() { echo "FAIL: $1"; fail=1; }

printf '5000,0,5001,1,9\r\n-1\r\n' >marevol.dat
start() {
  "$MAREVOL" --scale 1 --no-aspect --trace trace.jsonl "$@" >game.out 2>&1 &
  game=$!
  window=$(game_window)
  xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
  wait_picture "$window"  # the title's wait has begun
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
title_starts() { [[ "$(title)" == "$1"* ]]; }
# title_shows WHAT TEXT: the title comes to begin with TEXT (the game updates
# it as it takes its events, which a loaded machine can delay).
title_shows() { if wait_until title_starts "$2"; then ok "$1"; else bad "$1: title $(title)"; fi; }

# --- The title: key help, then a screenshot's note for a few seconds.
start
case "$(title)" in
  "MAREVOL II - arrows steer and sail, Space motor, Esc end, F11 fullscreen, F12 screenshot"*) ok "key help in the title" ;;
  *) bad "title: $(title)" ;;
esac
xdotool key --window "$window" F12
title_shows "the title names a screenshot" "MAREVOL II - screenshot saved: "
shot=$(ls marevol-*.png 2>/dev/null | head -n 1)
[ -n "$shot" ] && ok "F12 wrote $shot" || bad "F12 wrote no screenshot"
[ "$(title)" = "MAREVOL II - screenshot saved: $shot" ] && ok "the title names that screenshot" || bad "title after F12: $(title)"
grep -qF "Screenshot written: $shot" game.out && ok "the terminal names it too" || bad "no note on the terminal"
title_shows "the note goes after a few seconds" "MAREVOL II - arrows steer and sail"
finish

# Started from the desktop's menu: F12 writes into the desktop's Pictures
# folder (as xdg-user-dir names it) under marevol/, and the title says so.
mkdir -p home
printf 'XDG_DESKTOP_DIR="$HOME/Desktop"\nXDG_PICTURES_DIR="$HOME/Bilder"\n' >"$XDG_CONFIG_HOME/user-dirs.dirs"
rm -f marevol-*.png
HOME=$tmp/home start --from-menu
xdotool key --window "$window" F12
title_shows "from the menu: the title names the folder" "MAREVOL II - screenshot saved in ~/Bilder/marevol: marevol-"
finish
shot=$(cd home/Bilder/marevol 2>/dev/null && ls marevol-*.png 2>/dev/null | head -n 1)
[ -n "$shot" ] && ok "from the menu: F12 wrote Bilder/marevol/$shot" || bad "from the menu: no screenshot in Bilder/marevol"
ls marevol-*.png >/dev/null 2>&1 && bad "from the menu: a screenshot in the current folder" || ok "from the menu: none in the current folder"
if command -v xdg-user-dir >/dev/null; then
  [ "$(HOME=$tmp/home xdg-user-dir PICTURES)" = "$tmp/home/Bilder" ] && ok "xdg-user-dir names the same folder" ||
    bad "xdg-user-dir names $(HOME=$tmp/home xdg-user-dir PICTURES)"
fi
rm -f "$XDG_CONFIG_HOME/user-dirs.dirs"

# A screenshot that cannot be written says so in the title.
(cd /proc && "$MAREVOL" --scale 1 --no-aspect --course-file "$tmp/marevol.dat" >"$tmp/game.out" 2>&1) &
game=$!
window=$(game_window)
sleep 0.3
xdotool key --window "$window" F12
title_shows "a failed screenshot in the title" "MAREVOL II - screenshot failed: "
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
down=$EPOCHREALTIME
xdotool keydown --window "$window" Right
sleep 2
xdotool keyup --window "$window" Right
up=$EPOCHREALTIME
sleep 0.3
finish
# Heading steps, frame by frame (clockwise turns, 8 headings).
steps=$(sed -n 's/.*"heading":\([0-9]*\).*/\1/p' trace.jsonl | awk '
  NR > 1 { d = ($1 - last + 8) % 8; total += d; if (d > most) most = d }
  { last = $1 } END { print total + 0, most + 0 }')
read -r total most <<<"$steps"
echo "held Right for 2 s: $total heading steps, at most $most in one frame"
# 1 + (2 - 0.5) * 10.9 = 17.4; the desktop's repeat would give about 34. A
# loaded machine may hold the key longer than 2 s: as long as from before the
# key went down to after it came up, at most.
most_steps=$(awk -v a="$down" -v b="$up" 'BEGIN { printf "%d", 1 + (b - a - 0.5) * 10.9 + 4 }')
if [ "$total" -ge 13 ] && [ "$total" -le "$most_steps" ]; then ok "held key repeats at the PC's rate"; else bad "$total steps (at most $most_steps)"; fi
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

# Keys of one's own of every kind: modifiers, a navigation key, a letter, a
# function key, a keypad key. (The game's own keys keep working: Esc ends.)
cat >"$settings" <<'KEYS'
steer-left = Home
steer-right = D
sail-up = F5
sail-down = Keypad -
motor = Left Shift
end = Right Ctrl
KEYS
start
xdotool key --window "$window" Shift_L  # ends the title's wait
sleep 0.5
for key in Shift_L Home d d F5 F5 KP_Subtract; do
  xdotool key --window "$window" "$key"
  sleep 0.25
done
xdotool key --window "$window" Control_R
for _ in $(seq 1 100); do kill -0 "$game" 2>/dev/null || break; sleep 0.05; done
if kill -0 "$game" 2>/dev/null; then bad "Right Ctrl (end) did not end the game"; finish; else
  status=0; wait "$game" || status=$?; game=""
  [ "$status" = 0 ] && ok "Right Ctrl (end) ended the game" || bad "exit status $status after Right Ctrl"
fi
grep -q '"motorOn":1' trace.jsonl && ok "Left Shift (motor) started the motor" || bad "Left Shift did not start the motor"
grep -q '"heading":7' trace.jsonl && ok "Home (steer-left) steered" || bad "Home did not steer left"
grep -q '"heading":1' trace.jsonl && ok "D (steer-right) steered" || bad "D did not steer right"
# The sail's settings as they came (it starts at 0): up, up, down.
sails=" $(sed -n 's/.*"sail":\([0-9]*\).*/\1/p' trace.jsonl | uniq | tr '\n' ' ')"
[[ "$sails" == *" 0 1 2 "* ]] && ok "F5 (sail-up) set the sail up" || bad "F5: sail settings$sails"
[[ "$sails" == *" 2 1 "* ]] && ok "Keypad - (sail-down) set the sail down" || bad "Keypad -: sail settings$sails"

# The Pause key's pause ends with any key, a modifier too.
start
xdotool key --window "$window" Pause
title_shows "paused by the Pause key" "MAREVOL II - paused: any key goes on"
xdotool key --window "$window" Control_L
title_shows "Ctrl ends the Pause key's pause" "MAREVOL II - arrows steer and sail"
finish
rm -f "$settings"

# --- Pausing: the Pause key until the next key, and a minimised window.
# The test notes when the race may have run (from a key that starts it or ends
# a pause until the title says it is paused, and from the window's return to
# the end), since a loaded machine stretches those times.
now() { echo "$EPOCHREALTIME"; }
start
t0=$(now)
xdotool key --window "$window" shift
sleep 1
xdotool key --window "$window" Pause
title_shows "Pause in the title" "MAREVOL II - paused: any key goes on"
t1=$(now)
before=$(frames)
sleep 1.5
after=$(frames)
t2=$(now)
xdotool key --window "$window" a
title_shows "a key ends the pause" "MAREVOL II - arrows steer and sail"
xdotool windowminimize --sync "$window"
title_shows "minimised: paused" "MAREVOL II - paused while in the background"
t3=$(now)
sleep 1.5
t4=$(now)
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || xdotool windowmap --sync "$window"
title_shows "back in front: running" "MAREVOL II - arrows steer and sail"
finish
t5=$(now)
echo "frames written while paused by the key: $((after - before)); whole run: $(frames)"
# The trace is written as frames end, in blocks: compare the whole run with
# the time it may have run. 3 s paused would add 55 frames at 18.2 a second;
# one second's worth is allowed for taking the keys and the window's events.
n=$(frames)
most=$(awk -v a="$t0" -v b="$t1" -v c="$t2" -v d="$t3" -v e="$t4" -v f="$t5" \
  'BEGIN { printf "%d", 18.2 * ((b - a) + (d - c) + (f - e) + 1) }')
paused=$(awk -v b="$t1" -v c="$t2" -v d="$t3" -v e="$t4" 'BEGIN { printf "%.1f", (c - b) + (e - d) }')
echo "$n frames; at most $most in the time it may have run; $paused s paused"
if [ "$n" -ge 1 ] && [ "$n" -le "$most" ]; then ok "the race stood still while paused ($n frames)"; else bad "$n frames"; fi
exit $fail
