import { describe, expect, it } from 'vitest';
import { DEFAULT_OUTPUT_NAME, defaultSavePath, folderOf, savePathOf } from './save_path';

describe('savePathOf', () => {
  it.each([
    ['the default name in a folder', '/data/2023', DEFAULT_OUTPUT_NAME, '/data/2023/前端数据.xlsx'],
    ['an empty name takes the default', '/data/2023', '  ', '/data/2023/前端数据.xlsx'],
    ['a name without extension gets .xlsx', '/data/2023', '三月', '/data/2023/三月.xlsx'],
    ['a name with its own extension keeps it', '/data', 'out.xlsm', '/data/out.xlsm'],
    ['a dot-file name is no extension', '/data', '.hidden', '/data/.hidden.xlsx'],
    ['trailing separators of the folder go', '/data/2023//', 'a.xlsx', '/data/2023/a.xlsx'],
    ['spaces around both are trimmed', '  /data ', ' a.xlsx ', '/data/a.xlsx'],
    ['the root folder', '/', 'a.xlsx', '/a.xlsx'],
    ['a Windows folder keeps backslashes', 'C:\\账套\\2023', 'a.xlsx', 'C:\\账套\\2023\\a.xlsx'],
    ['a Windows drive root', 'C:\\', 'a.xlsx', 'C:\\a.xlsx'],
  ])('%s', (_name, folder, name, expected) => {
    expect(savePathOf(folder, name)).toEqual({ path: expected });
  });

  it.each([
    ['no folder', '', 'a.xlsx', '请填写保存文件夹'],
    ['a name holding a folder', '/data', 'sub/a.xlsx', '不能包含'],
    ['a name holding a Windows folder', '/data', 'sub\\a.xlsx', '不能包含'],
    ['a name that climbs up', '/data', '..', '不能用作文件名'],
  ])('refuses %s', (_name, folder, name, message) => {
    const choice = savePathOf(folder, name);
    expect('error' in choice && choice.error).toContain(message);
  });
});

describe('defaultSavePath', () => {
  it.each([
    ['/data/2023', '/data/2023/前端数据.xlsx'],
    ['D:\\exports', 'D:\\exports\\前端数据.xlsx'],
    ['', DEFAULT_OUTPUT_NAME],
  ])('in %s: %s', (folder, expected) => {
    expect(defaultSavePath(folder)).toBe(expected);
  });
});

describe('folderOf', () => {
  it.each([
    ['/data/2023/前端数据-1.xlsx', '/data/2023'],
    ['/前端数据-1.xlsx', '/'],
    ['C:\\out\\a-1.xlsx', 'C:\\out'],
    ['C:\\a-1.xlsx', 'C:\\'],
    ['a-1.xlsx', ''],
  ])('%s lies in %s', (path, expected) => {
    expect(folderOf(path)).toBe(expected);
  });
});
