// Share links: the page's own address with the course file (and, asked for,
// a recording) compressed into the fragment, which is never sent to a server:
//   index.html?trace=1#course=<base64url of raw DEFLATE>&recording=<...>
// Query parameters before the fragment keep their meaning. Opening such a link
// plays that course file, or watches that run.

function toBase64Url(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function fromBase64Url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text)) throw new Error('it holds characters that are not base64url');
  const plain = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  return Uint8Array.from(plain, (c) => c.charCodeAt(0));
}

async function through(stream, bytes) {
  const out = new Blob([bytes]).stream().pipeThrough(stream);
  return new Uint8Array(await new Response(out).arrayBuffer());
}

export async function packBytes(bytes) {
  return toBase64Url(await through(new CompressionStream('deflate-raw'), bytes));
}

export async function unpackBytes(text) {
  return through(new DecompressionStream('deflate-raw'), fromBase64Url(text));
}

// The link for `course` (bytes), with `recording` (bytes) when given.
export async function shareLink(course, recording = null, where = location) {
  let fragment = `course=${await packBytes(course)}`;
  if (recording && recording.length > 0) fragment += `&recording=${await packBytes(recording)}`;
  return `${where.origin}${where.pathname}${where.search}#${fragment}`;
}

// What a link's fragment holds: { course, recording } (bytes or null), null
// when it is no share link; throws an Error that names what is damaged.
export async function readShareFragment(hash) {
  const q = new URLSearchParams(hash.replace(/^#/, ''));
  if (!q.has('course')) return null;
  const part = async (name, what) => {
    if (!q.has(name)) return null;
    try {
      return await unpackBytes(q.get(name));
    } catch (e) {
      throw new Error(`The link is damaged or cut short: its ${what} cannot be read (${e.message || e}).`);
    }
  };
  const course = await part('course', 'course file');
  const recording = await part('recording', 'recording');
  if (course.length === 0) throw new Error('The link is damaged: its course file is empty.');
  return { course, recording };
}
