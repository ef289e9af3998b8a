// The page's URL parameters (a public interface: people embedding the game
// and the tests depend on these names):
//   course=URL   the course file, played as marevol.dat
//   replay=URL   a recorded session to play back
//   frames=N     the run ends after race frame N
//   fps=N        frames per second (0: unpaced); default 18.2
//   mute=1       no sound
//   trace=1      the trace is kept in memory (window.marevol.trace())
//   delay=TEXT   the game's command-line text (the busy-wait number)

export const DEFAULT_FPS = 1193180 / 65536;

// Reads the parameters from a query string; `problems` lists the values that
// were not understood (their defaults are used).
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
    delay: q.get('delay') ?? '',
    problems,
  };
  if (q.has('frames')) {
    const text = q.get('frames');
    if (/^[0-9]{1,15}$/.test(text)) params.frames = Number(text);
    else problems.push(`frames=${text} (a whole number is needed)`);
  }
  if (q.has('fps')) {
    const text = q.get('fps');
    const v = Number(text);
    if (text.trim() !== '' && Number.isFinite(v) && v >= 0 && v <= 1000) params.fps = v;
    else problems.push(`fps=${text} (a number from 0 to 1000 is needed)`);
  }
  return params;
}
