// Every page at the window's default size, 800 × 650, in Chromium against
// the real back end: no control (button, field, list, tick box, link) may
// lie past an edge of the view, where the user could not reach it, unless it
// sits in an area that scrolls (a table's rows, the notes). Walks a whole
// conversion of the direction-column samples: start, Home, workflow, the
// four mapping pages, the save box and the result view. A screenshot of each
// goes to the test output folder for a human look.
import assert from 'node:assert/strict';
import { cpSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import {
  answerPathPrompt,
  applyJobMapping,
  clickOn,
  generate,
  openMapping,
  readJob,
  samples,
  startConversion,
  waitFor,
  waitForRoute,
} from './conversion_steps.mjs';
import { newPage, openSession, outputDir, pageDriver } from './support.mjs';

const WIDTH = 800;
const HEIGHT = 650;

// Runs in the page: each visible control whose box is not wholly inside the
// view, as "<tag.class> "text" at left,top–right,bottom". Controls inside an
// area that scrolls are left out: the user scrolls to them.
function controlsOutsideView() {
  const CONTROLS = 'button, input:not([type=hidden]), textarea, .el-select, .el-checkbox, .el-input-number, a[href], .el-link';
  const SCROLLING = '.el-table__body-wrapper, .el-table-v2__body, .el-table-v2__header-wrapper, .el-scrollbar__wrap, .el-select-dropdown, .el-dialog__body, .el-drawer__body';
  const width = document.documentElement.clientWidth;
  const height = document.documentElement.clientHeight;
  const shown = (element) => element.getClientRects().length > 0 && getComputedStyle(element).visibility !== 'hidden';
  const outside = [];
  for (const element of document.querySelectorAll(CONTROLS)) {
    if (!shown(element) || element.closest(SCROLLING) !== null) continue;
    const box = element.getBoundingClientRect();
    if (box.width === 0 && box.height === 0) continue;
    if (box.left >= -0.5 && box.top >= -0.5 && box.right <= width + 0.5 && box.bottom <= height + 0.5) continue;
    const name = `${element.tagName.toLowerCase()}.${[...element.classList].join('.')}`;
    const text = (element.textContent ?? '').trim().slice(0, 20);
    outside.push(`${name} "${text}" at ${Math.round(box.left)},${Math.round(box.top)}–${Math.round(box.right)},${Math.round(box.bottom)}`);
  }
  // The page itself never needs a sideways scroll either.
  const root = document.scrollingElement;
  if (root.scrollWidth > width + 0.5) outside.push(`the page is ${root.scrollWidth} px wide`);
  return outside;
}

describe(`every control shows at ${WIDTH} × ${HEIGHT}`, () => {
  let session;
  let page;
  let driver;

  before(async () => {
    session = await openSession('tabrivo-layout-');
    cpSync(join(samples, 'exports'), join(session.work, 'exports'), { recursive: true });
    page = await newPage(session.browser);
    assert.deepEqual(page.viewportSize(), { width: WIDTH, height: HEIGHT });
    driver = pageDriver(page);
  });

  after(() => session?.close());

  async function assertAllShown(name) {
    // Transitions (dialogs, drawers) end before the boxes are measured.
    await page.waitForTimeout(400);
    await page.screenshot({ path: join(outputDir, `layout-${name}.png`) });
    assert.deepEqual(await page.evaluate(controlsOutsideView), [], `controls out of view on ${name}`);
  }

  test('a whole conversion, page by page', async () => {
    const job = readJob('direction-column');
    const folder = join(session.work, 'exports', 'direction-column');

    await page.goto(session.server.address);
    await waitFor(driver, { css: '.start-page .confirm' });
    await assertAllShown('start');

    await startConversion(driver, job.balanceStyle, folder);
    await assertAllShown('workflow');

    for (const file of job.files) {
      await openMapping(driver, file.path, file.sheetType);
      await applyJobMapping(driver, file.mapping, file.sheetType);
      await assertAllShown(`mapping-${file.sheetType}`);
      await clickOn(driver, { css: '.mapping-page .confirm' });
      await waitForRoute(driver, 'option', 120000);
    }

    const title = await generate(driver, join(session.work, 'layout.xlsx'), async (output) => {
      await waitFor(driver, { css: '.el-dialog.save-box' });
      await assertAllShown('save-box');
      await answerPathPrompt(driver)(output);
    });
    assert.match(title, /文件已生成/);
    await assertAllShown('result');
    // The folder the files went to is named in full.
    assert.equal(
      (await page.locator('[data-test=output-folder]').textContent()).trim(),
      `文件保存在：${session.work}`,
    );
  });

  test('the Home page, offering the folder used last', async () => {
    await page.goto('about:blank');
    await page.goto(`${session.server.address}#/home`);
    await page.locator('.use-last-folder').waitFor();
    await assertAllShown('home');
  });
});
