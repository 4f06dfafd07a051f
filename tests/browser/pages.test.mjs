// The start, Home and workflow pages in Chromium against the real back end
// (`tabrivo serve`): the update check, the Home validation, the folder scan,
// sheet types, readiness markers and the generation's checks and failure box.
// Screenshots of each page go to the test output folder.
import assert from 'node:assert/strict';
import { copyFileSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { exitWithin, isolatedEnvironment, openBrowser, outputDir, startServer, startUpdateServer } from './support.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const xlsFixtures = join(here, '..', 'fixtures', 'xls');
const binary = process.env.TABRIVO_BINARY;

const shot = (page, name) => page.screenshot({ path: join(outputDir, `${name}.png`) });

async function newPage(browser) {
  const page = await browser.context.newPage();
  await page.setViewportSize({ width: 800, height: 650 });
  return page;
}

// The transient messages at the top of the window.
const message = (page, text) => page.locator('.el-message', { hasText: text });

// The visible option of the open drop-down list whose text is exactly `text`.
const option = (page, text) => page.locator('.el-select-dropdown__item:visible').filter({ hasText: new RegExp(`^${text}$`) });

describe('start page', () => {
  let updates;
  let server;
  let browser;

  before(async () => {
    updates = await startUpdateServer('down');
    server = await startServer(binary, ['serve', '--no-browser'], {
      TABRIVO_UPDATE_URL: updates.address_,
      TABRIVO_DOWNLOAD_PAGE_URL: 'https://www.tabrivo.invalid/download',
    });
    browser = await openBrowser();
    // The download page is not ours to visit: record the address, send nothing.
    browser.opened = [];
    await browser.context.route(/^https?:\/\/(?!127\.0\.0\.1)/, (route) => {
      browser.opened.push(route.request().url());
      return route.abort();
    });
  });

  after(async () => {
    await browser?.close();
    server?.child.kill();
    updates?.close();
  });

  test('the box can be ticked while the update check runs; without an answer nothing is shown, and "确定" follows the box', async () => {
    const page = await newPage(browser);
    await page.goto(server.address);
    const agree = page.locator('.agree');
    const confirm = page.locator('.confirm');
    await page.getByText('正在检查更新...').waitFor();
    assert.doesNotMatch(await agree.getAttribute('class'), /is-disabled/);
    assert.equal(await confirm.isDisabled(), true);
    await shot(page, 'start-checking');
    await agree.click();
    assert.equal(await confirm.isDisabled(), false);
    assert.equal(await page.locator('.check-state').textContent(), '正在检查更新...', 'the check is still running');
    await agree.click();

    // The failed check pauses three seconds, then shows nothing.
    await page.waitForFunction(() => document.querySelector('.check-state')?.textContent === '', null, { timeout: 15000 });
    assert.equal(await page.locator('.update-notice').count(), 0);
    await agree.click();
    assert.equal(await confirm.isDisabled(), false);
    await agree.click();
    assert.equal(await confirm.isDisabled(), true);
    await agree.click();
    await confirm.click();
    await page.waitForURL(/#\/home$/);
    assert.equal(await page.locator('.folder-input input').inputValue(), '');
    await page.close();
  });

  test('once agreed, the statements are not asked again: the next start is the Home page', async () => {
    const page = await newPage(browser);
    await page.goto(`${server.address}#/`);
    await page.waitForURL(/#\/home$/);
    await page.locator('.home-page').waitFor();
    assert.equal(await page.locator('.agree').count(), 0);
    await page.close();
  });

  test('a newer version shows the blinking notice, which opens the download page and ends the program', async () => {
    updates.mode = 'new';
    const page = await newPage(browser);
    // The statements were agreed above: the notice shows on the Home page.
    await page.goto(server.address);
    await page.waitForURL(/#\/home$/);
    const notice = page.locator('.update-notice');
    await notice.waitFor();
    assert.equal(await notice.textContent(), '有新版本更新 ');
    const animation = await notice.evaluate((element) => getComputedStyle(element).animation);
    assert.match(animation, /1s.*infinite/);
    await shot(page, 'home-update');

    await notice.click();
    assert.equal(await exitWithin(server, 10000), 0);
    await page.getByText('Tabrivo 已退出，可以关闭此页面').waitFor();
    assert.deepEqual(browser.opened, ['https://www.tabrivo.invalid/download']);
  });
});

describe('a build that names no web pages', () => {
  test('makes no update check and shows no link to the video tutorial', async () => {
    const updates = await startUpdateServer('new');
    // A data folder of its own: no earlier agreement skips the start page.
    const data = mkdtempSync(join(tmpdir(), 'tabrivo-no-pages-'));
    const server = await startServer(binary, ['serve', '--no-browser'], {
      TABRIVO_UPDATE_URL: updates.address_,
      ...isolatedEnvironment(data, data),
    });
    const browser = await openBrowser();
    try {
      const page = await newPage(browser);
      await page.goto(server.address);
      const agree = page.locator('.agree');
      assert.doesNotMatch(await agree.getAttribute('class'), /is-disabled/);
      await agree.click();
      await page.locator('.confirm').click();
      await page.waitForURL(/#\/home$/);
      await page.getByText('《使用说明》').waitFor();
      assert.equal(await page.locator('.video-tutorial').count(), 0);
      assert.equal(await page.getByText('有新版本更新').count(), 0);
      assert.equal(updates.requests, 0, 'the update server was asked');
    } finally {
      await browser.close();
      server.child.kill();
      updates.close();
      rmSync(data, { recursive: true, force: true });
    }
  });
});

describe('Home and workflow pages', () => {
  let work;
  let server;
  let browser;
  let page;
  let calls;
  let looks;

  // One prepared folder of workbooks, and one that holds an owner file.
  before(async () => {
    work = mkdtempSync(join(tmpdir(), 'tabrivo-pages-'));
    const books = join(work, 'books');
    mkdirSync(books);
    copyFileSync(join(xlsFixtures, 'cell_kinds.xls'), join(books, '2023科目余额表.xls'));
    copyFileSync(join(xlsFixtures, 'long_sst.xls'), join(books, '2023序时账.xls'));
    copyFileSync(join(xlsFixtures, 'cell_kinds.xls'), join(books, '往来.xls'));
    writeFileSync(join(books, 'notes.txt'), 'not a workbook');
    const opened = join(work, 'opened');
    mkdirSync(opened);
    copyFileSync(join(xlsFixtures, 'cell_kinds.xls'), join(opened, 'x.xlsx'));
    writeFileSync(join(opened, '~$x.xlsx'), Buffer.from('owner file of a workbook open in Excel'));
    const damaged = join(work, 'damaged');
    mkdirSync(damaged);
    copyFileSync(join(xlsFixtures, 'cell_kinds.xls'), join(damaged, 'good.xls'));
    writeFileSync(join(damaged, 'broken.xls'), Buffer.from([0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1, 1, 2]));
    // An export with an empty cover sheet and one sheet per period (SpreadsheetML under an .xls name).
    const periods = join(work, 'periods');
    mkdirSync(periods);
    const worksheet = (name, value) =>
      `<Worksheet ss:Name="${name}"><Table>${value ? `<Row><Cell><Data ss:Type="String">${value}</Data></Cell></Row>` : ''}</Table></Worksheet>`;
    writeFileSync(
      join(periods, '分月账.xls'),
      '<?xml version="1.0"?><Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" ' +
        'xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet">' +
        worksheet('说明', '') + worksheet('一月', '科目编号') + worksheet('二月', '科目编号') + '</Workbook>',
    );

    server = await startServer(binary, ['serve', '--no-browser']);
    browser = await openBrowser();
    page = await newPage(browser);
    // Every command the page calls, with its arguments, in order; what the
    // pages remember for the user (get/save_preferences) has tests of its own.
    calls = [];
    // The workflow page's look at each typed sheet (trust_sheet) is kept
    // apart: the call lists below are about what the user's choices do.
    looks = [];
    page.on('request', (request) => {
      const match = /\/bridge\/call\/(\w+)$/.exec(request.url());
      if (match?.[1] === 'trust_sheet') looks.push(request.postDataJSON());
      else if (match && !match[1].endsWith('_preferences')) calls.push({ name: match[1], args: request.postDataJSON() });
    });
  });

  after(async () => {
    await browser?.close();
    server?.child.kill();
    rmSync(work, { recursive: true, force: true });
  });

  const books = () => join(work, 'books');
  const rows = () => page.locator('.file-table .el-table__body-wrapper tr.el-table__row');
  // The fixture workbooks hold two data sheets, listed as two rows: the first is the one used.
  const row = (name) => rows().filter({ hasText: name }).first();

  // Picks a type and waits until the list has closed, so it covers nothing.
  async function chooseType(name, type) {
    await row(name).locator('.type-select').click();
    const item = option(page, type);
    await item.click();
    await item.waitFor({ state: 'hidden' });
  }

  async function clearType(name) {
    await row(name).locator('.type-select').hover();
    await row(name).locator('.el-select__clear').click();
  }

  // A fresh document: going to the address the page already shows rebuilds nothing.
  async function openHome() {
    await page.goto('about:blank');
    await page.goto(`${server.address}#/home`);
    await page.locator('.style-select').waitFor();
  }

  async function startConversion(folder) {
    await page.locator('.style-select').click();
    await option(page, '余额以借贷列反应方向').click();
    await option(page, '余额以借贷列反应方向').waitFor({ state: 'hidden' });
    await page.locator('.folder-input input').fill(folder);
    await page.locator('.confirm').click();
    await page.waitForURL(/#\/option\?/);
  }

  test('Home: both rules fail on "确认" and on leaving a field, and nothing navigates', async () => {
    await openHome();
    await page.locator('.confirm').click();
    await page.locator('.el-form-item__error', { hasText: '请选择科目余额表样式' }).waitFor();
    await page.locator('.el-form-item__error', { hasText: '请选择文件所在文件夹' }).waitFor();
    assert.equal(await page.locator('.el-form-item__error').count(), 2);
    assert.match(page.url(), /#\/home$/);
    await shot(page, 'home-validation');

    await openHome();
    await page.locator('.folder-input input').focus();
    await page.locator('.folder-input input').blur();
    await page.locator('.el-form-item__error', { hasText: '请选择文件所在文件夹' }).waitFor();
    assert.equal(await page.locator('.el-form-item__error').count(), 1);
  });

  test('Home: "..." takes the first chosen folder and empties the field when cancelled', async () => {
    await openHome();
    const box = page.locator('.el-message-box');
    await page.locator('.choose-folder').click();
    await box.locator('input').fill('/srv/账套');
    await box.getByRole('button', { name: '确定' }).click();
    await box.waitFor({ state: 'detached' });
    assert.equal(await page.locator('.folder-input input').inputValue(), '/srv/账套');
    await page.locator('.choose-folder').click();
    await box.getByRole('button', { name: '取消' }).click();
    await box.waitFor({ state: 'detached' });
    assert.equal(await page.locator('.folder-input input').inputValue(), '');
    await shot(page, 'home');
  });

  test('Home: the explanatory area follows the window height', async () => {
    await openHome();
    const notesHeight = () => page.locator('.notes .el-scrollbar__wrap').evaluate((wrap) => wrap.style.maxHeight);
    assert.equal(await notesHeight(), '325px');
    await page.setViewportSize({ width: 800, height: 525 });
    await page.waitForFunction(() => document.querySelector('.notes .el-scrollbar__wrap')?.style.maxHeight === '200px');
    await page.setViewportSize({ width: 800, height: 650 });
  });

  test('a folder with an owner file fails the scan and "返回" leads back to Home', async () => {
    await openHome();
    await startConversion(join(work, 'opened'));
    const box = page.locator('.el-message-box');
    await box.waitFor();
    assert.equal(await box.locator('.el-message-box__title').textContent(), '发生错误！');
    assert.equal(await box.locator('.el-message-box__message').textContent(), 'x.xlsx 正在被其他程序打开，请保存并关闭后重试。');
    await page.waitForTimeout(400); // the box has faded in
    await shot(page, 'workflow-scan-failed');
    await box.getByRole('button', { name: '返回' }).click();
    await page.waitForURL(/#\/home\?/);
    assert.equal(await page.locator('.folder-input input').inputValue(), join(work, 'opened'));
    assert.equal(await page.locator('.style-select').textContent(), '余额以借贷列反应方向');
  });

  test('a workbook with two data sheets is listed as two rows, each typed and mapped on its own', async () => {
    await openHome();
    await startConversion(join(work, 'periods'));
    await rows().first().waitFor();
    const listed = await rows().evaluateAll((trs) =>
      trs.map((tr) => [...tr.querySelectorAll('td')].slice(1, 3).map((td) => td.textContent.trim())),
    );
    const book = join(work, 'periods', '分月账.xls');
    assert.deepEqual(listed, [
      [book, '一月'],
      [book, '二月'],
    ]);
    calls.length = 0;
    await chooseType('一月', '科目余额表');
    await chooseType('二月', '辅助明细账');
    await page.waitForTimeout(200);
    assert.deepEqual(calls, [], 'a first choice for each sheet calls nothing');
    const dropped = page.waitForResponse((response) => response.url().endsWith('/bridge/call/clear_readed_excel_file'));
    await chooseType('二月', '序时账');
    await dropped;
    assert.deepEqual(calls, [{ name: 'clear_readed_excel_file', args: { path: book, sheet: '二月', old: '辅助明细账' } }]);
    await page.locator('.generate').click();
    const refusal = page.locator('.el-message-box', { hasText: '以下文件已选择类型但尚未设置对应关系' });
    await refusal.waitFor();
    assert.match(await refusal.locator('.el-message-box__message').textContent(), /：分月账\.xls（一月）、分月账\.xls（二月）。/);
    await shot(page, 'workflow-sheet-per-period');
    await refusal.getByRole('button', { name: '返回' }).click();
    await refusal.waitFor({ state: 'detached' });
  });

  test('a file that does not open is listed with its reason and cannot be mapped', async () => {
    await openHome();
    await startConversion(join(work, 'damaged'));
    await rows().first().waitFor();
    const broken = rows().filter({ hasText: 'broken.xls' });
    assert.match(await broken.locator('td').nth(1).textContent(), /broken\.xls 无法打开：文件已损坏。/);
    assert.equal(await broken.locator('.el-select').count(), 0);
    assert.equal(await broken.locator('.set-mapping').isDisabled(), true);
    const good = row('good.xls');
    assert.equal(await good.locator('.set-mapping').isDisabled(), false);
    await shot(page, 'workflow-unreadable-file');
  });

  test('the scan lists the workbooks of the folder with their data sheets', async () => {
    await openHome();
    calls.length = 0;
    looks.length = 0;
    await startConversion(books());
    await rows().first().waitFor();
    const listed = await rows().evaluateAll((trs) =>
      trs.map((tr) => [...tr.querySelectorAll('td')].slice(0, 3).map((td) => td.textContent.trim())),
    );
    listed.sort((a, b) => a[1].localeCompare(b[1]));
    assert.deepEqual(
      listed.map(([, path, sheet]) => [path, sheet]),
      [
        [join(books(), '2023序时账.xls'), 'Sheet1'],
        [join(books(), '2023科目余额表.xls'), '凭证'],
        [join(books(), '2023科目余额表.xls'), 'Sheet1'],
        [join(books(), '往来.xls'), '凭证'],
        [join(books(), '往来.xls'), 'Sheet1'],
      ].sort((a, b) => a[0].localeCompare(b[0])),
    );
    // The scan starts a new conversion, whose identity reads and cleanings carry
    // (Home may have asked for the folder's balance style while the path was typed).
    assert.deepEqual(calls.filter((call) => call.name !== 'suggest_balance_style'), [
      { name: 'get_file_info', args: { folderPath: books() } },
      { name: 'get_conversion', args: {} },
    ]);
    // Each pre-typed sheet is looked at once, in its suggested type.
    assert.deepEqual(
      looks.map((look) => [look.path.replace(/^.*\//, ''), look.sheet, look.sheetType]).sort(),
      [
        ['2023序时账.xls', 'Sheet1', '序时账'],
        ['2023科目余额表.xls', 'Sheet1', '科目余额表'],
        ['2023科目余额表.xls', '凭证', '序时账'],
        ['往来.xls', '凭证', '辅助明细账'],
      ].sort(),
    );
    await page.waitForFunction(() => document.querySelector('.generate')?.disabled === false);
    await shot(page, 'workflow');

    // Types guessed from the file and sheet names are pre-selected and marked;
    // "往来" names auxiliary items but not which kind of table.
    const shownTypes = await rows().evaluateAll((trs) =>
      trs.map((tr) => [...tr.querySelectorAll('td')].slice(1, 5).map((td) => td.textContent.trim())),
    );
    // Each row's state: a suggested type still waits for its mapping.
    assert.deepEqual(
      shownTypes.map(([path, sheet, state, type]) => [path.replace(/^.*\//, ''), sheet, state, type]).sort(),
      [
        ['2023序时账.xls', 'Sheet1', '待设置', '推荐序时账'],
        ['2023科目余额表.xls', 'Sheet1', '待设置', '推荐科目余额表'],
        ['2023科目余额表.xls', '凭证', '待设置', '推荐序时账'],
        ['往来.xls', 'Sheet1', '未选择类型', '请选择'],
        ['往来.xls', '凭证', '待设置', '推荐辅助明细账'],
      ].sort(),
    );
    // The tests below start from no types: clearing a suggestion drops nothing.
    calls.length = 0;
    for (const [name, sheet] of [['2023序时账', 'Sheet1'], ['2023科目余额表', 'Sheet1'], ['2023科目余额表', '凭证'], ['往来', '凭证']]) {
      const typed = rows().filter({ hasText: name }).filter({ has: page.locator('td', { hasText: new RegExp(`^${sheet}$`) }) });
      await typed.locator('.type-select').hover();
      await typed.locator('.el-select__clear').click();
    }
    await page.waitForTimeout(200);
    assert.deepEqual(calls, []);
    assert.equal(await page.locator('.suggested-type').count(), 0);
  });

  test('sheet types: warnings, and the back end drops the table of a changed type', async () => {
    calls.length = 0;
    await chooseType('2023科目余额表', '科目余额表');
    // A first choice calls nothing.
    await page.waitForTimeout(200);
    assert.deepEqual(calls, []);

    await chooseType('2023序时账', '科目余额表');
    await message(page, '请确定是否正确选择类型').waitFor();
    const dropped = page.waitForResponse((response) => response.url().endsWith('/bridge/call/clear_readed_excel_file'));
    await chooseType('2023序时账', '序时账');
    await message(page, '类型改变，请重新设置对应关系').waitFor();
    assert.equal((await dropped).status(), 200);
    assert.deepEqual(calls, [
      { name: 'clear_readed_excel_file', args: { path: join(books(), '2023序时账.xls'), sheet: 'Sheet1', old: '科目余额表' } },
    ]);

    // Clearing a type drops its table without the info message.
    await chooseType('往来', '辅助明细账');
    calls.length = 0;
    const infoCount = await message(page, '类型改变').count();
    const droppedAgain = page.waitForResponse((response) => response.url().endsWith('/bridge/call/clear_readed_excel_file'));
    await clearType('往来');
    await droppedAgain;
    assert.deepEqual(calls, [
      { name: 'clear_readed_excel_file', args: { path: join(books(), '往来.xls'), sheet: '凭证', old: '辅助明细账' } },
    ]);
    assert.equal(await message(page, '类型改变').count(), infoCount);
  });

  test('generation is refused while needed types are missing or typed files are not mapped', async () => {
    // 生成 waits until the typed sheets are looked at.
    const generate = async () => {
      await page.waitForFunction(() => document.querySelector('.generate:not(.is-loading)')?.disabled === false);
      await page.locator('.generate').click();
    };
    // A refusal is a message, or a box when some typed sheet could not be trusted (the box says what is unsure).
    const refusedWith = async (text) => {
      const shown = page.locator('.el-message, .el-message-box', { hasText: text });
      await shown.first().waitFor();
      const box = page.locator('.el-message-box', { hasText: text });
      if ((await box.count()) > 0) {
        assert.match(await box.textContent(), /以下文件有无法自动确定的设置/);
        await box.getByRole('button', { name: '返回' }).click();
        await box.waitFor({ state: 'detached' });
      }
    };
    await clearType('2023序时账');
    calls.length = 0;
    await generate();
    await refusedWith('序时账未检查到设置，请先设置对应关系！');
    await chooseType('2023序时账', '序时账');
    await chooseType('往来', '辅助科目余额表');
    await generate();
    await refusedWith('辅助科目余额表、辅助明细账未检查到设置，必须同时存在或不存在，请先设置对应关系！');
    assert.equal(await page.locator('.el-message-box').count(), 0);
    assert.deepEqual(calls.filter((call) => call.name === 'save_excel_file'), []);

    // Types chosen but nothing mapped: the box names each such file and no run starts.
    await clearType('往来');
    await generate();
    const refusal = page.locator('.el-message-box', { hasText: '以下文件已选择类型但尚未设置对应关系' });
    await refusal.waitFor();
    // The first line names the files; a line below may say what is unsure in them.
    const listed = (await refusal.locator('.el-message-box__message').textContent()).split('\n')[0].replace(/^.*：|。.*$/g, '').split('、');
    // A workbook listed with two sheets is named with the sheet.
    assert.deepEqual(listed.sort(), ['2023序时账.xls', '2023科目余额表.xls（凭证）']);
    await page.waitForTimeout(400);
    await shot(page, 'workflow-unmapped-files');
    await refusal.getByRole('button', { name: '返回' }).click();
    await refusal.waitFor({ state: 'detached' });
    assert.deepEqual(calls.filter((call) => call.name === 'save_excel_file'), []);
    // The bar shows only while a run works.
    assert.equal(await page.locator('.progress').count(), 0);
  });

  test('a mapping page gets the file and hands the table and types back without a new scan', async () => {
    await row('往来').locator('.set-mapping').click();
    await message(page, '请选择<目标数据表类型>').waitFor();

    calls.length = 0;
    await row('2023序时账').locator('.set-mapping').click();
    await page.waitForURL(/#\/voucher\?/);
    await page.locator('.mapping-page').waitFor();
    await page.locator('.mapping-page .cancel').click();
    await page.locator('.el-message-box', { hasText: '数据未保存' }).getByRole('button', { name: '确定' }).click();
    await page.waitForURL(/#\/option\?/);
    await rows().first().waitFor();
    assert.equal(await rows().count(), 5);
    assert.equal(await row('2023序时账').locator('.type-select').textContent(), '序时账');
    assert.equal(await row('2023科目余额表').locator('.type-select').textContent(), '科目余额表');
    assert.deepEqual(new URL(page.url()).hash.match(/backOk=[01]/g), ['backOk=0', 'backOk=0']);
    // The mapping page opened its sheet, naming the read and the conversion; nothing scanned the folder again.
    const { requestId, conversion, ...read } = calls[0].args;
    assert.equal(calls[0].name, 'open_sheet');
    assert.deepEqual(read, { path: join(books(), '2023序时账.xls'), sheet: 'Sheet1', sheetType: '序时账' });
    assert.equal(typeof requestId, 'string');
    assert.equal(typeof conversion, 'number');
    assert.deepEqual(calls.filter((call) => call.name === 'get_file_info'), []);
    // Left without "确定": the page gives the back end its sheet back, whenever the head arrived.
    for (let tries = 0; !calls.some((call) => call.name === 'release_sheet') && tries < 100; tries++) await page.waitForTimeout(100);
    const released = calls.filter((call) => call.name === 'release_sheet');
    assert.equal(released.length, 1);
    assert.match(released[0].args.handle, /\S/);
  });

  test('readiness markers keep generation disabled until the cleaning has finished or failed', async () => {
    // As if a mapping page had sent cleaning "c1" and returned with its marker.
    await page.evaluate(() => {
      location.hash = location.hash.replace('backOk=0&backOk=0', 'backOk=0&backOk=c1');
    });
    const generate = page.locator('.generate');
    await page.waitForFunction(() => document.querySelector('.generate')?.disabled === true);

    // Sends a balance cleaning through the page's bridge; resolves with its outcome event.
    const clean = (data, requestId) =>
      page.evaluate(async ({ grid, requestId }) => {
        const bridge = await import('./assets/bridge.js');
        const outcome = new Promise((resolve) => {
          for (const event of ['cleaned_balance', 'balance_error']) {
            const stop = bridge.listen(event, (envelope) => {
              stop();
              resolve([event, envelope.payload.payload]);
            });
          }
        });
        const titles = ['科目编号', '科目名称', '借贷方向', '期初数', '借方发生额', '贷方发生额', '期末数'];
        await bridge.invoke('cleaning_balance', {
          data: grid,
          columns: titles.map((title, dataKey) => ({ background: '#efefef', dataKey, title, label: '必选', width: 160 })),
          clearing: { year: 2022, account_num: '1000', account_name: '客商辅助', before_num: 0, after_num: 0, column_name: '', keywords: '' },
          selectType: '余额以正负反应借贷方向',
          requestId,
        });
        return outcome;
      }, { grid: data, requestId });
    // Another cleaning's end leaves the marker of "c1" in place.
    assert.deepEqual(await clean([['1001', '库存现金', '借', '100', '50', '20', '130']], 'other'), ['cleaned_balance', '']);
    await page.waitForTimeout(200);
    assert.equal(await generate.isDisabled(), true);
    assert.deepEqual(await clean([['1001', '库存现金', '借', '100', '50', '20', '130']], 'c1'), ['cleaned_balance', '']);
    await page.waitForFunction(() => document.querySelector('.generate')?.disabled === false);

    await page.evaluate(() => {
      location.hash = location.hash.replace('backOk=0&backOk=c1', 'backOk=c2');
    });
    await page.waitForFunction(() => document.querySelector('.generate')?.disabled === true);
    await shot(page, 'workflow-cleaning-outstanding');
    const failed = await clean([['1001', '库存现金', '借', '1', '2', '3', '4'], ['1002']], 'c2');
    assert.deepEqual(failed, ['balance_error', '表格数据第 2 行只有 1 个单元格，少于第 1 行的 7 个']);
    await message(page, failed[1]).waitFor();
    await page.waitForFunction(() => document.querySelector('.generate')?.disabled === false);
    assert.equal(await generate.isDisabled(), false);
  });

  test('"返回" asks first when types are set, then empties the store and shows the style and folder again', async () => {
    calls.length = 0;
    await page.locator('.back').click();
    const question = page.locator('.el-message-box', { hasText: '返回将清除已设置的对应关系和已清洗的数据，是否继续？' });
    await question.getByRole('button', { name: '取消' }).click();
    await question.waitFor({ state: 'detached' });
    assert.match(page.url(), /#\/option\?/);
    assert.deepEqual(calls, []);
    await page.locator('.back').click();
    await question.getByRole('button', { name: '确定' }).click();
    await page.waitForURL(/#\/home\?/);
    assert.equal(await page.locator('.folder-input input').inputValue(), books());
    assert.equal(await page.locator('.style-select').textContent(), '余额以借贷列反应方向');
    await page.waitForTimeout(200);
    assert.deepEqual(calls, [{ name: 'clear_data', args: {} }]);
  });
});
