// Starting the servers under test and a fresh headless Chromium.
import { spawn } from 'node:child_process';
import { createServer } from 'node:http';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { locate } from './conversion_steps.mjs';

export const outputDir = process.env.TABRIVO_TEST_OUTPUT ?? tmpdir();

// The start page asks the update server at once: never let it look beyond
// this machine (port 9 refuses at once) unless a test names its own server.
const kNoUpdateServer = 'http://127.0.0.1:9';

/**
 * The environment that keeps a program under test out of the user's own
 * folders: saved mappings go to `data`, working files to `temp`.
 */
export function isolatedEnvironment(data, temp) {
  return { XDG_DATA_HOME: data, TMPDIR: temp, XDG_RUNTIME_DIR: '' };
}

// For servers whose test names no folders of its own; removed at exit.
const sharedFolder = mkdtempSync(join(tmpdir(), 'tabrivo-browser-tests-'));
process.on('exit', () => rmSync(sharedFolder, { recursive: true, force: true }));

/** Starts a server program; resolves once it prints its start address. */
export function startServer(program, args = [], env = {}) {
  return new Promise((resolve, reject) => {
    const child = spawn(program, args, {
      stdio: ['ignore', 'pipe', 'inherit'],
      env: { ...process.env, TABRIVO_UPDATE_URL: kNoUpdateServer, ...isolatedEnvironment(sharedFolder, sharedFolder), ...env },
    });
    let output = '';
    const exited = new Promise((done) => child.on('exit', (code) => done(code)));
    child.stdout.on('data', (chunk) => {
      output += chunk;
      const match = /Tabrivo: (http:\/\/127\.0\.0\.1:\d+\/[0-9a-f]{32}\/)/.exec(output);
      if (match) resolve({ address: match[1], child, exited });
    });
    child.on('error', reject);
    child.on('exit', (code) => reject(new Error(`${program} exited with ${code} before serving`)));
  });
}

/** A fresh Chromium profile (its folder is `profile`), deleted by close(). */
export async function openBrowser() {
  const profile = mkdtempSync(join(tmpdir(), 'tabrivo-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
  return {
    context,
    profile,
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

/**
 * A work folder with a temporary folder of its own (the program's TMPDIR,
 * for its working files, and XDG_DATA_HOME, for its mapping templates),
 * `tabrivo serve` and Chromium;
 * close() ends them and deletes the folder.
 */
export async function openSession(prefix) {
  const work = mkdtempSync(join(tmpdir(), prefix));
  const temp = join(work, 'temp');
  mkdirSync(temp);
  const server = await startServer(process.env.TABRIVO_BINARY, ['serve', '--no-browser'], isolatedEnvironment(temp, temp));
  const browser = await openBrowser();
  return {
    work,
    temp,
    server,
    browser,
    async close() {
      await browser.close();
      server.child.kill();
      rmSync(work, { recursive: true, force: true });
    },
  };
}

/** A page of the window's size. */
export async function newPage(browser) {
  const page = await browser.context.newPage();
  await page.setViewportSize({ width: 800, height: 650 });
  return page;
}

/** A driver of conversion_steps.mjs for a Playwright page. */
export function pageDriver(page) {
  return {
    goto: (address) => page.goto(address),
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    find: async (target) => (await page.evaluateHandle(locate, target)).asElement(),
    click: (element) => element.click(),
    async type(element, text) {
      await element.fill(text);
      await element.press('Tab');
    },
    screenshot: (name) => page.screenshot({ path: join(outputDir, `${name}.png`) }),
  };
}

/**
 * Clears the sheet type of every listed sheet whose file is none of `kept`:
 * the workflow page converts the sheets it trusts unseen, so a conversion
 * of some files only leaves the others out as a user would.
 */
export async function clearTypesBut(page, kept) {
  const rows = page.locator('.file-table .el-table__body-wrapper tr.el-table__row');
  for (let index = 0; index < (await rows.count()); index++) {
    const row = rows.nth(index);
    const path = (await row.locator('td').nth(1).textContent()).trim();
    if (kept.some((name) => path.endsWith(`/${name}`))) continue;
    if ((await row.locator('.type-select').textContent()).includes('请选择')) continue;
    await row.locator('.type-select').hover();
    await row.locator('.el-select__clear').click();
  }
}

/**
 * A local update server. `mode` chooses its answer: "new" names another
 * version, "same" ours, "down" hangs up without an answer.
 */
export async function startUpdateServer(mode) {
  const server = createServer((request, response) => {
    server.requests += 1;
    if (server.mode === 'down' || request.url !== '/version/update/latest') {
      request.socket.destroy();
      return;
    }
    const data = server.mode === 'new' ? '0.2.0' : '0.1.9';
    response.writeHead(200, { 'Content-Type': 'application/json; charset=utf-8' });
    response.end(JSON.stringify({ code: 0, data, message: '' }));
  });
  server.mode = mode;
  server.requests = 0;
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  server.address_ = `http://127.0.0.1:${server.address().port}`;
  return server;
}

/** Resolves with the exit code, or 'still running' after `ms`. */
export function exitWithin(server, ms) {
  return Promise.race([server.exited, new Promise((resolve) => setTimeout(() => resolve('still running'), ms))]);
}
