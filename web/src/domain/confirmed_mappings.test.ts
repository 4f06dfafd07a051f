import { describe, expect, it } from 'vitest';
import { isConfirmedMappings, unmappedFiles, withConfirmed, withoutFailedCleaning, withoutFile } from './confirmed_mappings';

describe('confirmed mappings', () => {
  it('names every typed file without a mapping confirmed for its current type', () => {
    let mappings = withConfirmed({}, '/a.xlsx', '序时账', 'r1');
    mappings = withConfirmed(mappings, '/c.xlsx', '科目余额表', 'r2');
    const chosen = { '/a.xlsx': '序时账', '/b.xlsx': '序时账', '/c.xlsx': '辅助明细账', '/d.xlsx': '' };
    // b was never mapped; c was mapped under its former type; d has no type.
    expect(unmappedFiles(chosen, mappings)).toEqual(['/b.xlsx', '/c.xlsx']);
    expect(unmappedFiles({ '/a.xlsx': '序时账' }, mappings)).toEqual([]);
  });

  it('drops a mapping when its cleaning fails, but not when the file was confirmed again since', () => {
    let mappings = withConfirmed({}, '/a.xlsx', '序时账', 'r1');
    mappings = withConfirmed(mappings, '/b.xlsx', '序时账', 'r2');
    expect(Object.keys(withoutFailedCleaning(mappings, 'r1'))).toEqual(['/b.xlsx']);
    mappings = withConfirmed(mappings, '/a.xlsx', '序时账', 'r3');
    expect(Object.keys(withoutFailedCleaning(mappings, 'r1'))).toEqual(['/a.xlsx', '/b.xlsx']);
  });

  it('drops a file whose type changed', () => {
    const mappings = withConfirmed(withConfirmed({}, '/a.xlsx', '序时账', 'r1'), '/b.xlsx', '序时账', 'r2');
    expect(Object.keys(withoutFile(mappings, '/a.xlsx'))).toEqual(['/b.xlsx']);
  });

  it.each([
    [{}, true],
    [{ '/a.xlsx': { type: '序时账', requestId: 'r1' } }, true],
    [{ '/a.xlsx': { type: '序时账' } }, false],
    [{ '/a.xlsx': { type: '序时账', requestId: 'r1', trust: 'remembered' } }, true],
    [{ '/a.xlsx': { type: '序时账', requestId: 'r1', trust: 'guessed' } }, false],
    [{ '/a.xlsx': '序时账' }, false],
    [[], false],
    [null, false],
  ])('reads %j from the query as valid: %s', (value, valid) => {
    expect(isConfirmedMappings(value)).toBe(valid);
  });
});
