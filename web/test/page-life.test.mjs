// The page on a phone, as a player meets it: sound from the first tap (no autoplay switch), a
// run that pauses when the page is hidden or the phone is turned sideways and stays paused,
// the screen kept awake while a run plays, the browser asked to keep the progress, the back
// navigation over the payment card, a view that follows the window, a drawing scale capped at
// 2 and lowered when frames are slow, a loading bar that counts the downloads and the
// compilation, and a first visit that fetches each file once. Once at DPR 3, once under a 4x
// slower CPU (whose frame figures go to build-web/frames.json); screenshots of the menu and a
// run at four screen sizes in both languages go to BALLSTREAM_WEB_SHOTS.
//
//   node --test web/test/    (after scripts/web; CHROMIUM may name the browser)
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { execFileSync } from "node:child_process";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { createServer } from "../serve.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const webDir = process.env.BALLSTREAM_WEB_DIR ?? path.resolve(here, "..", "..", "build-web");
const shots = process.env.BALLSTREAM_WEB_SHOTS ?? path.join(webDir, "screens");

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`]).toString().trim();
    } catch {}
  }
  throw new Error("no chromium on PATH (set CHROMIUM)");
}
// Sound as a phone's browser allows it: only after a user activation (headless Chromium on a
// desktop would otherwise let a fresh page play at once).
const launchOptions = () => ({
  executablePath: findChromium(),
  args: ["--disable-gpu", "--enable-unsafe-swiftshader", "--use-angle=swiftshader", "--disable-quic",
         "--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--autoplay-policy=user-gesture-required"],
});

let server, origin, browser;
before(async () => {
  assert.ok(fs.existsSync(path.join(webDir, "index.html")), `no build in ${webDir}: run scripts/web`);
  fs.mkdirSync(shots, { recursive: true });
  server = createServer({ dir: webDir, fixed: null });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  origin = `http://127.0.0.1:${server.address().port}`;
  browser = await chromium.launch(launchOptions());
});
after(async () => {
  await browser?.close();
  server?.closeAllConnections();
  await new Promise((resolve) => (server ? server.close(resolve) : resolve()));
});

/// A phone (or with `desktop`, a mouse-driven window) of a fresh profile; problems collected.
async function open({ width = 390, height = 844, scale = 3, locale = "en-US", desktop = false,
                      profile = null } = {}) {
  const device = desktop
    ? { viewport: { width, height }, deviceScaleFactor: scale, locale }
    : { viewport: { width, height }, deviceScaleFactor: scale, isMobile: true, hasTouch: true, locale };
  const context = profile
    ? await chromium.launchPersistentContext(profile, { ...launchOptions(), ...device })
    : await browser.newContext(device);
  const page = context.pages()[0] ?? (await context.newPage());
  const problems = [];
  page.on("console", (m) => { if (m.type() === "error") problems.push(`console error: ${m.text()}`); });
  page.on("pageerror", (e) => problems.push(`page error: ${e.message}`));
  const cdp = await context.newCDPSession(page);
  return { context, page, problems, cdp };
}

const state = (page) => page.evaluate(() => JSON.parse(Module.ccall("bs_state_json", "string", [], [])));
const status = (page) => page.evaluate(() => window.BallstreamPage.status());
const logical = async (page) =>
  (await page.evaluate(() => Module.ccall("bs_logical_size", "string", [], []))).split(" ").map(Number);

async function until(page, predicate, what, timeout = 30000) {
  const end = Date.now() + timeout;
  let last;
  while (Date.now() < end) {
    last = await state(page);
    if (predicate(last)) return last;
    await page.waitForTimeout(100);
  }
  assert.fail(`timed out waiting for ${what}; window ${last?.window}, popups ${JSON.stringify(last?.popups)}`);
}

async function load(page, base = origin) {
  await page.goto(`${base}/`);
  await page.waitForFunction(() => window.Module && Module.calledRun, null, { timeout: 90000 });
  await until(page, (s) => s.window === "StartUICtr", "the start menu");
}

async function toCss(page, x, y) {
  return page.evaluate(([lx, ly]) => {
    const [w, h] = Module.ccall("bs_logical_size", "string", [], []).split(" ").map(Number);
    const r = document.getElementById("canvas").getBoundingClientRect();
    const k = Math.min(r.width / w, r.height / h);
    return { x: r.left + (r.width - w * k) / 2 + lx * k, y: r.top + (r.height - h * k) / 2 + ly * k };
  }, [x, y]);
}

/// Taps the widget `name` with a finger (or the mouse on a desktop window).
async function tap(page, name, desktop = false) {
  let at = null;
  for (let i = 0; i < 80 && !at; ++i) {
    const c = await page.evaluate((n) => Module.ccall("bs_widget_centre", "string", ["string"], [n]), name);
    if (c) at = await toCss(page, ...c.split(" ").map(Number));
    else await page.waitForTimeout(100);
  }
  assert.ok(at, `no widget ${name} on screen`);
  if (desktop) await page.mouse.click(at.x, at.y);
  else await page.touchscreen.tap(at.x, at.y);
}

/// The menu with its popups closed (the day's sign-in), as a player's close buttons do.
async function menu(page, desktop = false) {
  await page.waitForTimeout(800);  // the start-up sign-in check
  for (let i = 0; i < 3 && (await state(page)).popups.length > 0; ++i) {
    await tap(page, "btnClose", desktop);
    await page.waitForTimeout(400);
  }
  await until(page, (s) => s.popups.length === 0, "the menu without popups");
}

async function startRun(page, desktop = false) {
  await tap(page, "btnStart", desktop);
  await until(page, (s) => s.window === "InGameUICtr" && s.GameMain.gameState === "playing", "the run");
}

/// A saved record with these int values, as the game's store writes it (a SQLite file).
function savedRecord(values) {
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "ballstream-record-")), "prefs.sqlite");
  execFileSync("/usr/bin/python3", ["-c", `
import json, sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN ('int','float','string')), value NOT NULL)")
db.executemany("INSERT INTO prefs VALUES (?, 'int', ?)", json.loads(sys.argv[2]).items())
db.commit()
`, file, JSON.stringify(values)]);
  const bytes = fs.readFileSync(file);
  fs.rmSync(path.dirname(file), { recursive: true, force: true });
  return bytes;
}

/// Makes the page hidden or shown again, as switching tabs or locking the phone does. Headless
/// Chromium keeps every tab visible, so the document's visibility is set in its place and the
/// page's own listener hears the change (the browser keeps drawing frames meanwhile, which makes
/// the test stricter: the game's clock must stand still by itself).
async function setHidden(page, hidden) {
  await page.evaluate((h) => {
    Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (h ? "hidden" : "visible") });
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
}

test("sound from one tap; a hidden page pauses the run and its sound; wake lock and storage", { timeout: 180000 }, async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "ballstream-life-"));
  const { context, page, problems } = await open({ profile });
  try {
    await load(page);
    // A phone's browser keeps the game's audio context suspended until the player's first
    // activation (headless Chromium here does not hold it back, so the test suspends it as the
    // phone would); one tap, a touch released, starts it.
    await page.evaluate(() => Module.SDL2.audioContext.suspend());
    assert.equal(await page.evaluate(() => Module.SDL2.audioContext.state), "suspended");
    await page.waitForTimeout(800);  // the start-up sign-in check
    const popups = (await state(page)).popups;
    await tap(page, popups.length ? "btnClose" : "btnSet");
    await page.waitForFunction(() => Module.SDL2.audioContext.state === "running", null, { timeout: 5000 });
    await menu(page);

    // A run plays: the screen is kept awake.
    await startRun(page);
    await page.waitForTimeout(1500);
    let st = await status(page);
    assert.equal(st.runPlaying, true);
    assert.equal(st.wakeLock, true, "a screen wake lock while the run plays");

    // Hidden: the pause popup opens, the game's time and the sound's clock stand still.
    await setHidden(page, true);
    let s = await until(page, (x) => x.popups.includes("PauseUICtr") && x.timeScale === 0, "the pause on hiding");
    const gameTime = s.GameMain ? await page.evaluate(() => JSON.parse(Module.ccall("bs_state_json", "string", [], [])).time) : 0;
    const clocks = await page.evaluate(() => window.BallstreamPage.status().sound);
    assert.deepEqual(clocks, ["suspended"], "the sound stops while hidden");
    st = await status(page);
    assert.equal(st.wakeLock, false, "the wake lock goes with the run");
    const before = await state(page);
    await page.waitForTimeout(2000);
    const later = await state(page);
    assert.equal(later.GameMain.currentScore, before.GameMain.currentScore, "no score while hidden");
    assert.equal(later.timeScale, 0);
    void gameTime;
    // Shown again: still paused until the player continues; the sound goes on.
    await setHidden(page, false);
    await page.waitForTimeout(500);
    s = await state(page);
    assert.ok(s.popups.includes("PauseUICtr"), "the run waits for the player");
    await tap(page, "btnNext");
    await until(page, (x) => x.popups.length === 0 && x.timeScale === 1, "the run going on");
    await page.waitForFunction(() => window.BallstreamPage.status().sound.every((c) => c === "running"),
                               null, { timeout: 5000 });
    assert.equal((await status(page)).wakeLock, true);

    // Something to keep (this session's first writes after the player's taps): the browser
    // was asked once to keep the page's storage.
    await page.waitForFunction(() => window.BallstreamPage.status().keepAsked, null, { timeout: 10000 });
    console.log(`storage persisted: ${await page.evaluate(() => navigator.storage.persisted())}`);
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
});

test("back over the payment card cancels it; Escape too; the shop stays", { timeout: 120000 }, async () => {
  const { context, page, problems } = await open({ width: 360, height: 640 });
  try {
    await load(page);
    await menu(page);
    await tap(page, "btnShop");
    await until(page, (s) => s.popups.includes("ShopUICtr"), "the shop");
    for (const how of ["back", "Escape"]) {
      await tap(page, "btnBuyStar1");
      await page.waitForSelector("#pay.show", { timeout: 5000 });
      if (how === "back") await page.goBack();
      else await page.keyboard.press("Escape");
      await page.waitForSelector("#pay", { state: "hidden", timeout: 5000 });
      const s = await state(page);
      assert.equal(s.purchases.requests.at(-1).answer, "cancelled", how);
      assert.deepEqual(s.popups, ["ShopUICtr"], `${how}: the shop stays under the card`);
      assert.equal(s.GameMain.star, 0);
    }
    // Back once more closes the shop; on the menu it asks to quit, back closes the question.
    await page.goBack();
    await until(page, (s) => s.popups.length === 0, "the shop closed");
    await page.goBack();
    await until(page, (s) => s.popups.includes("QuitUICtr"), "the quit question");
    await page.goBack();
    await until(page, (s) => s.popups.length === 0, "the quit question closed");
    await page.waitForTimeout(300);
    assert.equal(await page.locator("#ended.show").count(), 0, "two presses never end the game");
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});

test("the view follows the window; a phone turned sideways shows a card over the paused run", { timeout: 180000 }, async () => {
  // A desktop window dragged from 9:16 to 9:19.5 and back: the view's shape follows.
  {
    const { context, page, problems } = await open({ width: 540, height: 960, scale: 1, desktop: true });
    try {
      await load(page);
      assert.deepEqual(await logical(page), [540, 960]);
      await page.setViewportSize({ width: 540, height: 1170 });
      await page.waitForFunction(() => Module.ccall("bs_logical_size", "string", [], []) === "540 1170",
                                 null, { timeout: 10000 });
      await page.setViewportSize({ width: 600, height: 1000 });
      await page.waitForFunction(() => Module.ccall("bs_logical_size", "string", [], []) === "540 960",
                                 null, { timeout: 10000 });
      // The canvas keeps one drawing pixel per CSS pixel at scale 1: no stretched seams.
      const c = await page.evaluate(() => {
        const el = document.getElementById("canvas"), r = el.getBoundingClientRect();
        return [el.width, el.height, r.width, r.height];
      });
      assert.deepEqual([c[0], c[1]], [Math.round(c[2]), Math.round(c[3])]);
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  }
  // A phone: portrait, sideways (the card, the run paused beneath), upright again.
  const { context, page, problems } = await open({ width: 390, height: 844 });
  try {
    await load(page);
    await menu(page);
    await startRun(page);
    await page.waitForTimeout(1000);
    await page.setViewportSize({ width: 844, height: 390 });
    await page.waitForSelector("#turn.show", { timeout: 5000 });
    await until(page, (s) => s.popups.includes("PauseUICtr") && s.timeScale === 0, "the pause under the card");
    assert.equal(await page.textContent("#turn h2"), "Turn your phone upright to play");
    await page.screenshot({ path: path.join(shots, "turn-844x390.png") });
    await page.setViewportSize({ width: 390, height: 844 });
    await page.waitForSelector("#turn", { state: "hidden", timeout: 5000 });
    const s = await state(page);
    assert.ok(s.popups.includes("PauseUICtr"), "still paused until the player continues");
    assert.deepEqual(await logical(page), [540, 1169]);
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});

test("DPR 3: drawn at 2 device pixels per CSS pixel at most, lower when frames are slow", { timeout: 180000 }, async () => {
  const { context, page, problems, cdp } = await open({ width: 390, height: 844, scale: 3 });
  try {
    await load(page);
    const first = await page.evaluate(() => {
      const el = document.getElementById("canvas"), r = el.getBoundingClientRect();
      return { scale: window.BallstreamPage.status().drawScale, ratio: window.BallstreamPage.status().screenRatio,
               width: el.width, css: r.width };
    });
    assert.equal(first.ratio, 3);
    assert.ok(first.scale <= 2, `drawing scale ${first.scale}`);
    assert.ok(first.width <= Math.ceil(first.css * 2), `canvas ${first.width} px for ${first.css} CSS px`);
    // Frames made slow (the CPU 8 times slower): the page steps its drawing scale down.
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: 8 });
    await page.waitForFunction(() => window.BallstreamPage.status().drawScale < 2, null, { timeout: 60000 });
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: 1 });
    const after = await page.evaluate(() => {
      const el = document.getElementById("canvas"), r = el.getBoundingClientRect();
      return { scale: window.BallstreamPage.status().drawScale, width: el.width, css: r.width };
    });
    assert.ok(after.width <= Math.ceil(after.css * after.scale) && after.width < first.width,
              `canvas ${after.width} px at scale ${after.scale}`);
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});

test("4x slower CPU: a run with 125 balls, and the game's frame work measured", { timeout: 240000 }, async () => {
  const { context, page, problems, cdp } = await open({ width: 390, height: 844, scale: 3 });
  try {
    // A player with 125 balls: their saved record put into the page's storage, then a reload.
    await load(page);
    const record = savedRecord({ "第一次打开游戏": 1, ballCountLevel: 122 });
    await page.evaluate((bytes) => new Promise((resolve, reject) => {
      FS.writeFile("/ballstream/prefs.sqlite", new Uint8Array(bytes));
      FS.syncfs(false, (err) => (err ? reject(err) : resolve()));
    }), [...record]);
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
    await page.reload();
    await page.waitForFunction(() => window.Module && Module.calledRun, null, { timeout: 120000 });
    await until(page, (x) => x.window === "StartUICtr", "the start menu", 60000);
    await menu(page);
    await startRun(page);
    assert.equal((await state(page)).GameMain.maxShootBallCount, 125);
    // The finger held high in the field.
    const [w, h] = await logical(page);
    const at = await toCss(page, w * 0.4, h * 0.35);
    await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: at.x, y: at.y, id: 1 }] });
    let s;
    const end = Date.now() + 60000;
    do {
      await page.waitForTimeout(500);
      s = await state(page);
    } while (s.GameMain.ShootBallCount < 120 && Date.now() < end);
    assert.ok(s.GameMain.ShootBallCount >= 120, `balls in flight: ${s.GameMain.ShootBallCount}`);
    await page.waitForTimeout(4000);  // 240 frames kept: the full stream only
    const figures = await page.evaluate(() => ({
      frameWorkP95Ms: Module._bs_frame_work_p95(),
      drawScale: window.BallstreamPage.status().drawScale,
    }));
    s = await state(page);
    figures.ballsInFlight = s.GameMain.ShootBallCount;
    figures.cpuSlowdown = 4;
    await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    fs.writeFileSync(path.join(webDir, "frames.json"), JSON.stringify(figures) + "\n");
    console.log(`frame work at 4x slowdown: ${JSON.stringify(figures)}`);
    assert.ok(figures.frameWorkP95Ms > 0);
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});

test("loading: the bar counts the downloads and the compilation; a first visit fetches each file once", { timeout: 180000 }, async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "ballstream-first-"));
  const { context, page, problems, cdp } = await open({ profile, width: 360, height: 640 });
  try {
    await cdp.send("Network.enable");
    let transferred = 0;
    const fetched = [];
    cdp.on("Network.loadingFinished", (e) => (transferred += e.encodedDataLength));
    cdp.on("Network.responseReceived", (e) => fetched.push(new URL(e.response.url).pathname));
    // The worker's own requests are counted too (its target's network, through the browser).
    const workerBytes = [];
    context.on("serviceworker", async (worker) => {
      try {
        const ws = await context.newCDPSession(worker);
        await ws.send("Network.enable");
        ws.on("Network.loadingFinished", (e) => workerBytes.push(e.encodedDataLength));
      } catch {}
    });
    await page.addInitScript(() => {
      window.barSeen = [];
      new MutationObserver(() => {
        const bar = document.getElementById("progress");
        const text = document.getElementById("status");
        if (!bar || !text) return;
        window.barSeen.push([parseFloat(bar.style.width) || 0, text.getAttribute("data-text"),
                             !!(window.Module && Module.calledRun)]);
      }).observe(document, { subtree: true, attributes: true, childList: true, characterData: true });
    });
    await load(page);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 30000 });
    await page.waitForTimeout(1500);
    const bar = await page.evaluate(() => window.barSeen);
    const widths = bar.map((b) => b[0]);
    for (let i = 1; i < widths.length; ++i) assert.ok(widths[i] >= widths[i - 1], `the bar went back: ${widths}`);
    assert.ok(widths.some((x) => x > 5 && x < 80), "the downloads move the bar");
    const compiledAt = bar.findIndex((b) => b[1] === "page.starting");
    assert.ok(compiledAt > 0 && bar[compiledAt][0] >= 95 && !bar[compiledAt][2], "compiled before the game runs");
    assert.equal(widths.at(-1), 100);

    // What a first visit transfers, against the page's weight: its files gzipped (brotli is
    // smaller, but browsers ask for it only over https), the app's icons as they are.
    const weight = ["index.html", "index.js", "index.wasm", "index.data", "sw.js", "manifest.webmanifest"]
      .reduce((n, f) => n + fs.statSync(path.join(webDir, `${f}.gz`)).size, 0) +
      fs.readdirSync(path.join(webDir, "icons")).reduce((n, f) => n + fs.statSync(path.join(webDir, "icons", f)).size, 0);
    const total = transferred + workerBytes.reduce((a, b) => a + b, 0);
    console.log(`first visit: ${Math.round(total / 1024)} KB transferred for a page of ${Math.round(weight / 1024)} KB`);
    fs.writeFileSync(path.join(webDir, "first-visit.json"), JSON.stringify({ transferred: total, weight }) + "\n");
    assert.ok(total <= 1.1 * weight, `${total} bytes for a page of ${weight}`);
    assert.equal(fetched.filter((p) => p === "/index.wasm").length, 1, "the game fetched once");
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
});

const SIZES = [
  { width: 390, height: 844, scale: 3 },
  { width: 360, height: 640, scale: 2 },
  { width: 844, height: 390, scale: 3 },
  { width: 820, height: 1180, scale: 2 },
];
for (const locale of ["en-US", "zh-CN"]) {
  test(`screenshots of the menu and a run at four sizes in ${locale}`, { timeout: 300000 }, async () => {
    for (const size of SIZES) {
      const { context, page, problems, cdp } = await open({ ...size, locale });
      const name = `${locale.slice(0, 2)}-${size.width}x${size.height}`;
      try {
        await load(page);
        const sideways = size.width > size.height;
        if (!sideways) await menu(page);
        await page.screenshot({ path: path.join(shots, `menu-${name}.png`) });
        if (sideways) continue;  // the card asks to turn the phone: no run to show
        await startRun(page);
        const [w, h] = await logical(page);
        let p = await toCss(page, w / 2, h * 0.7);
        await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: p.x, y: p.y, id: 1 }] });
        for (let t = 0; t < 40; ++t) {
          p = await toCss(page, w / 2 + Math.sin(t / 8) * w * 0.3, h * 0.7);
          await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: [{ x: p.x, y: p.y, id: 1 }] });
          await page.waitForTimeout(50);
        }
        await page.screenshot({ path: path.join(shots, `run-${name}.png`) });
        await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
        assert.deepEqual(problems, [], name);
      } finally {
        await context.close();
      }
    }
  });
}
