// Every back-end event with its payload; `listen` is typed by this map.
import type { GenerationChecks, SheetGrid, SheetOpened, SheetProgress, SheetTrusted } from './records';

/** The payload of an event answering a call that gave a requestId. */
export interface Tagged<Payload> {
  requestId: string;
  payload: Payload;
}

/** The payload of a read's or a cleaning's event: tagged when the call gave a requestId. */
export type MaybeTagged<Payload> = Payload | Tagged<Payload>;

export interface EventPayloads {
  balance_data: MaybeTagged<SheetGrid>;
  voucher_data: MaybeTagged<SheetGrid>;
  auxiliary_data: MaybeTagged<SheetGrid>;
  subsidiary_data: MaybeTagged<SheetGrid>;
  sheet_opened: MaybeTagged<SheetOpened>;
  sheet_progress: MaybeTagged<SheetProgress>;
  sheet_trusted: MaybeTagged<SheetTrusted>;
  read_excel_error: MaybeTagged<string>;
  cleaned_balance: MaybeTagged<string>;
  balance_error: MaybeTagged<string>;
  cleaned_chronological: MaybeTagged<string>;
  chronological_error: MaybeTagged<string>;
  cleaned_auxiliary: MaybeTagged<string>;
  auxiliary_error: MaybeTagged<string>;
  cleaned_subsidiary: MaybeTagged<string>;
  subsidiary_error: MaybeTagged<string>;
  write_progress: string;
  write_error: string;
  generation_checks: GenerationChecks;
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

/** The request id and the event's own payload; the id is null for an untagged payload. */
export function untag<Payload>(payload: MaybeTagged<Payload>): { requestId: string | null; payload: Payload } {
  if (typeof payload === 'object' && payload !== null && !Array.isArray(payload) && 'requestId' in payload) {
    const tagged = payload as Tagged<Payload>;
    return { requestId: tagged.requestId, payload: tagged.payload };
  }
  return { requestId: null, payload: payload as Payload };
}
