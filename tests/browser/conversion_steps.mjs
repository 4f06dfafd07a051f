// What a user does to convert a folder from the pages, written once for
// both ways the pages are shown: Chromium through `tabrivo serve`
// (playwright-core) and the desktop window (WebDriver). A driver offers:
//   goto(address)            load an address
//   evaluate(fn, arg)        run fn(arg) in the page, resolve with its result
//   find(target)             the first visible element a target names, or null
//   click(element)           a real click on it
//   type(element, text)      replace an input's text by typing, then Tab
//   screenshot(name)         a PNG of the page in the test output folder
// A target is { css, text?, nth?, within? }: `text` is a regular expression
// the element's trimmed text must match, `nth` counts the visible matches
// from 0, `within` is a target to search inside.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { readFileSync, rmSync, writeFileSync } from 'node:fs';
import { basename, dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
export const samples = join(here, '..', '..', 'samples');

export const ROUTE_OF = { 科目余额表: 'balance', 序时账: 'voucher', 辅助科目余额表: 'auxiliary', 辅助明细账: 'subsidiary' };

/** Runs in the page: the visible element a target names, or null. */
export function locate(target) {
  const visible = (element) => element.getClientRects().length > 0 && getComputedStyle(element).visibility !== 'hidden';
  const matches = (element, text) => text === undefined || new RegExp(text).test(element.textContent.trim());
  const find = ({ css, text, nth = 0, within }) => {
    const scope = within === undefined ? document : find(within);
    if (scope === null) return null;
    const found = [...scope.querySelectorAll(css)].filter((element) => visible(element) && matches(element, text));
    return found[nth] ?? null;
  };
  return find(target);
}

// Runs in the page: true once nothing matches the target. Built from
// locate's source, since a page function must carry everything it calls.
const absent = new Function('target', `return (${locate.toString()})(target) === null;`);
const boxOf = new Function(
  'target',
  `const element = (${locate.toString()})(target);
   return element === null ? null : JSON.stringify(element.getBoundingClientRect());`,
);

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** Polls `fn(arg)` in the page until it returns a truthy value. */
export async function waitUntil(driver, fn, arg, { timeout = 30000, what = 'a condition' } = {}) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await driver.evaluate(fn, arg);
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out after ${timeout} ms waiting for ${what}`);
    await pause(100);
  }
}

/** The element a target names, once it is there and visible. */
export async function waitFor(driver, target, timeout = 30000) {
  await waitUntil(driver, locate, target, { timeout, what: JSON.stringify(target) });
  return driver.find(target);
}

/** Waits until the element a target names stays where it is (transitions end). */
async function waitUntilStill(driver, target, timeout) {
  const deadline = Date.now() + timeout;
  let last = await driver.evaluate(boxOf, target);
  for (;;) {
    await pause(50);
    const box = await driver.evaluate(boxOf, target);
    if (box !== null && box === last) return;
    if (Date.now() > deadline) throw new Error(`${JSON.stringify(target)} never stood still`);
    last = box;
  }
}

export async function clickOn(driver, target, timeout = 30000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    try {
      await waitFor(driver, target, timeout);
      await waitUntilStill(driver, target, timeout);
      return await driver.click(await driver.find(target));
    } catch (error) {
      // Still moving in (a dropdown's transition) or replaced by a new render.
      if (Date.now() > deadline) throw error;
      await pause(100);
    }
  }
}

export async function typeInto(driver, target, text) {
  await driver.type(await waitFor(driver, target), text);
}

export const waitForRoute = (driver, route, timeout) =>
  waitUntil(driver, (prefix) => location.hash.startsWith(prefix), `#/${route}?`, { timeout, what: `the ${route} page` });

const option = (text) => ({ css: '.el-select-dropdown__item', text: `^${text}(必选|有则选|其他)?$` });
const fileRow = (name) => ({ css: '.file-table tr.el-table__row', text: name });

export const waitUntilGone = (driver, target, timeout) =>
  waitUntil(driver, absent, target, { timeout, what: `${JSON.stringify(target)} to go` });

/** Picks an entry in the open select's dropdown and waits for it to close. */
async function pickOption(driver, text) {
  await clickOn(driver, option(text));
  await waitUntilGone(driver, option(text));
}

/** The start page's statement, then Home's style and folder: the workflow page. */
export async function startConversion(driver, style, folder) {
  // A user who agreed to the statements before starts on the Home page.
  await waitUntil(driver, () => document.querySelector('.agree, .home-page') !== null, undefined, {
    timeout: 20000,
    what: 'the start or the Home page',
  });
  if (await driver.evaluate(() => document.querySelector('.home-page') === null)) {
    await clickOn(driver, { css: '.agree:not(.is-disabled)' }, 20000);
    await clickOn(driver, { css: '.start-page .confirm:not(.is-disabled)' });
  }
  await clickOn(driver, { css: '.style-select' });
  await pickOption(driver, style);
  await typeInto(driver, { css: '.folder-input input' }, folder);
  await clickOn(driver, { css: '.home-page .confirm' });
  await waitForRoute(driver, 'option');
  await waitFor(driver, { css: '.file-table tr.el-table__row' });
}

/** The workflow page of a fresh conversion, as Home's "确认" opens it. */
export async function openWorkflow(driver, startAddress, style, folder) {
  const query = new URLSearchParams({ selectType: style, folderPath: folder, inits: '1', backOk: '0' });
  await driver.goto('about:blank');
  await driver.goto(`${startAddress}#/option?${query}`);
  await waitFor(driver, { css: '.file-table tr.el-table__row' });
}

export async function chooseType(driver, name, type) {
  await clickOn(driver, { css: '.type-select', within: fileRow(name) });
  await pickOption(driver, type);
}

/** Opens the mapping page of a listed file and waits for its grid and its header's field selectors. */
export async function openMapping(driver, name, type, timeout = 60000) {
  await chooseType(driver, name, type);
  await clickOn(driver, { css: '.set-mapping', within: fileRow(name) });
  await waitForRoute(driver, ROUTE_OF[type]);
  await waitUntil(driver, () => document.querySelector('.mapping-grid .el-loading-mask') === null, undefined, {
    timeout,
    what: 'the grid',
  });
  await waitUntil(driver, () => document.querySelector('.mapping-grid .header-proposing') === null, undefined, {
    timeout,
    what: 'the field selectors',
  });
}

/** The field each column shows ("" for none), read from the header selectors. */
export const shownFields = (driver) =>
  driver.evaluate(() =>
    [...document.querySelectorAll('.mapping-grid .el-table-v2__header-cell .field-select')].map((select) => {
      const placeholder = select.querySelector('.el-select__placeholder');
      return placeholder === null || placeholder.classList.contains('is-transparent') ? '' : placeholder.textContent.trim();
    }),
  );

/**
 * Scrolls the grid as a user does, by its body: the header follows it. The
 * body's scrolling element is the one inside it that clips what overflows.
 */
export const scrollGrid = (driver, { left, top }) =>
  driver.evaluate(
    ([left, top]) => {
      const body = document.querySelector('.mapping-grid .el-table-v2__body');
      const scroller = [body, ...body.querySelectorAll('*')].find(
        (element) =>
          getComputedStyle(element).overflow !== 'visible' &&
          (element.scrollWidth > element.clientWidth || element.scrollHeight > element.clientHeight),
      );
      if (scroller === undefined) return;
      if (left !== null) scroller.scrollLeft = left;
      if (top !== null) scroller.scrollTop = top;
    },
    [left ?? null, top ?? null],
  );

export async function pickField(driver, position, field) {
  await scrollGrid(driver, { left: Math.max(0, position * 160 - 300) });
  await waitUntil(
    driver,
    (index) => {
      const select = document.querySelectorAll('.mapping-grid .el-table-v2__header-cell .field-select')[index];
      if (select === undefined) return false;
      const box = select.getBoundingClientRect();
      const grid = document.querySelector('.mapping-grid').getBoundingClientRect();
      return box.left >= grid.left && box.right <= grid.right;
    },
    position,
    { what: `header selector ${position} in view` },
  );
  await clickOn(driver, { css: '.mapping-grid .el-table-v2__header-cell .field-select', nth: position });
  await pickOption(driver, field);
}

export const fillNumber = (driver, field, value) =>
  typeInto(driver, { css: `.form-${field} input` }, value === null ? '' : String(value));

const inputValue = (driver, css) => driver.evaluate((selector) => document.querySelector(selector)?.value ?? null, css);

/** Sets what a job file names where the page shows something else. */
export async function applyJobMapping(driver, mapping, type) {
  assert.equal((await shownFields(driver)).length, mapping.columns_name.length);
  for (const [position, { title }] of mapping.columns_name.entries()) {
    // Read afresh: a pick resets any other column that held the field.
    if ((await shownFields(driver))[position] !== title) await pickField(driver, position, title);
  }
  assert.deepEqual(await shownFields(driver), mapping.columns_name.map((column) => column.title));

  for (const field of ['year', 'before_num', 'after_num']) {
    const shown = await inputValue(driver, `.parameter-form .form-${field} input`);
    if (shown !== null && shown !== String(mapping[field])) await fillNumber(driver, field, mapping[field]);
  }
  for (const field of ['account_num', 'account_name', 'keywords']) {
    const shown = await inputValue(driver, `.parameter-form .form-${field} input`);
    if (shown !== null && shown !== mapping[field]) await typeInto(driver, { css: `.form-${field} input` }, mapping[field]);
  }
  if (mapping.column_name !== '') {
    await clickOn(driver, { css: '.form-column_name .el-select' });
    await pickOption(driver, mapping.column_name);
  }
  if (type === '科目余额表' && mapping.checkbox) {
    const checked = await driver.evaluate(() => document.querySelector('.direction-checkbox').classList.contains('is-checked'));
    if (!checked) await clickOn(driver, { css: '.direction-checkbox' });
    const preset = PRESET_LABELS[mapping.direction_preset ?? 'firstDigit'];
    const shownPreset = await driver.evaluate(() => document.querySelector('.preset-select .el-select__selected-item:not(.is-hidden), .preset-select .el-select__placeholder')?.textContent?.trim() ?? '');
    if (shownPreset !== preset) {
      await clickOn(driver, { css: '.preset-select' });
      await pickOption(driver, preset);
    }
  }
  await keepOnlyJobSteps(driver, mapping.steps ?? []);
}

// The labels of the direction presets in the balance page's selector.
const PRESET_LABELS = { firstDigit: '按科目编号首位（下表）', enterprise: '企业会计准则科目表', smallEnterprise: '小企业会计准则科目表' };

/**
 * The page proposes steps for what it recognises; a job converts with its
 * own steps only, so a proposed step the job does not have is removed in
 * the 数据整理 panel, and one it has is kept. A job step the page did not
 * propose is for the test to build there itself.
 */
async function keepOnlyJobSteps(driver, jobSteps) {
  const shown = await driver.evaluate(() => /（(\d+) 步）/.exec(document.querySelector('.open-steps')?.textContent ?? '')?.[1] ?? '0');
  if (shown === '0') return;
  // Steps compared as the job states them: the words a row filter or a
  // direction split matches are details the page may word differently.
  const keyOf = (step) => {
    const { debit, credit, equals, words, ...rest } = step;
    if (rest.columns) rest.columns = [...rest.columns].sort((a, b) => a - b);
    return JSON.stringify(Object.keys(rest).sort().map((key) => [key, rest[key]]));
  };
  const wanted = new Set(jobSteps.map(keyOf));
  await clickOn(driver, { css: '.open-steps' });
  for (;;) {
    const proposed = await driver.evaluate(() => [...document.querySelectorAll('.steps-drawer .step-item')].map((item) => item.dataset.step));
    const index = proposed.findIndex((step) => !wanted.has(keyOf(JSON.parse(step))));
    if (index < 0) break;
    await driver.evaluate((at) => document.querySelectorAll('.steps-drawer .step-item .step-remove')[at].click(), index);
    await waitUntil(driver, (count) => document.querySelectorAll('.steps-drawer .step-item').length === count, proposed.length - 1, {
      what: `${proposed.length - 1} steps left`,
    });
  }
  await clickOn(driver, { css: '.steps-drawer .el-drawer__close-btn' });
  await waitUntilGone(driver, { css: '.steps-drawer .el-drawer__body' });
}

/** Maps one file on its page, confirms and waits for the workflow page. */
export async function mapFile(driver, file, shotName) {
  await openMapping(driver, file.path, file.sheetType);
  await applyJobMapping(driver, file.mapping, file.sheetType);
  await driver.screenshot(`${shotName}-${ROUTE_OF[file.sheetType]}`);
  await clickOn(driver, { css: '.mapping-page .confirm' });
  await waitForRoute(driver, 'option', 120000);
}

/** The result view that ends a generation. */
export const RESULT_VIEW = { css: '.el-dialog.generation-result' };

/**
 * "生成前端数据" once every cleaning has ended; `chooseOutput` answers the
 * save question with `output`. Resolves with the result view's title.
 */
export async function generate(driver, output, chooseOutput) {
  await waitUntil(driver, () => document.querySelector('.generate')?.disabled === false, undefined, {
    timeout: 120000,
    what: 'the cleanings to end',
  });
  await clickOn(driver, { css: '.generate' });
  await chooseOutput(output);
  await waitFor(driver, RESULT_VIEW, 180000);
  await waitUntilStill(driver, RESULT_VIEW, 5000);
  return driver.evaluate(() => document.querySelector('.el-dialog.generation-result .el-dialog__title').textContent.trim());
}

/** Browser mode asks for the save folder and file name in a box of its own. */
export const answerPathPrompt = (driver) => async (output) => {
  const box = { css: '.el-dialog.save-box' };
  await typeInto(driver, { css: '.save-folder input', within: box }, dirname(output));
  await typeInto(driver, { css: '.save-name input', within: box }, basename(output));
  await clickOn(driver, { css: '.save-confirm', within: box });
  await waitUntilGone(driver, box);
};

export function readJob(name) {
  return JSON.parse(readFileSync(join(samples, 'jobs', `${name}.json`), 'utf8'));
}

/** Cell values of every sheet of a workbook, as openpyxl reads them. */
export function workbookValues(path) {
  const script = [
    'import json, sys, openpyxl',
    'wb = openpyxl.load_workbook(sys.argv[1])',
    'print(json.dumps({ws.title: [[c for c in row] for row in ws.iter_rows(values_only=True)] for ws in wb.worksheets}, default=str))',
  ].join('\n');
  return JSON.parse(execFileSync('/usr/bin/python3', ['-c', script, path], { maxBuffer: 256 * 1024 * 1024 }).toString());
}

/**
 * The batch conversion of the same files with the same mappings, for the
 * output a conversion from the pages wrote: both must be cell for cell the
 * same. Run to the same path, since the formulas name the output file.
 * `env` adds to the batch run's environment (the pages' data folder, where
 * their remembered layouts are).
 */
export function assertSameAsBatch(binary, work, job, folder, files, output, env = {}) {
  const written = output.replace(/\.xlsx$/, '-1.xlsx');
  const fromPages = workbookValues(written);
  rmSync(written);
  const jobPath = join(work, `${job.name}-job.json`);
  writeFileSync(jobPath, JSON.stringify({ ...job.content, folder, output, files }));
  // Status 1 still writes the files: a check warned (as a chart the sheet
  // does not follow does on purpose) or failed; 2 is a run that stopped.
  const { status } = spawnSync(binary, ['convert', jobPath], { stdio: 'ignore', env: { ...process.env, ...env } });
  assert.ok(status === 0 || status === 1, `tabrivo convert ended with status ${status}`);
  assert.deepEqual(fromPages, workbookValues(written));
  return fromPages;
}
