// The four mapping pages in Chromium against the real back end: whole
// conversions of the sample folders made from the pages alone (the mapping
// each job file names is picked where the recognition proposes another),
// compared cell by cell with the batch conversion of the same job; a
// template saved on one visit and applied on the next; a mapping remembered
// by layout applied to another export of it; a read failure.
// Screenshots of each page go to the test output folder.
import assert from 'node:assert/strict';
import { cpSync, existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import {
  answerPathPrompt,
  assertSameAsBatch,
  chooseType,
  fillNumber,
  generate,
  mapFile,
  openMapping,
  openWorkflow,
  pickField,
  readJob,
  samples,
  shownFields,
} from './conversion_steps.mjs';
import { clearTypesBut, newPage, openSession, outputDir, pageDriver } from './support.mjs';

const binary = process.env.TABRIVO_BINARY;

const shot = (page, name) => page.screenshot({ path: join(outputDir, `${name}.png`) });
const message = (page, text) => page.locator('.el-message', { hasText: text });
const option = (page, text) =>
  page.locator('.el-select-dropdown__item:visible').filter({ hasText: new RegExp(`^${text}(必选|有则选|其他)?$`) });
const fileRow = (page, name) => page.locator('.file-table tr.el-table__row').filter({ hasText: name });

describe('conversions from the mapping pages', () => {
  let session;

  before(async () => {
    session = await openSession('tabrivo-mapping-');
    cpSync(join(samples, 'exports'), join(session.work, 'exports'), { recursive: true });
  });

  after(() => session?.close());

  // Converts a sample folder from the pages and compares the output with
  // the batch conversion of the folder's job (limited to the same files).
  async function convert(name, sheetTypes) {
    const job = readJob(name);
    const files = job.files.filter((file) => sheetTypes.includes(file.sheetType));
    const { work, server } = session;
    const folder = join(work, 'exports', name);
    const page = await newPage(session.browser);
    const driver = pageDriver(page);
    await openWorkflow(driver, server.address, job.balanceStyle, folder);
    await clearTypesBut(page, files.map((file) => file.path));
    for (const file of files) await mapFile(driver, file, `mapping-${name}`);

    const output = join(work, `${name}.xlsx`);
    assert.equal(await generate(driver, output, answerPathPrompt(driver)), '文件已生成，全部检查通过');
    await shot(page, `mapping-${name}-finished`);
    const fromPages = assertSameAsBatch(binary, work, { name, content: job }, folder, files, output);
    await page.close();
    return fromPages;
  }

  test('two columns: balance and journal', async () => {
    const sheets = await convert('two-columns', ['科目余额表', '序时账']);
    assert.ok(Object.keys(sheets).length >= 2);
  });

  test('direction column: all four sheet types', async () => {
    await convert('direction-column', ['科目余额表', '序时账', '辅助科目余额表', '辅助明细账']);
  });

  test('signed balances: balance and journal', async () => {
    await convert('signed', ['科目余额表', '序时账']);
  });
});

describe('mapping templates, remembered layouts and read failures', () => {
  let session;
  let work;
  let server;
  let page;
  let driver;

  before(async () => {
    session = await openSession('tabrivo-mapping-');
    ({ work, server } = session);
    mkdirSync(join(work, 'books'));
    cpSync(join(samples, 'exports', 'signed', '辅助余额表2023.xlsx'), join(work, 'books', '辅助余额表2023.xlsx'));
    // Readable when the folder is scanned, spoilt before its sheet is read.
    cpSync(join(samples, 'exports', 'signed', '序时账2023.xlsx'), join(work, 'books', '坏文件.xlsx'));
    // One journal confirmed in one folder, a copy of it under another name in another.
    for (const month of ['一月', '二月']) mkdirSync(join(work, month));
    cpSync(join(samples, 'exports', 'signed', '序时账2023.xlsx'), join(work, '一月', '序时账2023.xlsx'));
    cpSync(join(samples, 'exports', 'signed', '序时账2023.xlsx'), join(work, '二月', '凭证导出.xlsx'));
    page = await newPage(session.browser);
    driver = pageDriver(page);
  });

  after(() => session?.close());

  test('a template saved on one visit is applied on the next instead of the recognition', async () => {
    await openWorkflow(driver, server.address, '余额以正负反应借贷方向', join(work, 'books'));
    await openMapping(driver, '辅助余额表2023', '辅助科目余额表');
    const recognized = await shownFields(driver);
    await pickField(driver, 0, '不适用');
    await page.locator('.form-account_num input').fill('2000');
    await page.locator('.form-account_name input').fill('部门辅助');
    await fillNumber(driver, 'after_num', 3);
    await page.locator('.direction-table .el-table__row').nth(1).locator('.direction-select').click();
    await option(page, '借').click();
    await page.locator('.direction-checkbox').click();
    await page.locator('.save-defaults').click();
    await message(page, '保存配置成功！').waitFor();
    await page.waitForFunction(() => true);
    await shot(page, 'mapping-auxiliary-saved');

    await page.locator('.mapping-page .cancel').click();
    const box = page.locator('.el-message-box', { hasText: '数据未保存,你确定要关闭设置吗?' });
    await box.getByRole('button', { name: '确定' }).click();
    await page.waitForURL(/#\/option\?/);
    assert.match(page.url(), /backOk=0&backOk=0|backOk=0.*backOk=0/);

    await fileRow(page, '辅助余额表2023').locator('.set-mapping').click();
    await page.waitForURL(/#\/auxiliary\?/);
    // The grid's mask and the field selectors' (while the fields are proposed) may fade at once.
    await page.waitForFunction(() => document.querySelector('.mapping-grid .el-loading-mask') === null);
    assert.deepEqual(await shownFields(driver), ['不适用', ...recognized.slice(1)]);
    assert.equal(await page.locator('.form-account_num input').inputValue(), '2000');
    assert.equal(await page.locator('.form-account_name input').inputValue(), '部门辅助');
    assert.equal(await page.locator('.form-after_num input').inputValue(), '3');
    assert.match(await page.locator('.direction-checkbox').getAttribute('class'), /is-checked/);
    assert.equal((await page.locator('.direction-table .el-table__row').nth(1).locator('.direction-select').textContent()).trim(), '借');

    // "恢复默认设置" resets the parameters and the checkbox, not the fields.
    await page.locator('.restore-defaults').click();
    assert.equal(await page.locator('.form-account_num input').inputValue(), '1000');
    assert.equal(await page.locator('.form-after_num input').inputValue(), '0');
    assert.doesNotMatch(await page.locator('.direction-checkbox').getAttribute('class'), /is-checked/);
    assert.equal((await shownFields(driver))[0], '不适用');
    await page.locator('.mapping-page .cancel').click();
    await page.locator('.el-message-box').getByRole('button', { name: '确定' }).click();
    await page.waitForURL(/#\/option\?/);
  });

  test('a sheet that cannot be read shows the warning box and keeps the loading mask', async () => {
    writeFileSync(join(work, 'books', '坏文件.xlsx'), 'not a workbook');
    await chooseType(driver, '坏文件', '序时账');
    await fileRow(page, '坏文件').locator('.set-mapping').click();
    await page.waitForURL(/#\/voucher\?/);
    const box = page.locator('.el-message-box');
    await box.waitFor();
    assert.equal((await box.locator('.el-message-box__title').textContent()).trim(), '警告');
    assert.notEqual((await box.locator('.el-message-box__message').textContent()).trim(), '');
    assert.equal(await page.locator('.mapping-grid .el-loading-mask').count(), 1);
    await page.waitForTimeout(400);
    await shot(page, 'mapping-read-failed');
    await box.getByRole('button', { name: '确定' }).click();
    await page.locator('.mapping-page .cancel').click();
    await page.locator('.el-message-box', { hasText: '数据未保存' }).getByRole('button', { name: '确定' }).click();
    await page.waitForURL(/#\/option\?/);
    assert.equal(existsSync(join(session.temp, 'tabrivo', 'tabrivo_temp.json')), true);
  });

  test('a confirmed mapping is applied to a copy of the sheet under another name in another folder', async () => {
    const journal = readJob('signed').files.find((file) => file.sheetType === '序时账');
    const mapping = { ...journal.mapping, keywords: '小计#合计' };
    await openWorkflow(driver, server.address, '余额以正负反应借贷方向', join(work, '一月'));
    await mapFile(driver, { ...journal, mapping }, 'remembered-first');
    // The mapping is sent once the workflow page is up; its cleaning's end shows it was.
    await page.waitForFunction(() => document.querySelector('.generate:not(.is-loading)') !== null);

    await openWorkflow(driver, server.address, '余额以正负反应借贷方向', join(work, '二月'));
    await openMapping(driver, '凭证导出', '序时账');
    await message(page, '已套用上次相同格式文件的设置').waitFor();
    await shot(page, 'remembered-applied');
    assert.deepEqual(await shownFields(driver), mapping.columns_name.map((column) => column.title));
    assert.equal(await page.locator('.form-keywords input').inputValue(), '小计#合计');
    assert.equal(await page.locator('.form-before_num input').inputValue(), String(mapping.before_num));
    // The year is this sheet's, read from its dates, not the one confirmed last time.
    assert.equal(await page.locator('.form-year input').inputValue(), '2023');
  });
});
