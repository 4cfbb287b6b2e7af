#!/usr/bin/env node
// Serves the browser build (build-web/) and the game's time endpoint on one origin, so that
// the page reads the network time from the host it came from.
//
//   node web/serve.mjs [--dir build-web] [--port 8080] [--lan] [--fixed "2019-03-07 14:05:09"]
//
// Listens on 127.0.0.1 unless --lan is given (then on every interface, for a phone on the
// same network; the addresses to open are printed). --port 0 picks a free port. Prints
// "serve: http://HOST:PORT/" once it listens. Only regular files whose real path lies inside
// the folder are served (a symbolic link that leads out of it is refused, also one swapped in
// while a request is answered); a request that cannot be parsed gets a 400 and the server
// goes on. Every file is sent with a strong validator (ETag, a hash of its bytes, and
// Last-Modified) and a matching conditional request gets a 304. A compressible file goes out
// as its precompressed sibling (FILE.br or FILE.gz, made at build time) when the client takes
// that encoding, else gzipped on the fly. A connection that sends no request or its headers
// too slowly, idles between requests, or reads its answer too slowly is closed, and one address holds at most a few
// connections at once (see DEFAULT_LIMITS).
import http from "node:http";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import crypto from "node:crypto";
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

/// How long a connection may take and how much of the machine one address may hold. A phone
/// on a slow network sends its headers in well under a second and reads the game (under
/// 2 MB) at more than 16 KB a second; a client that does neither only holds a socket.
export const DEFAULT_LIMITS = {
  headersTimeout: 10000,     // ms for a request's headers to arrive (from the connection's start)
  requestTimeout: 30000,     // ms for a whole request to arrive
  keepAliveTimeout: 5000,    // ms a connection may idle before its next request
  sendWindow: 10000,         // ms over which an answer must make progress ...
  minBytesPerWindow: 16384,  // ... of at least this many bytes, or the reader is too slow
  maxPerAddress: 24,         // connections open at once from one address
  checkInterval: 1000,       // ms between the HTTP server's checks of header timeouts
};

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
/// file; calls back with (fd, stats) or (null, status). The open follows the real path, whose
/// folders an outsider may swap for links in the meantime; so the file that was opened is
/// checked after opening: the real path must still be free of links and name that very file
/// (the same device and inode). Whatever the swaps, a file reached through a link out of the
/// folder is never served.
function openInside(realRoot, file, done) {
  fs.realpath(file, (err, real) => {
    if (err) return done(null, 404);
    if (!isInside(realRoot, real)) return done(null, 403);
    fs.open(real, fs.constants.O_RDONLY | fs.constants.O_NOFOLLOW | fs.constants.O_NONBLOCK, (e2, fd) => {
      if (e2) return done(null, 404);
      const refuse = (status) => fs.close(fd, () => done(null, status));
      fs.fstat(fd, (e3, st) => {
        if (e3 || !st.isFile()) return refuse(404);
        openedPath(fd, real, (opened) => {
          if (opened === null || !isInside(realRoot, opened)) return refuse(403);
          done(fd, st);
        });
      });
    });
  });
}

/// The real path of the file that `fd` is open on. Linux tells it for the descriptor itself
/// (/proc/self/fd), whatever happened to the path since. Elsewhere the path `real` it was
/// opened by is resolved again and must name the same file (device and inode), which a swap
/// between those two looks can still fool: there, serve only folders nobody else writes to.
function openedPath(fd, real, done) {
  fs.readlink(`/proc/self/fd/${fd}`, (err, linked) => {
    if (!err) return done(linked);
    fs.realpath(real, (e1, again) => {
      if (e1) return done(null);
      fs.fstat(fd, (e2, st) => {
        fs.stat(again, (e3, named) => {
          if (e2 || e3 || named.dev !== st.dev || named.ino !== st.ino) return done(null);
          done(again);
        });
      });
    });
  });
}

/// The encodings a request's Accept-Encoding takes ("br", "gzip"), a zero weight refusing one.
function acceptedEncodings(header) {
  const out = new Set();
  for (const part of String(header ?? "").split(",")) {
    const [name, ...params] = part.trim().toLowerCase().split(";");
    const q = params.map((p) => /^\s*q=([0-9.]+)\s*$/.exec(p)).find(Boolean);
    if (name && !(q && Number(q[1]) === 0)) out.add(name.trim());
  }
  return out;
}

/// Strong validators of a file's bytes, remembered by file identity: the hash is made once per
/// version of a file, not per request.
const etags = new Map();
function etagOf(fd, st, done) {
  const key = `${st.dev}:${st.ino}:${st.size}:${st.mtimeMs}`;
  const known = etags.get(key);
  if (known) return done(known);
  const hash = crypto.createHash("sha256");
  const stream = fs.createReadStream(null, { fd, start: 0, autoClose: false });
  stream.on("data", (chunk) => hash.update(chunk));
  stream.on("error", () => done(null));
  stream.on("end", () => {
    const tag = `"${hash.digest("base64url").slice(0, 27)}"`;
    if (etags.size > 4096) etags.clear();
    etags.set(key, tag);
    done(tag);
  });
}

/// True when the request's validators say its copy is current (If-None-Match wins over
/// If-Modified-Since, as HTTP says).
function notModified(req, etag, mtime) {
  const inm = req.headers["if-none-match"];
  if (inm !== undefined)
    return etag !== null && inm.split(",").some((t) => t.trim() === etag || t.trim() === "*");
  const ims = Date.parse(req.headers["if-modified-since"] ?? "");
  return !Number.isNaN(ims) && Math.floor(mtime.getTime() / 1000) * 1000 <= ims;
}

export function createServer(opts) {
  const root = path.resolve(opts.dir);
  const limits = { ...DEFAULT_LIMITS, ...(opts.limits ?? {}) };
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
    const ext = path.extname(target.file);
    const accepted = COMPRESSIBLE.has(ext) ? acceptedEncodings(req.headers["accept-encoding"]) : new Set();
    // The precompressed siblings the client takes, best first, then the file itself.
    const candidates = [];
    if (accepted.has("br")) candidates.push({ suffix: ".br", encoding: "br" });
    if (accepted.has("gzip")) candidates.push({ suffix: ".gz", encoding: "gzip" });
    candidates.push({ suffix: "", encoding: null });
    const tryNext = (i, plain) => {
      const c = candidates[i];
      openInside(realRoot, target.file + c.suffix, (fd, st) => {
        if (fd === null) {
          if (c.suffix === "") return fail(res, st);
          return tryNext(i + 1, plain);
        }
        if (c.suffix !== "" && plain && st.mtimeMs < plain.mtimeMs) {
          // A sibling older than its file belongs to an earlier build.
          fs.close(fd, () => {});
          return tryNext(i + 1, plain);
        }
        send(fd, st, c.encoding);
      });
    };
    // The file itself decides 404/403 first; its siblings are only ever other forms of it.
    openInside(realRoot, target.file, (fd, st) => {
      if (fd === null) return fail(res, st);
      if (candidates.length === 1) return send(fd, st, null);
      fs.close(fd, () => {});
      tryNext(0, st);
    });

    const send = (fd, st, encoding) => {
      etagOf(fd, st, (tag) => {
        const etag = tag === null ? null : encoding ? `${tag.slice(0, -1)}-${encoding}"` : tag;
        const headers = {
          "Content-Type": TYPES[ext] ?? "application/octet-stream",
          "Cache-Control": "no-cache",
          "Last-Modified": st.mtime.toUTCString(),
        };
        if (etag) headers.ETag = etag;
        if (COMPRESSIBLE.has(ext)) headers.Vary = "Accept-Encoding";
        if (notModified(req, etag, st.mtime)) {
          fs.close(fd, () => {});
          res.writeHead(304, headers).end();
          return;
        }
        // No sibling for an encoding the client takes: gzip on the fly (no length known).
        const dynamic = encoding === null && accepted.has("gzip");
        if (encoding) headers["Content-Encoding"] = encoding;
        if (dynamic) {
          headers["Content-Encoding"] = "gzip";
          if (etag) headers.ETag = `W/${etag.slice(0, -1)}-gzip"`;
        } else {
          headers["Content-Length"] = st.size;
        }
        res.writeHead(200, headers);
        if (req.method === "HEAD") {
          fs.close(fd, () => {});
          res.end();
          return;
        }
        watchProgress(res);
        // pipeline closes the file when the reply ends in any way, a client that goes away
        // mid-download included (pipe would keep the descriptor open for good).
        const stream = fs.createReadStream(null, { fd, start: 0 });
        const stages = dynamic ? [stream, zlib.createGzip({ level: 6 }), res] : [stream, res];
        pipeline(...stages, () => {});
      });
    };
  };
  /// Closes the connection of an answer that its reader takes too slowly (a reader that stops
  /// reading holds its socket, its file and its buffers until then).
  const watchProgress = (res) => {
    const socket = res.socket;
    if (!socket) return;
    let last = socket.bytesWritten;
    const timer = setInterval(() => {
      const now = socket.bytesWritten;
      if (now - last < limits.minBytesPerWindow) socket.destroy();
      last = now;
    }, limits.sendWindow);
    timer.unref();
    res.on("close", () => clearInterval(timer));
  };
  const server = http.createServer({
    headersTimeout: limits.headersTimeout,
    requestTimeout: limits.requestTimeout,
    keepAliveTimeout: limits.keepAliveTimeout,
    connectionsCheckingInterval: limits.checkInterval,
  }, (req, res) => {
    try {
      handle(req, res);
    } catch (e) {
      // Whatever one request does wrong, the server goes on for the next.
      console.error(`serve: ${req.method} ${String(req.url).slice(0, 200)}: ${e.message}`);
      fail(res, 400);
    }
  });
  // One address holds at most maxPerAddress connections; the ones beyond are closed at once,
  // so that a flood from one place cannot take every descriptor from everyone else.
  const perAddress = new Map();
  server.on("connection", (socket) => {
    const address = socket.remoteAddress ?? "";
    const open = (perAddress.get(address) ?? 0) + 1;
    if (open > limits.maxPerAddress) {
      socket.destroy();
      return;
    }
    perAddress.set(address, open);
    socket.once("close", () => {
      const left = (perAddress.get(address) ?? 1) - 1;
      if (left > 0) perAddress.set(address, left);
      else perAddress.delete(address);
    });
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
