// A large journal converted from the pages in the desktop window (WebKitGTK):
// the sample folder's other files mapped on their pages, the journal on its
// mapping page as tests/browser/large_journal.mjs measures it (grid arrival,
// scrolling, 确定 until the cleaning ends), then "生成前端数据". Prints those
// figures and the peak memory of the whole program: the tabrivo process and
// the web processes below it, their resident memory summed at each sample
// (every 200 ms), beside the tabrivo process's own kernel-kept peak.
//
//   xvfb-run -a node bench/pages/large_window_bench.mjs TABRIVO SAMPLES
//
// SAMPLES comes from samples/make_samples.py --large N --out SAMPLES
// --only two-columns (2,000,000 lines come as a CSV journal). Needs
// WebKitWebDriver and xdotool, as the window tests do; one run, minutes long.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { performance } from 'node:perf_hooks';
import { generate, mapFile, startConversion } from '../../tests/browser/conversion_steps.mjs';
import { isolatedEnvironment } from '../../tests/browser/support.mjs';
import { answerSaveDialog, openWindow, windowDriver } from '../../tests/browser/window/window_support.mjs';
import { peakResidentMiB, processTable, residentMiB, runsBelow } from './process_memory.mjs';

const [binaryArgument, samples] = process.argv.slice(2);
if (samples === undefined) {
  console.error('usage: xvfb-run -a node large_window_bench.mjs TABRIVO SAMPLES');
  process.exit(2);
}
// The window's program is started by this path: its processes are found by it.
const binary = resolve(binaryArgument);
// Read by large_journal.mjs when it is loaded.
process.env.TABRIVO_LARGE_SAMPLES = samples;
const { largeJob, measureLargeJournal } = await import('../../tests/browser/large_journal.mjs');

const isProgram = (pid, line) => line.split('\0')[0] === binary;

/** Samples the program's processes until stopped: the peak of their summed resident memory. */
function watchProgram() {
  const peak = { programMiB: 0, tabrivoPid: null };
  const timer = setInterval(() => {
    const table = processTable();
    let sum = 0;
    for (const [pid, { line }] of table) {
      if (!runsBelow(table, pid, isProgram)) continue;
      if (isProgram(pid, line)) peak.tabrivoPid = pid;
      sum += residentMiB(pid);
    }
    peak.programMiB = Math.max(peak.programMiB, sum);
  }, 200);
  return { peak, stop: () => clearInterval(timer) };
}

const work = mkdtempSync(join(tmpdir(), 'tabrivo-window-bench-'));
const window = await openWindow(binary, isolatedEnvironment(work, work));
const memory = watchProgram();
try {
  const driver = windowDriver(window.session);
  const { job, folder, journal } = largeJob();
  const started = performance.now();
  await startConversion(driver, job.balanceStyle, folder);
  for (const file of job.files) {
    if (file === journal) console.log(await measureLargeJournal(driver, journal));
    else await mapFile(driver, file, 'window-bench');
  }
  const generating = performance.now();
  const title = await generate(driver, join(work, '导入模板.xlsx'), answerSaveDialog);
  const generatedSeconds = (performance.now() - generating) / 1000;
  const tabrivoPeak = memory.peak.tabrivoPid === null ? 0 : peakResidentMiB(memory.peak.tabrivoPid);
  memory.stop();
  console.log(`生成前端数据: ${generatedSeconds.toFixed(1)} s, "${title}"`);
  console.log(`whole conversion from the pages: ${((performance.now() - started) / 1000).toFixed(1)} s`);
  console.log(`peak memory of the program (tabrivo + web processes, summed): ${Math.round(memory.peak.programMiB)} MiB`);
  console.log(`peak memory of the tabrivo process (VmHWM): ${Math.round(tabrivoPeak)} MiB`);
} finally {
  memory.stop();
  await window.close();
  rmSync(work, { recursive: true, force: true });
}
