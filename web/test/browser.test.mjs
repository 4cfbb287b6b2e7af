// The browser build in headless Chromium with phone emulation, against the page served on
// 127.0.0.1 with its time endpoint: the start menu with the day's sign-in, a purchase through
// the page's payment stand-in, a run started by a tap and steered by a held finger, the back
// navigation as the back key, progress kept over a reload, and a console without errors.
// Screenshots of the menu and of a run go to BALLSTREAM_WEB_SHOTS (default build-web/screens).
//
//   node --test web/test/     (after scripts/web; CHROMIUM may name the browser)
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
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

let server, origin, browser;

before(async () => {
  assert.ok(fs.existsSync(path.join(webDir, "index.html")), `no build in ${webDir}: run scripts/web`);
  fs.mkdirSync(shots, { recursive: true });
  server = createServer({ dir: webDir, fixed: null });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  origin = `http://127.0.0.1:${server.address().port}`;
  browser = await chromium.launch({
    executablePath: findChromium(),
    args: ["--disable-gpu", "--enable-unsafe-swiftshader", "--use-angle=swiftshader",
           "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync", "--autoplay-policy=no-user-gesture-required"],
  });
});

after(async () => {
  await browser?.close();
  await new Promise((resolve) => (server ? server.close(resolve) : resolve()));
});

/// A phone: a fresh profile (empty storage), portrait, touch, the console watched.
async function openPhone(width, height) {
  const context = await browser.newContext({
    viewport: { width, height }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
  });
  // The page's analytics hook, as an embedding page would define it.
  await context.addInitScript(() => {
    window.analyticsSeen = [];
    window.BallstreamAnalytics = (event) => window.analyticsSeen.push(event);
  });
  const page = await context.newPage();
  const problems = [];
  page.on("console", (m) => {
    if (m.type() === "error") problems.push(`console error: ${m.text()}`);
  });
  page.on("pageerror", (e) => problems.push(`page error: ${e.message}`));
  const cdp = await context.newCDPSession(page);
  return { context, page, problems, cdp };
}

async function load(page) {
  await page.goto(`${origin}/`);
  await page.waitForFunction(() => window.Module && Module.calledRun, null, { timeout: 60000 });
  // The time came over the browser's fetch from the page's host and was read.
  await waitState(page, (s) => s.window === "StartUICtr" && s.NetTime && s.NetTime.year >= 2000,
                  "the start menu with the network time");
}

const state = (page) =>
  page.evaluate(() => JSON.parse(Module.ccall("bs_state_json", "string", [], [])));

async function waitState(page, predicate, what, timeout = 20000) {
  const end = Date.now() + timeout;
  let last;
  while (Date.now() < end) {
    last = await state(page);
    if (predicate(last)) return last;
    await page.waitForTimeout(100);
  }
  assert.fail(`timed out waiting for ${what}; window ${last?.window}, popups ${JSON.stringify(last?.popups)}`);
}

/// The CSS pixel of a logical point of the game's view (the canvas letterboxes the view).
async function toCss(page, x, y) {
  return page.evaluate(([lx, ly]) => {
    const [w, h] = Module.ccall("bs_logical_size", "string", [], []).split(" ").map(Number);
    const r = document.getElementById("canvas").getBoundingClientRect();
    const scale = Math.min(r.width / w, r.height / h);
    return { x: r.left + (r.width - w * scale) / 2 + lx * scale,
             y: r.top + (r.height - h * scale) / 2 + ly * scale };
  }, [x, y]);
}

async function widget(page, name) {
  const centre = await page.evaluate((n) => Module.ccall("bs_widget_centre", "string", ["string"], [n]), name);
  if (!centre) return null;
  const [x, y] = centre.split(" ").map(Number);
  return toCss(page, x, y);
}

async function tap(page, name) {
  let at = null;
  for (let i = 0; i < 50 && !at; ++i) {
    at = await widget(page, name);
    if (!at) await page.waitForTimeout(100);
  }
  assert.ok(at, `no widget ${name} on screen`);
  await page.touchscreen.tap(at.x, at.y);
}

async function touch(cdp, type, point) {
  await cdp.send("Input.dispatchTouchEvent", {
    type, touchPoints: type === "touchEnd" ? [] : [{ x: point.x, y: point.y, id: 1 }],
  });
}

/// Takes the day's sign-in when its popup shows, and closes the reward display after it.
async function takeSignIn(page) {
  const s = await waitState(page, (st) => st.popups.includes("SignInUICtr"), "the sign-in popup");
  assert.ok(s);
  await tap(page, "btnSignIn");
  await waitState(page, (st) => st.popups.includes("UsingUICtr"), "the reward display");
  await tap(page, "btnClose");
  await waitState(page, (st) => st.popups.length === 0, "the menu without popups");
}

/// Holds a finger on the field and sweeps it left and right for `ms`.
async function steer(page, cdp, ms) {
  const [w, h] = (await page.evaluate(() => Module.ccall("bs_logical_size", "string", [], [])))
    .split(" ").map(Number);
  let p = await toCss(page, w / 2, h * 0.7);
  await touch(cdp, "touchStart", p);
  const start = Date.now();
  for (let t = 0; Date.now() - start < ms; t += 1) {
    p = await toCss(page, w / 2 + Math.sin(t / 12) * w * 0.35, h * 0.7);
    await touch(cdp, "touchMove", p);
    await page.waitForTimeout(40);
  }
  return p;
}

test("a phone plays, pays, goes back and keeps its progress over a reload", { timeout: 240000 }, async () => {
  const { context, page, problems, cdp } = await openPhone(360, 640);
  await load(page);
  await takeSignIn(page);
  await page.screenshot({ path: path.join(shots, "menu-360x640.png") });
  const seen = await page.evaluate(() => window.analyticsSeen.map((e) => e.name));
  for (const name of ["start", "account", "进入页面"]) assert.ok(seen.includes(name), `analytics ${name}: ${seen}`);

  // A purchase: the game asks the page, the page's payment screen confirms, stars arrive.
  await tap(page, "btnShop");
  await waitState(page, (s) => s.popups.includes("ShopUICtr"), "the shop");
  await tap(page, "btnBuyStar1");
  await page.waitForSelector("#pay.show", { timeout: 5000 });
  assert.match(await page.textContent("#pay-question"), /300/);
  await page.screenshot({ path: path.join(shots, "pay-360x640.png") });
  // A double tap on the card's confirm: the second touch lands on the card's fading dim,
  // never on the shop beneath it.
  const confirm = await page.locator("#pay-confirm").boundingBox();
  const cx = confirm.x + confirm.width / 2, cy = confirm.y + confirm.height / 2;
  await page.touchscreen.tap(cx, cy);
  await page.touchscreen.tap(cx, cy);
  let s = await waitState(page, (st) => st.GameMain.star === 300, "the 300 stars");
  assert.equal(s.prefs.playerStar, 300);
  assert.equal(s.purchases.requests[0].answer, "confirmed");
  await page.waitForSelector("#pay", { state: "hidden", timeout: 5000 });
  s = await state(page);
  assert.equal(s.purchases.requests.length, 1, "the second tap asked for no purchase");
  // A second answer from the page for the same purchase is refused; the stars stay 300.
  const again = await page.evaluate(() =>
    Module.ccall("bs_host_answer", "number", ["string", "number"], ["gold_300", 1]));
  assert.equal(again, 0);
  await page.waitForTimeout(300);
  assert.equal((await state(page)).GameMain.star, 300);
  await tap(page, "btnClose");
  await waitState(page, (st) => st.popups.length === 0, "the shop closed");

  // A tap on the start area starts a run; a held finger steers the stream and scores.
  await tap(page, "btnStart");
  await waitState(page, (st) => st.window === "InGameUICtr" && st.GameMain.gameState === "playing",
                  "the run");
  const before = (await state(page)).GameMain.currentScore;
  await steer(page, cdp, 5000);
  await page.screenshot({ path: path.join(shots, "run-360x640.png") });
  s = await state(page);
  assert.ok(s.GameMain.ShootBallCount >= 2, `balls in flight: ${s.GameMain.ShootBallCount}`);
  await steer(page, cdp, 3000);
  await touch(cdp, "touchEnd");
  s = await state(page);
  assert.ok(s.GameMain.currentScore > before, `score ${before} -> ${s.GameMain.currentScore}`);

  // The browser's back navigation is the game's back key: the quit question opens.
  await page.goBack();
  await waitState(page, (st) => st.popups.includes("QuitUICtr"), "the quit popup");
  await tap(page, "btnCancle");
  await waitState(page, (st) => !st.popups.includes("QuitUICtr"), "the quit popup closed");

  // Everything committed has reached the browser's storage; a reload finds it.
  await page.waitForFunction(() => Module._bs_storage_idle() === 1, null, { timeout: 10000 });
  const saved = (await state(page)).prefs;
  await page.reload();
  await load(page);
  await page.waitForTimeout(1000);  // the start-up sign-in check has run
  s = await state(page);
  assert.equal(s.GameMain.star, 300);
  assert.equal(s.prefs.playerStar, 300);
  assert.equal(s.prefs.SigninTime, saved.SigninTime);
  assert.ok(!s.popups.includes("SignInUICtr"), "today's sign-in is remembered");

  assert.deepEqual(problems, []);
  await context.close();
});

test("a taller phone shows the menu and a run filling its screen", { timeout: 120000 }, async () => {
  const { context, page, problems, cdp } = await openPhone(390, 844);
  await load(page);
  await takeSignIn(page);
  const size = await page.evaluate(() => Module.ccall("bs_logical_size", "string", [], []));
  assert.equal(size, "540 1169", "a 9:19.5 view on a 390 x 844 screen");
  await page.screenshot({ path: path.join(shots, "menu-390x844.png") });
  await tap(page, "btnStart");
  await waitState(page, (st) => st.window === "InGameUICtr", "the run");
  await steer(page, cdp, 5000);
  await page.screenshot({ path: path.join(shots, "run-390x844.png") });
  await touch(cdp, "touchEnd");
  assert.deepEqual(problems, []);
  await context.close();
});

test("the game's fixed step at 150 balls, timed in the browser", { timeout: 180000 }, async () => {
  const page = await browser.newPage();
  await page.goto(`${origin}/bench.html?steps=1000`);
  await page.waitForFunction(() => window.BallstreamBench, null, { timeout: 170000 });
  const result = await page.evaluate(() => window.BallstreamBench);
  assert.equal(result.balls, 150);
  assert.ok(result.msPerStep > 0);
  fs.writeFileSync(path.join(webDir, "bench.json"), JSON.stringify(result) + "\n");
  console.log(`browser step: ${JSON.stringify(result)}`);
  await page.close();
});
