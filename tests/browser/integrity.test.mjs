// One conversion at a time, every table accounted for, in Chromium against
// the real back end. A slow read or cleaning is made by holding the page's
// call: the page gets the worker command's "null" reply at once, and the
// call reaches the back end only when the test releases it, so its outcome
// event arrives whenever the test chooses, as from a worker still running.
import assert from 'node:assert/strict';
import { cpSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import {
  answerPathPrompt,
  assertSameAsBatch,
  chooseType,
  generate,
  mapFile,
  openMapping,
  openWorkflow,
  readJob,
  samples,
} from './conversion_steps.mjs';
import { clearTypesBut, newPage, openSession, pageDriver } from './support.mjs';

const binary = process.env.TABRIVO_BINARY;
const STYLE = '余额以正负反应借贷方向';

const signed = readJob('signed');
const balanceFile = signed.files.find((file) => file.sheetType === '科目余额表');
const journalA = signed.files.find((file) => file.sheetType === '序时账');
// A second journal of other content, under a name of its own.
const journalB = { ...readJob('two-columns').files.find((file) => file.sheetType === '序时账'), path: '乙序时账.xlsx' };

const message = (page, text) => page.locator('.el-message', { hasText: text });
const box = (page, text) => page.locator('.el-message-box', { hasText: text });
const fileRow = (page, name) => page.locator('.file-table tr.el-table__row').filter({ hasText: name });
const generateDisabled = (page) => page.locator('.generate').isDisabled();

/** Holds the page's calls of one command (see the file's comment). */
async function holdCalls(page, name) {
  const pattern = `**/bridge/call/${name}`;
  const held = [];
  await page.route(pattern, (route) => {
    held.push({ url: route.request().url(), body: route.request().postDataBuffer().toString('utf8') });
    return route.fulfill({ status: 200, contentType: 'application/json', body: 'null' });
  });
  return {
    held,
    // Waits until `count` calls are held: "确定" sends its mapping only once
    // the workflow page is back up.
    async sent(count) {
      for (let waited = 0; held.length < count && waited < 10000; waited += 25) await new Promise((resolve) => setTimeout(resolve, 25));
      assert.equal(held.length, count, `${name} calls held`);
    },
    stop: () => page.unroute(pattern),
    // Sends the held call to the back end; resolves with the request id of
    // the first `event` that follows it, or with "none" when `event` is null.
    release: (index, event) =>
      page.evaluate(
        async ({ call, event }) => {
          const bridge = await import('./assets/bridge.js');
          const heard = new Promise((resolve) => {
            if (event === null) return;
            const stop = bridge.listen(event, (envelope) => {
              stop();
              resolve(envelope.payload?.requestId ?? null);
            });
          });
          const reply = await fetch(call.url, { method: 'POST', body: call.body });
          if (!reply.ok) throw new Error(await reply.text());
          return event === null ? 'none' : heard;
        },
        { call: held[index], event },
      ),
  };
}

describe('one conversion at a time', () => {
  let session;
  let folder;
  let page;
  let driver;

  before(async () => {
    session = await openSession('tabrivo-integrity-');
    folder = join(session.work, 'books');
    mkdirSync(folder);
    for (const file of signed.files) cpSync(join(samples, 'exports', 'signed', file.path), join(folder, file.path));
    cpSync(join(samples, 'exports', 'two-columns', '序时账2023.xlsx'), join(folder, journalB.path));
    page = await newPage(session.browser);
    driver = pageDriver(page);
  });

  after(() => session?.close());

  test('a cleaning that ends after another page was left releases its own marker, and typed files must be mapped', async () => {
    await openWorkflow(driver, session.server.address, STYLE, folder);
    await mapFile(driver, balanceFile, 'integrity');
    // The balance's cleaning has ended (so its mapping was sent) before A's is held.
    await page.waitForFunction(() => document.querySelector('.generate:not(.is-loading)') !== null);
    const cleanings = await holdCalls(page, 'confirm_mapping');
    await mapFile(driver, journalA, 'integrity');
    assert.equal(await generateDisabled(page), true);

    // B opened and left with "取消" while A's cleaning still runs.
    await openMapping(driver, journalB.path, '序时账');
    await page.locator('.mapping-page .cancel').click();
    await box(page, '数据未保存').getByRole('button', { name: '确定' }).click();
    await page.waitForURL(/#\/option\?/);
    assert.equal(await generateDisabled(page), true);

    await cleanings.stop();
    assert.equal(cleanings.held.length, 1);
    assert.match(await cleanings.release(0, 'cleaned_chronological'), /\S/);
    await page.waitForFunction(() => document.querySelector('.generate')?.disabled === false);

    // B, given a type the program cannot read it as, has no mapping: nothing
    // is generated until it has one or loses its type.
    await chooseType(driver, journalB.path, '辅助明细账');
    await page.waitForFunction(() => document.querySelector('.generate:not(.is-loading)')?.disabled === false);
    await page.locator('.generate').click();
    const refusal = box(page, '以下文件已选择类型但尚未设置对应关系');
    await refusal.waitFor();
    assert.match(await refusal.textContent(), /乙序时账\.xlsx/);
    assert.doesNotMatch(await refusal.textContent(), /序时账2023|科目余额表2023/);
    await refusal.getByRole('button', { name: '返回' }).click();
    await refusal.waitFor({ state: 'detached' });
    assert.equal(await page.locator('.save-box').count(), 0);

    // Without its type, B is no longer in the way.
    await fileRow(page, journalB.path).locator('.type-select').hover();
    await fileRow(page, journalB.path).locator('.el-select__clear').click();
    await page.locator('.generate').click();
    await page.locator('.save-box .save-cancel').click();
    assert.equal(await box(page, '以下文件已选择类型但尚未设置对应关系').count(), 0);
  });

  test('a cleaning of an abandoned conversion stores nothing in the next one', async () => {
    await openWorkflow(driver, session.server.address, STYLE, folder);
    const cleanings = await holdCalls(page, 'confirm_mapping');
    await mapFile(driver, journalA, 'integrity');
    await cleanings.sent(1);
    await cleanings.stop();

    // "返回" asks first, since A's mapping would be lost; "取消" stays.
    await page.locator('.back').click();
    const question = box(page, '返回将清除已设置的对应关系和已清洗的数据，是否继续？');
    await question.getByRole('button', { name: '取消' }).click();
    await question.waitFor({ state: 'detached' });
    assert.match(page.url(), /#\/option\?/);
    await page.locator('.back').click();
    await question.getByRole('button', { name: '确定' }).click();
    await page.waitForURL(/#\/home\?/);

    // A new conversion of the same folder, with journal B only.
    await openWorkflow(driver, session.server.address, STYLE, folder);
    await clearTypesBut(page, [balanceFile.path, journalB.path]);
    // The new conversion let go of the abandoned one's sheets: its late 确定 is refused.
    await assert.rejects(cleanings.release(0, null), /表格已关闭，请重新打开该文件。/);
    await mapFile(driver, balanceFile, 'integrity');
    await mapFile(driver, journalB, 'integrity');

    // A run that cannot write shows its failure and leaves the page usable.
    await page.locator('.generate').click();
    await answerPathPrompt(driver)(join(session.work, 'no such folder', 'x.xlsx'));
    const failure = box(page, '发生错误！');
    await failure.waitFor();
    await failure.getByRole('button', { name: '返回' }).click();
    await page.locator('.el-loading-mask.is-fullscreen').waitFor({ state: 'detached' });
    // The bar shows only while a run works.
    assert.equal(await page.locator('.progress').count(), 0);

    const output = join(session.work, 'second.xlsx');
    assert.equal(await generate(driver, output, answerPathPrompt(driver)), '文件已生成，全部检查通过');

    // The same path again: the numbered file already there is named and replaced only when agreed.
    await page.locator('.generation-result').getByRole('button', { name: /^返回/ }).click();
    await page.locator('.el-loading-mask.is-fullscreen').waitFor({ state: 'detached' });
    const saves = [];
    page.on('request', (request) => request.url().endsWith('/bridge/call/save_excel_file') && saves.push(request));
    await page.locator('.generate').click();
    await answerPathPrompt(driver)(output);
    const exists = box(page, '以下文件已存在：second-1.xlsx。');
    await exists.getByRole('button', { name: '取消' }).click();
    await exists.waitFor({ state: 'detached' });
    assert.deepEqual(saves, []);
    // Cell for cell what the batch makes of the balance and B alone: A's rows are not in it.
    assertSameAsBatch(binary, session.work, { name: 'second', content: signed }, folder, [balanceFile, journalB], output);
  });

  test('a late grid of a file left earlier does not replace the file being mapped', async () => {
    await openWorkflow(driver, session.server.address, STYLE, folder);
    const reads = await holdCalls(page, 'open_sheet');
    await chooseType(driver, journalA.path, '序时账');
    await fileRow(page, journalA.path).locator('.set-mapping').click();
    await page.waitForURL(/#\/voucher\?/);
    await page.locator('.mapping-page .cancel').click();
    await box(page, '数据未保存').getByRole('button', { name: '确定' }).click();
    await page.waitForURL(/#\/option\?/);
    await reads.stop();

    await openMapping(driver, journalB.path, '序时账');
    const shownB = await page.locator('.mapping-grid').innerText();
    const lateRead = await reads.release(0, 'sheet_opened');
    assert.notEqual(lateRead, null);
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 200)));
    assert.equal(await page.locator('.mapping-grid').innerText(), shownB);
  });

  test('"保存为默认设置" says success only when the save succeeded', async () => {
    await page.route('**/bridge/call/save_config', (route) =>
      route.fulfill({ status: 400, contentType: 'text/plain; charset=utf-8', body: '保存默认设置失败：无法写入模板文件 /tmp/x' }),
    );
    await page.locator('.save-defaults').click();
    await message(page, '保存默认设置失败：无法写入模板文件 /tmp/x').waitFor();
    assert.equal(await message(page, '保存配置成功！').count(), 0);
    await page.unroute('**/bridge/call/save_config');
    await page.locator('.save-defaults').click();
    await message(page, '保存配置成功！').waitFor();
  });
});
