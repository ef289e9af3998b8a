#!/usr/bin/env bash
# The sound as a player hears it. Through SDL's disk audio driver (which
# writes the samples to a file at the pace of a sound card) two melodies in a
# row keep their rhythm to the sample: every note 449.7 ms, every silence
# 63.5 ms, no gap inside a note. Without a sound device the game says so in
# one line and plays on silently.
set -euo pipefail

# shellcheck source=data/window_test.sh
. "$MAREVOL_SOURCE_DIR/tests/programs/data/window_test.sh" Xvfb xdotool xwd python3
fail=0
ok() { echo "ok: $1"; }
bad() { echo "FAIL: $1"; fail=1; }

# Two courses that are won at once: two melodies, the second after a bell.
printf -- '-1\r\n-1\r\n' >marevol.dat
play_melodies() {  # play_melodies [ENV...]: the game until its victory
  env "$@" "$MAREVOL" --scale 1 --no-aspect --trace trace.jsonl >game.out 2>&1 &
  game=$!
  local window
  window=$(game_window)
  wait_picture "$window"  # the title's wait has begun
  xdotool key --window "$window" shift
  wait_until in_trace '"event":"victory"' || bad "no victory"
  sleep 0.5
  python3 "$data/close_window.py" "$window"
  wait "$game" || bad "exit status $?"
  game=""
}

play_melodies SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$tmp/sound.raw"
python3 "$data/melody_rhythm.py" sound.raw 48000 >rhythm.txt
tr '\n' ' ' <rhythm.txt; echo
# Each melody: 7 notes, each followed by a silence; the bell (120 ms) rings
# with the first note of a melody, within it, and after its last silence.
awk -v ok=0 '
  function near(v, want) { return v >= want - 1 && v <= want + 1 }
  $1 == "note" && near($2, 449.70) { notes++; next }
  $1 == "note" && near($2, 119.98) { bells++; next }
  $1 == "silence" && near($2, 63.52) { silences++; next }
  $1 == "silence" && $2 > 300 { pauses++; next }
  { print "unexpected: " $0; bad = 1 }
  END {
    printf "%d notes of 449.7 ms, %d silences of 63.5 ms, %d bells\n", notes, silences, bells
    exit !(bad == 0 && notes == 14 && silences == 14 && bells == 2)
  }' rhythm.txt && ok "the melodies keep their rhythm to the sample" || bad "rhythm"

# No sound device: one line, and none of the sound system's own messages.
play_melodies SDL_AUDIODRIVER=alsa AUDIODEV=marevol-no-such-device
cat game.out
grep -q '"event":"victory"' trace.jsonl && ok "the melodies were played silently to the end" || bad "no victory"
if [ "$(grep -c . game.out)" = 1 ] && grep -q '^marevol: no sound device (.*); playing silently$' game.out; then
  ok "one line says there is no sound"
else
  bad "standard error without a sound device"
fi
exit $fail
