// Stand-in start page until the real front end is built: shows that the
// page files, the bridge and the shell facilities work.
import { appDataFolder, chooseFolders, closeWindow, invoke, listen } from './bridge.js';

const app = document.getElementById('app');
app.innerHTML = `
  <h1>Tabrivo</h1>
  <p>界面正在建设中。</p>
  <p class="status" id="status">正在连接后端……</p>
  <p class="path" id="folder"></p>
  <div class="actions">
    <button class="primary" id="choose">选择文件夹</button>
    <button id="close">取消</button>
  </div>`;

const status = document.getElementById('status');
const folder = document.getElementById('folder');

listen('write_error', (envelope) => {
  status.textContent = String(envelope.payload);
});

// A name outside the table must be rejected; that proves the round trip
// without touching any state.
invoke('bridge_check', {}).then(
  () => {
    status.textContent = '后端连接异常';
    status.className = 'status failed';
  },
  () => {
    status.textContent = '后端连接正常';
    status.className = 'status ok';
  },
);

appDataFolder().then((path) => {
  folder.textContent = path;
});

document.getElementById('choose').addEventListener('click', async () => {
  const chosen = await chooseFolders({ multiple: true, defaultPath: await appDataFolder() });
  if (chosen) folder.textContent = chosen.join('；');
});
document.getElementById('close').addEventListener('click', () => closeWindow());
