// Which page of the manual a button opens. The browser mode is told the
// address of the manual's first page; a button that explains one subject
// opens that subject's page beside it instead.

/** The style page: what "样式说明" explains. */
export const STYLE_PAGE = '样式说明.htm';

/**
 * The address of `page` in the folder of `start` (the manual's first page),
 * or `start` itself when no page is named. `page` is a file name of the
 * manual, never a path.
 */
export function manualPageAddress(start: string, page?: string): string {
  if (page === undefined || page === '') return start;
  if (/[\\/]|^\.\.?$/.test(page)) throw new Error(`not a page of the manual: ${page}`);
  const folderEnd = start.lastIndexOf('/');
  return `${start.slice(0, folderEnd + 1)}${encodeURIComponent(page)}`;
}
