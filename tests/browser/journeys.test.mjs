// The three journeys a user makes from the pages, in Chromium through
// `tabrivo serve`, with every click and typed value counted: the first time
// with a fresh data folder (a two-row-header balance with text amounts and a
// journal whose voucher fields stand on first lines only), next month's files
// of the same layouts, and the bundled sample folder. Each stays within its
// clicks, types nothing but the folder and the output name, and writes what
// `tabrivo convert` writes of the same files with every mapping "auto".
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { cpSync, mkdirSync, readdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, describe, test } from 'node:test';
import { assertSameAsBatch, clickOn, RESULT_VIEW, samples, typeInto, waitFor, waitForRoute, waitUntil } from './conversion_steps.mjs';
import { newPage, openSession, pageDriver } from './support.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const binary = process.env.TABRIVO_BINARY;
const OUTPUT_NAME = '审计导入.xlsx';

/** A page driver that counts every click and keeps every typed value. */
function countingDriver(page) {
  const driver = pageDriver(page);
  const tally = { clicks: 0, typed: [] };
  return {
    ...driver,
    tally,
    async click(element) {
      const done = await driver.click(element);
      tally.clicks += 1;
      return done;
    },
    async type(element, text) {
      tally.typed.push(text);
      return driver.type(element, text);
    },
  };
}

const stateOf = (driver) =>
  driver.evaluate(() =>
    Object.fromEntries(
      [...document.querySelectorAll('.file-table .el-table__body-wrapper tr.el-table__row')].map((row) => [
        row.querySelector('td:nth-child(2)').textContent.trim().split('/').pop(),
        row.querySelector('.file-state').textContent.trim(),
      ]),
    ),
  );

/**
 * From the start address to the result view as a user goes: the statements
 * when asked, the folder, "确认", "生成前端数据" once the sheets are looked at,
 * the output name in the save box. Resolves with the states the workflow
 * page showed before 生成.
 */
async function walk(page, driver, address, folder, shot) {
  // The start page asks whether the statements were agreed before; it
  // gives way to Home only once the answer is in.
  const remembered = page.waitForResponse((response) => response.url().endsWith('/bridge/call/get_preferences'));
  await driver.goto(address);
  await remembered;
  await page.waitForTimeout(500);
  await waitUntil(driver, () => document.querySelector('.agree, .home-page') !== null, undefined, {
    timeout: 20000,
    what: 'the start or the Home page',
  });
  if (await driver.evaluate(() => document.querySelector('.home-page') === null)) {
    await clickOn(driver, { css: '.agree:not(.is-disabled)' }, 20000);
    await clickOn(driver, { css: '.start-page .confirm:not(.is-disabled)' });
  }
  await typeInto(driver, { css: '.folder-input input' }, folder);
  // The style the balance headers show is proposed: nothing to pick.
  await waitFor(driver, { css: '.style-note' });
  await clickOn(driver, { css: '.home-page .confirm' });
  await waitForRoute(driver, 'option');
  await waitFor(driver, { css: '.file-table tr.el-table__row' });
  await waitUntil(driver, () => document.querySelector('.generate:not(.is-loading)')?.disabled === false, undefined, {
    timeout: 120000,
    what: 'the sheets to be looked at',
  });
  const states = await stateOf(driver);
  await driver.screenshot(`${shot}-workflow`);
  await clickOn(driver, { css: '.generate' });
  const box = { css: '.el-dialog.save-box' };
  await typeInto(driver, { css: '.save-name input', within: box }, OUTPUT_NAME);
  await clickOn(driver, { css: '.save-confirm', within: box });
  await waitFor(driver, RESULT_VIEW, 180000);
  await driver.screenshot(`${shot}-result`);
  return states;
}

function assertWithin(t, tally, clicks, folder) {
  t.diagnostic(`${tally.clicks} clicks, typed ${JSON.stringify(tally.typed)}`);
  assert.ok(tally.clicks <= clicks, `${tally.clicks} clicks, at most ${clicks} wanted`);
  assert.deepEqual(tally.typed, [folder, OUTPUT_NAME], 'nothing typed but the folder and the output name');
}

/** The output equals `tabrivo convert` of the folder's files, every mapping "auto". */
function assertSameAsAuto(session, name, style, folder, types, env = {}) {
  const files = Object.entries(types).map(([path, sheetType]) => ({ path, sheetType, mapping: 'auto' }));
  assertSameAsBatch(binary, session.work, { name, content: { balanceStyle: style } }, folder, files, join(folder, OUTPUT_NAME), env);
}

const exportsOfMonth = (work, month) => {
  const folder = join(work, `2024-${month}`);
  mkdirSync(folder);
  execFileSync('/usr/bin/python3', [join(here, 'journey_exports.py'), folder, String(month)]);
  return folder;
};

describe('journeys counted click by click', () => {
  const sessions = [];
  after(() => Promise.all(sessions.map((session) => session.close())));

  test('the first time ten clicks at most, the same layouts next month three', async (t) => {
    const session = await openSession('tabrivo-journeys-');
    sessions.push(session);
    const style = '余额以借贷列反应方向';

    const january = exportsOfMonth(session.work, 1);
    let page = await newPage(session.browser);
    let driver = countingDriver(page);
    const first = await walk(page, driver, session.server.address, january, 'journey-first-time');
    assert.deepEqual(first, { '科目余额表01.xlsx': '已识别', '序时账01.xlsx': '已识别' });
    assertWithin(t, driver.tally, 10, january);
    await page.close();
    assertSameAsAuto(session, 'january', style, january, { '科目余额表01.xlsx': '科目余额表', '序时账01.xlsx': '序时账' });

    const february = exportsOfMonth(session.work, 2);
    page = await newPage(session.browser);
    driver = countingDriver(page);
    const next = await walk(page, driver, session.server.address, february, 'journey-next-month');
    assert.deepEqual(next, { '科目余额表02.xlsx': '已识别（沿用上次设置）', '序时账02.xlsx': '已识别（沿用上次设置）' });
    assertWithin(t, driver.tally, 3, february);
    await page.close();
    // The batch run finds the same remembered layouts in the same data folder.
    assertSameAsAuto(session, 'february', style, february, { '科目余额表02.xlsx': '科目余额表', '序时账02.xlsx': '序时账' }, {
      XDG_DATA_HOME: session.temp,
    });
  });

  test('the bundled sample folder in eight clicks at most', async (t) => {
    const session = await openSession('tabrivo-journeys-samples-');
    sessions.push(session);
    const folder = join(session.work, 'two-columns');
    cpSync(join(samples, 'exports', 'two-columns'), folder, { recursive: true });
    const page = await newPage(session.browser);
    const driver = countingDriver(page);
    const states = await walk(page, driver, session.server.address, folder, 'journey-sample-folder');
    assert.ok(Object.values(states).every((state) => state.startsWith('已识别')), JSON.stringify(states));
    assertWithin(t, driver.tally, 8, folder);
    await page.close();
    const types = { '科目余额表2023.xlsx': '科目余额表', '序时账2023.xlsx': '序时账', '辅助余额表2023.xlsx': '辅助科目余额表', '辅助明细账2023.xlsx': '辅助明细账' };
    assert.deepEqual(readdirSync(folder).filter((file) => file in types).sort(), Object.keys(types).sort());
    assertSameAsAuto(session, 'samples', '余额分借贷两列', folder, types);
  });
});
