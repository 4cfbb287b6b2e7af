// The page server under a hostile or broken client: a folder swapped for a link while files
// are being served, clients that never finish their headers, idle ones, readers that stop
// reading, and a flood of connections from one address; and the validators and precompressed
// files that let a browser fetch the game once. Every loop here is bounded in count and time
// and talks only to 127.0.0.x.
//
//   node --test web/test/serve-limits.test.mjs
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import { createServer } from "../serve.mjs";

let tmp, dir;
// Larger than what the loopback's socket buffers absorb, so that a reader that stops reading
// holds up the answer.
const BIG = 48 << 20;

before(() => {
  tmp = fs.mkdtempSync(path.join(os.tmpdir(), "ballstream-limits-"));
  dir = path.join(tmp, "site");
  fs.mkdirSync(path.join(dir, "sub"), { recursive: true });
  fs.mkdirSync(path.join(tmp, "outside"));
  fs.writeFileSync(path.join(dir, "index.html"), "<p>page</p>");
  fs.writeFileSync(path.join(dir, "sub", "secret.txt"), "inside");
  fs.writeFileSync(path.join(tmp, "outside", "secret.txt"), "OUTSIDE");
  fs.writeFileSync(path.join(dir, "big.data"), crypto_random(BIG));
});

after(() => fs.rmSync(tmp, { recursive: true, force: true }));

function crypto_random(n) {
  const b = Buffer.alloc(n);
  for (let i = 0; i < n; i += 4) b.writeUInt32LE((Math.random() * 2 ** 32) >>> 0, i);
  return b;
}

/// A server of `dir` with `limits`, listening on 127.0.0.1; its port.
async function listen(limits = {}) {
  const server = createServer({ dir, fixed: null, limits });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { server, port: server.address().port };
}

async function close(server) {
  server.closeAllConnections();
  await new Promise((resolve) => server.close(resolve));
}

/// Resolves when the server holds at most `count` connections, with the milliseconds that took;
/// rejects after `limit` (the server's own count: a client that does not read cannot tell).
async function serverHolds(server, count, limit) {
  const start = Date.now();
  while (Date.now() - start < limit) {
    const n = await new Promise((resolve) => server.getConnections((e, c) => resolve(c)));
    if (n <= count) return Date.now() - start;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`the server still holds more than ${count} connections after ${limit} ms`);
}

/// Resolves when `socket` closes, with the milliseconds it stayed open; rejects after `limit`.
function closedWithin(socket, limit) {
  const start = Date.now();
  if (socket.closedAt !== null && socket.closedAt !== undefined) return Promise.resolve(0);
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`still open after ${limit} ms`)), limit);
    socket.on("error", () => {});
    socket.on("close", () => {
      clearTimeout(timer);
      resolve(Date.now() - start);
    });
  });
}

function connect(port, localAddress = "127.0.0.1") {
  return new Promise((resolve, reject) => {
    const socket = net.connect({ port, host: "127.0.0.1", localAddress });
    socket.closedAt = null;
    socket.on("close", () => (socket.closedAt = Date.now()));
    socket.on("error", () => {});
    // Flowing, so that the server's end of the connection is seen; a test that plays a
    // reader that stops reading pauses it again.
    socket.resume();
    socket.once("connect", () => resolve(socket));
    socket.once("error", reject);
  });
}

test("a folder swapped for a link while files are served never leaks what it points at", { timeout: 60000 }, async () => {
  const { server, port } = await listen();
  // Another process swaps the folder "sub" for a link to the outside folder and back, as fast
  // as it can, for at most 20 s.
  const swapper = spawn(process.execPath, ["-e", `
    const fs = require("fs"), path = require("path");
    const site = ${JSON.stringify(dir)}, outside = ${JSON.stringify(path.join(tmp, "outside"))};
    const sub = path.join(site, "sub"), kept = path.join(site, "sub.kept");
    const end = Date.now() + 20000;
    process.stdin.on("data", () => process.exit(0));
    (function swap() {
      for (let i = 0; i < 200 && Date.now() < end; ++i) {
        try { fs.renameSync(sub, kept); fs.symlinkSync(outside, sub); fs.unlinkSync(sub); fs.renameSync(kept, sub); } catch {}
      }
      if (Date.now() < end) setImmediate(swap); else process.exit(0);
    })();`], { stdio: ["pipe", "ignore", "inherit"] });
  let leaked = 0, served = 0, refused = 0;
  try {
    const one = async () => {
      // Sixteen requests at a time with the client's kept-alive sockets can pass the server's
      // cap of connections from one address on a slow machine, where closes are seen late:
      // a connection the cap turns away is no leak, so it is counted and the round goes on.
      let res;
      try {
        res = await fetch(`http://127.0.0.1:${port}/sub/secret.txt`);
      } catch {
        ++refused;
        return;
      }
      const body = await res.text();
      if (body.includes("OUTSIDE")) ++leaked;
      if (res.status === 200) ++served;
    };
    for (let round = 0; round < 250; ++round) await Promise.all(Array.from({ length: 16 }, one));
  } finally {
    swapper.stdin.end("stop");
    await new Promise((resolve) => swapper.on("exit", resolve));
    if (fs.existsSync(path.join(dir, "sub.kept"))) {
      fs.rmSync(path.join(dir, "sub"), { force: true });
      fs.renameSync(path.join(dir, "sub.kept"), path.join(dir, "sub"));
    }
    await close(server);
  }
  assert.equal(leaked, 0, `the outside file was served ${leaked} times in 4000 requests`);
  assert.ok(served > 0, "the file inside was served when the folder was in place");
  assert.ok(refused < 400, `${refused} of 4000 requests were turned away`);
});

test("a client that sends no request, does not finish its headers or idles is closed", { timeout: 30000 }, async () => {
  const { server, port } = await listen({ headersTimeout: 400, requestTimeout: 600, keepAliveTimeout: 400,
                                          checkInterval: 100 });
  try {
    const silent = await connect(port);
    const partial = await connect(port);
    partial.write("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ");
    // The trickle: one header byte every 100 ms, never the end of the headers.
    const trickle = await connect(port);
    trickle.write("GET / HTTP/1.1\r\n");
    const drip = setInterval(() => trickle.writable && trickle.write("X"), 100);
    // Idle after a first request on a kept-alive connection.
    const idle = await connect(port);
    idle.write("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
    try {
      const took = await Promise.all([silent, partial, trickle, idle].map((s) => closedWithin(s, 5000)));
      assert.ok(took.every((t) => t >= 300), `closed after ${took.join(", ")} ms`);
    } finally {
      clearInterval(drip);
    }
    const res = await fetch(`http://127.0.0.1:${port}/`);
    assert.equal(await res.text(), "<p>page</p>");
  } finally {
    await close(server);
  }
});

test("a reader that stops reading or reads too slowly is closed", { timeout: 30000 }, async () => {
  const { server, port } = await listen({ sendWindow: 300, minBytesPerWindow: 64 * 1024 });
  try {
    // A stalled reader: asks for the big file and never reads; the socket buffers fill and stay full.
    const stalled = await connect(port);
    stalled.pause();
    stalled.write("GET /big.data HTTP/1.1\r\nHost: x\r\nAccept-Encoding: identity\r\n\r\n");
    // A slow reader: reads a little now and then, far below the minimum rate.
    const slow = await connect(port);
    slow.setRecvBufferSize?.(4096);
    slow.pause();
    slow.write("GET /big.data HTTP/1.1\r\nHost: x\r\nAccept-Encoding: identity\r\n\r\n");
    const sip = setInterval(() => { slow.read(1024); }, 200);
    try {
      assert.equal(await new Promise((resolve) => server.getConnections((e, c) => resolve(c))), 2);
      const took = await serverHolds(server, 0, 5000);
      assert.ok(took >= 300, `closed after ${took} ms`);
    } finally {
      clearInterval(sip);
      stalled.destroy();
      slow.destroy();
    }
    // A reader at full speed gets the whole file.
    const res = await fetch(`http://127.0.0.1:${port}/big.data`, { headers: { "Accept-Encoding": "identity" } });
    assert.equal((await res.arrayBuffer()).byteLength, BIG);
  } finally {
    await close(server);
  }
});

test("one address holds a few connections at most; others are served meanwhile", { timeout: 30000 }, async () => {
  const { server, port } = await listen({ maxPerAddress: 8 });
  const held = [];
  try {
    // A flood from 127.0.0.2: beyond the cap each connection is closed at once.
    for (let i = 0; i < 40; ++i) held.push(await connect(port, "127.0.0.2"));
    await new Promise((resolve) => setTimeout(resolve, 300));
    assert.equal(held.filter((s) => s.closedAt === null).length, 8, "eight connections of the flood stay open");
    // Another address is served at once.
    const res = await fetch(`http://127.0.0.1:${port}/`);
    assert.equal(await res.text(), "<p>page</p>");
    // Once the flood's connections close, its address is served again.
    for (const s of held) s.destroy();
    await new Promise((resolve) => setTimeout(resolve, 100));
    const again = await connect(port, "127.0.0.2");
    again.write("GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    const text = await new Promise((resolve) => {
      let data = "";
      again.on("data", (d) => (data += d));
      again.on("close", () => resolve(data));
    });
    assert.match(text, /^HTTP\/1\.1 200/);
  } finally {
    for (const s of held) s.destroy();
    await close(server);
  }
});

test("files carry strong validators, a current copy gets a 304, precompressed siblings are sent", { timeout: 30000 }, async () => {
  const body = Buffer.from("x".repeat(5000) + "game");
  fs.writeFileSync(path.join(dir, "game.js"), body);
  const br = zlib.brotliCompressSync(body), gz = zlib.gzipSync(body, { level: 9 });
  fs.writeFileSync(path.join(dir, "game.js.br"), br);
  fs.writeFileSync(path.join(dir, "game.js.gz"), gz);
  const { server, port } = await listen();
  const url = `http://127.0.0.1:${port}/game.js`;
  const raw = (headers) => new Promise((resolve) => {
    // node's fetch would decode the body; this reads what went over the wire.
    const socket = net.connect(port, "127.0.0.1");
    const lines = Object.entries(headers).map(([k, v]) => `${k}: ${v}\r\n`).join("");
    socket.write(`GET /game.js HTTP/1.1\r\nHost: x\r\nConnection: close\r\n${lines}\r\n`);
    const chunks = [];
    socket.on("data", (d) => chunks.push(d));
    socket.on("close", () => {
      const all = Buffer.concat(chunks), cut = all.indexOf("\r\n\r\n");
      const head = all.subarray(0, cut).toString("latin1");
      const h = Object.fromEntries(head.split("\r\n").slice(1).map((l) => {
        const i = l.indexOf(":");
        return [l.slice(0, i).toLowerCase(), l.slice(i + 1).trim()];
      }));
      resolve({ status: Number(head.slice(9, 12)), headers: h, body: all.subarray(cut + 4) });
    });
  });
  try {
    const cases = [
      ["brotli first", "gzip, deflate, br", "br", br],
      ["gzip", "gzip", "gzip", gz],
      ["brotli refused by weight", "br;q=0, gzip", "gzip", gz],
      ["no encoding", "identity", undefined, body],
    ];
    const tags = new Set();
    for (const [name, accept, encoding, bytes] of cases) {
      const r = await raw({ "Accept-Encoding": accept });
      assert.equal(r.status, 200, name);
      assert.equal(r.headers["content-encoding"], encoding, name);
      assert.equal(Number(r.headers["content-length"]), bytes.length, name);
      assert.ok(r.body.equals(bytes), `${name}: the bytes of the file`);
      assert.match(r.headers.etag, /^"[^"]+"$/, `${name}: a strong ETag`);
      assert.ok(r.headers["last-modified"], name);
      assert.equal(r.headers.vary, "Accept-Encoding", name);
      tags.add(r.headers.etag);
      // The same copy again: a 304 without a body, by its ETag and by its date.
      const again = await raw({ "Accept-Encoding": accept, "If-None-Match": r.headers.etag });
      assert.equal(again.status, 304, `${name}: If-None-Match`);
      assert.equal(again.body.length, 0);
      const dated = await raw({ "Accept-Encoding": accept, "If-Modified-Since": r.headers["last-modified"] });
      assert.equal(dated.status, 304, `${name}: If-Modified-Since`);
    }
    assert.equal(tags.size, 3, "each encoding has an ETag of its own");
    // A changed file gets a new ETag; the old one no longer matches.
    const before = (await raw({ "Accept-Encoding": "identity" })).headers.etag;
    fs.writeFileSync(path.join(dir, "game.js"), "changed");
    const changed = await raw({ "Accept-Encoding": "identity", "If-None-Match": before });
    assert.equal(changed.status, 200);
    assert.equal(changed.body.toString(), "changed");
    // A sibling older than the file it stands for is not sent: the file is, gzipped on the fly.
    const old = new Date(Date.now() - 60000);
    fs.utimesSync(path.join(dir, "game.js.br"), old, old);
    fs.utimesSync(path.join(dir, "game.js.gz"), old, old);
    const fresh = await fetch(url, { headers: { "Accept-Encoding": "br, gzip" } });
    assert.equal(await fresh.text(), "changed");
  } finally {
    await close(server);
  }
});
