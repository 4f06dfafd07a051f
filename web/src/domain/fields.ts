// The target fields each mapping page offers in its column selectors, with
// the requirement label shown beside each. The balance and auxiliary balance
// pages choose their list by the balance style.
export type PageKind = 'balance' | 'voucher' | 'auxiliary' | 'subsidiary';
export type FieldLabel = '必选' | '有则选' | '其他';

export interface FieldOption {
  readonly value: string;
  readonly label: FieldLabel;
}

export const NOT_APPLICABLE = '不适用';
export const CODE_FIELD = '科目编号';
export const OTHER_LABEL: FieldLabel = '其他';
export const REQUIRED_LABEL: FieldLabel = '必选';
export const OPTIONAL_LABEL: FieldLabel = '有则选';

export const STYLE_TWO_COLUMNS = '余额分借贷两列';
export const STYLE_DIRECTION_COLUMNS = '余额以借贷列反应方向';
export const STYLE_SIGNED = '余额以正负反应借贷方向';

function list(entries: ReadonlyArray<readonly [string, FieldLabel?]>): readonly FieldOption[] {
  return [
    { value: NOT_APPLICABLE, label: OTHER_LABEL },
    ...entries.map(([value, label]) => ({ value, label: label ?? REQUIRED_LABEL })),
  ];
}

const balanceFields: Record<string, readonly FieldOption[]> = {
  [STYLE_TWO_COLUMNS]: list([
    ['科目编号'], ['科目名称'], ['借贷方向', OPTIONAL_LABEL],
    ['期初余额借方数'], ['期初余额贷方数'], ['借方发生额'], ['贷方发生额'],
    ['期末余额借方数'], ['期末余额贷方数'],
  ]),
  [STYLE_DIRECTION_COLUMNS]: list([
    ['科目编号'], ['科目名称'], ['借贷方向', OPTIONAL_LABEL],
    ['期初方向'], ['期初余额'], ['借方发生额'], ['贷方发生额'],
    ['期末方向', OPTIONAL_LABEL], ['期末余额'],
  ]),
};
const balanceSignedFields = list([
  ['科目编号'], ['科目名称'], ['借贷方向', OPTIONAL_LABEL],
  ['期初数'], ['借方发生额'], ['贷方发生额'], ['期末数'],
]);

const auxiliaryLead = [['科目编号'], ['科目名称'], ['核算项目编号'], ['核算项目名称'], ['借贷方向', OPTIONAL_LABEL]] as const;
const auxiliaryFields: Record<string, readonly FieldOption[]> = {
  [STYLE_TWO_COLUMNS]: list([
    ...auxiliaryLead,
    ['期初借方'], ['期初贷方'], ['借方发生额'], ['贷方发生额'], ['期末借方'], ['期末贷方'],
  ]),
  [STYLE_DIRECTION_COLUMNS]: list([
    ...auxiliaryLead,
    ['期初方向'], ['期初数'], ['借方发生额'], ['贷方发生额'], ['期末方向', OPTIONAL_LABEL], ['期末数'],
  ]),
};
const auxiliarySignedFields = list([
  ...auxiliaryLead,
  ['期初数'], ['借方发生额'], ['贷方发生额'], ['期末数'],
]);

const voucherFields = list([
  ['记账时间', OPTIONAL_LABEL], ['会计年', OPTIONAL_LABEL], ['会计月', OPTIONAL_LABEL], ['会计日', OTHER_LABEL],
  ['凭证种类', OPTIONAL_LABEL], ['凭证编号'], ['编号', OPTIONAL_LABEL], ['业务说明'],
  ['科目编号'], ['科目名称'], ['借方发生额'], ['贷方发生额'],
]);

const subsidiaryFields = list([
  ['记账时间', OPTIONAL_LABEL], ['会计年', OPTIONAL_LABEL], ['会计月', OPTIONAL_LABEL], ['会计日', OTHER_LABEL],
  ['凭证种类', OPTIONAL_LABEL], ['凭证编号'], ['编号', OPTIONAL_LABEL], ['业务说明'],
  ['科目编号'], ['科目名称', OPTIONAL_LABEL], ['核算项目ID'], ['核算项目名称'],
  ['借方发生额'], ['贷方发生额'],
]);

// The field list of a page; `style` is the balance style as the route passed
// it, and any text that is not one of the first two styles picks the third list.
export function fieldList(page: PageKind, style: string): readonly FieldOption[] {
  switch (page) {
    case 'balance': return balanceFields[style] ?? balanceSignedFields;
    case 'auxiliary': return auxiliaryFields[style] ?? auxiliarySignedFields;
    case 'voucher': return voucherFields;
    case 'subsidiary': return subsidiaryFields;
  }
}

export function requiredFields(fields: readonly FieldOption[]): string[] {
  return fields.filter((f) => f.label === REQUIRED_LABEL).map((f) => f.value);
}

// Label of a field of the list; undefined for a text outside the list.
export function fieldLabel(fields: readonly FieldOption[], value: string): FieldLabel | undefined {
  return fields.find((f) => f.value === value)?.label;
}
