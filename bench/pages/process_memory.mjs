// Resident memory of processes from /proc, for the page benchmarks: one
// process, the peak the kernel kept for it, and the processes below another.
import { readFileSync, readdirSync } from 'node:fs';

/** Every process now: pid → { parent, line } (its command line, NULs as they are). */
export function processTable() {
  const table = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1];
      table.set(entry, { parent, line: readFileSync(`/proc/${entry}/cmdline`, 'utf8') });
    } catch {
      // Ended meanwhile.
    }
  }
  return table;
}

/** Whether `pid` is `ancestor` or runs below a process for which `isAncestor(pid, line)` holds. */
export function runsBelow(table, pid, isAncestor) {
  for (let at = pid; at !== undefined && at !== '0'; at = table.get(at)?.parent) {
    const entry = table.get(at);
    if (entry !== undefined && isAncestor(at, entry.line)) return true;
  }
  return false;
}

function statusKiB(pid, field) {
  try {
    const match = new RegExp(`${field}:\\s+(\\d+) kB`).exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
    return match ? Number(match[1]) : 0;
  } catch {
    return 0;
  }
}

export const residentMiB = (pid) => statusKiB(pid, 'VmRSS') / 1024;

// The highest resident memory the process has had (the kernel keeps it).
export const peakResidentMiB = (pid) => statusKiB(pid, 'VmHWM') / 1024;
