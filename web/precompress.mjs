#!/usr/bin/env node
// Writes FILE.gz and FILE.br beside each FILE given (gzip level 9, brotli quality 11), with
// the file's own modification time, so that a server can send them as they are (web/serve.mjs
// does; so do most static hosts). Prints each file's sizes and the page's weight: what a first
// visit downloads, gzipped and with brotli.
//
//   node web/precompress.mjs DIR FILE...
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";

const [dir, ...files] = process.argv.slice(2);
if (!dir || files.length === 0) {
  console.error("usage: precompress.mjs DIR FILE...");
  process.exit(2);
}
let plain = 0, gz = 0, br = 0;
for (const name of files) {
  const file = path.join(dir, name);
  const bytes = fs.readFileSync(file);
  const gzipped = zlib.gzipSync(bytes, { level: 9 });
  const brotli = zlib.brotliCompressSync(bytes, {
    params: {
      [zlib.constants.BROTLI_PARAM_QUALITY]: 11,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
    },
  });
  const { mtime } = fs.statSync(file);
  for (const [suffix, data] of [[".gz", gzipped], [".br", brotli]]) {
    fs.writeFileSync(file + suffix, data);
    fs.utimesSync(file + suffix, mtime, mtime);
  }
  plain += bytes.length;
  gz += gzipped.length;
  br += brotli.length;
  console.log(`web:   ${name.padEnd(22)} ${kb(bytes.length)} KB, gzip ${kb(gzipped.length)} KB, brotli ${kb(brotli.length)} KB`);
}
console.log(`web: the page weighs ${kb(gz)} KB gzipped, ${kb(br)} KB with brotli (${kb(plain)} KB as it is)`);

function kb(n) {
  return String(Math.round(n / 1024)).padStart(5);
}
