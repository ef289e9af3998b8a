// Makes the page's modules one classic script, for the page opened as a file
// (file://), where browsers run no module scripts: each module becomes a
// function run once, in the order of its imports, and its exports an object
// the modules after it take their imports from. Files given with --embed go
// into the script as base64 (globalThis.MAREVOL_EMBEDDED[name]), for the
// page cannot fetch them from a file either. A dynamic import() becomes a
// refusal that says why.
//
//   node web/tools/bundle.mjs ENTRY.js OUT.js [--embed NAME=FILE]...
import fs from 'node:fs';
import path from 'node:path';

const args = process.argv.slice(2);
const [entry, output] = args;
if (!entry || !output) {
  console.error('usage: node web/tools/bundle.mjs ENTRY.js OUT.js [--embed NAME=FILE]...');
  process.exit(2);
}
const embedded = {};
for (let i = 2; i < args.length; i += 2) {
  if (args[i] !== '--embed' || !args[i + 1]?.includes('=')) throw new Error(`not understood: ${args[i]}`);
  const [name, file] = args[i + 1].split(/=(.*)/s);
  embedded[name] = fs.readFileSync(file).toString('base64');
}

const IMPORT = /^import\s*\{([^}]*)\}\s*from\s*'(\.\/[^']+)';\s*$/gm;
const EXPORT = /^export\s+(?:async\s+)?(?:function\*?|class|const|let)\s+([A-Za-z_$][\w$]*)/gm;

const modules = new Map(); // absolute path -> { id, body }
function load(file) {
  if (modules.has(file)) return modules.get(file).id;
  const source = fs.readFileSync(file, 'utf8');
  if (/^\s*export\s+(default|\{|\*)/m.test(source) || /^\s*import\s+(?!\{)[^(]/m.test(source))
    throw new Error(`${file}: only named imports and exports are bundled`);
  const record = { id: -1, body: '' };
  modules.set(file, record);
  let body = source.replace(IMPORT, (_, names, from) => {
    const id = load(path.resolve(path.dirname(file), from));
    const fields = names.split(',').map((n) => n.trim()).filter(Boolean)
      .map((n) => n.replace(/^(\S+)\s+as\s+(\S+)$/, '$1: $2'));
    return `const { ${fields.join(', ')} } = modules[${id}];`;
  });
  const exported = [...source.matchAll(EXPORT)].map((m) => m[1]);
  body = body.replace(/^export\s+/gm, '');
  body = body.replace(/\bimport\((['"][^'"]+['"])\)/g,
    (_, what) => `Promise.reject(new Error('opened as a file, the page cannot load ' + ${what} + '; serve the site over http(s) for it'))`);
  record.id = order.length;
  order.push(record);
  record.body = `// ${path.basename(file)}\nmodules[${record.id}] = (() => {\n${body}\nreturn { ${exported.join(', ')} };\n})();\n`;
  return record.id;
}
const order = [];
load(path.resolve(entry));

const out = `// The page's code as one classic script (made by web/tools/bundle.mjs from
// web/page/js/), for the page opened as a file.
(() => {
'use strict';
globalThis.MAREVOL_EMBEDDED = ${JSON.stringify(embedded)};
const modules = [];
${order.map((m) => m.body).join('\n')}
})();
`;
fs.writeFileSync(`${output}.tmp`, out);
fs.renameSync(`${output}.tmp`, output);
