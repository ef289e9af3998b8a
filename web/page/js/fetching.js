// Fetches the files the URL names (course=, replay=), and says in words what
// went wrong: the address as given, and why it could not be read.

import { shown } from './params.js';

// The longest a fetch may take before the page says that nobody answers.
export const FETCH_TIMEOUT_MS = 20000;

// The address a parameter names, resolved against the page; or a reason why
// it is not one the page fetches (only web addresses are fetched: no
// javascript:, data: or other schemes).
export function fetchableUrl(text, base = globalThis.location?.href) {
  let url;
  try {
    url = new URL(text, base);
  } catch {
    return { reason: 'it is not an address' };
  }
  const pageScheme = base ? new URL(base).protocol : 'http:';
  if (url.protocol !== 'http:' && url.protocol !== 'https:' && url.protocol !== pageScheme)
    return { reason: `the page fetches only http and https addresses, not ${shown(url.protocol)} ones` };
  return { url };
}

export class FetchError extends Error {}

// The bytes of `text` (a course= or replay= value): `what` names the file in
// the message ("course file", "replay"), `param` the parameter.
export async function fetchBytes(text, what, param, { timeoutMs = FETCH_TIMEOUT_MS } = {}) {
  const named = param ? `${param}=${shown(text)}` : shown(text);
  const fail = (reason) => new FetchError(`Cannot load the ${what} ${named}: ${reason}.`);
  const { url, reason } = fetchableUrl(text);
  if (!url) throw fail(reason);
  if (url.protocol === 'file:') {
    throw fail('opened as a file, the page cannot read other files (browsers do not let it): ' +
      'pick the file with "Open course file…" or "Watch a replay…", or serve the site over http(s)');
  }
  let response;
  try {
    response = await fetch(url, { signal: AbortSignal.timeout(timeoutMs) });
  } catch (e) {
    if (e?.name === 'TimeoutError')
      throw fail(`${url.host || 'the server'} did not answer within ${Math.round(timeoutMs / 1000)} s`);
    // The browser tells a page no more than this: the host could not be
    // reached, or it does not let other sites read the file.
    throw fail(url.origin === globalThis.location?.origin
      ? 'the server could not be reached'
      : `${url.host || 'the address'} could not be reached, or it does not let this page read the file`);
  }
  if (!response.ok) {
    throw fail(`the server answered ${response.status}${response.statusText ? ` ${response.statusText}` : ''}` +
      (response.status === 404 ? ' (no such file)' : ''));
  }
  try {
    return new Uint8Array(await response.arrayBuffer());
  } catch {
    throw fail('the connection broke off while it was read');
  }
}
