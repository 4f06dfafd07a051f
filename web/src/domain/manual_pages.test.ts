import { describe, expect, it } from 'vitest';
import { manualPageAddress, STYLE_PAGE } from './manual_pages';

describe('manualPageAddress', () => {
  it.each([
    ['manual/功能说明.htm', undefined, 'manual/功能说明.htm'],
    ['manual/功能说明.htm', '', 'manual/功能说明.htm'],
    ['manual/功能说明.htm', STYLE_PAGE, `manual/${encodeURIComponent('样式说明.htm')}`],
    ['/a/b/manual/功能说明.htm', 'x y.htm', '/a/b/manual/x%20y.htm'],
    ['功能说明.htm', STYLE_PAGE, encodeURIComponent('样式说明.htm')],
  ])('%s with page %s opens %s', (start, page, expected) => {
    expect(manualPageAddress(start, page)).toBe(expected);
  });

  it.each(['../secret.htm', 'a/b.htm', 'a\\b.htm', '..', '.'])('refuses %s, which is no page name', (page) => {
    expect(() => manualPageAddress('manual/功能说明.htm', page)).toThrow();
  });
});
