import { describe, expect, it } from 'vitest';
import { cleaningsOutstanding, FIRST_MARKERS, withMarker, withoutLastMarker } from './readiness_markers';

describe('readiness markers', () => {
  it('keeps generation disabled while a "1" is left', () => {
    expect(cleaningsOutstanding(FIRST_MARKERS)).toBe(false);
    expect(cleaningsOutstanding(['0', '1', '0'])).toBe(true);
    expect(cleaningsOutstanding([])).toBe(false);
  });

  it('follows a conversion: two confirmed mappings, one left, then the cleanings finish', () => {
    let markers = withMarker(FIRST_MARKERS, true);
    markers = withMarker(markers, false);
    markers = withMarker(markers, true);
    expect(markers).toEqual(['0', '1', '0', '1']);
    markers = withoutLastMarker(markers);
    expect(cleaningsOutstanding(markers)).toBe(true);
    // Whatever the last element is, it goes: the "0" of the unconfirmed visit.
    markers = withoutLastMarker(markers);
    expect(markers).toEqual(['0', '1']);
    markers = withoutLastMarker(markers);
    expect(cleaningsOutstanding(markers)).toBe(false);
  });

  it('removes nothing from an empty list', () => {
    expect(withoutLastMarker([])).toEqual([]);
  });
});
