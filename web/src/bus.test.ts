import { beforeEach, describe, expect, it } from 'vitest';
import { bus, emitAbleOk, forgetUnheardAbleOk, onAbleOk, type CleaningEnd } from './bus';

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
