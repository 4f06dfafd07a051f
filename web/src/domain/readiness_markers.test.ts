import { describe, expect, it } from 'vitest';
import { cleaningsOutstanding, FIRST_MARKERS, withMarker, withoutMarker } from './readiness_markers';

describe('readiness markers', () => {
  it('keeps generation disabled while a cleaning id is left', () => {
    expect(cleaningsOutstanding(FIRST_MARKERS)).toBe(false);
    expect(cleaningsOutstanding(['0', 'r1', '0'])).toBe(true);
    expect(cleaningsOutstanding([])).toBe(false);
  });

  // The cleaning of A ends after B's page was left unconfirmed: A's end must
  // release A's marker, not B's "0".
  it('releases exactly the marker of the cleaning that ended, in any order', () => {
    let markers = withMarker(FIRST_MARKERS, 'a');
    markers = withMarker(markers, null);
    markers = withMarker(markers, 'c');
    expect(markers).toEqual(['0', 'a', '0', 'c']);
    markers = withoutMarker(markers, 'a');
    expect(markers).toEqual(['0', '0', 'c']);
    expect(cleaningsOutstanding(markers)).toBe(true);
    markers = withoutMarker(markers, 'c');
    expect(cleaningsOutstanding(markers)).toBe(false);
  });

  it('ignores ends of cleanings it does not hold, and never removes a "0"', () => {
    expect(withoutMarker(['0', 'a'], 'elsewhere')).toEqual(['0', 'a']);
    expect(withoutMarker(['0', 'a'], '0')).toEqual(['0', 'a']);
    expect(withoutMarker([], 'a')).toEqual([]);
    expect(withoutMarker(['a', 'a'], 'a')).toEqual(['a']);
  });
});
