// Every text the mapping and workflow pages show from their own rules, in one
// place (the confirm checks and derivations answer with the back end's texts).

export const MSG_BALANCE_HEADER_FAILED = '自动设置表头失败，请确认样式是否正确后，根据具体情况选择对应内容';
export const MSG_LEDGER_HEADER_FAILED = '自动设置表头失败，请根据具体情况选择对应内容';
export const MSG_NO_CODE_ROWS = '自动设置清洗数据成功，请手动设置';

export const REPEATED_CODES_TITLE = '科目编号存在重复项';
export const REPEATED_CODES_QUESTION = '科目编号存在重复项,请问是否自动处理？确定: 自动处理仅保留第一个重复项, 取消: 手动处理';
export const REPEATED_CODES_MANUAL = '您选择了手动处理，请先手动删除重复项，再重新开始';

export const MSG_YEAR_EMPTY = '会计年度不能为空';
export const MSG_YEAR_NOT_FOUR_DIGITS = '必须位年度数字';
export const MSG_KEYWORD_COLUMN_EMPTY = '剔除某数据列不能为空';
export const MSG_KEYWORDS_EMPTY = '删除关键字不能为空';
export const MSG_AUXILIARY_TYPE_CODE_EMPTY = '请输入项目类型编号';
export const MSG_AUXILIARY_TYPE_NAME_EMPTY = '请输入项目项目类型名称';
export const MSG_DETAIL_TYPE_CODE_EMPTY = '核算项目类型编号不能为空，必须与辅助余额表一致';
export const MSG_DETAIL_TYPE_NAME_EMPTY = '核算项目类型名称不能为空，必须与辅助余额表一致';

// "返回" on the workflow page when types or confirmed mappings would be lost.
export const BACK_TITLE = '返回';
export const BACK_QUESTION = '返回将清除已设置的对应关系和已清洗的数据，是否继续？';
