// Runs the shared table of confirm cases, which the batch conversion runs too.
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { defaultClearing, defaultDirections, type ClearingBalance } from './clearing';
import { buildColumns } from './columns';
import { deriveCells } from './derived_cells';
import { fieldList, type PageKind } from './fields';
import { checkMapping } from './mapping_checks';
import type { SheetGrid } from './sheet_grid';

interface CheckCase {
  name: string;
  page: PageKind;
  style: string;
  titles: string[];
  messages: string[];
  red: number[];
}

interface DerivationCase {
  name: string;
  page: PageKind;
  titles: string[];
  checkbox?: boolean;
  directions?: string[];
  clearing?: Partial<ClearingBalance>;
  grid: SheetGrid;
  appended?: { title: string; label: string; dataKey: number }[];
  expected_grid?: SheetGrid;
  error?: string;
}

const rules = JSON.parse(
  readFileSync(new URL('../../../tests/fixtures/mapping_rules.json', import.meta.url), 'utf8'),
) as { checks: CheckCase[]; derivations: DerivationCase[] };

describe('shared mapping checks', () => {
  it.each(rules.checks.map((c) => [c.name, c] as const))('%s', (_name, c) => {
    expect(checkMapping(fieldList(c.page, c.style), c.titles)).toEqual({ messages: c.messages, red: c.red });
  });
});

describe('shared derived cells', () => {
  it.each(rules.derivations.map((c) => [c.name, c] as const))('%s', (_name, c) => {
    const columns = buildColumns([c.titles]);
    const grid = structuredClone(c.grid);
    const result = deriveCells(c.page, {
      columns,
      grid,
      clearing: { ...defaultClearing(), ...c.clearing },
      directions: c.directions ?? defaultDirections(),
      checkbox: c.checkbox ?? false,
    });
    expect(grid).toEqual(c.grid);
    if (c.error !== undefined) {
      expect(result).toMatchObject({ ok: false, error: c.error });
      return;
    }
    if (!result.ok) throw new Error(`unexpected failure: ${result.error}`);
    const appended = result.columns.slice(columns.length).map(({ title, label, dataKey }) => ({ title, label, dataKey }));
    expect(appended).toEqual(c.appended);
    expect(result.columns.slice(0, columns.length)).toEqual(columns);
    expect(result.grid).toEqual(c.expected_grid);
  });
});
