// What differs between the four mapping pages, as data: the events and the
// cleaning command of the sheet type, the table's sizes, and the fields of
// the parameter form. The behaviour itself lives in MappingPage.vue.
import type { PageKind } from '@/domain/fields';

export type FormField = 'year' | 'account_num' | 'account_name' | 'before_num' | 'after_num' | 'column_name' | 'keywords';

export type DataEvent = 'balance_data' | 'voucher_data' | 'auxiliary_data' | 'subsidiary_data';
export type CleaningCommand = 'cleaning_balance' | 'cleaning_chronological' | 'cleaning_auxiliary' | 'cleaning_subsidiary';

export interface FormFieldProfile {
  field: FormField;
  label: string;
  hint: string;
  placeholder?: string;
  // Width of the control in pixels; the form's default when missing.
  width?: number;
}

export interface PageProfile {
  page: PageKind;
  dataEvent: DataEvent;
  cleaningCommand: CleaningCommand;
  // The cleaning command takes the source path (all but the balance page).
  sendsFilePath: boolean;
  // The table is as high as the window minus this many pixels.
  tableHeightOffset: number;
  rowHeight: number;
  form: readonly FormFieldProfile[];
  // Height of the first-digit direction table; null when the page has none.
  directionTableHeight: number | null;
}

const YEAR: FormFieldProfile = { field: 'year', label: '会计年度', hint: '设置序时账所在的会计年度' };
const BEFORE: FormFieldProfile = { field: 'before_num', label: '剔除前多少行', hint: '从前往后剔除前多少行' };
const AFTER: FormFieldProfile = { field: 'after_num', label: '剔除后多少行', hint: '从后往前剔除后多少行' };
const COLUMN: FormFieldProfile = {
  field: 'column_name',
  label: '剔除某数据列',
  hint: '请选择需要提出的列名,只支持单列',
  placeholder: '请选择',
  width: 120,
};
const KEYWORDS: FormFieldProfile = {
  field: 'keywords',
  label: '包含关键字的行',
  hint: '多个关键字请用#分隔，注意：只要包含有关键字的行均会被剔除!',
  placeholder: '如:小计#合计',
  width: 120,
};
const TYPE_CODE: FormFieldProfile = {
  field: 'account_num',
  label: '核算项目类型编号',
  hint: '设置核算类型编号，如：1000，表示客商,多种核算设置不同的编号和名称,必须与辅助科目明细账设置一一对应',
  placeholder: '如:1000',
  width: 120,
};
const TYPE_NAME: FormFieldProfile = {
  field: 'account_name',
  label: '核算项目类型名称',
  hint: '设置核算项目名称，如:客商，必须与辅助科目明细账设置一一对应',
  placeholder: '如:客商辅助',
  width: 120,
};

export const PAGE_PROFILES: Record<PageKind, PageProfile> = {
  balance: {
    page: 'balance',
    dataEvent: 'balance_data',
    cleaningCommand: 'cleaning_balance',
    sendsFilePath: false,
    tableHeightOffset: 270,
    rowHeight: 24,
    form: [BEFORE, AFTER, COLUMN, KEYWORDS],
    directionTableHeight: 100,
  },
  voucher: {
    page: 'voucher',
    dataEvent: 'voucher_data',
    cleaningCommand: 'cleaning_chronological',
    sendsFilePath: true,
    tableHeightOffset: 280,
    rowHeight: 24,
    form: [YEAR, BEFORE, AFTER, COLUMN, { ...KEYWORDS, width: undefined }],
    directionTableHeight: null,
  },
  auxiliary: {
    page: 'auxiliary',
    dataEvent: 'auxiliary_data',
    cleaningCommand: 'cleaning_auxiliary',
    sendsFilePath: true,
    tableHeightOffset: 275,
    rowHeight: 30,
    form: [TYPE_CODE, TYPE_NAME, BEFORE, AFTER, COLUMN, KEYWORDS],
    directionTableHeight: 110,
  },
  subsidiary: {
    page: 'subsidiary',
    dataEvent: 'subsidiary_data',
    cleaningCommand: 'cleaning_subsidiary',
    sendsFilePath: true,
    tableHeightOffset: 320,
    rowHeight: 24,
    // The year's label starts with a space on this page.
    form: [{ ...YEAR, label: ' 会计年度' }, TYPE_CODE, TYPE_NAME, BEFORE, AFTER, COLUMN, { ...KEYWORDS, width: undefined }],
    directionTableHeight: null,
  },
};

export const MAPPING_TEXTS = {
  loading: '正在处理数据……请稍后……',
  proposing: '正在识别各列……',
  confirming: '请稍后……正在处理数据……',
  headerHint: '必选：唯一且必须选择，有则选：尽量选择；否在全部选不适用',
  directionHint: '请根据实际科目编号第一位选择科目借贷关系',
  presetHint: '表中无借贷方向列时各科目方向的来源：按编号首位查左表，或按会计准则科目表（科目表中没有的科目类别仍查左表）',
  checkbox: '启用自定义科目借贷方向',
  readErrorTitle: '警告',
  notRead: '表格尚未读取，请稍后再试',
  recognitionFailed: '自动识别对应关系失败，请逐列选择：',
  stepsProposed: (count: number) => `自动识别建议了${count}个数据整理步骤（标为“建议”），可在“数据整理”中查看或删除`,
  fillDownTitle: '向下填充',
  duplicateHint: '该字段被多列选择，请只保留一列',
  cancelQuestion: '数据未保存,你确定要关闭设置吗?',
  cancelTitle: '提示',
  saved: '保存配置成功！',
} as const;
