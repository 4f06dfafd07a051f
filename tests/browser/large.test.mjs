// A journal of about 500,000 lines on its mapping page in Chromium (see
// large_journal.mjs). Runs only when TABRIVO_LARGE_SAMPLES is set. Prints
// what it measured; asserts only that the page works.
import { after, before, test } from 'node:test';
import { openWorkflow } from './conversion_steps.mjs';
import { largeJob, largeSamples, measureLargeJournal } from './large_journal.mjs';
import { newPage, openSession, pageDriver } from './support.mjs';

const skip = largeSamples === undefined && 'TABRIVO_LARGE_SAMPLES not set';
let session;

before(async () => {
  if (!skip) session = await openSession('tabrivo-large-');
});

after(() => session?.close());

test('a 500,000-line journal on its mapping page in Chromium', { skip }, async () => {
  const { job, folder, journal } = largeJob();
  const driver = pageDriver(await newPage(session.browser));
  await openWorkflow(driver, session.server.address, job.balanceStyle, folder);
  console.log(await measureLargeJournal(driver, journal));
});
