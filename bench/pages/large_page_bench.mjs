// A large journal on its mapping page in headless Chromium through
// `tabrivo serve`, beside one headless read of the same sheet: how soon the
// first rows show after the click on "设置对应关系", how long a scroll to
// anywhere takes to show its rows, how long "确定" takes to bring back the
// workflow page with the cleaning finished, the longest main-thread block
// (long tasks) during each, the page's JavaScript heap peak and the peak
// resident memory of its renderer process. Each run uses a fresh server and
// browser; the medians of the runs are printed beside the goals.
//
//   node bench/pages/large_page_bench.mjs TABRIVO BENCH_READ_SHEET SAMPLES [RUNS] [SHEET]
//
// SAMPLES comes from samples/make_samples.py --large 500000 --out SAMPLES
// --only two-columns; BENCH_READ_SHEET is build/<preset>/bench/intake/bench_read_sheet;
// SHEET is the journal's sheet (the generator names it 序时账; a journal
// too long for one sheet comes as CSV, whose sheet is the file's stem:
// --large 2000000 --only two-columns, RUNS 1, SHEET 序时账 of the stem).
// The peak resident memory of the tabrivo process (VmHWM) is reported too.
// BENCH_FRAMES=1 prints each phase's longest animation frame and its
// scripts; BENCH_PROFILE=1 prints the functions of the page's CPU profile
// that took most time in each phase (with two callers).
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import {
  applyJobMapping,
  chooseType,
  clickOn,
  openWorkflow,
  waitUntil,
} from '../../tests/browser/conversion_steps.mjs';
import { newPage, openSession, pageDriver } from '../../tests/browser/support.mjs';
import { peakResidentMiB, processTable, residentMiB, runsBelow } from './process_memory.mjs';

const [binary, readSheet, samples, runsText = '3', sheetName = '序时账'] = process.argv.slice(2);
if (samples === undefined) {
  console.error('usage: large_page_bench.mjs TABRIVO BENCH_READ_SHEET SAMPLES [RUNS]');
  process.exit(2);
}
process.env.TABRIVO_BINARY = binary;
const runs = Number(runsText);

const job = JSON.parse(readFileSync(join(samples, 'jobs', 'two-columns.json'), 'utf8'));
const folder = join(samples, 'jobs', job.folder);
const journal = job.files.find((file) => file.sheetType === '序时账');
const journalName = journal.path.replace(/\.(xlsx|csv)$/, '');

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const round = (value, digits = 0) => Number(value.toFixed(digits));

/** Seconds of one headless read of the journal's sheet (the reader alone). */
function headlessRead() {
  const started = performance.now();
  execFileSync(readSheet, [join(folder, journal.path), sheetName], { stdio: 'ignore' });
  return (performance.now() - started) / 1000;
}

// The processes below the browser of `profile`: its renderers' peak resident memory.
function rendererPids(profile) {
  const table = processTable();
  const isBrowser = (pid, line) => line.includes(profile) && !line.includes('--type=');
  return [...table]
    .filter(([pid, { line }]) => line.includes('--type=renderer') && runsBelow(table, pid, isBrowser))
    .map(([pid]) => pid);
}

/** Samples the page's heap (CDP) and its renderers' memory until stopped. */
async function watchMemory(page, profile) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const peak = { heapMiB: 0, rendererMiB: 0 };
  let pids = rendererPids(profile);
  let ticks = 0;
  let running = true;
  const loop = (async () => {
    while (running) {
      try {
        const { metrics } = await cdp.send('Performance.getMetrics');
        const heap = metrics.find((metric) => metric.name === 'JSHeapUsedSize')?.value ?? 0;
        peak.heapMiB = Math.max(peak.heapMiB, heap / 2 ** 20);
      } catch {
        // The page is between documents.
      }
      if (++ticks % 10 === 0) pids = rendererPids(profile);
      for (const pid of pids) peak.rendererMiB = Math.max(peak.rendererMiB, residentMiB(pid));
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  })();
  return {
    peak,
    async stop() {
      running = false;
      await loop;
      await cdp.detach();
    },
  };
}

// In the page: long tasks and the moment of a click on `css`, kept in window.__bench.
const armPhase = (page, css) =>
  page.evaluate((selector) => {
    window.__bench?.observer.disconnect();
    window.__bench?.frames.disconnect();
    const bench = { longTasks: [], longestFrame: null, clickedAt: null, observer: new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) bench.longTasks.push(entry.duration);
    }), frames: new PerformanceObserver((list) => {
      // Long animation frames name the scripts that ran in them: what blocked.
      for (const entry of list.getEntries()) {
        if (bench.longestFrame !== null && bench.longestFrame.duration >= entry.duration) continue;
        bench.longestFrame = {
          duration: Math.round(entry.duration),
          // Style and layout at the frame's end, and forced by its scripts.
          styleAndLayout: Math.round(entry.startTime + entry.duration - entry.styleAndLayoutStart),
          scripts: entry.scripts.map((script) =>
            `${Math.round(script.duration)} ms (${Math.round(script.forcedStyleAndLayoutDuration)} ms forced layout) ${script.invoker} ${script.sourceFunctionName} ${script.sourceURL.split('/').pop()}:${script.sourceCharPosition}`),
        };
      }
    }) };
    bench.observer.observe({ type: 'longtask' });
    bench.frames.observe({ type: 'long-animation-frame' });
    document.addEventListener(
      'click',
      (event) => {
        if (bench.clickedAt === null && event.target.closest(selector)) bench.clickedAt = performance.now();
      },
      true,
    );
    window.__bench = bench;
  }, css);

const longestTask = (page) => page.evaluate(() => Math.round(Math.max(0, ...window.__bench.longTasks)));
// The longest frame of the phase and its scripts, printed when BENCH_FRAMES is set.
const reportLongestFrame = async (page, phase) => {
  if (!process.env.BENCH_FRAMES) return;
  console.log(phase, JSON.stringify(await page.evaluate(() => window.__bench.longestFrame)));
  // What the page fetched after the click: start and end ms from it.
  console.log(phase, 'requests', JSON.stringify(await page.evaluate(() =>
    performance.getEntriesByType('resource').filter((entry) => entry.startTime >= window.__bench.clickedAt).map((entry) =>
      `${entry.name.split('/').pop()} ${Math.round(entry.startTime - window.__bench.clickedAt)}–${Math.round(entry.responseEnd - window.__bench.clickedAt)} ${entry.transferSize}B`))));
};

// With BENCH_PROFILE set, the page's CPU profile of a phase: the functions
// that took most time themselves, with their callers, printed at its end.
async function startProfile(page) {
  if (!process.env.BENCH_PROFILE) return { stop: async () => undefined };
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
  await cdp.send('Profiler.start');
  return {
    async stop(phase) {
      const { profile } = await cdp.send('Profiler.stop');
      await cdp.detach();
      const nodes = new Map(profile.nodes.map((node) => [node.id, node]));
      const parent = new Map();
      for (const node of profile.nodes) for (const child of node.children ?? []) parent.set(child, node.id);
      const self = new Map();
      const step = (profile.endTime - profile.startTime) / 1000 / profile.samples.length;
      for (const id of profile.samples) {
        const name = (at) => {
          const frame = nodes.get(at)?.callFrame;
          return frame ? `${frame.functionName || '(anonymous)'} ${frame.url.split('/').pop()}:${frame.lineNumber}` : '';
        };
        const key = [id, parent.get(id), parent.get(parent.get(id))].map(name).join(' < ');
        self.set(key, (self.get(key) ?? 0) + step);
      }
      console.log(phase, 'profile:');
      for (const [key, ms] of [...self].sort((a, b) => b[1] - a[1]).slice(0, 15)) console.log(`  ${Math.round(ms)} ms ${key}`);
    },
  };
}

// In the page: ms from the click until the grid's body shows rows with text
// and no loading mask over them (the field selectors may still wait for the
// proposals; polled every frame).
const firstRowsAfterClick = (page) =>
  page.evaluate(async () => {
    for (;;) {
      const shown = document.querySelector('.mapping-grid > .el-loading-mask') === null &&
        [...document.querySelectorAll('.mapping-grid .el-table-v2__row .cell-text')].some((cell) => cell.textContent !== '');
      if (shown && window.__bench.clickedAt !== null) return performance.now() - window.__bench.clickedAt;
      await new Promise((resolve) => requestAnimationFrame(resolve));
    }
  });

// In the page: ms from setting the body's scroll position until every row
// in view shows its cells.
const scrollAndWait = (page, fraction) =>
  page.evaluate(async (at) => {
    const body = document.querySelector('.mapping-grid .el-table-v2__body');
    const scroller = [body, ...body.querySelectorAll('*')].find(
      (element) => getComputedStyle(element).overflow !== 'visible' && element.scrollHeight > element.clientHeight,
    );
    const started = performance.now();
    scroller.scrollTop = at * (scroller.scrollHeight - scroller.clientHeight);
    for (;;) {
      await new Promise((resolve) => requestAnimationFrame(resolve));
      const view = scroller.getBoundingClientRect();
      const rows = [...document.querySelectorAll('.mapping-grid .el-table-v2__row')].filter((row) => {
        const box = row.getBoundingClientRect();
        return box.bottom > view.top && box.top < view.bottom;
      });
      if (rows.length > 0 && rows.every((row) => [...row.querySelectorAll('.cell-text')].some((cell) => cell.textContent !== ''))) {
        return performance.now() - started;
      }
      if (performance.now() - started > 10000) return Number.NaN;
    }
  }, fraction);

async function oneRun() {
  const session = await openSession('tabrivo-page-bench-');
  try {
    const page = await newPage(session.browser);
    const driver = pageDriver(page);
    await openWorkflow(driver, session.server.address, job.balanceStyle, folder);
    await chooseType(driver, journalName, '序时账');
    const memory = await watchMemory(page, session.browser.profile);

    await armPhase(page, '.set-mapping');
    const openProfile = await startProfile(page);
    await clickOn(driver, { css: '.set-mapping', within: { css: '.file-table tr.el-table__row', text: journalName } });
    const firstRowsMs = await firstRowsAfterClick(page);
    // Until the read is complete: the rest of the rows come in while the page stays usable.
    await waitUntil(driver, () => document.querySelector('.mapping-grid')?.dataset.complete === 'true', undefined, {
      timeout: 600000,
      what: 'the whole sheet',
    });
    const openLongest = await longestTask(page);
    await reportLongestFrame(page, 'opening');
    await openProfile.stop('opening');

    const scrolls = [];
    for (const fraction of [0.37, 0.91, 0.05, 0.62, 1]) scrolls.push(await scrollAndWait(page, fraction));
    await scrollAndWait(page, 0);
    await applyJobMapping(driver, journal.mapping, '序时账');

    await armPhase(page, '.mapping-page .confirm');
    const confirmProfile = await startProfile(page);
    await clickOn(driver, { css: '.mapping-page .confirm' });
    const confirmMs = await page.evaluate(async () => {
      for (;;) {
        const back = location.hash.startsWith('#/option') && document.querySelector('.generate')?.disabled === false;
        if (back && window.__bench.clickedAt !== null) return performance.now() - window.__bench.clickedAt;
        // Refused (a message stays on the mapping page): no figure.
        if (performance.now() - (window.__bench.clickedAt ?? performance.now()) > 600000) return Number.NaN;
        await new Promise((resolve) => setTimeout(resolve, 20));
      }
    });
    const confirmLongest = await longestTask(page);
    await reportLongestFrame(page, 'after 确定');
    await confirmProfile.stop('after 确定');
    await memory.stop();
    const tabrivoMiB = peakResidentMiB(session.server.child.pid);
    return {
      firstRowsMs,
      openLongest,
      scrollMs: Math.max(...scrolls),
      confirmMs,
      confirmLongest,
      heapMiB: memory.peak.heapMiB,
      rendererMiB: memory.peak.rendererMiB,
      tabrivoMiB,
      readMs: headlessRead() * 1000,
    };
  } finally {
    await session.close();
  }
}

const results = [];
for (let run = 1; run <= runs; run++) {
  const result = await oneRun();
  results.push(result);
  console.log(`run ${run}: ${JSON.stringify(Object.fromEntries(Object.entries(result).map(([k, v]) => [k, round(v)])))}`);
}
const m = (key) => median(results.map((result) => result[key]));
const rows = [
  ['click on 设置对应关系 → first rows', `${round(m('firstRowsMs'))} ms`, '≤ 1000 ms'],
  ['longest main-thread block while opening', `${round(m('openLongest'))} ms`, '≤ 200 ms'],
  ['slowest of 5 scrolls → rows shown', `${round(m('scrollMs'))} ms`, '≤ 100 ms'],
  ['确定 → workflow page, cleaning finished', `${round(m('confirmMs'))} ms`, `≤ one headless read (${round(m('readMs'))} ms)`],
  ['确定 ÷ headless read', `${round(m('confirmMs') / m('readMs'), 2)}`, '≤ 1'],
  ['longest main-thread block after 确定', `${round(m('confirmLongest'))} ms`, '≤ 200 ms'],
  ['JavaScript heap peak', `${round(m('heapMiB'))} MiB`, '< 150 MB'],
  ['renderer process peak (RSS)', `${round(m('rendererMiB'))} MiB`, '< 400 MB'],
  ['tabrivo process peak (RSS)', `${round(m('tabrivoMiB'))} MiB`, '< 3 GB (2,000,000 lines)'],
];
console.log(`\n${journal.path}, medians of ${runs} runs:`);
for (const [what, figure, goal] of rows) console.log(`| ${what} | ${figure} | ${goal} |`);
