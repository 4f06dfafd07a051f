// Which grid rows a mapping page keeps: the parameter record removes
// `before_num` rows from the top and `after_num` rows from the bottom.
export function isKeptRow(index: number, rowCount: number, beforeNum: number, afterNum: number): boolean {
  return index >= beforeNum && index < rowCount - afterNum;
}
