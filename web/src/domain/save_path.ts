// Where "生成前端数据" writes: a folder and a file name, offered as the source
// folder and 前端数据.xlsx. The run writes "{name}-1.xlsx", "{name}-2.xlsx", …
// in that folder, never the named file itself.

export const DEFAULT_OUTPUT_NAME = '前端数据.xlsx';

// A folder written with backslashes only is a Windows one: its files are named alike.
const separatorOf = (folder: string) => (folder.includes('\\') && !folder.includes('/') ? '\\' : '/');

/** The file name, given or the default, with ".xlsx" when it has no extension. */
function fileNameFor(name: string): string {
  const trimmed = name.trim();
  if (trimmed === '') return DEFAULT_OUTPUT_NAME;
  return /\.[^.]+$/.test(trimmed) && !trimmed.startsWith('.') ? trimmed : `${trimmed}.xlsx`;
}

export type SavePathChoice = { path: string } | { error: string };

/** The save path of a folder and a file name, or the message why there is none. */
export function savePathOf(folder: string, name: string): SavePathChoice {
  const place = folder.trim();
  if (place === '') return { error: '请填写保存文件夹' };
  if (name.trim() === '.' || name.trim() === '..') return { error: `“${name.trim()}”不能用作文件名` };
  const file = fileNameFor(name);
  if (/[\\/]/.test(file)) return { error: `文件名“${file}”不能包含“/”或“\\”，文件夹请填在“保存到文件夹”中` };
  const separator = separatorOf(place);
  // Trailing separators go; a root folder ("/", "C:\\") keeps its one.
  return { path: `${place.replace(/[\\/]+$/, '')}${separator}${file}` };
}

/** The save path offered first: the default name in the source folder. */
export function defaultSavePath(sourceFolder: string): string {
  const choice = savePathOf(sourceFolder, DEFAULT_OUTPUT_NAME);
  return 'path' in choice ? choice.path : DEFAULT_OUTPUT_NAME;
}

/** The folder part of a path, whichever separator it uses ("" for a bare name). */
export function folderOf(path: string): string {
  const end = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  if (end < 0) return '';
  // "/x.xlsx" and "C:\x.xlsx" lie in a root folder.
  return end === 0 || /^[A-Za-z]:$/.test(path.slice(0, end)) ? path.slice(0, end + 1) : path.slice(0, end);
}
