// The home page's balance style proposed from the chosen folder's balance
// headers (suggest_balance_style): pre-selected unless the user chose a
// style of their own, and named with the file it came from.
import type { StyleSuggestion } from '@/bridge/records';

export type { StyleSuggestion };

/**
 * The style to show once `suggestion` arrives: the suggested one when the
 * user has chosen none or left the previous suggestion (`lastSuggested`)
 * as it was; otherwise theirs.
 */
export function styleAfterSuggestion(current: string, lastSuggested: string, suggestion: StyleSuggestion): string {
  if (suggestion.style === '') return current;
  return current === '' || current === lastSuggested ? suggestion.style : current;
}

export interface StyleNote {
  text: string;
  /** The chosen style is not the one the headers show. */
  differs: boolean;
}

/** The line under the style list; null when the folder's balances show no style. */
export function suggestionNote(suggestion: StyleSuggestion, current: string): StyleNote | null {
  if (suggestion.style === '') return null;
  const source = `根据“${suggestion.file}”的表头（${suggestion.why}）`;
  if (current === suggestion.style) return { text: `${source}，建议选择“${suggestion.style}”`, differs: false };
  return { text: `${source}，该表似为“${suggestion.style}”，与所选样式不同，请确认`, differs: true };
}
