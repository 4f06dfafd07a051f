// What the pages remember for the user between runs (get_preferences):
// whether the start page's statements were agreed and the folder last
// converted. The folder is only offered: the Home page never fills it in.
export interface Preferences {
  statementsAgreed: boolean;
  lastFolder: string;
}

export const NO_PREFERENCES: Preferences = { statementsAgreed: false, lastFolder: '' };

/** The reply read defensively: anything odd counts as nothing remembered. */
export function preferencesOf(reply: unknown): Preferences {
  if (typeof reply !== 'object' || reply === null) return NO_PREFERENCES;
  const { statementsAgreed, lastFolder } = reply as Record<string, unknown>;
  return {
    statementsAgreed: statementsAgreed === true,
    lastFolder: typeof lastFolder === 'string' ? lastFolder.trim() : '',
  };
}

/** The folder to offer beside the folder field, or null when there is nothing new to offer. */
export function folderOffer(lastFolder: string, chosen: string): string | null {
  const last = lastFolder.trim();
  return last === '' || last === chosen.trim() ? null : last;
}
