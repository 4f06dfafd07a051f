// The 数据整理 panel in Chromium against the real back end: a journal laid
// out as many systems export it (the voucher's date and number on its first
// line only, one amount column with a 方向 column), made from the signed
// sample's journal, is mapped with two steps built in the panel and
// converted; the workbook equals `tabrivo convert` of a job with the same
// steps. The panel's screenshot is the manual's.
import assert from 'node:assert/strict';
import { cpSync, mkdirSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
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

// The sample journal rewritten: the first four columns (year, month, day,
// voucher) only where a voucher starts, debit and credit as 方向 and 金额.
const RELAYOUT = `
import sys, openpyxl
source, target, head, tail = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
rows = [list(row) for row in openpyxl.load_workbook(source).worksheets[0].iter_rows(values_only=True)]
out = openpyxl.Workbook()
sheet = out.active
sheet.title = 'Sheet1'
previous = None
for index, row in enumerate(rows):
    if index < head or index >= len(rows) - tail:
        sheet.append(row[:7] + ['方向' if index == head - 1 else None, '金额' if index == head - 1 else row[8]])
        continue
    voucher = row[:4]
    shown = [None] * 4 if voucher == previous else voucher
    previous = voucher
    debit = row[7] or 0
    sheet.append(shown + row[4:7] + (['借', debit] if debit != 0 else ['贷', row[8] or 0]))
out.save(target)
`;

const STEPS = [
  { op: 'fillDown', columns: [0, 1, 2, 3] },
  { op: 'splitByDirection', amount: 8, direction: 7, debit: ['借'], credit: ['贷'], into: ['借方发生额', '贷方发生额'] },
];

describe('the 数据整理 panel', () => {
  let session;

  before(async () => {
    session = await openSession('tabrivo-steps-');
  });

  after(() => session?.close());

  test('two steps built in the panel convert as the job with the same steps', async () => {
    const { work, server } = session;
    const job = readJob('signed');
    const [balance, journal] = job.files;
    const folder = join(work, 'books');
    mkdirSync(folder);
    cpSync(join(samples, 'exports', 'signed', balance.path), join(folder, balance.path));
    const { before_num: head, after_num: tail } = journal.mapping;
    execFileSync('/usr/bin/python3', ['-c', RELAYOUT, join(samples, 'exports', 'signed', journal.path), join(folder, journal.path), String(head), String(tail)]);
    // The voucher column as it stands (记-1 unsplit): this test builds only
    // the two steps below.
    const columnsName = journal.mapping.columns_name.slice(0, 7).map((column, index) => (index === 3 ? { title: '凭证编号', label: '必选' } : column)).concat([
      { title: '不适用', label: '其他' },
      { title: '不适用', label: '其他' },
    ]);
    const stepped = { ...journal, mapping: { ...journal.mapping, columns_name: columnsName, steps: STEPS } };

    const page = await newPage(session.browser);
    const driver = pageDriver(page);
    await openWorkflow(driver, server.address, job.balanceStyle, folder);
    await mapFile(driver, balance, 'steps');

    await openMapping(driver, journal.path.replace(/\.xlsx$/, ''), journal.sheetType);
    // Every proposed step removed: this test builds its own in the panel.
    await applyJobMapping(driver, { ...stepped.mapping, steps: [] }, journal.sheetType);
    await page.locator('.open-steps').click();
    const pickIn = async (select, texts) => {
      // Once the dialog has moved in, as a user waits for it.
      await clickOn(driver, { css: `.step-form ${select}` });
      // Each list is found by its own select's class: the list of the
      // select chosen before may still be fading out with the same items.
      const items = page.locator(`${select}-list .el-select-dropdown__item:visible`);
      for (const text of texts) await items.filter({ hasText: text }).click();
      // A multiple choice stays open until the user clicks elsewhere.
      await page.locator('.step-form .el-dialog__title').click();
    };
    const addStep = async (name) => {
      await page.locator('.step-add').click();
      await page.locator('.step-add-list .el-select-dropdown__item:visible', { hasText: name }).click();
      await page.locator('.step-form .el-dialog__title', { hasText: name }).waitFor();
    };

    await addStep('向下填充');
    await pickIn('.form-columns', ['第1列', '第2列', '第3列', '第4列']);
    await page.locator('.step-form .form-save').click();
    await addStep('按方向拆分金额');
    await pickIn('.form-amount', ['第9列']);
    await pickIn('.form-direction', ['第8列']);
    await page.locator('.step-form .form-save').click();
    await page.locator('.step-form').waitFor({ state: 'hidden' });

    assert.deepEqual(await page.locator('.step-item .step-name').allTextContents(), ['向下填充', '按方向拆分金额']);
    // The grid shows the effect at once: the columns the steps add.
    await page.locator('.mapping-grid .header-added', { hasText: '借方发生额' }).waitFor();
    await page.waitForTimeout(400);
    await page.screenshot({ path: join(outputDir, 'mapping-steps-panel.png') });

    await page.locator('.steps-drawer .el-drawer__close-btn').click();
    await clickOn(driver, { css: '.mapping-page .confirm' });
    await waitForRoute(driver, 'option', 120000);

    const output = join(work, 'steps.xlsx');
    await generate(driver, output, answerPathPrompt(driver));
    const sheets = assertSameAsBatch(binary, work, { name: 'steps', content: job }, folder, [balance, stepped], output);
    assert.ok(Object.keys(sheets).length >= 2);
    await page.close();
  });
});
