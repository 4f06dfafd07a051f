// Names a page gives its reads and cleanings, so it can tell their outcome
// events from those of calls made on an earlier visit. Unique within the
// program's run, which is as long as any event can arrive.
let issued = 0;
const session = Math.random().toString(36).slice(2, 8);

export function newRequestId(): string {
  issued += 1;
  return `${session}-${issued}`;
}
