// Readiness markers: the list of texts carried between the workflow page and
// the mapping pages. A mapping page appends the request id of the cleaning
// it sent, or "0" when it was left unconfirmed; a finished (or failed)
// cleaning removes exactly its own id. Any id left means a cleaning may
// still run.
export type ReadinessMarkers = readonly string[];

/** The marker of a visit that sent no cleaning. */
export const NO_CLEANING = '0';

/** The list a new conversion starts with. */
export const FIRST_MARKERS: ReadinessMarkers = [NO_CLEANING];

export function cleaningsOutstanding(markers: ReadinessMarkers): boolean {
  return markers.some((marker) => marker !== NO_CLEANING);
}

/** After the cleaning `requestId` ended: its marker removed, nothing else. */
export function withoutMarker(markers: ReadinessMarkers, requestId: string): string[] {
  const at = requestId === NO_CLEANING ? -1 : markers.indexOf(requestId);
  return at < 0 ? [...markers] : [...markers.slice(0, at), ...markers.slice(at + 1)];
}

/** On leaving a mapping page: the id of the cleaning it sent, or "0". */
export function withMarker(markers: ReadinessMarkers, sentRequestId: string | null): string[] {
  return [...markers, sentRequestId ?? NO_CLEANING];
}
