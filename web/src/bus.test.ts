import { beforeEach, describe, expect, it } from 'vitest';
import { bus, emitAbleOk, emitTrusted, forgetUnheardAbleOk, onAbleOk, onTrusted, type CleaningEnd, type TrustVerdict } from './bus';

const end = (requestId: string, ok = true): CleaningEnd => ({ requestId, ok });

describe('ableOK on the event bus', () => {
  beforeEach(() => {
    bus.all.clear();
    forgetUnheardAbleOk();
  });

  it('reaches each subscriber once per ended cleaning, then the "*" handlers', () => {
    const heard: string[] = [];
    const stop = onAbleOk((value) => heard.push(`page:${value.requestId}`));
    bus.on('*', (name, value) => heard.push(`*:${name}:${(value as CleaningEnd).requestId}`));
    emitAbleOk(end('a'));
    emitAbleOk(end('b', false));
    expect(heard).toEqual(['page:a', '*:ableOK:a', 'page:b', '*:ableOK:b']);
    stop();
    emitAbleOk(end('c'));
    expect(heard).toHaveLength(4);
  });

  it('keeps announcements made while no page listens for the next subscriber only', () => {
    emitAbleOk(end('a'));
    emitAbleOk(end('b', false));
    const first: CleaningEnd[] = [];
    const stop = onAbleOk((value) => first.push(value));
    expect(first).toEqual([end('a'), end('b', false)]);
    stop();
    const second: CleaningEnd[] = [];
    onAbleOk((value) => second.push(value));
    expect(second).toEqual([]);
  });

  it('forgets unheard announcements when a new conversion starts', () => {
    emitAbleOk(end('a'));
    forgetUnheardAbleOk();
    const heard: CleaningEnd[] = [];
    onAbleOk((value) => heard.push(value));
    expect(heard).toEqual([]);
  });
});

describe('trust verdicts on the event bus', () => {
  const verdict = (requestId: string): TrustVerdict => ({
    requestId,
    verdict: { path: '/d/a.xlsx', sheet: 'S', sheetType: '序时账', trust: 'unsure', unsure: ['x'] },
  });
  beforeEach(() => {
    bus.all.clear();
    forgetUnheardAbleOk();
  });

  it('keeps verdicts made while no page listens for the next subscriber, and a new scan forgets them', () => {
    emitTrusted(verdict('a'));
    const heard: string[] = [];
    const stop = onTrusted((value) => heard.push(value.requestId ?? ''));
    emitTrusted(verdict('b'));
    expect(heard).toEqual(['a', 'b']);
    stop();
    emitTrusted(verdict('c'));
    forgetUnheardAbleOk();
    onTrusted((value) => heard.push(value.requestId ?? ''));
    expect(heard).toEqual(['a', 'b']);
  });
});
