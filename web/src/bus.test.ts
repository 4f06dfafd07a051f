import { beforeEach, describe, expect, it } from 'vitest';
import { bus, emitAbleOk, forgetUnheardAbleOk, onAbleOk } from './bus';

describe('ableOK on the event bus', () => {
  beforeEach(() => {
    bus.all.clear();
    forgetUnheardAbleOk();
  });

  it('reaches each subscriber once per finished cleaning, then the "*" handlers', () => {
    const heard: string[] = [];
    const stop = onAbleOk((value) => heard.push(`page:${value}`));
    bus.on('*', (name, value) => heard.push(`*:${name}:${value}`));
    emitAbleOk();
    emitAbleOk();
    expect(heard).toEqual(['page:1', '*:ableOK:1', 'page:1', '*:ableOK:1']);
    stop();
    emitAbleOk();
    expect(heard).toHaveLength(4);
  });

  it('keeps announcements made while no page listens for the next subscriber only', () => {
    emitAbleOk();
    emitAbleOk();
    const first: string[] = [];
    const stop = onAbleOk((value) => first.push(value));
    expect(first).toEqual(['1', '1']);
    stop();
    const second: string[] = [];
    onAbleOk((value) => second.push(value));
    expect(second).toEqual([]);
  });

  it('forgets unheard announcements when a new conversion starts', () => {
    emitAbleOk();
    forgetUnheardAbleOk();
    const heard: string[] = [];
    onAbleOk((value) => heard.push(value));
    expect(heard).toEqual([]);
  });
});
