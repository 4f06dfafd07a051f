// The addresses of the two web pages the program opens in the browser.
// Placeholders until the real pages are decided (the update server's host is
// likewise a build setting of the back end).
export const DOWNLOAD_PAGE_URL = 'https://www.tabrivo.invalid/download';
export const VIDEO_TUTORIAL_URL = 'https://www.tabrivo.invalid/tutorial';
