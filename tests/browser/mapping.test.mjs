// The four mapping pages in Chromium against the real back end: whole
// conversions of the sample folders made from the pages alone (the mapping
// each job file names is picked where the recognition proposes another),
// compared cell by cell with the batch conversion of the same job; a
// template saved on one visit and applied on the next; a read failure.
// Screenshots of each page go to the test output folder.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { cpSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { openBrowser, outputDir, startServer } from './support.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const samples = join(here, '..', '..', 'samples');
const binary = process.env.TABRIVO_BINARY;

const ROUTE_OF = { 科目余额表: 'balance', 序时账: 'voucher', 辅助科目余额表: 'auxiliary', 辅助明细账: 'subsidiary' };

const shot = (page, name) => page.screenshot({ path: join(outputDir, `${name}.png`) });
const message = (page, text) => page.locator('.el-message', { hasText: text });
const option = (page, text) =>
  page.locator('.el-select-dropdown__item:visible').filter({ hasText: new RegExp(`^${text}(必选|有则选|其他)?$`) });

function readJob(name) {
  return JSON.parse(readFileSync(join(samples, 'jobs', `${name}.json`), 'utf8'));
}

// Cell values of every sheet of a workbook, as openpyxl reads them.
function workbookValues(path) {
  const script = [
    'import json, sys, openpyxl',
    'wb = openpyxl.load_workbook(sys.argv[1])',
    'print(json.dumps({ws.title: [[c for c in row] for row in ws.iter_rows(values_only=True)] for ws in wb.worksheets}, default=str))',
  ].join('\n');
  return JSON.parse(execFileSync('/usr/bin/python3', ['-c', script, path], { maxBuffer: 256 * 1024 * 1024 }).toString());
}

async function newPage(browser) {
  const page = await browser.context.newPage();
  await page.setViewportSize({ width: 800, height: 650 });
  page.calls = [];
  page.on('request', (request) => {
    const match = /\/bridge\/call\/(\w+)$/.exec(request.url());
    if (match) page.calls.push({ name: match[1], args: request.postData() });
  });
  return page;
}

// The workflow page of a fresh conversion, as Home's "确认" opens it.
async function openWorkflow(page, server, style, folder) {
  const query = new URLSearchParams({ selectType: style, folderPath: folder, inits: '1', backOk: '0' });
  await page.goto('about:blank');
  await page.goto(`${server.address}#/option?${query}`);
  await page.locator('.file-table tr.el-table__row').first().waitFor();
}

const fileRow = (page, name) => page.locator('.file-table tr.el-table__row').filter({ hasText: name });

async function chooseType(page, name, type) {
  await fileRow(page, name).locator('.type-select').click();
  const item = option(page, type);
  await item.click();
  await item.waitFor({ state: 'hidden' });
}

// Opens the mapping page of a listed file and waits for its grid.
async function openMapping(page, name, type) {
  await chooseType(page, name, type);
  await fileRow(page, name).locator('.set-mapping').click();
  await page.waitForURL(new RegExp(`#/${ROUTE_OF[type]}\\?`));
  await page.locator('.mapping-grid .el-loading-mask').waitFor({ state: 'detached', timeout: 30000 });
}

const headerSelects = (page) => page.locator('.mapping-grid .el-table-v2__header-cell .field-select');

// The field each column shows ("" for none), read from the header selectors.
async function shownFields(page) {
  return headerSelects(page).evaluateAll((selects) =>
    selects.map((select) => {
      const placeholder = select.querySelector('.el-select__placeholder');
      return placeholder === null || placeholder.classList.contains('is-transparent') ? '' : placeholder.textContent.trim();
    }),
  );
}

async function pickField(page, position, field) {
  // Scrolled as a user does, by the body: the header follows it.
  await page.evaluate((left) => {
    document.querySelector('.mapping-grid .el-table-v2__body').scrollLeft = left;
  }, Math.max(0, position * 160 - 300));
  const select = headerSelects(page).nth(position);
  await select.click();
  const item = option(page, field);
  await item.click();
  await item.waitFor({ state: 'hidden' });
}

async function fillNumber(page, field, value) {
  const input = page.locator(`.form-${field} input`);
  await input.fill(value === null ? '' : String(value));
  await input.press('Tab');
}

// Sets what the job file names where the page shows something else.
async function applyJobMapping(page, mapping, type) {
  assert.equal((await shownFields(page)).length, mapping.columns_name.length);
  for (const [position, { title }] of mapping.columns_name.entries()) {
    // Read afresh: a pick resets any other column that held the field.
    if ((await shownFields(page))[position] !== title) await pickField(page, position, title);
  }
  assert.deepEqual(await shownFields(page), mapping.columns_name.map((column) => column.title));

  const form = page.locator('.parameter-form');
  for (const field of ['year', 'before_num', 'after_num']) {
    if ((await form.locator(`.form-${field}`).count()) === 0) continue;
    if ((await form.locator(`.form-${field} input`).inputValue()) !== String(mapping[field])) {
      await fillNumber(page, field, mapping[field]);
    }
  }
  for (const field of ['account_num', 'account_name', 'keywords']) {
    if ((await form.locator(`.form-${field}`).count()) === 0) continue;
    await form.locator(`.form-${field} input`).fill(mapping[field]);
  }
  if (mapping.column_name !== '') {
    await form.locator('.form-column_name .el-select').click();
    const item = option(page, mapping.column_name);
    await item.click();
    await item.waitFor({ state: 'hidden' });
  }
  if (type === '科目余额表' && mapping.checkbox) {
    const checkbox = page.locator('.direction-checkbox');
    if (!(await checkbox.getAttribute('class')).includes('is-checked')) await checkbox.click();
  }
}

// Maps one file on its page, confirms and waits for the workflow page.
async function mapFile(page, file, folderName) {
  await openMapping(page, file.path, file.sheetType);
  await applyJobMapping(page, file.mapping, file.sheetType);
  await shot(page, `mapping-${folderName}-${ROUTE_OF[file.sheetType]}`);
  await page.locator('.mapping-page .confirm').click();
  await page.waitForURL(/#\/option\?/);
}

async function generate(page, output) {
  await page.waitForFunction(() => document.querySelector('.generate')?.disabled === false, null, { timeout: 60000 });
  await page.locator('.generate').click();
  const prompt = page.locator('.el-message-box', { hasText: '请输入保存路径' });
  await prompt.locator('input').fill(output);
  await prompt.getByRole('button', { name: '确定' }).click();
  const finish = page.locator('.el-message-box', { hasText: '确定关闭程序？' });
  await finish.waitFor({ timeout: 120000 });
  return (await finish.locator('.el-message-box__title').textContent()).trim();
}

describe('conversions from the mapping pages', () => {
  let work;
  let server;
  let browser;

  before(async () => {
    work = mkdtempSync(join(tmpdir(), 'tabrivo-mapping-'));
    // The mapping templates of this run live in a folder of their own.
    const temp = join(work, 'temp');
    cpSync(join(samples, 'exports'), join(work, 'exports'), { recursive: true });
    execFileSync('mkdir', ['-p', temp]);
    server = await startServer(binary, ['serve', '--no-browser'], { TMPDIR: temp });
    browser = await openBrowser();
  });

  after(async () => {
    await browser?.close();
    server?.child.kill();
    rmSync(work, { recursive: true, force: true });
  });

  // Converts a sample folder from the pages and compares the output with
  // the batch conversion of the folder's job (limited to the same files).
  async function convert(name, sheetTypes) {
    const job = readJob(name);
    const files = job.files.filter((file) => sheetTypes.includes(file.sheetType));
    const folder = join(work, 'exports', name);
    const page = await newPage(browser);
    await openWorkflow(page, server, job.balanceStyle, folder);
    for (const file of files) await mapFile(page, file, name);

    const output = join(work, `${name}.xlsx`);
    assert.equal(await generate(page, output), '文件转换完成');
    await shot(page, `mapping-${name}-finished`);
    const fromPages = workbookValues(join(work, `${name}-1.xlsx`));

    // The same output path, since the formulas name the output file.
    rmSync(join(work, `${name}-1.xlsx`));
    const jobPath = join(work, `${name}-job.json`);
    writeFileSync(jobPath, JSON.stringify({ ...job, folder, output, files }));
    execFileSync(binary, ['convert', jobPath], { stdio: 'ignore' });
    assert.deepEqual(fromPages, workbookValues(join(work, `${name}-1.xlsx`)));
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

describe('mapping templates and read failures', () => {
  let work;
  let server;
  let browser;
  let page;

  before(async () => {
    work = mkdtempSync(join(tmpdir(), 'tabrivo-mapping-'));
    const temp = join(work, 'temp');
    execFileSync('mkdir', ['-p', temp, join(work, 'books')]);
    cpSync(join(samples, 'exports', 'signed', '辅助余额表2023.xlsx'), join(work, 'books', '辅助余额表2023.xlsx'));
    // Readable when the folder is scanned, spoilt before its sheet is read.
    cpSync(join(samples, 'exports', 'signed', '序时账2023.xlsx'), join(work, 'books', '坏文件.xlsx'));
    server = await startServer(binary, ['serve', '--no-browser'], { TMPDIR: temp });
    browser = await openBrowser();
    page = await newPage(browser);
  });

  after(async () => {
    await browser?.close();
    server?.child.kill();
    rmSync(work, { recursive: true, force: true });
  });

  test('a template saved on one visit is applied on the next instead of the recognition', async () => {
    await openWorkflow(page, server, '余额以正负反应借贷方向', join(work, 'books'));
    await openMapping(page, '辅助余额表2023', '辅助科目余额表');
    const recognized = await shownFields(page);
    await pickField(page, 0, '不适用');
    await page.locator('.form-account_num input').fill('2000');
    await page.locator('.form-account_name input').fill('部门辅助');
    await fillNumber(page, 'after_num', 3);
    await page.locator('.direction-table .el-table__row').nth(1).locator('.direction-select').click();
    await option(page, '借').click();
    await page.locator('.direction-checkbox').click();
    page.calls.length = 0;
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
    await page.locator('.mapping-grid .el-loading-mask').waitFor({ state: 'detached' });
    assert.deepEqual(await shownFields(page), ['不适用', ...recognized.slice(1)]);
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
    assert.equal((await shownFields(page))[0], '不适用');
    await page.locator('.mapping-page .cancel').click();
    await page.locator('.el-message-box').getByRole('button', { name: '确定' }).click();
    await page.waitForURL(/#\/option\?/);
  });

  test('a sheet that cannot be read shows the warning box and keeps the loading mask', async () => {
    writeFileSync(join(work, 'books', '坏文件.xlsx'), 'not a workbook');
    await chooseType(page, '坏文件', '序时账');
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
    assert.equal(existsSync(join(work, 'temp', 'tabrivo_temp.json')), true);
  });
});
