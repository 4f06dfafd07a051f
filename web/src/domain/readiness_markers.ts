// Readiness markers: the list of "0"/"1" texts carried between the workflow
// page and the mapping pages. A mapping page appends "1" when it has sent a
// cleaning and "0" when it was left unconfirmed; each finished cleaning
// removes the last element. A "1" left means a cleaning may still run.
export type ReadinessMarkers = readonly string[];

/** The list a new conversion starts with. */
export const FIRST_MARKERS: ReadinessMarkers = ['0'];

export function cleaningsOutstanding(markers: ReadinessMarkers): boolean {
  return markers.includes('1');
}

/** After one finished cleaning: the last element removed, whatever it is. */
export function withoutLastMarker(markers: ReadinessMarkers): string[] {
  return markers.slice(0, -1);
}

/** On leaving a mapping page: "1" when its cleaning was sent, "0" otherwise. */
export function withMarker(markers: ReadinessMarkers, cleaningSent: boolean): string[] {
  return [...markers, cleaningSent ? '1' : '0'];
}
