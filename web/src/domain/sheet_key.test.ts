import { describe, expect, it } from 'vitest';
import { rowKey, sheetKey, sheetLabel, splitSheetKey } from './sheet_key';

describe('sheet keys', () => {
  it.each([
    ['/账套/总账.xlsx', '甲公司'],
    ['/a","b.xlsx', 'Sheet1'],
    ['C:\\账套\\a.xls', ''],
  ])('keep %j and %j apart and give them back', (path, sheet) => {
    expect(splitSheetKey(sheetKey(path, sheet))).toEqual({ path, sheet });
  });

  it('tell two sheets of one workbook apart, and a path from a sheet name', () => {
    expect(rowKey({ file_path: '/a.xlsx', sheet_name: '一月' })).not.toBe(rowKey({ file_path: '/a.xlsx', sheet_name: '二月' }));
    expect(sheetKey('/a.xlsx', 'b')).not.toBe(sheetKey('/a.xlsxb', ''));
  });

  it('name the sheet in messages only when the workbook is listed more than once', () => {
    const table = [
      { file_path: '/d/分月.xlsx', sheet_name: '一月', sheet_type: '' },
      { file_path: '/d/分月.xlsx', sheet_name: '二月', sheet_type: '' },
      { file_path: '/d/余额.xlsx', sheet_name: 'Sheet1', sheet_type: '' },
    ];
    expect(sheetLabel(sheetKey('/d/分月.xlsx', '二月'), table)).toBe('分月.xlsx（二月）');
    expect(sheetLabel(sheetKey('/d/余额.xlsx', 'Sheet1'), table)).toBe('余额.xlsx');
  });
});
