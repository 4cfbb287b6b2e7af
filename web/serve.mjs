#!/usr/bin/env node
// Serves the browser build (build-web/) and the game's time endpoint on one origin, so that
// the page reads the network time from the host it came from.
//
//   node web/serve.mjs [--dir build-web] [--port 8080] [--lan] [--fixed "2019-03-07 14:05:09"]
//
// Listens on 127.0.0.1 unless --lan is given (then on every interface, for a phone on the
// same network; the addresses to open are printed). --port 0 picks a free port. Prints
// "serve: http://HOST:PORT/" once it listens. Only regular files whose real path lies inside
// the folder are served (a symbolic link that leads out of it is refused); a request that
// cannot be parsed gets a 400 and the server goes on.
import http from "node:http";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { pipeline } from "node:stream";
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

/// The file under `root` that the URL path names: { file }, or { status } when the path is
/// malformed (400) or leaves the folder (403).
function resolveInside(root, urlPath) {
  let decoded;
  try {
    decoded = decodeURIComponent(urlPath);
  } catch {
    return { status: 400 };
  }
  if (decoded.includes("\0")) return { status: 400 };
  const file = path.resolve(root, "." + (decoded.endsWith("/") ? decoded + "index.html" : decoded));
  if (!isInside(root, file)) return { status: 403 };
  return { file };
}

function isInside(root, file) {
  const rel = path.relative(root, file);
  return rel === "" || (rel !== ".." && !rel.startsWith(".." + path.sep) && !path.isAbsolute(rel));
}

function fail(res, status) {
  const text = { 400: "bad request", 403: "forbidden", 404: "not found", 405: "method not allowed" };
  if (res.headersSent) {
    res.destroy();
    return;
  }
  res.writeHead(status, { "Content-Type": "text/plain", Connection: "close" });
  res.end(text[status] ?? "error");
}

/// Opens `file` for reading when its real path lies inside `realRoot` and it is a regular
/// file; calls back with (fd, stats) or (null, status).
function openInside(realRoot, file, done) {
  fs.realpath(file, (err, real) => {
    if (err) return done(null, 404);
    if (!isInside(realRoot, real)) return done(null, 403);
    // The real path has no links in it; O_NOFOLLOW refuses one swapped in since.
    fs.open(real, fs.constants.O_RDONLY | fs.constants.O_NOFOLLOW | fs.constants.O_NONBLOCK, (e2, fd) => {
      if (e2) return done(null, 404);
      fs.fstat(fd, (e3, st) => {
        if (e3 || !st.isFile()) {
          fs.close(fd, () => {});
          return done(null, 404);
        }
        done(fd, st);
      });
    });
  });
}

export function createServer(opts) {
  const root = path.resolve(opts.dir);
  let realRoot = null;
  const handle = (req, res) => {
    let url;
    try {
      url = new URL(req.url, "http://localhost");
    } catch {
      fail(res, 400);
      return;
    }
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
    const target = resolveInside(root, url.pathname);
    if (!target.file) {
      fail(res, target.status);
      return;
    }
    if (realRoot === null) {
      try {
        realRoot = fs.realpathSync(root);
      } catch {
        fail(res, 404);
        return;
      }
    }
    openInside(realRoot, target.file, (fd, st) => {
      if (fd === null) {
        fail(res, st);
        return;
      }
      const ext = path.extname(target.file);
      const headers = {
        "Content-Type": TYPES[ext] ?? "application/octet-stream",
        "Cache-Control": "no-cache",
      };
      const gzip = COMPRESSIBLE.has(ext) && /\bgzip\b/.test(req.headers["accept-encoding"] ?? "");
      if (gzip) headers["Content-Encoding"] = "gzip";
      else headers["Content-Length"] = st.size;
      res.writeHead(200, headers);
      if (req.method === "HEAD") {
        fs.close(fd, () => {});
        res.end();
        return;
      }
      // pipeline closes the file when the reply ends in any way, a client that goes away
      // mid-download included (pipe would keep the descriptor open for good).
      const stream = fs.createReadStream(null, { fd });
      const stages = gzip ? [stream, zlib.createGzip({ level: 6 }), res] : [stream, res];
      pipeline(...stages, () => {});
    });
  };
  const server = http.createServer((req, res) => {
    try {
      handle(req, res);
    } catch (e) {
      // Whatever one request does wrong, the server goes on for the next.
      console.error(`serve: ${req.method} ${String(req.url).slice(0, 200)}: ${e.message}`);
      fail(res, 400);
    }
  });
  // Requests that the HTTP parser itself refuses (a broken request line, bad headers).
  server.on("clientError", (err, socket) => {
    if (socket.writable && !socket.destroyed && err.code !== "ECONNRESET")
      socket.end("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    else socket.destroy();
  });
  return server;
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
