// A journal of about 500,000 lines on its mapping page, for any driver of
// conversion_steps.mjs: how long the page is blocked while the sheet's rows
// arrive, while it scrolls, and while "确定" has the back end check, derive
// and clean (the page sends only the mapping).
// The sample set comes from
//   samples/make_samples.py --large 500000 --out DIR --only two-columns
// (too slow to make for every run), named by TABRIVO_LARGE_SAMPLES.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { applyJobMapping, clickOn, openMapping, scrollGrid, waitForRoute, waitUntil } from './conversion_steps.mjs';

export const largeSamples = process.env.TABRIVO_LARGE_SAMPLES;

export function largeJob() {
  const job = JSON.parse(readFileSync(join(largeSamples, 'jobs', 'two-columns.json'), 'utf8'));
  return { job, folder: join(largeSamples, 'jobs', job.folder), journal: job.files.find((file) => file.sheetType === '序时账') };
}

// From now on, every stretch over 50 ms in which the page ran no timer: a
// 10 ms timer chain notes its late turns. Works alike in every engine.
const watchBlocks = (driver) =>
  driver.evaluate(() => {
    clearTimeout(window.__blockTimer);
    window.__blocks = [];
    let last = performance.now();
    const tick = () => {
      const now = performance.now();
      if (now - last > 60) window.__blocks.push(Math.round(now - last - 10));
      last = now;
      window.__blockTimer = setTimeout(tick, 10);
    };
    window.__blockTimer = setTimeout(tick, 10);
  });
const blocks = (driver) => driver.evaluate(() => window.__blocks);
const describeBlocks = (list) =>
  `${list.length} blocks over 50 ms, longest ${Math.max(0, ...list)} ms, total ${list.reduce((a, b) => a + b, 0)} ms`;

/** Maps the journal on its page and sends it; returns what was measured. */
export async function measureLargeJournal(driver, journal) {
  const name = journal.path.replace(/\.xlsx$/, '');
  await watchBlocks(driver);
  const opened = Date.now();
  await openMapping(driver, name, '序时账', 600000);
  const loadSeconds = (Date.now() - opened) / 1000;
  const arrival = await blocks(driver);

  // Scrolling down the body in steps to the end: each step is one frame of work.
  await watchBlocks(driver);
  for (let step = 1; step <= 20; step++) {
    await scrollGrid(driver, { top: step === 20 ? 1e9 : step * 20000 });
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  await driver.screenshot('mapping-large-end');
  const scrolling = await blocks(driver);

  await applyJobMapping(driver, journal.mapping, '序时账');
  await driver.screenshot('mapping-large-mapped');
  await watchBlocks(driver);
  const confirmed = Date.now();
  await clickOn(driver, { css: '.mapping-page .confirm' }, 300000);
  await waitForRoute(driver, 'option', 600000);
  const sendSeconds = (Date.now() - confirmed) / 1000;
  const sending = await blocks(driver);
  await waitUntil(driver, () => document.querySelector('.generate')?.disabled === false, undefined, {
    timeout: 600000,
    what: 'the cleaning to end',
  });
  const cleanedSeconds = (Date.now() - confirmed) / 1000;
  // The last marker is the cleaning's request id ("0": none was sent).
  const markers = new URLSearchParams((await driver.evaluate(() => location.hash)).split('?')[1]).getAll('backOk');
  assert.notEqual(markers.at(-1), '0', `no cleaning sent: ${markers}`);
  return [
    `grid arrival: ${loadSeconds} s until the mask went; ${describeBlocks(arrival)}`,
    `scrolling: ${describeBlocks(scrolling)}`,
    `确定 → workflow page: ${sendSeconds} s; ${describeBlocks(sending)}; cleaning done after ${cleanedSeconds} s`,
  ].join('\n');
}
