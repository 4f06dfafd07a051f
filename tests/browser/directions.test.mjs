// The direction panel of the balance page in Chromium against the real
// back end: the sample balance without a 借贷方向 column mapped with the
// small-enterprise chart, whose class 5 holds income (5001 → 贷, where the
// first-digit table gives 借), and one prefix override made in the editor,
// seen in the preview before 确定, converted, and equal to `tabrivo
// convert` of the job with the same preset and override. The preview's
// screenshot is the manual's.
import assert from 'node:assert/strict';
import { cpSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import {
  answerPathPrompt,
  applyJobMapping,
  assertSameAsBatch,
  clickOn,
  generate,
  mapFile,
  openMapping,
  openWorkflow,
  readJob,
  samples,
  waitForRoute,
} from './conversion_steps.mjs';
import { newPage, openSession, outputDir, pageDriver } from './support.mjs';

const binary = process.env.TABRIVO_BINARY;

describe('the direction panel', () => {
  let session;

  before(async () => {
    session = await openSession('tabrivo-directions-');
  });

  after(() => session?.close());

  test('the small-enterprise preset gives 5001 贷 in the preview and in the workbook', async () => {
    const { work, server } = session;
    const job = readJob('two-columns');
    const [balance, journal] = job.files;
    const folder = join(work, 'books');
    mkdirSync(folder);
    for (const file of [balance, journal]) cpSync(join(samples, 'exports', 'two-columns', file.path), join(folder, file.path));

    const page = await newPage(session.browser);
    const driver = pageDriver(page);
    await openWorkflow(driver, server.address, job.balanceStyle, folder);
    await openMapping(driver, balance.path, balance.sheetType);
    await applyJobMapping(driver, balance.mapping, balance.sheetType);

    // Picking a chart switches the direction table on.
    const checkbox = page.locator('.direction-checkbox');
    if (await checkbox.evaluate((element) => element.classList.contains('is-checked'))) await checkbox.click();
    await page.locator('.preset-select').click();
    await page.locator('.preset-select-list .el-select-dropdown__item:visible', { hasText: '小企业会计准则科目表' }).click();
    await page.waitForFunction(() => document.querySelector('.direction-checkbox')?.classList.contains('is-checked'));
    // One override through the editor: 6602 管理费用 back to 借.
    await page.locator('.edit-overrides').click();
    await page.locator('.overrides-dialog .override-prefix input').first().fill('6602');
    await page.locator('.overrides-dialog .overrides-save').click();
    await page.locator('.overrides-dialog').waitFor({ state: 'hidden' });
    assert.equal((await page.locator('.edit-overrides').textContent()).trim(), '前缀设置（1 条）');

    await page.locator('.preview-directions').click();
    const preview = page.locator('.direction-preview');
    const row = (code) => preview.locator('.el-table__row').filter({ has: page.locator('td', { hasText: new RegExp(`^${code}$`) }) });
    await row(5001).waitFor();
    const cells = async (code) => {
      const texts = await row(code).locator('td').allTextContents();
      return [texts[0], texts[2], texts[3]];
    };
    assert.deepEqual(await cells(5001), ['5001', '贷', '预设']);
    // A contra account, which the cleaning fixes by its name; a prefix override.
    assert.deepEqual(await cells(1602), ['1602', '贷', '名称']);
    assert.deepEqual(await cells(6602), ['6602', '借', '前缀']);
    assert.deepEqual(await cells(660201), ['660201', '借', '前缀']);
    assert.match(await preview.locator('.preview-line').first().textContent(), /^共 \d+ 个科目$/);
    await page.waitForTimeout(400);
    await page.screenshot({ path: join(outputDir, 'mapping-directions.png') });
    await preview.locator('.el-dialog__headerbtn').click();
    await preview.waitFor({ state: 'hidden' });

    await clickOn(driver, { css: '.mapping-page .confirm' });
    await waitForRoute(driver, 'option', 120000);
    await mapFile(driver, journal, 'directions');

    const output = join(work, 'directions.xlsx');
    await generate(driver, output, answerPathPrompt(driver));
    const small = {
      ...balance,
      mapping: { ...balance.mapping, direction_preset: 'smallEnterprise', direction_overrides: [{ prefix: '6602', direction: '借' }] },
    };
    const sheets = assertSameAsBatch(binary, work, { name: 'directions', content: job }, folder, [small, journal], output);

    const balanceSheet = sheets['科目余额表-1'];
    const header = balanceSheet.findIndex((cells) => cells.includes('借贷方向') && cells.includes('科目编号'));
    assert.ok(header >= 0);
    const [code, direction] = ['科目编号', '借贷方向'].map((title) => balanceSheet[header].indexOf(title));
    const directionOf = (wanted) => balanceSheet.slice(header + 1).find((cells) => String(cells[code]) === wanted)?.[direction];
    assert.equal(directionOf('5001'), '贷');
    assert.equal(directionOf('6001'), '贷');
    assert.equal(directionOf('1001'), '借');
    assert.equal(directionOf('6602'), '借');
    await page.close();
  });

  test('a balance without a 方向 column opens with the proposed chart ticked and its reason, and 确定 is accepted at once', async () => {
    // A data folder of its own: the test above left this layout remembered with another chart.
    const fresh = await openSession('tabrivo-directions-proposed-');
    const { work, server } = fresh;
    const job = readJob('two-columns');
    const balance = job.files.find((file) => file.sheetType === '科目余额表');
    const folder = join(work, 'proposed');
    mkdirSync(folder);
    cpSync(join(samples, 'exports', 'two-columns', balance.path), join(folder, balance.path));

    const page = await newPage(fresh.browser);
    const driver = pageDriver(page);
    // The workflow page's look would trust and remember this layout, and
    // the page would then open with the remembered mapping: kept from the back end.
    await page.route('**/bridge/call/trust_sheet', (route) => route.fulfill({ status: 200, contentType: 'application/json', body: 'null' }));
    await openWorkflow(driver, server.address, job.balanceStyle, folder);
    const recognized = page.waitForResponse((response) => response.url().endsWith('/bridge/call/recognize_sheet'));
    await openMapping(driver, balance.path, balance.sheetType);
    const { directionPreset } = await (await recognized).json();
    assert.equal(directionPreset.preset, 'enterprise', JSON.stringify(directionPreset));
    assert.ok(await page.locator('.direction-checkbox').evaluate((element) => element.classList.contains('is-checked')));
    assert.equal((await page.locator('.preset-select').textContent()).trim(), directionPreset.title);
    const reason = page.locator('.preset-proposal');
    assert.equal(await reason.textContent(), `${directionPreset.sure ? '已按识别选择：' : '建议（请核对）：'}${directionPreset.why}`);
    assert.equal(await reason.evaluate((element) => element.classList.contains('unsure')), !directionPreset.sure);
    await page.screenshot({ path: join(outputDir, 'directions-proposed-preset.png') });

    await clickOn(driver, { css: '.mapping-page .confirm' });
    await waitForRoute(driver, 'option', 120000);
    assert.equal(await page.locator('.el-message', { hasText: '科目余额表中无借贷方向' }).count(), 0);
    await fresh.close();
  });
});
