// Takes the manual's screenshots (images/*.png) by driving the program's
// pages in headless Chromium through `tabrivo serve`, on a copy of the
// sample exports samples/exports/two-columns, at the window's size.
//
//   node resources/help/manual/make_screenshots.mjs [path/to/tabrivo]
//
// The program defaults to build/release/src/app/tabrivo. playwright-core
// comes from tests/browser (npm ci --prefix tests/browser), Chromium from
// /usr/bin/chromium. Rebuild the program afterwards: the help file embeds
// the images.
import { spawn, spawnSync } from 'node:child_process';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { basename, dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '..', '..', '..');
const { chromium } = createRequire(join(root, 'tests', 'browser', 'package.json'))('playwright-core');

const binary = resolve(process.argv[2] ?? join(root, 'build', 'release', 'src', 'app', 'tabrivo'));
const images = join(here, 'images');
const job = JSON.parse(readFileSync(join(root, 'samples', 'jobs', 'two-columns.json'), 'utf8'));
const kWindow = { width: 800, height: 650 };
// Screenshots above this size are reduced to 256 colours.
const kLargePng = 60 * 1024;

// A fixed folder, so that the paths in the screenshots do not change from
// run to run; its name holds none of the words the sheet-type check looks for.
const work = join(tmpdir(), 'tabrivo-manual');
const folder = join(work, '明川贸易2023');
const sheetTypeOf = {
  '科目余额表2023.xlsx': '科目余额表',
  '序时账2023.xlsx': '序时账',
  '辅助余额表2023.xlsx': '辅助科目余额表',
  '辅助明细账2023.xlsx': '辅助明细账',
};
const mappingShotOf = {
  科目余额表: 'mapping-balance',
  序时账: 'mapping-journal',
  辅助科目余额表: 'mapping-auxiliary',
  辅助明细账: 'mapping-subsidiary',
};

function startServer(temp) {
  return new Promise((done, fail) => {
    const child = spawn(binary, ['serve', '--no-browser'], {
      stdio: ['ignore', 'pipe', 'inherit'],
      // Port 9 refuses at once: the update check never leaves the machine.
      env: { ...process.env, TMPDIR: temp, XDG_DATA_HOME: temp, XDG_RUNTIME_DIR: '', TABRIVO_UPDATE_URL: 'http://127.0.0.1:9', TABRIVO_LOG: 'warning' },
    });
    let output = '';
    child.stdout.on('data', (chunk) => {
      output += chunk;
      const match = /Tabrivo: (http:\/\/127\.0\.0\.1:\d+\/[0-9a-f]{32}\/)/.exec(output);
      if (match) done({ address: match[1], child });
    });
    child.on('error', fail);
    child.on('exit', (code) => fail(new Error(`${binary} exited with ${code} before serving`)));
  });
}

async function shot(page, name) {
  // Let transitions (drop-down lists, boxes fading in) settle.
  await page.waitForTimeout(400);
  const path = join(images, `${name}.png`);
  await page.screenshot({ path });
  if (statSync(path).size > kLargePng) {
    const reduced = spawnSync('convert', [path, '-strip', '-colors', '256', `PNG8:${path}`]);
    if (reduced.status !== 0) throw new Error(`convert failed on ${path}: ${reduced.stderr}`);
  }
  console.log(`${name}.png  ${statSync(path).size} bytes`);
}

const option = (page, text) =>
  page.locator('.el-select-dropdown__item:visible').filter({ hasText: new RegExp(`^${text}$`) });
const fileRow = (page, name) =>
  page.locator('.file-table .el-table__body-wrapper tr.el-table__row').filter({ hasText: name });

async function openHome(page, address) {
  await page.goto('about:blank');
  await page.goto(`${address}#/home`);
  await page.locator('.style-select').waitFor();
}

async function chooseType(page, file, type, { keepOpen = false } = {}) {
  await fileRow(page, file).locator('.type-select').click();
  const item = option(page, type);
  await item.waitFor();
  if (keepOpen) return item;
  await item.click();
  await item.waitFor({ state: 'hidden' });
  return item;
}

// The job's mappings as mapping templates, so that the mapping pages open
// with the sample's settings (as after "保存为默认设置").
async function saveSampleMappings(page) {
  for (const file of job.files) {
    const mapping = file.mapping;
    const args = {
      fileName: join(folder, file.path),
      sheetName: file.sheetType,
      columns: mapping.columns_name.map(({ title, label }, dataKey) => ({
        dataKey, title, label, width: 160, background: '#efefef', padding: 0, repeat: false,
      })),
      clearing: {
        year: mapping.year, account_num: mapping.account_num, account_name: mapping.account_name,
        before_num: mapping.before_num, after_num: mapping.after_num,
        column_name: mapping.column_name, keywords: mapping.keywords,
      },
      borrowing: mapping.borrow_direction.map((borrowing, index) => ({ first_num: String(index + 1), borrowing })),
      checkbox: mapping.checkbox,
    };
    await page.evaluate(async (saved) => {
      const bridge = await import('./assets/bridge.js');
      await bridge.invoke('save_config', saved);
    }, args);
  }
}

// The 数据整理 panel with two steps (filling the voucher's date and number
// down, a fixed voucher type), then without them again, so the conversion
// stays the sample's.
async function showStepsPanel(page) {
  await page.locator('.open-steps').click();
  const addStep = async (name) => {
    await page.locator('.step-add').click();
    await option(page, name).click();
    await page.locator('.step-form .el-dialog__title', { hasText: name }).waitFor();
  };
  await addStep('向下填充');
  await page.locator('.step-form .form-columns').click();
  for (const column of ['第1列', '第2列']) await page.locator('.el-select-dropdown__item:visible', { hasText: column }).first().click();
  await page.locator('.step-form .el-dialog__title').click();
  await page.locator('.step-form .form-save').click();
  await addStep('固定值');
  await page.locator('.step-form .form-value input').fill('记');
  await page.locator('.step-form .form-into-0').click();
  await option(page, '凭证种类').click();
  await page.locator('.step-form .form-save').click();
  await page.locator('.step-form').waitFor({ state: 'hidden' });
  await page.locator('.mapping-grid .header-added').first().waitFor();
  await shot(page, 'mapping-steps');
  for (let left = 2; left > 0; left--) await page.locator('.step-remove').first().click();
  await page.locator('.steps-drawer .el-drawer__close-btn').click();
  await page.locator('.steps-drawer').waitFor({ state: 'hidden' });
}

// The balance page's direction preview with the small-enterprise chart
// chosen, then the first-digit table again, so the conversion stays the
// sample's.
async function showDirectionPreview(page) {
  const choose = async (label) => {
    await page.locator('.preset-select').click();
    await page.locator('.preset-select-list .el-select-dropdown__item:visible', { hasText: label }).click();
  };
  await choose('小企业会计准则科目表');
  await page.locator('.preview-directions').click();
  const preview = page.locator('.direction-preview');
  await preview.locator('.el-table__row').first().waitFor();
  await page.waitForTimeout(400);
  await shot(page, 'mapping-directions');
  await preview.locator('.el-dialog__headerbtn').click();
  await preview.waitFor({ state: 'hidden' });
  await choose('按科目编号首位');
}

// Opens the mapping page of `file`, takes its screenshot and confirms it
// when the page can (a stand-in page can only be left). True when confirmed.
async function mapFile(page, file, type) {
  await fileRow(page, file).locator('.set-mapping').click();
  await page.waitForURL(/#\/(balance|voucher|auxiliary|subsidiary)\?/);
  await page.waitForLoadState('networkidle');
  await page.locator('.el-loading-mask:visible').first().waitFor({ state: 'hidden', timeout: 60000 }).catch(() => {});
  await shot(page, mappingShotOf[type]);
  if (type === '序时账') await showStepsPanel(page);
  if (type === '科目余额表') await showDirectionPreview(page);

  const confirm = page.getByRole('button', { name: '确定', exact: true });
  const confirmed = (await confirm.count()) > 0;
  await (confirmed ? confirm.first() : page.getByRole('button', { name: '取消', exact: true }).first()).click();
  // A question box (repeated codes, leaving unsaved) is answered with "确定".
  const box = page.locator('.el-message-box');
  const left = page.waitForURL(/#\/option\?/, { timeout: 60000 });
  await box.getByRole('button', { name: '确定' }).click({ timeout: 2000 }).catch(() => {});
  await left;
  await fileRow(page, file).waitFor();
  return confirmed;
}

// Presses "生成前端数据" and answers the save prompt of the browser mode.
async function generate(page, output) {
  await page.locator('.generate:not([disabled])').waitFor({ timeout: 120000 });
  await page.locator('.generate').click();
  const prompt = page.locator('.el-dialog.save-box');
  await prompt.locator('.save-folder input').fill(dirname(output));
  await prompt.locator('.save-name input').fill(basename(output));
  await prompt.locator('.save-confirm').click();
  await prompt.waitFor({ state: 'detached' });
}

async function main() {
  rmSync(work, { recursive: true, force: true });
  mkdirSync(work, { recursive: true });
  cpSync(join(root, 'samples', 'exports', 'two-columns'), folder, { recursive: true });
  const temp = mkdtempSync(join(tmpdir(), 'tabrivo-manual-temp-'));
  mkdirSync(images, { recursive: true });

  const server = await startServer(temp);
  const profile = mkdtempSync(join(tmpdir(), 'tabrivo-manual-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    viewport: kWindow,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  try {
    const page = await context.newPage();

    // Start page, after the update check has ended.
    await page.goto(server.address);
    await page.locator('.agree:not(.is-disabled)').waitFor({ timeout: 20000 });
    await page.locator('.agree').click();
    await shot(page, 'start');

    // Home: the field rules, the style list, then both fields filled in.
    await openHome(page, server.address);
    await page.locator('.confirm').click();
    await page.locator('.el-form-item__error').nth(1).waitFor();
    await shot(page, 'home-validation');
    await openHome(page, server.address);
    await page.locator('.style-select').click();
    await option(page, job.balanceStyle).waitFor();
    await shot(page, 'home-style-list');
    await option(page, job.balanceStyle).click();
    await option(page, job.balanceStyle).waitFor({ state: 'hidden' });
    await page.locator('.folder-input input').fill(folder);
    await page.mouse.move(0, kWindow.height - 1);
    await shot(page, 'home-ready');

    // Workflow page: the file list once every sheet was looked at (each
    // sample layout is recognised: nothing to set), a type list, every
    // type chosen.
    await page.locator('.confirm').click();
    await page.waitForURL(/#\/option\?/);
    await fileRow(page, '科目余额表2023').waitFor();
    await page.locator('.generate:not([disabled]):not(.is-loading)').waitFor({ timeout: 120000 });
    await page.mouse.move(0, kWindow.height - 1);
    await shot(page, 'workflow');
    const files = Object.entries(sheetTypeOf);
    const typeItem = await chooseType(page, files[0][0], files[0][1], { keepOpen: true });
    // Away from the list, so that the list's hint covers none of its items.
    await page.mouse.move(kWindow.width / 2, kWindow.height - 1);
    await page.locator('.el-popper.is-dark:visible').waitFor({ state: 'hidden' }).catch(() => {});
    await page.waitForTimeout(600);
    await shot(page, 'workflow-type-list');
    await typeItem.click();
    await typeItem.waitFor({ state: 'hidden' });
    for (const [file, type] of files.slice(1)) await chooseType(page, file, type);
    await page.locator('.el-message').first().waitFor({ state: 'detached', timeout: 10000 }).catch(() => {});
    await page.mouse.move(0, kWindow.height - 1);
    await shot(page, 'workflow-ready');

    // "生成前端数据": where a typed sheet could not be trusted, the box that
    // names it; where every sheet is trusted (the samples), the save box.
    await page.locator('.generate:not([disabled]):not(.is-loading)').waitFor({ timeout: 120000 });
    await page.locator('.generate').click();
    const failure = page.locator('.el-message-box').filter({ has: page.getByRole('button', { name: '返回' }) });
    const saveBox = page.locator('.el-dialog.save-box');
    await Promise.race([failure.waitFor({ timeout: 60000 }), saveBox.waitFor({ timeout: 60000 })]);
    if (await failure.isVisible()) {
      await shot(page, 'generate-failed');
      await failure.getByRole('button', { name: '返回' }).click();
    } else {
      // Every sheet is trusted: the save box of the browser mode.
      await page.locator('.save-name input').fill('前端数据.xlsx');
      await shot(page, 'generate-save');
      await saveBox.locator('.save-cancel').click();
      await saveBox.waitFor({ state: 'detached' });
    }
    await page.locator('.el-loading-mask.is-fullscreen').waitFor({ state: 'detached' }).catch(() => {});

    // The mapping pages with the sample's settings.
    await saveSampleMappings(page);
    let confirmedAll = true;
    for (const [file, type] of files) confirmedAll = (await mapFile(page, file, type)) && confirmedAll;

    // A whole generation, once the mapping pages can confirm.
    if (confirmedAll) {
      await generate(page, join(work, '前端数据.xlsx'));
      const finished = page.locator('.el-dialog.generation-result');
      await finished.waitFor({ timeout: 300000 });
      await shot(page, 'generate-finished');
      await finished.getByRole('button', { name: /^返回/ }).click();
    } else {
      console.log('the mapping pages cannot confirm yet: no generate-finished.png');
    }
  } finally {
    await context.close();
    server.child.kill();
    rmSync(profile, { recursive: true, force: true });
    rmSync(temp, { recursive: true, force: true });
    rmSync(work, { recursive: true, force: true });
  }
}

await main();
