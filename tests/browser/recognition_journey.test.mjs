// Exports as real systems write them, converted from the pages with nothing
// set by hand: a balance under the two-row 期初|本期发生|余额 header with
// text amounts, and a journal whose voucher fields stand on each voucher's
// first line only beside a 会计期间 column of 2020.5. Each mapping page is
// opened and its proposal accepted with 确定 as it stands; the workbook
// equals `tabrivo convert` of the same files with "auto", cell for cell.
// The layouts are the batch tests' own (tests/batch/auto_mapping_test.py).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import {
  answerPathPrompt,
  assertSameAsBatch,
  clickOn,
  generate,
  openMapping,
  openWorkflow,
  samples,
  waitForRoute,
} from './conversion_steps.mjs';
import { newPage, openSession, outputDir, pageDriver } from './support.mjs';

const binary = process.env.TABRIVO_BINARY;
const batchTests = join(samples, '..', 'tests', 'batch');

// Writes the files of the batch tests' first layout into `folder`; answers
// the layout's balance style and its files (name and sheet type).
function writeLayout(folder) {
  const script = `
import json, sys
from pathlib import Path
sys.path.insert(0, sys.argv[1])
from auto_mapping_test import LAYOUTS
from convert_test import write_xlsx
layout = LAYOUTS[0]
for name, sheet_type, rows, _ in layout["files"]:
    write_xlsx(Path(sys.argv[2]) / name, rows)
print(json.dumps({"style": layout["balanceStyle"], "files": [[f[0], f[1]] for f in layout["files"]]}, ensure_ascii=False))
`;
  return JSON.parse(execFileSync('/usr/bin/python3', ['-c', script, batchTests, folder], { encoding: 'utf8' }));
}

describe('real exports from the pages', () => {
  let session;

  before(async () => {
    session = await openSession('tabrivo-recognition-journey-');
  });

  after(() => session?.close());

  test('a two-row-header balance and a first-line-only journal convert as proposed, as "auto" does', async () => {
    const { work, server } = session;
    const folder = join(work, 'books');
    mkdirSync(folder);
    const layout = writeLayout(folder);

    const page = await newPage(session.browser);
    const driver = pageDriver(page);
    await openWorkflow(driver, server.address, layout.style, folder);
    for (const [name, type] of layout.files) {
      await openMapping(driver, name, type);
      // The proposal shows its steps; nothing is picked, typed or removed.
      if (type === '序时账') {
        await page.locator('.open-steps', { hasText: '3 步' }).waitFor();
      }
      await page.screenshot({ path: join(outputDir, `recognition-journey-${type}.png`) });
      await clickOn(driver, { css: '.mapping-page .confirm' });
      await waitForRoute(driver, 'option', 120000);
    }

    const output = join(work, 'proposed.xlsx');
    await generate(driver, output, answerPathPrompt(driver));
    const files = layout.files.map(([path, sheetType]) => ({ path, sheetType, mapping: 'auto' }));
    const sheets = assertSameAsBatch(binary, work, { name: 'recognition-journey', content: { balanceStyle: layout.style } }, folder, files, output);
    assert.ok(Object.keys(sheets).length >= 2);
    await page.close();
  });
});
