// A journal of about 500,000 lines on its mapping page: how long the window
// is blocked while the grid arrives, while it scrolls, and while "确定"
// sends it back with the cleaning command. Runs only when
// TABRIVO_LARGE_SAMPLES names the output folder of
//   samples/make_samples.py --large 500000 --out DIR --only two-columns
// (too slow to make for every run). Prints what it measured; asserts only
// that the page works.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { openBrowser, outputDir, startServer } from './support.mjs';

const large = process.env.TABRIVO_LARGE_SAMPLES;

// Long tasks (main thread busy for over 50 ms) from now on, in the page.
const watchLongTasks = (page) =>
  page.evaluate(() => {
    window.__longTasks = [];
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) window.__longTasks.push(Math.round(entry.duration));
    }).observe({ type: 'longtask' });
  });
const longTasks = (page) => page.evaluate(() => window.__longTasks);

test('a 500,000-line journal on its mapping page', { skip: large === undefined && 'TABRIVO_LARGE_SAMPLES not set' }, async () => {
  const work = mkdtempSync(join(tmpdir(), 'tabrivo-large-'));
  const server = await startServer(process.env.TABRIVO_BINARY, ['serve', '--no-browser'], { TMPDIR: work });
  const browser = await openBrowser();
  try {
    const job = JSON.parse(readFileSync(join(large, 'jobs', 'two-columns.json'), 'utf8'));
    const journal = job.files.find((file) => file.sheetType === '序时账');
    const folder = join(large, 'jobs', job.folder);
    const page = await browser.context.newPage();
    await page.setViewportSize({ width: 800, height: 650 });
    const query = new URLSearchParams({ selectType: job.balanceStyle, folderPath: folder, inits: '1', backOk: '0' });
    await page.goto(`${server.address}#/option?${query}`);
    const row = page.locator('.file-table tr.el-table__row').filter({ hasText: journal.path.replace(/\.xlsx$/, '') });
    await row.locator('.type-select').click();
    await page.locator('.el-select-dropdown__item:visible').filter({ hasText: /^序时账$/ }).click();
    await row.locator('.set-mapping').click();
    await page.waitForURL(/#\/voucher\?/);
    await watchLongTasks(page);
    const opened = Date.now();
    await page.locator('.mapping-grid .el-loading-mask').waitFor({ state: 'detached', timeout: 300000 });
    const loadSeconds = (Date.now() - opened) / 1000;
    const arrival = await longTasks(page);

    // Scrolling to the end and back: each step is one frame of work.
    await watchLongTasks(page);
    const body = page.locator('.mapping-grid .el-table-v2__body');
    await body.hover();
    for (let i = 0; i < 20; i++) await page.mouse.wheel(0, 20000);
    await page.evaluate(() => {
      const scroller = document.querySelector('.mapping-grid .el-table-v2__body');
      scroller.scrollTop = scroller.scrollHeight;
    });
    await page.waitForTimeout(300);
    await page.screenshot({ path: join(outputDir, 'mapping-large-end.png') });
    const scrolling = await longTasks(page);

    // The job's mapping: the recognition proposes it except for these columns.
    const selects = page.locator('.mapping-grid .el-table-v2__header-cell .field-select');
    for (const [position, { title }] of journal.mapping.columns_name.entries()) {
      const shown = (await selects.nth(position).locator('.el-select__placeholder').textContent()).trim();
      if (shown === title) continue;
      await selects.nth(position).click();
      await page.locator('.el-select-dropdown__item:visible').filter({ hasText: new RegExp(`^${title}`) }).click();
    }
    for (const field of ['year', 'before_num', 'after_num']) {
      const input = page.locator(`.form-${field} input`);
      await input.fill(String(journal.mapping[field]));
      await input.press('Tab');
    }

    await page.screenshot({ path: join(outputDir, 'mapping-large-mapped.png') });
    await watchLongTasks(page);
    const confirmed = Date.now();
    await page.locator('.mapping-page .confirm').click({ timeout: 300000 });
    console.log(`click handled after ${(Date.now() - confirmed) / 1000} s`);
    await page.waitForURL(/#\/option\?/, { timeout: 300000 });
    const sendSeconds = (Date.now() - confirmed) / 1000;
    const sending = await longTasks(page);
    await page.waitForFunction(() => document.querySelector('.generate')?.disabled === false, null, { timeout: 600000 });
    const cleanedSeconds = (Date.now() - confirmed) / 1000;

    const describe = (tasks) => `${tasks.length} long tasks, longest ${Math.max(0, ...tasks)} ms, total ${tasks.reduce((a, b) => a + b, 0)} ms`;
    console.log(`grid arrival: ${loadSeconds} s until the mask went; ${describe(arrival)}`);
    console.log(`scrolling: ${describe(scrolling)}`);
    console.log(`确定 → workflow page: ${sendSeconds} s; ${describe(sending)}; cleaning done after ${cleanedSeconds} s`);
    assert.match(page.url(), /backOk=0&backOk=1/);
  } finally {
    await browser.close();
    server.child.kill();
    rmSync(work, { recursive: true, force: true });
  }
});
