import { OPTIONAL_LABEL, REQUIRED_LABEL, type FieldLabel, type PageKind } from './fields';
import { MSG_BALANCE_HEADER_FAILED, MSG_LEDGER_HEADER_FAILED, MSG_NO_CODE_ROWS } from './messages';

export interface PageMessage {
  kind: 'info' | 'error';
  text: string;
}

// A rule on the text of a header cell. A rule without a field gives the
// column the cell's own text as field and label.
export interface TextRule {
  readonly anyOf?: readonly string[];
  readonly allOf?: readonly string[];
  readonly assign: { readonly field: string; readonly label: FieldLabel } | 'cell text';
  // The accounting year is read from the cell two rows below the header.
  readonly setsYear?: boolean;
}

// How one page recognises its header row; the walk itself is shared.
export interface RecognitionProfile {
  // Words that must all occur in the header row.
  readonly headerWords: readonly string[];
  // true: the words are searched in the row's cells joined with commas, and
  // the first row is the header when none has them all; false: each word must
  // occur inside a text cell, and without such a row nothing is assigned.
  readonly headerInJoinedRow: boolean;
  // A field that takes the next column along whatever that column holds.
  readonly pairs: ReadonlyMap<string, string>;
  // Whether a pair opener in the last column (its partner beyond the grid)
  // makes the recognition fail.
  readonly pairAtEndFails: boolean;
  readonly textRules: readonly TextRule[];
  // While matching by prefix, a prefix holding one of these words gives 借方发生额.
  readonly debitPrefixWords: readonly string[];
  readonly walkFailure: PageMessage;
  // Shown when a 科目编号 column exists but no row below the header holds a code.
  readonly noCodeRowsMessage: PageMessage | null;
}

export const DEBIT_TURNOVER = '借方发生额';

const required = (field: string) => ({ field, label: REQUIRED_LABEL });

const balanceFailure: PageMessage = { kind: 'error', text: MSG_BALANCE_HEADER_FAILED };
const ledgerFailure: PageMessage = { kind: 'info', text: MSG_LEDGER_HEADER_FAILED };
const ledgerNoCodeRows: PageMessage = { kind: 'error', text: MSG_NO_CODE_ROWS };

function ledgerRules(yearMonthLabel: FieldLabel): TextRule[] {
  return [
    { anyOf: ['摘要', '说明'], assign: required('业务说明') },
    { allOf: ['凭证', '号'], assign: required('凭证编号') },
    { anyOf: ['日期'], assign: required('记账时间'), setsYear: true },
    { anyOf: ['年初余额'], assign: required('期初余额') },
    { anyOf: ['年'], assign: { field: '会计年', label: yearMonthLabel }, setsYear: true },
    { anyOf: ['月'], assign: { field: '会计月', label: yearMonthLabel } },
  ];
}

function ledgerProfile(yearMonthLabel: FieldLabel): RecognitionProfile {
  return {
    headerWords: ['凭证', '科目', '借', '贷'],
    headerInJoinedRow: false,
    pairs: new Map([[DEBIT_TURNOVER, '贷方发生额']]),
    pairAtEndFails: false,
    textRules: ledgerRules(yearMonthLabel),
    debitPrefixWords: ['借方'],
    walkFailure: ledgerFailure,
    noCodeRowsMessage: ledgerNoCodeRows,
  };
}

export const recognitionProfiles: Record<PageKind, RecognitionProfile> = {
  balance: {
    headerWords: ['科目', '编', '余额'],
    headerInJoinedRow: false,
    pairs: new Map([
      ['期初余额借方数', '期初余额贷方数'],
      [DEBIT_TURNOVER, '贷方发生额'],
      ['期末余额借方数', '期末余额贷方数'],
    ]),
    pairAtEndFails: true,
    textRules: [
      { anyOf: ['余额方向', '期初方向'], assign: required('期初方向') },
      { anyOf: ['期末方向'], assign: 'cell text' },
      { anyOf: ['年初余额'], assign: required('期初余额') },
      { anyOf: ['发生额'], assign: required(DEBIT_TURNOVER) },
    ],
    debitPrefixWords: ['累计', '本年', '发生额'],
    walkFailure: balanceFailure,
    noCodeRowsMessage: null,
  },
  auxiliary: {
    headerWords: ['科目', '编', '余额'],
    headerInJoinedRow: true,
    pairs: new Map([
      ['期初借方', '期初贷方'],
      [DEBIT_TURNOVER, '贷方发生额'],
      ['期末借方', '期末贷方'],
    ]),
    pairAtEndFails: false,
    textRules: [
      { anyOf: ['余额方向', '期初方向'], assign: required('期初方向') },
      { anyOf: ['期末方向'], assign: 'cell text' },
      { anyOf: ['年初余额'], assign: required('期初数') },
      { anyOf: ['发生额'], assign: required(DEBIT_TURNOVER) },
    ],
    debitPrefixWords: ['累计', '本年', '发生额'],
    walkFailure: balanceFailure,
    noCodeRowsMessage: null,
  },
  voucher: ledgerProfile(OPTIONAL_LABEL),
  subsidiary: ledgerProfile(REQUIRED_LABEL),
};
