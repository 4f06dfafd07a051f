// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import { nextTick, ref, shallowRef } from 'vue';
import type { KeyedRow } from './grid_rows';
import type { Step } from './step_forms';
import { filtersByKeywords, isDropped, previewRange, previewRowAt, struckRows, useStepPreview, type PreviewWindow } from './step_preview';

// preview_steps calls wait until the test answers them.
const pending = vi.hoisted(() => [] as { args: Record<string, unknown>; answer: (reply: unknown) => void }[]);
vi.mock('@/bridge', () => ({
  invoke: (_name: string, args: Record<string, unknown>) =>
    new Promise((resolve) => pending.push({ args, answer: resolve })),
}));

const previewed: PreviewWindow = { first: 10, rows: [['a', 1, 0], ['合计', null, null]], dropped: [false, true] };

describe('the rows the grid shows with steps', () => {
  it.each([
    ['a previewed row', 10, ['a', 1, 0]],
    ['the last previewed row', 11, ['合计', null, null]],
    ['a row above the preview', 9, ['sheet']],
    ['a row below the preview', 12, ['sheet']],
  ])('%s', (_, index, row) => {
    expect(previewRowAt(previewed, index, () => ['sheet'])).toEqual(row);
  });

  it('shows the sheet row while there is no preview', () => {
    expect(previewRowAt(null, 10, () => ['sheet'])).toEqual(['sheet']);
  });

  it.each([
    [10, false],
    [11, true],
    [12, false],
    [9, false],
  ])('row %i dropped: %s', (index, dropped) => {
    expect(isDropped(previewed, index)).toBe(dropped);
    expect(isDropped(null, index)).toBe(false);
  });
});

describe('the rows asked for', () => {
  it.each([
    ['a margin on both sides', 100, 130, 10_000, { first: 40, count: 151 }],
    ['none above the first row', 0, 30, 10_000, { first: 0, count: 91 }],
    ['none below the last row', 0, 30, 20, { first: 0, count: 31 }],
    ['at most what one call answers', 0, 9_000, 100_000, { first: 0, count: 5000 }],
  ])('%s', (_, first, last, rowCount, range) => {
    expect(previewRange(first, last, rowCount)).toEqual(range);
  });
});

describe('the preview while the user changes the steps', () => {
  const fill: Step = { op: 'fillDown', columns: [0] };
  const reply = (first: number, cell: string) => ({
    first, rowsRead: 3, complete: true, rows: [[cell, 'x']], rowNumbers: [first + 1], dropped: [false], addedFields: [],
  });
  const flush = async () => {
    await nextTick();
    await Promise.resolve();
    await nextTick();
  };

  function setUp(keywords = '') {
    pending.length = 0;
    const steps = ref<Step[]>([]);
    const sheetRows = shallowRef<KeyedRow[]>([['sheet 0', 'x'], ['sheet 1', 'x'], ['sheet 2', 'x']]);
    const preview = useStepPreview({
      handle: () => 'h1',
      steps,
      request: () => ({ sheetType: '序时账', balanceStyle: '', columns: [], clearing: { keywords, column_name: '摘要' } as never }),
      sheetRows,
      rowCount: ref(3),
    });
    return { steps, preview };
  }

  it('asks nothing and shows the sheet while there are no steps', async () => {
    const { preview } = setUp();
    preview.show(0, 2);
    await flush();
    expect(pending).toHaveLength(0);
    expect([...preview.rows.value[0]]).toEqual(['sheet 0', 'x']);
  });

  it('shows the answer to the latest steps even when an older answer comes later', async () => {
    const { steps, preview } = setUp();
    steps.value = [fill];
    await flush();
    steps.value = [fill, { op: 'dropRows', column: 1, empty: true }];
    await flush();
    expect(pending).toHaveLength(2);
    expect(pending[1].args.steps).toHaveLength(2);
    pending[1].answer(reply(0, 'newer'));
    await flush();
    pending[0].answer(reply(0, 'older'));
    await flush();
    expect([...preview.rows.value[0]]).toEqual(['newer', 'x']);
    expect([...preview.rows.value[1]]).toEqual(['sheet 1', 'x']);
  });

  it('asks with keywords and no steps, striking the rows the back end says the keywords remove', async () => {
    const { preview } = setUp('合计');
    preview.show(0, 2);
    await flush();
    expect(pending).toHaveLength(1);
    pending[0].answer({ ...reply(0, 'sheet 0'), rows: [['sheet 0', 'x'], ['合计', 'x']], dropped: [false, false], filtered: [false, true] });
    await flush();
    expect(preview.dropped.value(1)).toBe(true);
    expect(preview.dropped.value(0)).toBe(false);
    expect([...preview.rows.value[1]]).toEqual(['sheet 1', 'x']);
  });

  it('keeps the rows shown and tells the problem when the sheet refuses a step', async () => {
    const { steps, preview } = setUp();
    steps.value = [fill];
    await flush();
    pending[0].answer(reply(0, 'stepped'));
    await flush();
    steps.value = [{ ...fill, columns: [0, 1] }];
    await flush();
    pending[1].answer({ first: 0, rowsRead: 3, complete: true, error: '第 2 行第 1 列的方向“”既不是借方也不是贷方' });
    await flush();
    expect(preview.error.value).toBe('第 2 行第 1 列的方向“”既不是借方也不是贷方');
    expect([...preview.rows.value[0]]).toEqual(['stepped', 'x']);
  });
});

describe('rows the keywords remove', () => {
  it.each([
    ['keywords in a column', { keywords: '合计#小计', column_name: '摘要' }, true],
    ['no column', { keywords: '合计', column_name: '' }, false],
    ['only separators', { keywords: '##', column_name: '摘要' }, false],
    ['no keywords', { keywords: '', column_name: '摘要' }, false],
  ])('%s', (_, clearing, filters) => {
    expect(filtersByKeywords(clearing)).toBe(filters);
  });

  it('strikes the rows a step drops and those the keywords remove', () => {
    expect(struckRows({ dropped: [false, true, false], filtered: [true, false, false] })).toEqual([true, true, false]);
    expect(struckRows({ dropped: [false, true] })).toEqual([false, true]);
  });
});
