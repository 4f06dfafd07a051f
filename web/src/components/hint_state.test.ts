import { describe, expect, it } from 'vitest';
import { hideHint, hint, showHint, updateHint } from './hint_state';

const box = () => ({ getBoundingClientRect: () => ({}) as DOMRect });

describe('the one hover hint', () => {
  it('shows the control entered last and hides only for that control', () => {
    const first = box();
    const second = box();
    showHint(first, 'a');
    // Moving straight onto the next control: its enter comes before the first's leave.
    showHint(second, 'b');
    hideHint(first);
    expect(hint.anchor).toBe(second);
    expect(hint.content).toBe('b');
    hideHint(second);
    expect(hint.anchor).toBeNull();
  });

  it('takes a changed text only from the control it shows', () => {
    const shown = box();
    showHint(shown, 'old');
    updateHint(box(), 'other');
    expect(hint.content).toBe('old');
    updateHint(shown, 'new');
    expect(hint.content).toBe('new');
    hideHint(shown);
  });
});
