// What the figure scripts share: the CPU time of a process tree and a median.
import fs from 'node:fs';

// Every process's parent, CPU ticks and kind (Chromium's --type=, or
// "browser" for a process without one).
function processes() {
  const stats = new Map();
  for (const pid of fs.readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const s = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const f = s.slice(s.lastIndexOf(')') + 2).split(' ');
      const type = /--type=([\w-]+)/.exec(fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').replaceAll('\0', ' '));
      stats.set(Number(pid), { ppid: Number(f[1]), ticks: Number(f[11]) + Number(f[12]), kind: type ? type[1] : 'browser' });
    } catch { /* gone */ }
  }
  return stats;
}

// CPU seconds of a process and all its descendants: { all, KIND: seconds, ... }.
export function treeCpuByKind(root) {
  const stats = processes();
  const inTree = (pid) => {
    for (let p = pid; p > 1; p = stats.get(p)?.ppid ?? 0) if (p === root) return true;
    return false;
  };
  const out = { all: 0 };
  for (const [pid, s] of stats) {
    if (!inTree(pid)) continue;
    out.all += s.ticks / 100;
    out[s.kind] = (out[s.kind] ?? 0) + s.ticks / 100;
  }
  return out;
}

// CPU seconds of a process and all its descendants.
export const treeCpuSeconds = (root) => treeCpuByKind(root).all;

export const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
