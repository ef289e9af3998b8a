// Converts a binary PPM (P6, 8 bits) into a PNG file: the browser build's
// icons, drawn by marevol_web_icon.
//
//   node web/tools/ppm_to_png.mjs IN.ppm OUT.png
import fs from 'node:fs';
import zlib from 'node:zlib';

const [input, output] = process.argv.slice(2);
const ppm = fs.readFileSync(input);
const header = /^P6\s+(\d+)\s+(\d+)\s+255\s/.exec(ppm.subarray(0, 64).toString('latin1'));
if (!header) throw new Error(`${input}: not a binary PPM of 8 bits`);
const [width, height] = [Number(header[1]), Number(header[2])];
const pixels = ppm.subarray(header[0].length);
if (pixels.length !== width * height * 3) throw new Error(`${input}: ${pixels.length} bytes of pixels`);

const table = new Int32Array(256).map((_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c;
});
const crc = (bytes) => {
  let c = -1;
  for (const b of bytes) c = table[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ -1) >>> 0;
};
const chunk = (type, data) => {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, 'latin1');
  data.copy(out, 8);
  out.writeUInt32BE(crc(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
};
const ihdr = Buffer.alloc(13);
ihdr.writeUInt32BE(width, 0);
ihdr.writeUInt32BE(height, 4);
ihdr.set([8, 2, 0, 0, 0], 8); // 8 bits, RGB
const rows = Buffer.alloc(height * (1 + width * 3));
for (let y = 0; y < height; ++y) pixels.copy(rows, y * (1 + width * 3) + 1, y * width * 3, (y + 1) * width * 3);
const png = Buffer.concat([
  Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
  chunk('IHDR', ihdr), chunk('IDAT', zlib.deflateSync(rows, { level: 9 })), chunk('IEND', Buffer.alloc(0)),
]);
fs.writeFileSync(`${output}.tmp`, png);
fs.renameSync(`${output}.tmp`, output);
