import type { ClearingBalance } from './clearing';
import type { PageKind } from './fields';
import {
  MSG_AUXILIARY_TYPE_CODE_EMPTY, MSG_AUXILIARY_TYPE_NAME_EMPTY, MSG_DETAIL_TYPE_CODE_EMPTY, MSG_DETAIL_TYPE_NAME_EMPTY,
  MSG_KEYWORDS_EMPTY, MSG_KEYWORD_COLUMN_EMPTY, MSG_YEAR_EMPTY, MSG_YEAR_NOT_FOUR_DIGITS,
} from './messages';

export type FormField = 'year' | 'account_num' | 'account_name' | 'column_name' | 'keywords';
export type FormMessages = Partial<Record<FormField, string>>;

type FieldRule = (clearing: ClearingBalance) => string | null;

const yearRule: FieldRule = ({ year }) => {
  if (year === null || year === undefined || Number.isNaN(year)) return MSG_YEAR_EMPTY;
  return /^[0-9]{4}$/.test(String(year)) ? null : MSG_YEAR_NOT_FOUR_DIGITS;
};

const requiredText = (field: 'account_num' | 'account_name', message: string): FieldRule =>
  (clearing) => (clearing[field].trim() === '' ? message : null);

// The keyword filter needs both its column and its keywords.
const keywordRules: Partial<Record<FormField, FieldRule>> = {
  column_name: ({ column_name, keywords }) => (column_name === '' && keywords !== '' ? MSG_KEYWORD_COLUMN_EMPTY : null),
  keywords: ({ column_name, keywords }) => (keywords === '' && column_name !== '' ? MSG_KEYWORDS_EMPTY : null),
};

const rulesByPage: Record<PageKind, Partial<Record<FormField, FieldRule>>> = {
  balance: {},
  voucher: { year: yearRule, ...keywordRules },
  auxiliary: {
    account_num: requiredText('account_num', MSG_AUXILIARY_TYPE_CODE_EMPTY),
    account_name: requiredText('account_name', MSG_AUXILIARY_TYPE_NAME_EMPTY),
  },
  subsidiary: {
    year: yearRule,
    account_num: requiredText('account_num', MSG_DETAIL_TYPE_CODE_EMPTY),
    account_name: requiredText('account_name', MSG_DETAIL_TYPE_NAME_EMPTY),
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
