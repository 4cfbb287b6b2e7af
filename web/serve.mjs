#!/usr/bin/env node
// Serves the browser build (build-web/) and the game's time endpoint on one origin, so that
// the page reads the network time from the host it came from.
//
//   node web/serve.mjs [--dir build-web] [--port 8080] [--lan] [--fixed "2019-03-07 14:05:09"]
//
// Listens on 127.0.0.1 unless --lan is given (then on every interface, for a phone on the
// same network; the addresses to open are printed). --port 0 picks a free port. Prints
// "serve: http://HOST:PORT/" once it listens. Only files inside the folder are served.
import http from "node:http";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import { fileURLToPath } from "node:url";

const TIME_PATH = "/cgi-bin/cgi_svrtime";
const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".json": "application/json",
  ".webmanifest": "application/manifest+json",
  ".png": "image/png",
  ".svg": "image/svg+xml",
  ".ttf": "font/ttf",
};
const COMPRESSIBLE = new Set([".html", ".js", ".mjs", ".wasm", ".data", ".json", ".webmanifest", ".svg"]);

/// Options from argv; unknown ones end the program with a message.
export function parseArgs(argv) {
  const here = path.dirname(fileURLToPath(import.meta.url));
  const opts = { dir: path.resolve(here, "..", "build-web"), port: 8080, lan: false, fixed: null };
  for (let i = 0; i < argv.length; ++i) {
    const a = argv[i];
    const value = () => {
      if (i + 1 >= argv.length) throw new Error(`${a} needs a value`);
      return argv[++i];
    };
    if (a === "--dir") opts.dir = path.resolve(value());
    else if (a === "--port") opts.port = Number(value());
    else if (a === "--lan") opts.lan = true;
    else if (a === "--fixed") opts.fixed = value();
    else throw new Error(`unknown option ${a}`);
  }
  if (!Number.isInteger(opts.port) || opts.port < 0 || opts.port > 65535)
    throw new Error("--port takes 0 to 65535");
  if (opts.fixed !== null && !/^\d{4}-\d{1,2}-\d{1,2} \d{1,2}:\d{1,2}:\d{1,2}$/.test(opts.fixed))
    throw new Error('--fixed takes "YYYY-MM-DD hh:mm:ss"');
  return opts;
}

function localTimeText() {
  const d = new Date();
  const p = (n) => String(n).padStart(2, "0");
  return `${d.getFullYear()}-${p(d.getMonth() + 1)}-${p(d.getDate())} ` +
         `${p(d.getHours())}:${p(d.getMinutes())}:${p(d.getSeconds())}`;
}

/// The file under `root` that the URL path names, or null when it leaves the folder.
function resolveInside(root, urlPath) {
  let decoded;
  try {
    decoded = decodeURIComponent(urlPath);
  } catch {
    return null;
  }
  if (decoded.includes("\0")) return null;
  const file = path.resolve(root, "." + (decoded.endsWith("/") ? decoded + "index.html" : decoded));
  const rel = path.relative(root, file);
  if (rel.startsWith("..") || path.isAbsolute(rel)) return null;
  return file;
}

export function createServer(opts) {
  const root = path.resolve(opts.dir);
  return http.createServer((req, res) => {
    const url = new URL(req.url, "http://localhost");
    if (req.method !== "GET" && req.method !== "HEAD") {
      res.writeHead(405, { Allow: "GET, HEAD" }).end();
      return;
    }
    if (url.pathname === TIME_PATH) {
      const body = opts.fixed ?? localTimeText();
      res.writeHead(200, { "Content-Type": "text/plain; charset=utf-8", "Cache-Control": "no-store" });
      res.end(req.method === "HEAD" ? undefined : body);
      return;
    }
    const file = resolveInside(root, url.pathname);
    if (!file) {
      res.writeHead(403).end("forbidden");
      return;
    }
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) {
        res.writeHead(404, { "Content-Type": "text/plain" }).end("not found");
        return;
      }
      const ext = path.extname(file);
      const headers = {
        "Content-Type": TYPES[ext] ?? "application/octet-stream",
        "Cache-Control": "no-cache",
      };
      const gzip = COMPRESSIBLE.has(ext) && /\bgzip\b/.test(req.headers["accept-encoding"] ?? "");
      if (gzip) headers["Content-Encoding"] = "gzip";
      else headers["Content-Length"] = st.size;
      res.writeHead(200, headers);
      if (req.method === "HEAD") {
        res.end();
        return;
      }
      const stream = fs.createReadStream(file);
      stream.on("error", () => res.destroy());
      if (gzip) stream.pipe(zlib.createGzip({ level: 6 })).pipe(res);
      else stream.pipe(res);
    });
  });
}

function lanAddresses(port) {
  const out = [];
  for (const list of Object.values(os.networkInterfaces()))
    for (const a of list ?? [])
      if (a.family === "IPv4" && !a.internal) out.push(`http://${a.address}:${port}/`);
  return out;
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  let opts;
  try {
    opts = parseArgs(process.argv.slice(2));
  } catch (e) {
    console.error(`serve: ${e.message}`);
    process.exit(2);
  }
  if (!fs.existsSync(path.join(opts.dir, "index.html"))) {
    console.error(`serve: no index.html in ${opts.dir} (build it with scripts/web)`);
    process.exit(1);
  }
  const server = createServer(opts);
  server.listen(opts.port, opts.lan ? "0.0.0.0" : "127.0.0.1", () => {
    const port = server.address().port;
    console.log(`serve: http://127.0.0.1:${port}/`);
    if (opts.lan) for (const a of lanAddresses(port)) console.log(`serve: on the network ${a}`);
  });
  for (const sig of ["SIGINT", "SIGTERM"]) process.on(sig, () => server.close(() => process.exit(0)));
}
