import { describe, expect, it } from 'vitest';
import { defaultClearing, defaultDirections } from './clearing';
import { buildColumns } from './columns';
import type { PageKind } from './fields';
import { applyTemplate, restoreDefaults, saveConfigArgs, templateFromReply, type MappingState, type MappingTemplate } from './mapping_template';

const fresh = (): MappingState => ({
  columns: buildColumns([['科目编码', '名称', '余额']]),
  clearing: defaultClearing(),
  directions: defaultDirections(),
  checkbox: false,
  preset: 'firstDigit',
  overrides: [],
});

const saved: MappingTemplate = {
  columns_name: [{ title: '科目编号', label: '必选' }, { title: '不适用', label: '其他' }],
  year: 2019,
  account_num: '2000',
  account_name: '部门',
  before_num: 3,
  after_num: null,
  column_name: '科目名称',
  keywords: '合计',
  borrow_direction: ['贷', '借', '借'],
  checkbox: true,
};

describe('templateFromReply', () => {
  it.each<[string, unknown, MappingTemplate | null]>([
    ['a found template', [200, saved], saved],
    ['no template', [201, null], null],
    ['a failed call', undefined, null],
    ['a template that is not an object', [200, ['x']], null],
  ])('%s', (_name, reply, template) => {
    expect(templateFromReply(reply)).toEqual(template);
  });
});

describe('applyTemplate', () => {
  const directionsAfter = ['贷', '借', '借', ...defaultDirections().slice(3)];
  it.each<[PageKind, Partial<ReturnType<typeof defaultClearing>>, string[], boolean]>([
    ['balance', { before_num: 3, after_num: null, column_name: '科目名称', keywords: '合计' }, directionsAfter, true],
    ['auxiliary', { account_num: '2000', account_name: '部门', before_num: 3, after_num: null, column_name: '科目名称', keywords: '合计' }, directionsAfter, true],
    ['voucher', { year: 2019, before_num: 3, after_num: null, column_name: '科目名称', keywords: '合计' }, defaultDirections(), false],
    ['subsidiary', { year: 2019, before_num: 3, after_num: null, column_name: '科目名称', keywords: '合计' }, defaultDirections(), false],
  ])('the %s page takes its parameters', (page, clearing, directions, checkbox) => {
    const state = fresh();
    const result = applyTemplate(page, saved, state);
    expect(result.clearing).toEqual({ ...defaultClearing(), ...clearing });
    expect(result.directions).toEqual(directions);
    expect(result.checkbox).toBe(checkbox);
    // Fields by position; a column beyond the template keeps its first-row title.
    expect(result.columns.map((c) => [c.title, c.label])).toEqual([['科目编号', '必选'], ['不适用', '其他'], ['余额', '']]);
    expect(state).toEqual(fresh());
  });

  it('ignores members of the wrong kind', () => {
    const result = applyTemplate('balance', {
      columns_name: [{ title: 1 }, 'x'],
      before_num: '2',
      keywords: null,
      borrow_direction: 'x',
      checkbox: 'yes',
    }, fresh());
    expect(result).toEqual(fresh());
  });
});

describe('the direction preset and overrides of a template', () => {
  const chosen: MappingTemplate = {
    ...saved,
    direction_preset: 'smallEnterprise',
    direction_overrides: [{ prefix: '1231', direction: '贷' }],
  };
  it.each<[PageKind, MappingTemplate, Pick<MappingState, 'preset' | 'overrides'>]>([
    ['balance', chosen, { preset: 'smallEnterprise', overrides: [{ prefix: '1231', direction: '贷' }] }],
    ['auxiliary', chosen, { preset: 'smallEnterprise', overrides: [{ prefix: '1231', direction: '贷' }] }],
    ['voucher', chosen, { preset: 'firstDigit', overrides: [] }],
    // Saved before presets: the defaults, replacing what the page had.
    ['balance', saved, { preset: 'firstDigit', overrides: [] }],
  ])('the %s page', (page, template, expected) => {
    const state = { ...fresh(), preset: 'enterprise' as const, overrides: [{ prefix: '6602', direction: '借' as const }] };
    const result = applyTemplate(page, template, state);
    const kept = page === 'voucher' ? { preset: state.preset, overrides: state.overrides } : expected;
    expect({ preset: result.preset, overrides: result.overrides }).toEqual(kept);
  });

  it('saves them only where the page has a direction table, and only when not the defaults', () => {
    const state: MappingState = { ...fresh(), preset: 'enterprise', overrides: [{ prefix: ' 6602 ', direction: '贷' }, { prefix: '', direction: '借' }] };
    expect(saveConfigArgs('balance', 'a.xlsx', '科目余额表', state)).toMatchObject({
      direction_preset: 'enterprise',
      direction_overrides: [{ prefix: '6602', direction: '贷' }],
    });
    expect(saveConfigArgs('voucher', 'a.xlsx', '序时账', state)).not.toHaveProperty('direction_preset');
    const defaults = saveConfigArgs('balance', 'a.xlsx', '科目余额表', fresh());
    expect(defaults).not.toHaveProperty('direction_preset');
    expect(defaults).not.toHaveProperty('direction_overrides');
  });
});

describe('saveConfigArgs', () => {
  it.each<[PageKind, string[], boolean]>([
    ['balance', ['借', '贷', '贷', '贷', '借', '贷', '借', '贷', '借'], true],
    ['auxiliary', ['借', '贷', '贷', '贷', '借', '贷', '借', '贷', '借'], true],
    ['voucher', ['借', '贷'], false],
    ['subsidiary', ['借', '贷'], false],
  ])('the %s page', (page, borrowing, checkbox) => {
    const state = { ...fresh(), checkbox: true };
    const args = saveConfigArgs(page, 'C:\\账\\a.xlsx', '科目余额表', state);
    expect(args).toEqual({
      fileName: 'C:\\账\\a.xlsx',
      sheetName: '科目余额表',
      columns: state.columns,
      clearing: state.clearing,
      borrowing: borrowing.map((b, i) => ({ first_num: String(i + 1), borrowing: b })),
      checkbox,
    });
  });
});

describe('restoreDefaults', () => {
  it.each<[PageKind, boolean]>([['balance', false], ['auxiliary', false], ['voucher', true], ['subsidiary', true]])(
    'the %s page', (page, checkbox) => {
      const state: MappingState = {
        ...fresh(),
        clearing: { ...defaultClearing(), year: 2020, before_num: 4, keywords: '合计' },
        directions: ['贷', ...defaultDirections().slice(1)],
        checkbox: true,
        preset: 'smallEnterprise',
        overrides: [{ prefix: '5401', direction: '贷' }],
      };
      expect(restoreDefaults(page, state)).toEqual({ ...state, clearing: defaultClearing(), checkbox });
    },
  );
});
