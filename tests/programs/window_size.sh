#!/usr/bin/env bash
# The window's opening size on a 1366 x 768 laptop screen: the largest 4:3
# picture that fits with its frame (960 x 720), square pixels by whole
# factors (1280 x 400), and --scale as asked (0: the largest that fits, over
# the settings file's scale too). The title is shown whole in that window's
# title bar. And the window's own icon: the boat, 64 x 64, red hull and white
# sail on the water, nothing else.
set -euo pipefail

WINDOW_TEST_SCREEN=1366x768x24
# shellcheck source=data/window_test.sh
. "$MAREVOL_SOURCE_DIR/tests/programs/data/window_test.sh" Xvfb xdotool openbox xprop xwd xwininfo python3
start_window_manager
fail=0
printf '5000,0,5001,1,9\r\n-1\r\n' >marevol.dat
size_of() {  # size_of OPTION...: the game window's size as WxH
  "$MAREVOL" --mute "$@" >game.out 2>&1 &
  game=$!
  local window
  window=$(game_window)
  sleep 0.3
  xdotool getwindowgeometry "$window" | sed -n 's/^ *Geometry: //p'
  stop_game
}
while read -r expected options; do
  # shellcheck disable=SC2086
  got=$(size_of $options)
  if [ "$got" = "$expected" ]; then echo "ok: ${options:-default}: $got"; else echo "FAIL: ${options:-default}: $got, not $expected"; fail=1; fi
done <<'CASES'
960x720
1280x400 --no-aspect
640x480 --scale 1
1280x960 --scale 2
640x200 --scale 1 --no-aspect
960x720 --scale 0
CASES

# The settings file's scale, and --scale 0 over it.
mkdir -p "$XDG_CONFIG_HOME/marevol"
printf 'scale = 2\n' >"$XDG_CONFIG_HOME/marevol/settings.ini"
while read -r expected options; do
  # shellcheck disable=SC2086
  got=$(size_of $options)
  if [ "$got" = "$expected" ]; then echo "ok: scale = 2 in the settings, ${options:-no option}: $got"; else echo "FAIL: scale = 2 in the settings, ${options:-no option}: $got, not $expected"; fail=1; fi
done <<'CASES'
1280x960
960x720 --scale 0
640x480 --scale 1
CASES
rm -f "$XDG_CONFIG_HOME/marevol/settings.ini"

# The title in a 960-pixel window: openbox cuts the middle of a title that
# does not fit and draws it up to the buttons; a whole one leaves room.
"$MAREVOL" --mute >game.out 2>&1 &
game=$!
window=$(game_window)
wait_picture "$window"
geometry=$(xwininfo -id "$window")
x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$geometry")
y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$geometry")
w=$(sed -n 's/^ *Width: *//p' <<<"$geometry")
xwd -root -silent -out screen.xwd
echo "title: $(xdotool getwindowname "$window")"
stop_game || fail=1
free=$(python3 "$data/title_bar.py" screen.xwd "$x" "$y" "$w") || free=-1
if [ "$free" -ge 30 ]; then echo "ok: the title fits its bar ($free pixels to spare at width $w)"; else echo "FAIL: the title is cut (only $free pixels free at width $w)"; fail=1; fi

# _NET_WM_ICON: width, height, then one ARGB number per pixel.
"$MAREVOL" --mute >game.out 2>&1 &
game=$!
window=$(timeout 20 xdotool search --sync --name "^MAREVOL II" | head -n 1)
icon=$(xprop -id "$window" -notype 32c _NET_WM_ICON | sed 's/^[^=]*= *//' | tr -d ' ' | tr ',' '\n')
stop_game || fail=1
water=$((0xff5555ff)) hull=$((0xffaa0000)) sail=$((0xffffffff))
count() { grep -cx "$1" <<<"$icon" || true; }
header=$(head -n 2 <<<"$icon" | tr '\n' ' ')
pixels=$(tail -n +3 <<<"$icon")
others=$(grep -cvx -e "$water" -e "$hull" -e "$sail" <<<"$pixels" || true)
if [ "$header" = "64 64 " ] && [ "$(wc -l <<<"$pixels")" -eq 4096 ] && [ "$(count "$hull")" -gt 16 ] &&
   [ "$(count "$sail")" -gt 0 ] && [ "$others" -eq 0 ]; then
  echo "ok: icon: 64 x 64, $(count "$water") water, $(count "$hull") hull, $(count "$sail") sail"
else
  echo "FAIL: icon: header '$header', $(wc -l <<<"$pixels") pixels, $(count "$hull") hull, $(count "$sail") sail, $others of other colours"
  fail=1
fi
exit $fail
