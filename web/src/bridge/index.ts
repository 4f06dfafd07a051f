// The page-side interface of the shell: typed commands and events, the
// dialogs, the application data folder, closing the window and opening a web
// address. Built as a module of its own (assets/bridge.js).
import type { CommandName, Commands } from './commands';
import type { EventEnvelope, EventName, EventPayloads } from './events';
import { addListener, callCommand, callShell, inWindow, stopEvents } from './transport';

export type { CommandName, Commands } from './commands';
export type { EventEnvelope, EventName, EventPayloads, MaybeTagged, Tagged } from './events';
export { CLEANED_EVENTS, CLEANING_ERROR_EVENTS, untag } from './events';
export type * from './records';
export { inWindow };

/** Calls a back-end command. Resolves with its reply; rejects with the rejection text. */
export function invoke<K extends CommandName>(name: K, args: Commands[K]['args']): Promise<Commands[K]['reply']> {
  return callCommand(name, args) as Promise<Commands[K]['reply']>;
}

/** Calls `handler(envelope)` for every `event`. Returns the function that stops listening. */
export function listen<K extends EventName>(event: K, handler: (envelope: EventEnvelope<EventPayloads[K]>) => void): () => void {
  return addListener(event, handler as (envelope: EventEnvelope<unknown>) => void);
}

/** Asks for a typed path where there is no native dialog (the browser mode). */
export type PathPrompt = (title: string, defaultPath: string) => Promise<string | null>;

let promptForPath: PathPrompt = async (title, defaultPath) => {
  const typed = window.prompt(title, defaultPath);
  return typed === null || typed.trim() === '' ? null : typed.trim();
};

/** Replaces the browser mode's path prompt (the front end uses its own message box). */
export function setPathPrompt(prompt: PathPrompt): void {
  promptForPath = prompt;
}

export interface FolderChoice {
  multiple?: boolean;
  defaultPath?: string;
}

/** Folder chooser: resolves with the chosen paths, or null when cancelled. */
export async function chooseFolders({ multiple = false, defaultPath = '' }: FolderChoice = {}): Promise<string[] | null> {
  if (!inWindow) {
    const typed = await promptForPath('请输入文件夹路径', defaultPath);
    return typed === null ? null : [typed];
  }
  return (await callShell('choose_folders', { multiple, defaultPath })) as string[] | null;
}

export interface FileFilter {
  name: string;
  extensions: string[];
}

/** Save dialog with file-type filters: resolves with the chosen path, or null when cancelled. */
export async function chooseSavePath({ filters = [], defaultPath = '' }: { filters?: FileFilter[]; defaultPath?: string } = {}): Promise<string | null> {
  if (!inWindow) return promptForPath('请输入保存路径', defaultPath);
  return (await callShell('choose_save_path', { filters, defaultPath })) as string | null;
}

/** The per-user application data folder. */
export async function appDataFolder(): Promise<string> {
  return (await callShell('app_data_folder')) as string;
}

/** The text a browser tab shows once the program behind it has ended. */
export const kClosedText = 'Tabrivo 已退出，可以关闭此页面';

/**
 * Closes the window, which ends the program. A browser tab cannot close
 * itself, so in the browser mode it shows that the program has ended.
 */
export async function closeWindow(): Promise<void> {
  await callShell('close');
  if (inWindow) return;
  stopEvents();
  const text = document.createElement('p');
  text.textContent = kClosedText;
  text.style.cssText = 'font: 16px sans-serif; margin: 40px; text-align: center';
  document.title = kClosedText;
  document.body.replaceChildren(text);
}

/**
 * In the browser mode without a display (no help viewer can open), the
 * address of the manual's pages; null otherwise.
 */
export async function manualAddress(): Promise<string | null> {
  if (inWindow) return null;
  return (await callShell('manual_address')) as string | null;
}

/** In the browser mode, the address of a check report a run of this program wrote. */
export function reportAddress(path: string): string {
  return `report?path=${encodeURIComponent(path)}`;
}

/** Opens a web address (http or https) in the user's browser. */
export async function openUrl(url: string): Promise<void> {
  if (!inWindow) {
    window.open(url, '_blank', 'noopener,noreferrer');
    return;
  }
  await callShell('open_url', { url });
}
