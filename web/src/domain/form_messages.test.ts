import { describe, expect, it } from 'vitest';
import { defaultClearing, type ClearingBalance } from './clearing';
import type { PageKind } from './fields';
import { formFieldMessage, formMessages, type FormMessages } from './form_messages';

const YEAR_EMPTY = '会计年度不能为空';
const YEAR_DIGITS = '必须位年度数字';
const COLUMN_EMPTY = '剔除某数据列不能为空';
const KEYWORDS_EMPTY = '删除关键字不能为空';

describe('formMessages', () => {
  it.each<[PageKind, Partial<ClearingBalance>, FormMessages]>([
    ['voucher', {}, {}],
    ['voucher', { year: null }, { year: YEAR_EMPTY }],
    ['voucher', { year: 999 }, { year: YEAR_DIGITS }],
    ['voucher', { year: 20230 }, { year: YEAR_DIGITS }],
    ['voucher', { year: 0 }, { year: YEAR_DIGITS }],
    ['voucher', { keywords: '合计' }, { column_name: COLUMN_EMPTY }],
    ['voucher', { column_name: '科目名称' }, { keywords: KEYWORDS_EMPTY }],
    ['voucher', { column_name: '科目名称', keywords: '合计' }, {}],
    ['voucher', { account_num: '' }, {}],
    ['subsidiary', { year: null, account_num: '', account_name: ' ', keywords: '计' }, {
      year: YEAR_EMPTY,
      account_num: '核算项目类型编号不能为空，必须与辅助余额表一致',
      account_name: '核算项目类型名称不能为空，必须与辅助余额表一致',
      column_name: COLUMN_EMPTY,
    }],
    ['auxiliary', { account_num: '', account_name: '', year: null, keywords: '计' }, {
      account_num: '请输入项目类型编号',
      account_name: '请输入项目项目类型名称',
    }],
    ['balance', { year: null, account_num: '', keywords: '计' }, {}],
  ])('%s page with %j', (page, changes, messages) => {
    expect(formMessages(page, { ...defaultClearing(), ...changes })).toEqual(messages);
  });

  it('gives one field at a time', () => {
    const clearing = { ...defaultClearing(), year: 12 };
    expect(formFieldMessage('subsidiary', 'year', clearing)).toBe(YEAR_DIGITS);
    expect(formFieldMessage('subsidiary', 'keywords', clearing)).toBeNull();
  });
});
