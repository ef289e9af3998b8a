// The page's URL parameters (a public interface: people embedding the game
// and the tests depend on these names):
//   course=URL   the course file, played as marevol.dat
//   replay=URL   a recorded session to play back
//   frames=N     the run ends after race frame N (1 or more, as --frames)
//   fps=N        frames per second: 0 (unpaced) or 0.1 to 1000, as --fps; default 18.2
//   mute=1       no sound
//   trace=1      the trace is kept in memory (window.marevol.trace())
//   any-course=1 replay a recording on another course file than its own
//   delay=TEXT   the game's command-line text (the busy-wait number)
// A value the desktop program would refuse is refused here too: the default
// is used and `problems` says what was refused and what is needed.

export const DEFAULT_FPS = 1193180 / 65536;

// The desktop's --frames: digits only, at most 18 of them, not 0.
function framesProblem(text) {
  if (!/^[0-9]{1,18}$/.test(text)) return 'a whole number from 1 is needed (the frames to play)';
  if (/^0+$/.test(text)) return 'a whole number from 1 is needed (0 frames would play nothing)';
  // Beyond 2^53 the page's numbers are not exact; no run is that long.
  if (Number(text) > Number.MAX_SAFE_INTEGER) return `at most ${Number.MAX_SAFE_INTEGER} frames can be asked for`;
  return '';
}

// The desktop's --fps: a plain decimal (no sign, exponent or blanks; at most
// four digits before the point and nine after), 0 or from 0.1 to 1000.
function fpsProblem(text) {
  const need = '0 (unpaced) or a number from 0.1 to 1000 is needed';
  if (!/^[0-9]{1,4}(\.[0-9]{1,9})?$/.test(text)) return need;
  const v = Number(text);
  if ((v !== 0 && v < 0.1) || v > 1000) return need;
  return '';
}

// Shown in a message: the value as text, cut short and without line breaks.
export function shown(text) {
  const flat = String(text).replace(/[\u0000-\u001f\u007f]/g, ' ');
  return flat.length > 80 ? `${flat.slice(0, 77)}...` : flat;
}

// Reads the parameters from a query string.
export function readParams(search) {
  const q = new URLSearchParams(search);
  const problems = [];
  const params = {
    course: q.get('course') || '',
    replay: q.get('replay') || '',
    frames: -1,
    fps: DEFAULT_FPS,
    mute: q.get('mute') === '1',
    trace: q.get('trace') === '1',
    // any-course=1: replay a recording on another course file than its own
    // (the desktop's --any-course).
    anyCourse: q.get('any-course') === '1',
    delay: q.get('delay') ?? '',
    problems,
  };
  if (q.has('frames')) {
    const text = q.get('frames');
    const problem = framesProblem(text);
    if (problem) problems.push(`frames=${shown(text)}: ${problem}`);
    else params.frames = Number(text);
  }
  if (q.has('fps')) {
    const text = q.get('fps');
    const problem = fpsProblem(text);
    if (problem) problems.push(`fps=${shown(text)}: ${problem}`);
    else params.fps = Number(text);
  }
  return params;
}
