// A journal of about 500,000 lines on its mapping page in Chromium (see
// large_journal.mjs). Runs only when TABRIVO_LARGE_SAMPLES is set. Prints
// what it measured; asserts only that the page works.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { openWorkflow } from './conversion_steps.mjs';
import { largeJob, largeSamples, measureLargeJournal } from './large_journal.mjs';
import { openBrowser, pageDriver, startServer } from './support.mjs';

const skip = largeSamples === undefined && 'TABRIVO_LARGE_SAMPLES not set';
let work;
let server;
let browser;

before(async () => {
  if (skip) return;
  work = mkdtempSync(join(tmpdir(), 'tabrivo-large-'));
  server = await startServer(process.env.TABRIVO_BINARY, ['serve', '--no-browser'], { TMPDIR: work });
  browser = await openBrowser();
});

after(async () => {
  await browser?.close();
  server?.child.kill();
  if (work) rmSync(work, { recursive: true, force: true });
});

test('a 500,000-line journal on its mapping page in Chromium', { skip }, async () => {
  const { job, folder, journal } = largeJob();
  const page = await browser.context.newPage();
  await page.setViewportSize({ width: 800, height: 650 });
  const driver = pageDriver(page);
  await openWorkflow(driver, server.address, job.balanceStyle, folder);
  console.log(await measureLargeJournal(driver, journal));
});
