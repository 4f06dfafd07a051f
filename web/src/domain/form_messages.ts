import type { ClearingBalance } from './clearing';
import type { PageKind } from './fields';

export type FormField = 'year' | 'account_num' | 'account_name' | 'column_name' | 'keywords';
export type FormMessages = Partial<Record<FormField, string>>;

type FieldRule = (clearing: ClearingBalance) => string | null;

const yearRule: FieldRule = ({ year }) => {
  if (year === null || year === undefined || Number.isNaN(year)) return '会计年度不能为空';
  return /^[0-9]{4}$/.test(String(year)) ? null : '必须位年度数字';
};

const requiredText = (field: 'account_num' | 'account_name', message: string): FieldRule =>
  (clearing) => (clearing[field].trim() === '' ? message : null);

// The keyword filter needs both its column and its keywords.
const keywordRules: Partial<Record<FormField, FieldRule>> = {
  column_name: ({ column_name, keywords }) => (column_name === '' && keywords !== '' ? '剔除某数据列不能为空' : null),
  keywords: ({ column_name, keywords }) => (keywords === '' && column_name !== '' ? '删除关键字不能为空' : null),
};

const rulesByPage: Record<PageKind, Partial<Record<FormField, FieldRule>>> = {
  balance: {},
  voucher: { year: yearRule, ...keywordRules },
  auxiliary: {
    account_num: requiredText('account_num', '请输入项目类型编号'),
    account_name: requiredText('account_name', '请输入项目项目类型名称'),
  },
  subsidiary: {
    year: yearRule,
    account_num: requiredText('account_num', '核算项目类型编号不能为空，必须与辅助余额表一致'),
    account_name: requiredText('account_name', '核算项目类型名称不能为空，必须与辅助余额表一致'),
    ...keywordRules,
  },
};

// The message shown next to one form field while editing, or null.
// The messages never block 确定.
export function formFieldMessage(page: PageKind, field: FormField, clearing: ClearingBalance): string | null {
  return rulesByPage[page][field]?.(clearing) ?? null;
}

export function formMessages(page: PageKind, clearing: ClearingBalance): FormMessages {
  const messages: FormMessages = {};
  for (const [field, rule] of Object.entries(rulesByPage[page]) as [FormField, FieldRule][]) {
    const message = rule(clearing);
    if (message !== null) messages[field] = message;
  }
  return messages;
}
