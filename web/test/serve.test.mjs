// The page server against requests an attacker or a broken client would send: malformed
// request lines, bad escapes, paths out of the folder and symbolic links leading out of it.
// Each answer is checked, and after each the server must still serve the page.
//
//   node --test web/test/serve.test.mjs
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { createServer } from "../serve.mjs";

let server, port, tmp, dir;

before(async () => {
  tmp = fs.mkdtempSync(path.join(os.tmpdir(), "ballstream-serve-"));
  dir = path.join(tmp, "site");
  fs.mkdirSync(path.join(dir, "assets"), { recursive: true });
  fs.writeFileSync(path.join(dir, "index.html"), "<p>page</p>");
  fs.writeFileSync(path.join(dir, "assets", "a.txt"), "inside");
  fs.writeFileSync(path.join(dir, "..name"), "dots in a name");
  fs.writeFileSync(path.join(tmp, "secret.txt"), "outside");
  fs.symlinkSync(path.join(tmp, "secret.txt"), path.join(dir, "leak.txt"));
  fs.symlinkSync(tmp, path.join(dir, "up"));
  fs.symlinkSync(path.join(dir, "assets", "a.txt"), path.join(dir, "alias.txt"));
  server = createServer({ dir, fixed: "2019-03-07 14:05:09" });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  port = server.address().port;
});

after(async () => {
  await new Promise((resolve) => server.close(resolve));
  fs.rmSync(tmp, { recursive: true, force: true });
});

/// Sends `raw` as it is and waits until the server closes the connection; returns the status
/// code of the answer (0 when it closed without one) and its body.
function rawRequest(raw) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, "127.0.0.1");
    let data = "";
    socket.setTimeout(3000, () => reject(new Error(`no answer to ${JSON.stringify(raw)}`)));
    socket.on("connect", () => socket.write(raw));
    socket.on("data", (d) => (data += d.toString("latin1")));
    socket.on("error", () => {});
    socket.on("close", () => {
      const m = /^HTTP\/1\.1 (\d{3})/.exec(data);
      const cut = data.indexOf("\r\n\r\n");
      const head = cut < 0 ? data : data.slice(0, cut);
      let body = cut < 0 ? "" : data.slice(cut + 4);
      if (/^transfer-encoding: chunked$/im.test(head)) body = unchunk(body);
      resolve({ status: m ? Number(m[1]) : 0, body });
    });
  });
}

function unchunk(text) {
  let out = "";
  for (let at = 0; ;) {
    const eol = text.indexOf("\r\n", at);
    const size = parseInt(text.slice(at, eol), 16);
    if (!(size > 0)) return out;
    out += text.substr(eol + 2, size);
    at = eol + 2 + size + 2;
  }
}

const get = (target, extra = "") =>
  rawRequest(`GET ${target} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n${extra}\r\n`);

async function stillServes() {
  const res = await fetch(`http://127.0.0.1:${port}/`);
  assert.equal(res.status, 200);
  assert.equal(await res.text(), "<p>page</p>");
}

test("malformed requests get a 400 and the server goes on", async () => {
  const cases = [
    ["an unparsable absolute URL", "GET http://[ HTTP/1.1\r\nHost: x\r\n\r\n"],
    ["an absolute URL with a bad port", "GET http://127.0.0.1:99999/ HTTP/1.1\r\nHost: x\r\n\r\n"],
    ["a broken percent escape", "GET /%E0%A4%A HTTP/1.1\r\nHost: x\r\n\r\n"],
    ["a lone percent sign", "GET /% HTTP/1.1\r\nHost: x\r\n\r\n"],
    ["an escaped NUL", "GET /index.html%00.txt HTTP/1.1\r\nHost: x\r\n\r\n"],
    ["garbage instead of a request line", "\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n"],
    ["an unknown version", "GET / HTTP/9.9\r\nHost: x\r\n\r\n"],
    ["a control character in the path", "GET /a\x01b HTTP/1.1\r\nHost: x\r\n\r\n"],
    ["a header without a colon", "GET / HTTP/1.1\r\nHost x\r\n\r\n"],
    ["two content lengths", "GET / HTTP/1.1\r\nHost: x\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab"],
    ["a huge header", `GET / HTTP/1.1\r\nHost: x\r\nX-Big: ${"a".repeat(100000)}\r\n\r\n`],
  ];
  for (const [name, raw] of cases) {
    const { status } = await rawRequest(raw);
    assert.ok(status === 400 || status === 431 || status === 505 || status === 0,
              `${name}: answered ${status}`);
    if (name === "an unparsable absolute URL" || name === "a broken percent escape")
      assert.equal(status, 400, name);
    await stillServes();
  }
});

test("only regular files whose real path is inside the folder are served", async () => {
  const cases = [
    ["the page", "/", 200, "<p>page</p>"],
    ["a file in a subfolder", "/assets/a.txt", 200, "inside"],
    ["a link to a file inside", "/alias.txt", 200, "inside"],
    ["a name that starts with two dots", "/..name", 200, "dots in a name"],
    ["an absolute-form URL", `http://127.0.0.1:${port}/assets/a.txt`, 200, "inside"],
    ["the time endpoint", "/cgi-bin/cgi_svrtime", 200, "2019-03-07 14:05:09"],
    ["a link to a file outside", "/leak.txt", 403],
    ["a file through a linked folder", "/up/secret.txt", 403],
    ["a folder", "/assets", 404],
    ["a missing file", "/nothing.js", 404],
    ["dot segments", "/../secret.txt", 404],  // the URL parser folds them at the root
    ["escaped dot segments", "/..%2fsecret.txt", 403],
    ["an escaped backslash walk", "/..%5c..%5csecret.txt", 404],
  ];
  for (const [name, target, status, body] of cases) {
    const res = await get(target);
    assert.equal(res.status, status, `${name} (${target})`);
    if (body !== undefined) assert.equal(res.body, body, name);
    assert.ok(!res.body.includes("outside"), `${name} leaked the outside file`);
  }
  await stillServes();
});

test("other methods are refused and HEAD sends no body", async () => {
  assert.equal((await rawRequest("POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")).status, 405);
  assert.equal((await rawRequest("OPTIONS * HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")).status, 405);
  const head = await rawRequest("HEAD /assets/a.txt HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  assert.equal(head.status, 200);
  assert.equal(head.body, "");
  await stillServes();
});

// --- compressed and plain answers ---------------------------------------------------------
// Text and the game's files go out gzip-compressed to a client that accepts it and as they
// are otherwise; pictures, already compressed, always as they are.

// The modules are taken here so that this block stands on its own in the file.
const { request } = await import("node:http");
const zlib = await import("node:zlib");

function fetchRaw(target, headers = {}, method = "GET") {
  return new Promise((resolve, reject) => {
    const req = request({ host: "127.0.0.1", port, path: target, method, headers }, (res) => {
      const chunks = [];
      res.on("data", (c) => chunks.push(c));
      res.on("end", () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
      res.on("error", reject);
    });
    req.on("error", reject);
    req.end();
  });
}

test("compressible files are gzipped for clients that accept it, sent plain otherwise", async () => {
  const script = "export const lines = [" + "'a line of the game', ".repeat(400) + "];\n";
  const picture = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 1, 2, 3, 4]);
  fs.writeFileSync(path.join(dir, "app.js"), script);
  fs.writeFileSync(path.join(dir, "pic.png"), picture);
  const cases = [
    ["a script, gzip accepted", "/app.js", { "Accept-Encoding": "gzip, deflate, br" }, true, script],
    ["a script, nothing accepted", "/app.js", {}, false, script],
    ["a script, only others accepted", "/app.js", { "Accept-Encoding": "br, deflate" }, false, script],
    ["the page, gzip accepted", "/", { "Accept-Encoding": "gzip" }, true, "<p>page</p>"],
    ["a picture, gzip accepted", "/pic.png", { "Accept-Encoding": "gzip" }, false, picture],
  ];
  for (const [name, target, headers, gzipped, content] of cases) {
    const res = await fetchRaw(target, headers);
    assert.equal(res.status, 200, name);
    const expected = Buffer.isBuffer(content) ? content : Buffer.from(content);
    if (gzipped) {
      assert.equal(res.headers["content-encoding"], "gzip", name);
      assert.equal(res.headers["content-length"], undefined, name);
      assert.ok(res.body.length < expected.length || expected.length < 100, `${name}: not smaller`);
      assert.deepEqual(zlib.gunzipSync(res.body), expected, name);
    } else {
      assert.equal(res.headers["content-encoding"], undefined, name);
      assert.equal(Number(res.headers["content-length"]), expected.length, name);
      assert.deepEqual(res.body, expected, name);
    }
  }
  assert.match((await fetchRaw("/app.js")).headers["content-type"], /^text\/javascript/);
  assert.equal((await fetchRaw("/pic.png")).headers["content-type"], "image/png");
  // HEAD says how the body would come, and sends none.
  const head = await fetchRaw("/app.js", { "Accept-Encoding": "gzip" }, "HEAD");
  assert.equal(head.status, 200);
  assert.equal(head.headers["content-encoding"], "gzip");
  assert.equal(head.body.length, 0);
  const plainHead = await fetchRaw("/app.js", {}, "HEAD");
  assert.equal(Number(plainHead.headers["content-length"]), Buffer.byteLength(script));
  assert.equal(plainHead.body.length, 0);
  await stillServes();
});
