// Every back-end event with its payload; `listen` is typed by this map.
import type { SheetGrid } from './records';

export interface EventPayloads {
  balance_data: SheetGrid;
  voucher_data: SheetGrid;
  auxiliary_data: SheetGrid;
  subsidiary_data: SheetGrid;
  read_excel_error: string;
  cleaned_balance: string;
  balance_error: string;
  cleaned_chronological: string;
  chronological_error: string;
  cleaned_auxiliary: string;
  auxiliary_error: string;
  cleaned_subsidiary: string;
  subsidiary_error: string;
  write_progress: string;
  write_error: string;
  warring_finish: string;
  change_finish: string;
}

export type EventName = keyof EventPayloads;

/** What a listener receives: the payload plus the event name and listener id. */
export interface EventEnvelope<Payload> {
  event: string;
  id: number;
  payload: Payload;
}

export const CLEANED_EVENTS = ['cleaned_balance', 'cleaned_chronological', 'cleaned_auxiliary', 'cleaned_subsidiary'] as const;
export const CLEANING_ERROR_EVENTS = ['balance_error', 'chronological_error', 'auxiliary_error', 'subsidiary_error'] as const;
