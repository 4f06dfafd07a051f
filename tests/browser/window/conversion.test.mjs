// A whole conversion in the desktop window, as a user makes it: through the
// start page and Home (style picked, folder typed), the four mapping pages
// of the direction-column sample, "生成前端数据" with the window's own save
// dialog, the finish box; the output is compared cell by cell with the batch
// conversion of the same job, and "确定" on the finish box ends the program.
// Needs an X display (the test runs under xvfb-run).
import assert from 'node:assert/strict';
import { cpSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { assertSameAsBatch, generate, mapFile, readJob, samples, startConversion, waitFor } from '../conversion_steps.mjs';
import { isolatedEnvironment } from '../support.mjs';
import { answerSaveDialog, openWindow, windowDriver, windowShown } from './window_support.mjs';

const binary = process.env.TABRIVO_BINARY;

let work;
let window;

before(() => {
  work = mkdtempSync(join(tmpdir(), 'tabrivo-window-'));
  cpSync(join(samples, 'exports', 'direction-column'), join(work, 'direction-column'), { recursive: true });
  // The window's temporary file and mapping templates live in the test's folder.
  mkdirSync(join(work, 'temp'));
});

after(async () => {
  await window?.close();
  rmSync(work, { recursive: true, force: true });
});

test('direction column: all four sheet types converted in the window', async () => {
  const job = readJob('direction-column');
  const folder = join(work, 'direction-column');
  window = await openWindow(binary, isolatedEnvironment(join(work, 'temp'), join(work, 'temp')));
  const driver = windowDriver(window.session);
  // What the window showed when a step failed.
  const failed = async (error) => {
    await driver.screenshot('window-failed').catch(() => {});
    throw error;
  };
  await convertInWindow(driver, job, folder).catch(failed);
});

async function convertInWindow(driver, job, folder) {
  await startConversion(driver, job.balanceStyle, folder);
  await driver.screenshot('window-workflow');
  for (const file of job.files) await mapFile(driver, file, 'window-direction-column');

  const output = join(work, 'direction-column.xlsx');
  assert.equal(await generate(driver, output, answerSaveDialog), '文件已生成，全部检查通过');
  await driver.screenshot('window-finished');
  const sheets = assertSameAsBatch(binary, work, { name: 'direction-column', content: job }, folder, job.files, output);
  assert.ok(Object.keys(sheets).length >= 4);

  // "关闭程序" on the result view closes the window (the click itself may
  // not hear back from a window that is gone).
  const close = await waitFor(driver, { css: 'button', text: '^关闭程序$', within: { css: '.el-dialog.generation-result' } });
  await driver.click(close).catch(() => {});
  assert.equal(await windowShown('Tabrivo', false), false, 'the window is still open after "确定"');
}
