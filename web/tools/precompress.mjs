// Writes FILE.gz and FILE.br beside every file of a site folder that gets
// smaller by it (the server sends them to browsers that accept them):
//
//   node web/tools/precompress.mjs SITE
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const COMPRESSIBLE = new Set(['.html', '.js', '.css', '.wasm', '.webmanifest', '.json', '.dat', '.script', '.svg']);

function files(dir) {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((e) =>
    e.isDirectory() ? files(path.join(dir, e.name)) : [path.join(dir, e.name)]);
}

function writeAtomically(file, bytes) {
  fs.writeFileSync(`${file}.tmp`, bytes);
  fs.renameSync(`${file}.tmp`, file);
}

const root = process.argv[2];
if (!root) {
  console.error('usage: node web/tools/precompress.mjs SITE');
  process.exit(2);
}
for (const file of files(root)) {
  if (!COMPRESSIBLE.has(path.extname(file))) continue;
  const bytes = fs.readFileSync(file);
  const made = {
    '.gz': zlib.gzipSync(bytes, { level: 9 }),
    '.br': zlib.brotliCompressSync(bytes, {
      params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
    }),
  };
  for (const [ext, packed] of Object.entries(made)) {
    if (packed.length < bytes.length) writeAtomically(file + ext, packed);
    else fs.rmSync(file + ext, { force: true });
  }
}
