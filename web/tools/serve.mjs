// Serves a built site folder over HTTP, as it should be served: each file
// sent compressed when a precompressed copy lies beside it (FILE.br or
// FILE.gz, made by precompress.mjs) and the browser accepts that encoding,
// with its type, and answered 304 when the browser's copy is current.
//
//   node web/tools/serve.mjs SITE [PORT]     (PORT 0: a free port; it is printed)
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json', '.json': 'application/json', '.dat': 'text/plain; charset=utf-8',
  '.script': 'text/plain; charset=utf-8',
};

// The file to send for a request path, or null: never outside the site.
function fileFor(root, urlPath) {
  let rel;
  try {
    rel = decodeURIComponent(urlPath);
  } catch {
    return null;
  }
  const file = path.join(root, rel);
  if (file !== root && !file.startsWith(root + path.sep)) return null;
  if (rel.endsWith('/')) return path.join(file, 'index.html');
  return file;
}

export function siteHandler(root) {
  root = path.resolve(root);
  return (req, res) => {
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405, { Allow: 'GET, HEAD' }).end();
      return;
    }
    const file = fileFor(root, new URL(req.url, 'http://host').pathname);
    let stat = null;
    try {
      stat = file && fs.statSync(file);
    } catch { /* none */ }
    if (!stat?.isFile()) {
      res.writeHead(file ? 404 : 403, { 'Content-Type': 'text/plain' }).end(file ? 'not found\n' : 'forbidden\n');
      return;
    }
    const accepts = String(req.headers['accept-encoding'] || '');
    let sent = file, encoding = '';
    for (const [ext, name] of [['.br', 'br'], ['.gz', 'gzip']]) {
      if (!new RegExp(`\\b${name}\\b`).test(accepts) || !fs.existsSync(file + ext)) continue;
      sent = file + ext;
      encoding = name;
      break;
    }
    const sentStat = fs.statSync(sent);
    const tag = `"${crypto.createHash('sha1').update(`${sent}:${sentStat.size}:${sentStat.mtimeMs}`).digest('hex').slice(0, 16)}"`;
    const headers = {
      'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-cache', ETag: tag, Vary: 'Accept-Encoding', 'X-Content-Type-Options': 'nosniff',
    };
    if (encoding) headers['Content-Encoding'] = encoding;
    if (req.headers['if-none-match'] === tag) {
      res.writeHead(304, headers).end();
      return;
    }
    headers['Content-Length'] = sentStat.size;
    res.writeHead(200, headers);
    if (req.method === 'HEAD') res.end();
    else fs.createReadStream(sent).pipe(res);
  };
}

// Starts serving `root` on 127.0.0.1:`port`; resolves to { url, close }.
export async function serve(root, port = 0) {
  const server = http.createServer(siteHandler(root));
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', resolve);
  });
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    server,
    close: () => new Promise((r) => {
      server.closeAllConnections();
      server.close(r);
    }),
  };
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [root, port = '8000'] = process.argv.slice(2);
  if (!root) {
    console.error('usage: node web/tools/serve.mjs SITE [PORT]');
    process.exit(2);
  }
  const s = await serve(root, Number(port));
  console.log(`Serving ${root} on ${s.url} (Ctrl+C ends)`);
}
