// What the pages propose before the user decides, against the real back end
// (`tabrivo serve`): the balance style the Home page reads from a folder's
// balance headers, the sheet types the workflow page pre-selects, and on a
// mapping page the columns recognition is unsure of and fields held twice,
// marked as soon as the page shows them.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { openMapping, openWorkflow, shownFields } from './conversion_steps.mjs';
import { newPage, openSession, outputDir, pageDriver } from './support.mjs';

const shot = (page, name) => page.screenshot({ path: join(outputDir, `${name}.png`) });
const option = (page, text) => page.locator('.el-select-dropdown__item:visible').filter({ hasText: new RegExp(`^${text}(必选|有则选|其他)?$`) });
const fileRow = (page, name) => page.locator('.file-table tr.el-table__row').filter({ hasText: name });
const headerCells = (page) => page.locator('.mapping-grid .el-table-v2__header-cell');

const DIRECTION_STYLE = '余额以借贷列反应方向';

describe('suggestions on the pages', () => {
  let session;
  let folder;

  before(async () => {
    session = await openSession('tabrivo-recognition-');
    folder = join(session.work, 'books');
    mkdirSync(folder);
    writeFileSync(join(folder, '科目余额表2023.csv'), '科目余额表\n科目编码,科目名称,方向,期末余额\n1001,库存现金,借,100\n2202,应付账款,贷,50\n');
    writeFileSync(
      join(folder, 'export.csv'),
      // "名称" alone may name the account or anything else: recognition is unsure of it.
      '记账日期,凭证号,摘要,科目编码,名称,借方金额,贷方金额\n' +
        '2023-01-05,记-1,付款,1001,库存现金,,100\n2023-01-05,记-1,付款,2202,应付账款,100,\n',
    );
    writeFileSync(join(folder, 'notes.csv'), 'a,b\n1,2\n');
  });

  after(() => session?.close());

  test('Home pre-selects the style the balance headers show and names the file', async () => {
    const page = await newPage(session.browser);
    await page.goto(`${session.server.address}#/home`);
    await page.locator('.style-select').waitFor();
    await page.locator('.folder-input input').fill(folder);
    const note = page.locator('.style-note');
    await note.waitFor();
    assert.equal(await page.locator('.style-select').textContent(), DIRECTION_STYLE);
    assert.match(await note.textContent(), /根据“科目余额表2023\.csv”的表头（表头有“方向”列），建议选择“余额以借贷列反应方向”/);
    await shot(page, 'home-style-suggested');

    // The user's own choice stays; the note says it differs.
    await page.locator('.style-select').click();
    await option(page, '余额分借贷两列').click();
    await page.waitForFunction(() => document.querySelector('.style-note')?.classList.contains('differs'));
    assert.match(await note.textContent(), /与所选样式不同/);
    await page.close();
  });

  test('the workflow page pre-selects the suggested types and marks them until the user decides', async () => {
    const page = await newPage(session.browser);
    const driver = pageDriver(page);
    await openWorkflow(driver, session.server.address, DIRECTION_STYLE, folder);
    // The select shows the mark before the type.
    const typeOf = (name) => fileRow(page, name).locator('.type-select').textContent();
    assert.equal(await typeOf('科目余额表2023'), '推荐科目余额表');
    assert.equal(await typeOf('export'), '推荐序时账');
    assert.equal(await fileRow(page, 'notes').locator('.suggested-type').count(), 0, 'an unsure guess selects nothing');
    await shot(page, 'workflow-suggested-types');

    // Changing a suggestion is a first choice: no message, nothing dropped.
    const calls = [];
    page.on('request', (request) => {
      const match = /\/bridge\/call\/(\w+)$/.exec(request.url());
      if (match) calls.push(match[1]);
    });
    await fileRow(page, 'export').locator('.type-select').click();
    await option(page, '辅助明细账').click();
    await option(page, '辅助明细账').waitFor({ state: 'hidden' });
    assert.equal(await fileRow(page, 'export').locator('.suggested-type').count(), 0);
    await page.waitForTimeout(200);
    // The sheet is looked at in its new type; nothing is dropped.
    assert.deepEqual(calls, ['trust_sheet']);
    assert.equal(await page.locator('.el-message', { hasText: '类型改变' }).count(), 0);
    await page.close();
  });

  test('a mapping page flags the columns recognition is unsure of, with why and how sure', async () => {
    const page = await newPage(session.browser);
    const driver = pageDriver(page);
    await openWorkflow(driver, session.server.address, DIRECTION_STYLE, folder);
    const recognized = page.waitForResponse((response) => response.url().endsWith('/bridge/call/recognize_sheet'));
    await openMapping(driver, 'export', '序时账');
    const reply = await (await recognized).json();
    const unsure = reply.columns.flatMap((column, position) => (column.unsure ? [position] : []));
    assert.ok(unsure.length > 0, `the fixture has an unsure column: ${JSON.stringify(reply.columns)}`);
    const flagged = await headerCells(page).evaluateAll((cells) =>
      cells.flatMap((cell, position) => (cell.classList.contains('header-unsure') ? [position] : [])),
    );
    assert.deepEqual(flagged, unsure);
    const first = headerCells(page).nth(unsure[0]);
    await first.locator('.unsure-mark').hover();
    const tip = page.locator('.hint-tooltip:visible').filter({ hasText: '把握' });
    await tip.waitFor();
    const why = reply.columns[unsure[0]].why.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
    assert.match(await tip.textContent(), new RegExp(`${why}（把握 \\d+%）。点“\\?”确认，或另选字段`));
    await shot(page, 'mapping-unsure-column');

    // Clicking the mark accepts the proposal as it is.
    const settled = (position) =>
      page.waitForFunction((p) => !document.querySelectorAll('.mapping-grid .el-table-v2__header-cell')[p].classList.contains('header-unsure'), position);
    await first.locator('.unsure-mark').click();
    await settled(unsure[0]);
    assert.equal((await shownFields(driver))[unsure[0]], reply.columns[unsure[0]].field);
    await page.close();
  });

  test('a field held by two columns marks both red at once, and picking another clears it', async () => {
    const page = await newPage(session.browser);
    const driver = pageDriver(page);
    await openWorkflow(driver, session.server.address, DIRECTION_STYLE, folder);
    // A saved mapping that gives two columns the same field, as an older template may.
    const titles = ['记账时间', '记账时间', '摘要', '科目编号', '科目名称', '借方发生额', '贷方发生额'];
    await page.evaluate(async ({ path, titles }) => {
      const bridge = await import('./assets/bridge.js');
      await bridge.invoke('save_config', {
        fileName: path,
        sheetName: '序时账',
        sheet: 'export',
        columns: titles.map((title, dataKey) => ({ dataKey, title, label: '必选', width: 160, background: '#efefef' })),
        clearing: { year: 2023, account_num: '1000', account_name: '客商辅助', before_num: 1, after_num: 0, column_name: '', keywords: '' },
        borrowing: [],
        checkbox: false,
      });
    }, { path: join(folder, 'export.csv'), titles });
    await openMapping(driver, 'export', '序时账');
    const duplicates = () =>
      headerCells(page).evaluateAll((cells) => cells.flatMap((cell, position) => (cell.classList.contains('header-duplicate') ? [position] : [])));
    assert.deepEqual(await duplicates(), [0, 1]);
    await shot(page, 'mapping-duplicate-fields');

    await headerCells(page).nth(1).locator('.field-select').click();
    await option(page, '不适用').click();
    await page.waitForFunction(() => document.querySelectorAll('.mapping-grid .header-duplicate').length === 0);
    assert.deepEqual(await duplicates(), []);
    await page.close();
  });
});
