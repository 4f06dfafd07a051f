// The page side of the shell: the only code that knows how the pages reach
// the back end. Two transports share this module:
//   - the desktop window: small calls go through the script message handler
//     "tabrivo"; the shell delivers events by calling
//     window.__tabrivoBridge.deliver(message);
//   - the browser mode (`tabrivo serve`): calls are HTTP POSTs and events
//     arrive as Server-Sent Events.
// In both, a large argument is POSTed as a string body to bridge/call/<name>
// and a large event payload is fetched once from bridge/blob/<id>, so grids
// of 100 MB never pass through script strings.

const handler = globalThis.webkit?.messageHandlers?.tabrivo;

/** True inside the desktop window, false in a browser. */
export const inWindow = handler !== undefined;

// Arguments longer than this go by POST even in the window.
const INLINE_ARGUMENT_LIMIT = 64 * 1024;

// The window rejects with an Error; both transports reject with the text.
function windowMessage(message) {
  return handler.postMessage(message).catch((error) => {
    throw error instanceof Error ? error.message : String(error);
  });
}

async function post(path, bodyText) {
  // A string body: the window's scheme handler cannot read Blob bodies.
  const response = await fetch(path, { method: 'POST', body: bodyText });
  const text = await response.text();
  if (!response.ok) throw text;
  return text;
}

/**
 * Calls a back-end command with one argument object. Resolves with the
 * reply; rejects with the rejection text.
 */
export async function invoke(name, args = {}) {
  const json = JSON.stringify(args);
  if (inWindow && json.length <= INLINE_ARGUMENT_LIMIT) {
    return JSON.parse(await windowMessage({ call: name, args: json }));
  }
  return JSON.parse(await post(`bridge/call/${encodeURIComponent(name)}`, json));
}

const listeners = new Map(); // event name -> Map(listener id -> handler)
let nextListenerId = 1;

/**
 * Calls `handler(envelope)` for every `event`; the envelope is
 * { event, id, payload }. Returns a function that stops listening.
 */
export function listen(event, handlerFunction) {
  const id = nextListenerId++;
  if (!listeners.has(event)) listeners.set(event, new Map());
  listeners.get(event).set(id, handlerFunction);
  return () => listeners.get(event)?.delete(id);
}

async function payloadOf(message) {
  if (message.blob === undefined) return message.payload;
  const response = await fetch(`bridge/blob/${encodeURIComponent(message.blob)}`);
  if (!response.ok) throw new Error(`event ${message.event}: payload is gone`);
  return response.json();
}

// Messages are handed on in the order they came, even when an earlier one
// still waits for its blob.
let deliveries = Promise.resolve();

function deliver(message) {
  deliveries = deliveries
    .then(async () => {
      const payload = await payloadOf(message);
      for (const [id, handlerFunction] of listeners.get(message.event) ?? []) {
        try {
          handlerFunction({ event: message.event, id, payload });
        } catch (error) {
          console.error(error);
        }
      }
    })
    .catch((error) => console.error(error));
}

function shell(name, args = {}) {
  if (inWindow) {
    return windowMessage({ shell: name, args: JSON.stringify(args) }).then((reply) => JSON.parse(reply));
  }
  return post(`bridge/shell/${name}`, JSON.stringify(args)).then((reply) => JSON.parse(reply));
}

// The browser has no native dialogs: ask for a typed path. The front end
// replaces this with its own message box.
let promptForPath = async (title, defaultPath) => {
  const typed = globalThis.prompt(title, defaultPath ?? '');
  return typed === null || typed.trim() === '' ? null : typed.trim();
};

/** Sets the function that asks for a typed path in the browser: (title, defaultPath) => Promise<string|null>. */
export function setPathPrompt(promptFunction) {
  promptForPath = promptFunction;
}

/** Folder chooser: resolves with the chosen paths, or null when cancelled. */
export async function chooseFolders({ multiple = false, defaultPath = '' } = {}) {
  if (!inWindow) {
    const typed = await promptForPath('请输入文件夹路径', defaultPath);
    return typed === null ? null : [typed];
  }
  return shell('choose_folders', { multiple, defaultPath });
}

/** Save dialog; filters: [{ name, extensions: ['xlsx'] }]. Resolves with the path or null. */
export async function chooseSavePath({ filters = [], defaultPath = '' } = {}) {
  if (!inWindow) return promptForPath('请输入保存路径', defaultPath);
  return shell('choose_save_path', { filters, defaultPath });
}

/** The per-user application data folder. */
export function appDataFolder() {
  return shell('app_data_folder');
}

/** Closes the window, which ends the program. */
export function closeWindow() {
  return shell('close');
}

/** Opens a web address (http or https) in the user's browser. */
export async function openUrl(url) {
  if (!inWindow) {
    globalThis.open(url, '_blank', 'noopener,noreferrer');
    return null;
  }
  return shell('open_url', { url });
}

globalThis.__tabrivoBridge = Object.freeze({ deliver });

// Events are held back by the shell until the page says it listens.
if (inWindow) {
  handler.postMessage({ ready: true });
} else {
  const source = new EventSource('bridge/events');
  source.onmessage = (event) => deliver(JSON.parse(event.data));
}
