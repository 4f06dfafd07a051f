// `tabrivo serve` itself: the embedded start page in Chromium, then the page
// closes the program and the server ends.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { test } from 'node:test';
import { exitWithin, openBrowser, outputDir, startServer } from './support.mjs';

test('tabrivo serve shows the start page and ends when the page closes the program', async () => {
  const server = await startServer(process.env.TABRIVO_BINARY, ['serve', '--no-browser']);
  const browser = await openBrowser();
  try {
    const page = await browser.context.newPage();
    await page.setViewportSize({ width: 800, height: 650 });
    await page.goto(server.address);
    assert.equal(await page.title(), 'Tabrivo');
    await page.getByRole('heading', { name: 'Tabrivo' }).waitFor();

    // Without the browser's session cookie nothing is served, and the start
    // address does not work a second time.
    const bare = await fetch(server.address.replace(/[0-9a-f]{32}\//, ''));
    assert.equal(bare.status, 403);
    const again = await fetch(server.address);
    assert.equal(again.status, 403);
    assert.match(await again.text(), /此启动地址已使用过/);

    // Through the start page to Home, whose "取消" closes the program.
    await page.locator('.agree:not(.is-disabled)').click();
    await page.locator('.confirm').click();
    await page.waitForURL(/#\/home$/);
    await page.screenshot({ path: join(outputDir, 'serve.png') });
    await page.locator('.cancel').click();
    assert.equal(await exitWithin(server, 10000), 0);
    await page.getByText('Tabrivo 已退出，可以关闭此页面').waitFor();
  } finally {
    await browser.close();
    server.child.kill();
  }
});
