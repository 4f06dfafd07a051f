// The one hover hint of the whole app. Every HintTooltip only tells this
// state when the pointer enters or leaves its control; HintLayer shows the
// hint. A page has dozens of hinted controls (two in every column header of
// a mapping page, two in every row of the file list), and a tooltip of its
// own for each cost the page's build and teardown most of their time.
import { shallowReactive } from 'vue';

/** Where a hint is shown: below this box. */
export interface HintAnchor {
  getBoundingClientRect(): DOMRect;
}

export const hint = shallowReactive<{ anchor: HintAnchor | null; content: string }>({ anchor: null, content: '' });

/** The pointer entered the control of `anchor`: its hint shows. */
export function showHint(anchor: HintAnchor, content: string): void {
  hint.anchor = anchor;
  hint.content = content;
}

/** The pointer left the control (or it went away): its hint goes, another's stays. */
export function hideHint(anchor: HintAnchor): void {
  if (hint.anchor === anchor) hint.anchor = null;
}

/** The hinted control's text changed while its hint shows. */
export function updateHint(anchor: HintAnchor, content: string): void {
  if (hint.anchor === anchor) hint.content = content;
}
