// A journal of about 500,000 lines on its mapping page in the desktop window
// (see ../large_journal.mjs). Runs only when TABRIVO_LARGE_SAMPLES is set,
// under an X display. Prints what it measured; asserts only that the page works.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';
import { startConversion } from '../conversion_steps.mjs';
import { largeJob, largeSamples, measureLargeJournal } from '../large_journal.mjs';
import { isolatedEnvironment } from '../support.mjs';
import { openWindow, windowDriver } from './window_support.mjs';

const skip = largeSamples === undefined && 'TABRIVO_LARGE_SAMPLES not set';
let work;
let window;

after(async () => {
  await window?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

test('a 500,000-line journal on its mapping page in the window', { skip }, async () => {
  work = mkdtempSync(join(tmpdir(), 'tabrivo-large-'));
  const { job, folder, journal } = largeJob();
  window = await openWindow(process.env.TABRIVO_BINARY, isolatedEnvironment(work, work));
  const driver = windowDriver(window.session);
  await startConversion(driver, job.balanceStyle, folder);
  console.log(await measureLargeJournal(driver, journal));
});
