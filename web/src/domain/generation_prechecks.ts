// The checks "生成前端数据" makes before it asks for the output path: the
// sheet types the import workbook needs must have been chosen.

/**
 * The message that stops the generation, or null when it may go on.
 * `chosenTypes` maps each listed sheet to the type last chosen for it.
 */
export function generationBlocker(chosenTypes: Readonly<Record<string, string>>): string | null {
  const types = new Set(Object.values(chosenTypes));
  if (!types.has('科目余额表')) return '科目余额表未检查到设置，请先设置对应关系！';
  if (!types.has('序时账')) return '序时账未检查到设置，请先设置对应关系！';
  if (types.has('辅助科目余额表') !== types.has('辅助明细账')) {
    return '辅助科目余额表、辅助明细账未检查到设置，必须同时存在或不存在，请先设置对应关系！';
  }
  return null;
}

export const UNMAPPED_FILES_PREFIX = '以下文件已选择类型但尚未设置对应关系：';

const fileNames = (paths: readonly string[]) => paths.map((path) => path.split(/[\\/]/).pop() ?? path).join('、');

/** The message naming typed sheets without a confirmed mapping (by their labels, sheet_key.ts), or null when there are none. */
export function unmappedFilesMessage(labels: readonly string[]): string | null {
  if (labels.length === 0) return null;
  return `${UNMAPPED_FILES_PREFIX}${labels.join('、')}。请先设置对应关系，或清除它们的类型。`;
}

export const OUTPUTS_EXIST_TITLE = '文件已存在';

/** The question before a run replaces numbered output files that are already there. */
export function outputsExistQuestion(paths: readonly string[]): string {
  return `以下文件已存在：${fileNames(paths)}。生成将替换其中同名的文件，编号更大的旧文件会留在原处。是否继续？`;
}
