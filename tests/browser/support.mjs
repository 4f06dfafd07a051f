// Starting the servers under test and a fresh headless Chromium.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

export const outputDir = process.env.TABRIVO_TEST_OUTPUT ?? tmpdir();

/** Starts a server program; resolves once it prints its start address. */
export function startServer(program, args = []) {
  return new Promise((resolve, reject) => {
    const child = spawn(program, args, { stdio: ['ignore', 'pipe', 'inherit'] });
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

/** A fresh Chromium profile, deleted by close(). */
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
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}
