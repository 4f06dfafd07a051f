// The desktop window driven by WebDriver: WebKitWebDriver starts
// `tabrivo --automation` under the X display of the test and drives the
// window's own web view; a driver for conversion_steps.mjs on top of it.
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { Builder, Key } from 'selenium-webdriver';
import remote from 'selenium-webdriver/remote/index.js';
import { locate } from '../conversion_steps.mjs';
import { outputDir } from '../support.mjs';

/** Starts the window; close() ends the session, the program and the driver. */
export async function openWindow(binary, env = {}) {
  const service = new remote.DriverService.Builder('/usr/bin/WebKitWebDriver')
    .addArguments('--host=127.0.0.1')
    .setHostname('127.0.0.1')
    // The start page's update check stays on this machine (port 9 refuses at once).
    .setEnvironment({ ...process.env, TABRIVO_UPDATE_URL: 'http://127.0.0.1:9', XDG_RUNTIME_DIR: '', ...env })
    .build();
  const address = await service.start();
  try {
    const session = await new Builder()
      .usingServer(address)
      .withCapabilities({
        // The driver checks this against the name the program reports.
        browserName: 'Tabrivo',
        'webkitgtk:browserOptions': { binary, args: ['--automation'] },
      })
      .build();
    return {
      session,
      async close() {
        await session.quit().catch(() => {});
        await service.kill();
      },
    };
  } catch (error) {
    await service.kill();
    throw error;
  }
}

export function windowDriver(session) {
  return {
    goto: (address) => session.get(address),
    evaluate: (fn, arg) => session.executeScript(`return (${fn}).apply(null, arguments);`, arg),
    find: (target) => session.executeScript(`return (${locate})(arguments[0]);`, target),
    click: (element) => element.click(),
    async type(element, text) {
      if (/[^\x00-\x7f]/.test(text)) {
        // WebKitWebDriver's key events do not carry Chinese characters into
        // the field: the text is committed at once, as an input method
        // commits it, with the input event the page's fields listen to.
        await session.executeScript(
          `const [field, text] = arguments;
           field.focus();
           field.value = text;
           field.dispatchEvent(new Event('input', { bubbles: true }));
           field.dispatchEvent(new Event('change', { bubbles: true }));`,
          element,
          text,
        );
        await element.sendKeys(Key.TAB);
        return;
      }
      // The typed text fires the input events the page's fields listen to.
      await element.clear();
      await element.sendKeys(text, Key.TAB);
    },
    async screenshot(name) {
      writeFileSync(join(outputDir, `${name}.png`), await session.takeScreenshot(), 'base64');
    },
  };
}

const xdotool = (...args) => execFileSync('xdotool', args, { encoding: 'utf8' }).trim();

/** The id of the visible X window of this title, or "". */
const visibleWindow = (title) => {
  try {
    return xdotool('search', '--onlyvisible', '--name', `^${title}$`).split('\n')[0];
  } catch {
    return ''; // xdotool search fails when nothing matches
  }
};

/** Waits until a window of this title is shown (or gone); returns whether it is shown. */
export async function windowShown(title, wanted, timeout = 10000) {
  const deadline = Date.now() + timeout;
  while ((visibleWindow(title) !== '') !== wanted && Date.now() < deadline) {
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return visibleWindow(title) !== '';
}

/**
 * Answers the window's native save dialog ("保存文件") as a user does:
 * types the whole path into its name field and presses Enter, again if the
 * dialog was not ready for the keys yet.
 */
export async function answerSaveDialog(path, timeout = 20000) {
  const deadline = Date.now() + timeout;
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  for (;;) {
    const dialog = visibleWindow('保存文件');
    if (dialog === '' && Date.now() > deadline) throw new Error('the save dialog did not open');
    if (dialog !== '') {
      await pause(300);
      // No window manager runs under Xvfb: give the dialog the keyboard by hand.
      xdotool('windowfocus', '--sync', dialog);
      xdotool('key', 'ctrl+a');
      xdotool('type', '--delay', '5', path);
      xdotool('key', 'Return');
      if (!(await windowShown('保存文件', false, 2000))) return;
    }
    if (Date.now() > deadline) throw new Error('the save dialog did not take the path');
    await pause(200);
  }
}
