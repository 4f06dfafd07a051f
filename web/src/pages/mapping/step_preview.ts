// What the mapping grid shows while the page has 数据整理 steps: the rows
// around those on screen as the back end's preview_steps leaves them (the
// added columns filled, dropped rows still in place to be struck through),
// the sheet's own rows elsewhere. Keywords in a column strike rows through
// too: preview_steps says which, by the cleaning's own filter, so it is
// asked also while there are keywords and no steps. A newer request supersedes an older one,
// so a reply that arrives late never overwrites what the user set since.
import { computed, ref, shallowRef, watch, type Ref } from 'vue';
import { invoke } from '@/bridge';
import type { ClearingBalance, MappedColumn, StepPreviewReply } from '@/bridge';
import type { SheetRow } from '@/domain/sheet_grid';
import { virtualRows, type KeyedRow } from './grid_rows';
import type { Step } from './step_forms';

// Rows fetched beyond those on screen, so a short scroll needs no new call.
const MARGIN = 60;
// preview_steps answers at most this many rows per call.
const MOST_ROWS = 5000;

export interface PreviewWindow {
  first: number;
  rows: SheetRow[];
  dropped: boolean[];
}

/** The row the grid shows at `index`: the preview's while it covers it, else the sheet's. */
export function previewRowAt(window: PreviewWindow | null, index: number, sheetRow: () => SheetRow | undefined): SheetRow | undefined {
  if (window !== null && index >= window.first && index < window.first + window.rows.length) {
    return window.rows[index - window.first];
  }
  return sheetRow();
}

/** Whether a step drops the row at `index` (known for the previewed rows only). */
export function isDropped(window: PreviewWindow | null, index: number): boolean {
  return window !== null && window.dropped[index - window.first] === true;
}

/** Whether the parameters remove rows by keywords (the cleaning needs both the column and a keyword). */
export function filtersByKeywords(clearing: Pick<ClearingBalance, 'keywords' | 'column_name'>): boolean {
  return (clearing.keywords ?? '').replace(/#/g, '') !== '' && (clearing.column_name ?? '') !== '';
}

/** The rows struck through: those a step drops and those the keywords remove. */
export function struckRows(reply: { dropped: boolean[]; filtered?: boolean[] }): boolean[] {
  return reply.dropped.map((dropped, index) => dropped || reply.filtered?.[index] === true);
}

/** The rows to ask for so that rows first..last are covered with a margin. */
export function previewRange(first: number, last: number, rowCount: number): { first: number; count: number } {
  const start = Math.max(0, first - MARGIN);
  const end = Math.min(Math.max(rowCount, last + 1), last + 1 + MARGIN);
  return { first: start, count: Math.min(MOST_ROWS, Math.max(0, end - start)) };
}

export interface PreviewSource {
  handle: () => string | null;
  steps: Ref<Step[]>;
  request: () => { sheetType: string; balanceStyle: string; columns: MappedColumn[]; clearing: ClearingBalance };
  sheetRows: Ref<KeyedRow[]>;
  rowCount: Ref<number>;
}

export function useStepPreview(source: PreviewSource) {
  const previewed = shallowRef<PreviewWindow | null>(null);
  const added = ref<string[]>([]);
  const error = ref<string | null>(null);
  let shown = { first: 0, last: 30 };
  let asked = 0;
  const active = () => source.steps.value.length > 0 || filtersByKeywords(source.request().clearing);

  async function fetch(): Promise<void> {
    const handle = source.handle();
    const mine = ++asked;
    if (!active() || handle === null) {
      previewed.value = null;
      added.value = [];
      error.value = null;
      return;
    }
    const range = previewRange(shown.first, shown.last, source.rowCount.value);
    let reply: StepPreviewReply;
    try {
      reply = await invoke('preview_steps', { handle, steps: source.steps.value, ...source.request(), ...range });
    } catch (failure) {
      if (mine === asked) error.value = String(failure);
      return;
    }
    if (mine !== asked) return;
    if ('error' in reply) {
      error.value = reply.error;
      return;
    }
    error.value = null;
    added.value = reply.addedFields;
    previewed.value = { first: reply.first, rows: reply.rows, dropped: struckRows(reply) };
  }

  // Any change of the steps, fields or parameters changes what the steps do.
  watch([source.steps, source.request], () => void fetch(), { deep: true });

  const rows = shallowRef<KeyedRow[]>(source.sheetRows.value);
  watch([previewed, source.sheetRows, source.steps], () => {
    const sheet = source.sheetRows.value;
    const current = source.steps.value.length === 0 ? null : previewed.value;
    rows.value = current === null ? sheet : virtualRows(source.rowCount.value, (index) => previewRowAt(current, index, () => sheet[index]));
  });

  return {
    rows,
    added,
    error,
    /** Whether a step drops a row; a new function whenever the preview changes, so the grid restyles. */
    dropped: computed(() => {
      const current = active() ? previewed.value : null;
      return (index: number) => isDropped(current, index);
    }),
    /** The grid shows rows first..last: previewed rows follow the scrolling. */
    show(first: number, last: number): void {
      const covered = previewed.value;
      shown = { first, last };
      const lastRow = Math.min(last, source.rowCount.value - 1);
      if (covered !== null && first >= covered.first && lastRow < covered.first + covered.rows.length) return;
      void fetch();
    },
    refresh: () => void fetch(),
  };
}
