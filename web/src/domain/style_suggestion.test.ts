import { describe, expect, it } from 'vitest';
import { styleAfterSuggestion, suggestionNote, type StyleSuggestion } from './style_suggestion';

const TWO = '余额分借贷两列';
const DIRECTION = '余额以借贷列反应方向';
const suggestion = (style: string): StyleSuggestion => ({ style, file: '科目余额表.xlsx', why: '表头有“方向”列' });

describe('styleAfterSuggestion', () => {
  it.each<[string, string, string, string, string]>([
    ['nothing chosen takes the suggestion', '', '', DIRECTION, DIRECTION],
    ['an earlier suggestion left as it was is replaced', TWO, TWO, DIRECTION, DIRECTION],
    ["the user's own choice stays", TWO, '', DIRECTION, TWO],
    ['no suggestion keeps the choice', TWO, TWO, '', TWO],
  ])('%s', (_name, current, last, suggested, expected) => {
    expect(styleAfterSuggestion(current, last, suggestion(suggested))).toBe(expected);
  });
});

describe('suggestionNote', () => {
  it('names the file and the reason', () => {
    expect(suggestionNote(suggestion(DIRECTION), DIRECTION)).toEqual({
      text: '根据“科目余额表.xlsx”的表头（表头有“方向”列），建议选择“余额以借贷列反应方向”',
      differs: false,
    });
  });

  it('warns when the chosen style differs', () => {
    expect(suggestionNote(suggestion(DIRECTION), TWO)?.differs).toBe(true);
  });

  it('says nothing without a suggestion', () => {
    expect(suggestionNote(suggestion(''), TWO)).toBeNull();
  });
});
