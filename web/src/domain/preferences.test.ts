import { describe, expect, it } from 'vitest';
import { folderOffer, NO_PREFERENCES, preferencesOf } from './preferences';

describe('preferencesOf', () => {
  it.each([
    ['a full reply', { statementsAgreed: true, lastFolder: ' /data/2023 ' }, { statementsAgreed: true, lastFolder: '/data/2023' }],
    ['nothing remembered', { statementsAgreed: false, lastFolder: '' }, NO_PREFERENCES],
    ['null', null, NO_PREFERENCES],
    ['a text', 'yes', NO_PREFERENCES],
    ['members of the wrong kind', { statementsAgreed: 'true', lastFolder: 7 }, NO_PREFERENCES],
  ])('%s', (_name, reply, expected) => {
    expect(preferencesOf(reply)).toEqual(expected);
  });
});

describe('folderOffer', () => {
  it.each([
    ['offers the last folder while none is chosen', '/data/2023', '', '/data/2023'],
    ['offers it beside another folder', '/data/2023', '/data/2024', '/data/2023'],
    ['offers nothing once it is the chosen one', '/data/2023', ' /data/2023 ', null],
    ['offers nothing without a last folder', '  ', '', null],
  ])('%s', (_name, last, chosen, expected) => {
    expect(folderOffer(last, chosen)).toBe(expected);
  });
});
