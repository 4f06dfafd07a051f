// Compile-time checks of the command and event maps: each line below must
// fail the type check (vue-tsc reports an unused @ts-expect-error otherwise).
// Nothing imports this file, so none of it reaches the built pages.
import type { invoke, listen } from './index';
import type { ClearingBalance } from './records';

export function misspelledCallsDoNotCompile(call: typeof invoke, on: typeof listen, clearing: ClearingBalance): void {
  // @ts-expect-error a command name that is not in the table
  void call('get_file_infos', { folderPath: '/a' });
  // @ts-expect-error an argument key with the wrong case
  void call('get_file_info', { folderpath: '/a' });
  // @ts-expect-error a missing argument (cleaning_chronological needs filePath)
  void call('cleaning_chronological', { data: [], columns: [], clearing, selectType: '' });
  // @ts-expect-error an argument of the wrong type
  void call('clear_readed_excel_file', { path: '/a', old: 1 });
  // @ts-expect-error confirm_mapping sends the mapping of a kept sheet, never a grid
  void call('confirm_mapping', { handle: 'h1', sheetType: '', balanceStyle: '', filePath: '', columns: [], clearing, borrowing: [], checkbox: false, data: [] });
  // @ts-expect-error get_sheet_rows names the first row, not a page
  void call('get_sheet_rows', { handle: 'h1', page: 2, count: 500 });
  // @ts-expect-error an event name that is not sent
  on('cleaned_balances', () => undefined);
  // @ts-expect-error the payload of write_progress is text, not a grid
  on('write_progress', (envelope) => envelope.payload.map(() => 0));
  // @ts-expect-error the payload of generation_checks is an object, not a text
  on('generation_checks', (envelope) => envelope.payload.toUpperCase());
  // @ts-expect-error open_output needs "folder"
  void call('open_output', { path: '/o/前端数据-1.xlsx' });
}
