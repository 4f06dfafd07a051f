// The closed sets of texts a conversion is described by. The back end
// compares them literally, so they are kept here once, byte for byte.

/** Layouts of the account balance table, in the order the Home page offers them. */
export const BALANCE_STYLES = ['余额分借贷两列', '余额以借贷列反应方向', '余额以正负反应借贷方向'] as const;
export type BalanceStyle = (typeof BALANCE_STYLES)[number];

/** Sheet types a source workbook can be given, in the order the workflow page offers them. */
export const SHEET_TYPES = ['科目余额表', '序时账', '辅助科目余额表', '辅助明细账'] as const;
export type SheetType = (typeof SHEET_TYPES)[number];

/** The mapping page of each sheet type. */
export const MAPPING_ROUTE_OF: Record<SheetType, string> = {
  科目余额表: '/balance',
  序时账: '/voucher',
  辅助科目余额表: '/auxiliary',
  辅助明细账: '/subsidiary',
};

export function isSheetType(text: string): text is SheetType {
  return (SHEET_TYPES as readonly string[]).includes(text);
}
