// The addresses of the web pages the program links to (download page, video
// tutorial). The build names them, not the pages: "" where it names none,
// and then no link is shown.
import { invoke } from '@/bridge';

export interface WebAddresses {
  download: string;
  videoTutorial: string;
}

let asked: Promise<WebAddresses> | undefined;

/** The build's addresses, asked once per page load. */
export function webAddresses(): Promise<WebAddresses> {
  asked ??= invoke('get_web_addresses', {}).catch(() => ({ download: '', videoTutorial: '' }));
  return asked;
}
