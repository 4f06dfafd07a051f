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
// that took most time in each phase's longest task; BENCH_TRACE=1 the
// renderer's trace events inside the phase's longest task, by time spent in
// them (script, style, layout, compilation, garbage collection).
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

// With BENCH_PROFILE set, the page's CPU profile of a phase, printed at its
// end for the longest stretch of samples without idle time (the longest
// task, give or take a few ms): the functions with the most time on the
// stack (inclusive), then the ones with the most time themselves.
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
      const name = (id) => {
        const frame = nodes.get(id).callFrame;
        return `${frame.functionName || '(anonymous)'} ${frame.url.split('/').pop()}:${frame.lineNumber}`;
      };
      const idle = (id) => nodes.get(id).callFrame.functionName === '(idle)';
      // The sample times (µs), then the longest run of busy samples.
      const times = [];
      let at = profile.startTime;
      for (const delta of profile.timeDeltas) times.push((at += delta));
      let best = [0, -1];
      for (let first = 0, index = 0; index <= profile.samples.length; index++) {
        if (index < profile.samples.length && !idle(profile.samples[index])) continue;
        if (index > first && times[index - 1] - times[first] > times[best[1]] - times[best[0]] || best[1] < 0) best = [first, index - 1];
        first = index + 1;
      }
      const inclusive = new Map();
      const self = new Map();
      for (let index = best[0]; index <= best[1] && index >= 0; index++) {
        const ms = (times[index + 1] ?? times[index]) / 1000 - times[index] / 1000;
        const id = profile.samples[index];
        self.set(name(id), (self.get(name(id)) ?? 0) + ms);
        const seen = new Set();
        for (let node = id; node !== undefined; node = parent.get(node)) {
          const key = name(node);
          if (seen.has(key)) continue;
          seen.add(key);
          inclusive.set(key, (inclusive.get(key) ?? 0) + ms);
        }
      }
      const span = best[1] < 0 ? 0 : (times[best[1]] - times[best[0]]) / 1000;
      console.log(phase, `profile of the longest busy stretch (${Math.round(span)} ms), inclusive:`);
      for (const [key, ms] of [...inclusive].sort((a, b) => b[1] - a[1]).slice(0, 30)) console.log(`  ${Math.round(ms)} ms ${key}`);
      console.log(phase, 'self:');
      for (const [key, ms] of [...self].sort((a, b) => b[1] - a[1]).slice(0, 15)) console.log(`  ${Math.round(ms)} ms ${key}`);
    },
  };
}

// With BENCH_TRACE set, a Chromium trace of a phase; at its end the main
// thread's longest task is taken apart: the time of each kind of event
// directly inside it and below its script calls, longest first.
async function startTrace(page) {
  if (!process.env.BENCH_TRACE) return { stop: async () => undefined };
  const cdp = await page.context().newCDPSession(page);
  const events = [];
  cdp.on('Tracing.dataCollected', ({ value }) => events.push(...value));
  const done = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
  await cdp.send('Tracing.start', {
    categories: 'devtools.timeline,disabled-by-default-devtools.timeline,v8,v8.execute,blink.user_timing',
    transferMode: 'ReportEvents',
  });
  return {
    async stop(phase) {
      await cdp.send('Tracing.end');
      await done;
      await cdp.detach();
      const complete = events.filter((event) => event.ph === 'X' && event.dur !== undefined);
      const tasks = complete.filter((event) => event.name === 'RunTask' && event.cat.includes('disabled-by-default-devtools.timeline'));
      const longest = tasks.reduce((a, b) => (b.dur > (a?.dur ?? -1) ? b : a), null);
      if (longest === null) return;
      const inside = complete.filter(
        (event) => event !== longest && event.tid === longest.tid && event.pid === longest.pid &&
          event.ts >= longest.ts && event.ts + event.dur <= longest.ts + longest.dur,
      );
      // Self time by event name: each event's time less its children's.
      inside.sort((a, b) => a.ts - b.ts || b.dur - a.dur);
      const self = new Map();
      const stack = [];
      for (const event of inside) {
        while (stack.length > 0 && stack.at(-1).ts + stack.at(-1).dur <= event.ts) stack.pop();
        const parent = stack.at(-1);
        if (parent) self.set(parent.name, (self.get(parent.name) ?? 0) - event.dur);
        self.set(event.name, (self.get(event.name) ?? 0) + event.dur);
        stack.push(event);
      }
      // tdur is the thread's CPU time: the task's own work, whatever else ran on the machine.
      console.log(phase, `longest task ${Math.round(longest.dur / 1000)} ms (${Math.round((longest.tdur ?? 0) / 1000)} ms on the CPU), self time inside it:`);
      for (const [name, us] of [...self].sort((a, b) => b[1] - a[1]).slice(0, 12)) console.log(`  ${Math.round(us / 1000)} ms ${name}`);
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
    if (process.env.BENCH_CONSOLE) page.on('console', (m) => { if (m.text().startsWith('T ')) console.log(m.text()); });
    const driver = pageDriver(page);
    await openWorkflow(driver, session.server.address, job.balanceStyle, folder);
    await chooseType(driver, journalName, '序时账');
    const memory = await watchMemory(page, session.browser.profile);

    await armPhase(page, '.set-mapping');
    const openProfile = await startProfile(page);
    const openTrace = await startTrace(page);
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
    await openTrace.stop('opening');

    const scrolls = [];
    for (const fraction of [0.37, 0.91, 0.05, 0.62, 1]) scrolls.push(await scrollAndWait(page, fraction));
    await scrollAndWait(page, 0);
    await applyJobMapping(driver, journal.mapping, '序时账');

    await armPhase(page, '.mapping-page .confirm');
    const confirmProfile = await startProfile(page);
    const confirmTrace = await startTrace(page);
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
    await confirmTrace.stop('after 确定');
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
