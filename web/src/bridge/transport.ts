// The wire between the pages and the back end; the only code that knows how
// they meet. Two transports share it:
//   - the desktop window: small calls go through the script message handler
//     "tabrivo"; the shell delivers events by calling
//     window.__tabrivoBridge.deliver(message);
//   - the browser mode (`tabrivo serve`): calls are HTTP POSTs and events
//     arrive as Server-Sent Events.
// A large argument is written in pieces (see argument_text.ts). The browser
// POSTs it to bridge/call/<name> as a Blob of the pieces; the window takes
// the pieces as parts through the message handler, then the call naming
// them. A large event payload is fetched once from bridge/blob/<id>. So no
// grid of 100 MB is ever one script string built on the page's thread.

import { argumentPieces, piecesLength } from './argument_text';

/** A message from the shell: the payload inline, or the id of a blob to fetch. */
interface BridgeMessage {
  event: string;
  payload?: unknown;
  blob?: string;
}

interface NativeHandler {
  postMessage(message: unknown): Promise<unknown>;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: { tabrivo?: NativeHandler } };
    __tabrivoBridge?: { deliver(message: BridgeMessage): void };
  }
}

const handler: NativeHandler | undefined = window.webkit?.messageHandlers?.tabrivo;

/** True inside the desktop window, false in a browser. */
export const inWindow = handler !== undefined;

// Arguments longer than this go in pieces: by POST in a browser, as parts
// in the window.
const INLINE_ARGUMENT_LIMIT = 64 * 1024;

// The window rejects with an Error; both transports reject with the text.
async function windowMessage(message: Record<string, unknown>): Promise<string> {
  try {
    return String(await handler!.postMessage(message));
  } catch (error) {
    throw error instanceof Error ? error.message : String(error);
  }
}

async function post(path: string, body: string | Blob): Promise<string> {
  const response = await fetch(path, { method: 'POST', body });
  const text = await response.text();
  if (!response.ok) throw text;
  return text;
}

const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

// The body of a large call in a browser. A browser encodes a 100 MB string
// body on the page's thread and stalls for tens of seconds; a Blob of pieces
// encoded one at a time, with pauses between them, keeps the page responsive.
async function bodyOf(pieces: string[]): Promise<string | Blob> {
  if (piecesLength(pieces) <= INLINE_ARGUMENT_LIMIT) return pieces.join('');
  const encoder = new TextEncoder();
  const bytes: Uint8Array[] = [];
  for (const piece of pieces) {
    bytes.push(encoder.encode(piece));
    if (piece.length > LARGE_PIECE) await nextTask();
  }
  return new Blob(bytes, { type: 'text/plain;charset=utf-8' });
}

// Pieces longer than this are followed by a pause when encoded.
const LARGE_PIECE = 256 * 1024;

// The window's scheme handler cannot read Blob bodies, and one 100 MB string
// body costs the page's thread seconds to join and hand over. So the window
// takes a large argument as parts of about this length, each its own
// message, and the call then names the upload the parts built.
const PART_LENGTH = 1 << 20;
let nextUpload = 1;

async function callInWindow(name: string, pieces: string[]): Promise<string> {
  if (piecesLength(pieces) <= INLINE_ARGUMENT_LIMIT) return windowMessage({ call: name, args: pieces.join('') });
  const upload = String(nextUpload++);
  let part: string[] = [];
  let partLength = 0;
  for (const [index, piece] of pieces.entries()) {
    part.push(piece);
    partLength += piece.length;
    if (partLength >= PART_LENGTH || index === pieces.length - 1) {
      await windowMessage({ part: upload, text: part.join('') });
      part = [];
      partLength = 0;
    }
  }
  return windowMessage({ call: name, upload });
}

/** Calls a command by name; resolves with the parsed reply, rejects with the rejection text. */
export async function callCommand(name: string, args: object): Promise<unknown> {
  const pieces = await argumentPieces(args);
  if (inWindow) return JSON.parse(await callInWindow(name, pieces));
  return JSON.parse(await post(`bridge/call/${encodeURIComponent(name)}`, await bodyOf(pieces)));
}

/** Calls one of the shell's own facilities (dialogs, folders, closing). */
export async function callShell(name: string, args: object = {}): Promise<unknown> {
  const json = JSON.stringify(args);
  const reply = inWindow ? await windowMessage({ shell: name, args: json }) : await post(`bridge/shell/${name}`, json);
  return JSON.parse(reply);
}

type RawHandler = (envelope: { event: string; id: number; payload: unknown }) => void;

const listeners = new Map<string, Map<number, RawHandler>>();
let nextListenerId = 1;

/** Registers a handler for an event name; returns the function that removes it. */
export function addListener(event: string, handlerFunction: RawHandler): () => void {
  const id = nextListenerId++;
  let named = listeners.get(event);
  if (named === undefined) {
    named = new Map();
    listeners.set(event, named);
  }
  named.set(id, handlerFunction);
  return () => {
    listeners.get(event)?.delete(id);
  };
}

async function payloadOf(message: BridgeMessage): Promise<unknown> {
  if (message.blob === undefined) return message.payload;
  const response = await fetch(`bridge/blob/${encodeURIComponent(message.blob)}`);
  if (!response.ok) throw new Error(`event ${message.event}: payload is gone`);
  return response.json();
}

// Messages are handed on in the order they came, even when an earlier one
// still waits for its blob.
let deliveries: Promise<void> = Promise.resolve();

function deliver(message: BridgeMessage): void {
  deliveries = deliveries
    .then(async () => {
      const payload = await payloadOf(message);
      // A copy: a handler may stop listening while the event is handed on.
      for (const [id, handlerFunction] of [...(listeners.get(message.event) ?? [])]) {
        try {
          handlerFunction({ event: message.event, id, payload });
        } catch (error) {
          console.error(error);
        }
      }
    })
    .catch((error) => console.error(error));
}

window.__tabrivoBridge = Object.freeze({ deliver });

// Events are held back by the shell until the page says it listens.
let eventSource: EventSource | undefined;
if (handler !== undefined) {
  void handler.postMessage({ ready: true });
} else {
  eventSource = new EventSource('bridge/events');
  eventSource.onmessage = (event: MessageEvent<string>) => deliver(JSON.parse(event.data) as BridgeMessage);
}

/** Stops listening for events (the browser mode's server has ended). */
export function stopEvents(): void {
  eventSource?.close();
}
