import { describe, expect, it } from 'vitest';
import { STYLE_TWO_COLUMNS, fieldList, type PageKind } from './fields';
import { checkMapping, type MappingCheckResult } from './mapping_checks';

// Cases beyond the shared table: which check stops first.
describe('checkMapping stops at the first failing check', () => {
  const ledger = ['记账时间', '凭证编号', '业务说明', '科目编号', '科目名称', '借方发生额', '贷方发生额'];
  it.each<[string, PageKind, string[], MappingCheckResult]>([
    ['an empty field before missing ones', 'voucher', ['', '凭证编号'], { messages: ['请将表格表头选择完整，不能为空'], red: [] }],
    ['missing fields before duplicates', 'voucher', ['凭证编号', '凭证编号'], {
      messages: ['表头必须包含：业务说明、科目编号、科目名称、借方发生额、贷方发生额'], red: [],
    }],
    ['duplicates before texts outside the list', 'voucher', [...ledger, '记账时间', '摘要'], {
      messages: ['存在除‘不适用’之外的多个相同表头, 请重新选择'], red: [0, 7],
    }],
    ['期初余额 from the journal recognition is outside its list', 'voucher', [...ledger, '期初余额'], {
      messages: ['表头存在非选择内容！'], red: [7],
    }],
    ['a complete journal', 'voucher', [...ledger, '不适用', '会计日'], { messages: [], red: [] }],
  ])('%s', (_name, page, titles, result) => {
    expect(checkMapping(fieldList(page, STYLE_TWO_COLUMNS), titles)).toEqual(result);
  });
});
