// The browser build in headless Chromium with phone emulation, against the page served on
// 127.0.0.1 with its time endpoint: the start menu with the day's sign-in, a purchase through
// the page's payment stand-in, a run started by a tap and steered by a held finger, the back
// navigation as the back key, progress kept over a reload, and a console without errors;
// the installable app: its manifest, its service worker, a reload with the network cut that
// starts the game with its saved progress, and a new build's cache taking the old one's place;
// and, once with an English phone and once with a Chinese one, the page's and the game's
// texts in the phone's language, the switch between them, the payment and end cards.
// Screenshots of the menu and of a run go to BALLSTREAM_WEB_SHOTS (default build-web/screens).
//
//   node --test web/test/     (after scripts/web; CHROMIUM may name the browser)
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { execFileSync } from "node:child_process";
import crypto from "node:crypto";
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

/// The page server of `dir` on 127.0.0.1:`port` (0: a free one), listening.
async function serve(dir, port = 0) {
  const s = createServer({ dir, fixed: null });
  await new Promise((resolve, reject) => {
    s.once("error", reject);
    s.listen(port, "127.0.0.1", resolve);
  });
  return s;
}

/// Stops a server at once, open connections too.
async function stop(s) {
  s.closeAllConnections();
  await new Promise((resolve) => s.close(resolve));
}

/// A page server on one origin throughout whose network can be cut (every request is
/// dropped unanswered, as by a host that is gone) and whose folder can be swapped for
/// another build's.
async function cuttableSite(dir) {
  let files = createServer({ dir, fixed: null });
  let cut = false;
  const s = http.createServer((req, res) => {
    if (cut) req.socket.destroy();
    else files.emit("request", req, res);
  });
  await new Promise((resolve) => s.listen(0, "127.0.0.1", resolve));
  return {
    base: `http://127.0.0.1:${s.address().port}`,
    cut() { cut = true; s.closeAllConnections(); },
    restore(newDir) { files = createServer({ dir: newDir, fixed: null }); cut = false; },
    close: () => stop(s),
  };
}

before(async () => {
  assert.ok(fs.existsSync(path.join(webDir, "index.html")), `no build in ${webDir}: run scripts/web`);
  fs.mkdirSync(shots, { recursive: true });
  server = await serve(webDir);
  origin = `http://127.0.0.1:${server.address().port}`;
  browser = await chromium.launch(launchOptions());
});

function launchOptions() {
  return {
    executablePath: findChromium(),
    args: ["--disable-gpu", "--enable-unsafe-swiftshader", "--use-angle=swiftshader",
           "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync"],
  };
}

after(async () => {
  await browser?.close();
  await new Promise((resolve) => (server ? server.close(resolve) : resolve()));
});

/// A phone: a fresh profile (empty storage), portrait, touch, the console watched. With
/// `profile`, a browser of its own on that profile folder, as a user's browser is (a context
/// of the shared browser is off the record, where apps are never offered for installing).
async function openPhone(width, height, profile = null, locale = undefined, scale = 3) {
  const phone = { viewport: { width, height }, deviceScaleFactor: scale, isMobile: true, hasTouch: true,
                  ...(locale ? { locale } : {}) };
  const context = profile
    ? await chromium.launchPersistentContext(profile, { ...launchOptions(), ...phone })
    : await browser.newContext(phone);
  // The page's analytics hook, as an embedding page would define it.
  await context.addInitScript(() => {
    window.analyticsSeen = [];
    window.BallstreamAnalytics = (event) => window.analyticsSeen.push(event);
  });
  const page = context.pages()[0] ?? (await context.newPage());
  const problems = [];
  page.on("console", (m) => {
    if (m.type() === "error") problems.push(`console error: ${m.text()} (${m.location().url})`);
  });
  page.on("pageerror", (e) => problems.push(`page error: ${e.message}`));
  const failed = [];
  page.on("requestfailed", (r) => failed.push(new URL(r.url()).pathname));
  const cdp = await context.newCDPSession(page);
  return { context, page, problems, failed, cdp };
}

/// Opens the page (or reloads it) and waits for the start menu; with `netTime`, also for the
/// time that came over the browser's fetch from the page's host.
async function load(page, { base = origin, reload = false, netTime = true } = {}) {
  if (reload) await page.reload();
  else await page.goto(`${base}/`);
  await page.waitForFunction(() => window.Module && Module.calledRun, null, { timeout: 60000 });
  if (netTime)
    await waitState(page, (s) => s.window === "StartUICtr" && s.NetTime && s.NetTime.year >= 2000,
                    "the start menu with the network time");
  else await waitState(page, (s) => s.window === "StartUICtr", "the start menu");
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

/// Buys 300 stars in the shop through the page's payment stand-in; the shop is left open.
async function buyStars(page, screenshot) {
  await tap(page, "btnShop");
  await waitState(page, (s) => s.popups.includes("ShopUICtr"), "the shop");
  await tap(page, "btnBuyStar1");
  await page.waitForSelector("#pay.show", { timeout: 5000 });
  assert.match(await page.textContent("#pay-question"), /300/);
  if (screenshot) await page.screenshot({ path: screenshot });
  // A double tap on the card's confirm: the second touch lands on the card's fading dim,
  // never on the shop beneath it. Both touches are judged in one turn of the page, so a slow
  // machine cannot spread them further apart than a finger would.
  const confirm = await page.locator("#pay-confirm").boundingBox();
  const cx = confirm.x + confirm.width / 2, cy = confirm.y + confirm.height / 2;
  const second = await page.evaluate(([x, y]) => {
    document.getElementById("pay-confirm").click();
    const under = document.elementFromPoint(x, y);
    under.click();
    return under.id;
  }, [cx, cy]);
  assert.equal(second, "pay", "the second touch lands on the card's dim");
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
  s = await state(page);
  assert.equal(s.GameMain.star, 300);
  return s;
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
  let s = await buyStars(page, path.join(shots, "pay-360x640.png"));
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

  // The browser's back navigation in a run pauses it; back again closes the pause popup as its
  // close button would, and the run goes on. No quit question in a run, none on a double press.
  await page.goBack();
  await waitState(page, (st) => st.popups.includes("PauseUICtr") && st.timeScale === 0, "the pause popup");
  await page.goBack();
  await waitState(page, (st) => st.popups.length === 0 && st.timeScale === 1, "the run going on");
  assert.ok(!(await state(page)).popups.includes("QuitUICtr"));

  // Everything committed has reached the browser's storage; a reload finds it.
  await page.waitForFunction(() => Module._bs_storage_idle() === 1, null, { timeout: 10000 });
  const saved = (await state(page)).prefs;
  await load(page, { reload: true });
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

/// True when `text` is written in the language `code`: English holds no Chinese, Chinese no
/// Latin word but the game's name, a number's k/m/b and the version.
function inLanguage(text, code) {
  if (code === "en") return !/[\u2E80-\u9FFF\uFF00-\uFFEF]/.test(text);
  return !/[A-Za-z]/.test(text.replace(/Ballstream|\d[kmb]\b|\bv\d+(\.\d+)*/g, ""));
}

/// Waits until the widget `name` is on screen and has stopped moving.
async function settled(page, name) {
  let last = null;
  for (let i = 0; i < 100; ++i) {
    const now = JSON.stringify(await widget(page, name));
    if (now !== "null" && now === last) return;
    last = now;
    await page.waitForTimeout(150);
  }
  assert.fail(`${name} did not come to rest`);
}

/// Every text the game shows now is in `code`; returns the texts of `panel`.
async function gameTexts(page, code, panel) {
  const s = await state(page);
  assert.equal(s.language.current, code);
  assert.deepEqual(s.language.missing, []);
  let found = null;
  for (const screen of s.screenTexts) {
    for (const t of screen.texts) assert.ok(inLanguage(t.text, code), `${screen.panel}/${t.name}: ${t.text}`);
    if (screen.panel === panel) found = screen.texts.map((t) => t.text);
  }
  assert.ok(found, `${panel} is not shown`);
  return found;
}

const LANGUAGES = [
  { locale: "en-US", code: "en", loading: "Loading…", start: "Play", signIn: "Daily Rewards",
    question: "Pay CN¥6 for 300 Stars?", confirm: "Pay", note: "A stand-in payment: nothing is charged",
    thanks: "Thanks for playing!", saved: "Progress saved" },
  { locale: "zh-CN", code: "zh", loading: "加载中…", start: "开始游戏", signIn: "每日签到",
    question: "支付 ¥6 购买300金币？", confirm: "支付", note: "网页版的模拟支付，不会扣费",
    thanks: "感谢游玩", saved: "进度已保存" },
];

for (const lang of LANGUAGES) {
  test(`a phone in ${lang.locale}: the page and the game speak its language`, { timeout: 120000 }, async () => {
    const { context, page, problems } = await openPhone(360, 640, null, lang.locale);
    // Before the game runs, the page's splash already speaks the phone's language.
    await page.goto(`${origin}/`, { waitUntil: "domcontentloaded" });
    // (with how far it has come once the downloads begin)
    const loading = await page.textContent("#status");
    assert.ok(loading.startsWith(lang.loading), `the splash says ${loading}`);
    await load(page, { reload: true });
    assert.equal(await page.evaluate(() => document.documentElement.lang), lang.code);
    await waitState(page, (st) => st.popups.includes("SignInUICtr"), "the sign-in popup");
    assert.ok((await gameTexts(page, lang.code, "SignInUICtr")).includes(lang.signIn));
    await tap(page, "btnClose");
    await waitState(page, (st) => st.popups.length === 0, "the menu without popups");
    assert.ok((await gameTexts(page, lang.code, "StartUICtr")).includes(lang.start));

    // The page's payment card: the product as the player's language names it, at the price
    // the host is asked for; the host itself is sent the store's own name.
    await tap(page, "btnShop");
    await waitState(page, (st) => st.popups.includes("ShopUICtr"), "the shop");
    await gameTexts(page, lang.code, "ShopUICtr");
    await tap(page, "btnBuyStar1");
    await page.waitForSelector("#pay.show", { timeout: 5000 });
    assert.equal(await page.textContent("#pay-question"), lang.question);
    assert.equal(await page.textContent("#pay-confirm"), lang.confirm);
    assert.equal(await page.textContent("#pay .note"), lang.note);
    const asked = (await state(page)).purchases.requests[0];
    assert.equal(asked.name, "300金币");
    assert.equal(asked.price, 6);
    await page.screenshot({ path: path.join(shots, `pay-${lang.code}-360x640.png`) });
    await page.locator("#pay-cancel").click();
    await page.waitForSelector("#pay", { state: "hidden", timeout: 5000 });
    await tap(page, "btnClose");
    await waitState(page, (st) => st.popups.length === 0, "the shop closed");

    // The settings list's switch: the game and the page change together, and the page keeps
    // the language for its next load.
    const next = lang.code === "en" ? "zh" : "en";
    await tap(page, "btnSet");
    // The list slides open a step each frame: the switch is tapped where it comes to rest.
    await settled(page, "btnLanguage");
    await tap(page, "btnLanguage");
    await waitState(page, (st) => st.language.current === next, "the other language");
    await gameTexts(page, next, "StartUICtr");
    assert.equal(await page.evaluate(() => document.documentElement.lang), next);
    assert.equal(await page.evaluate(() => localStorage.getItem("ballstream-language")), next);
    assert.equal((await state(page)).prefs._keyLanguageType, next === "en" ? 0 : 1);
    await tap(page, "btnLanguage");
    await waitState(page, (st) => st.language.current === lang.code, "the phone's language again");
    await page.screenshot({ path: path.join(shots, `menu-${lang.code}-360x640.png`) });

    // Quitting from the back key's question: the page's end card.
    await page.evaluate(() => Module._bs_back());
    await waitState(page, (st) => st.popups.includes("QuitUICtr"), "the quit popup");
    await gameTexts(page, lang.code, "QuitUICtr");
    await tap(page, "btnConfirm");
    await page.waitForSelector("#ended.show", { timeout: 10000 });
    assert.equal(await page.textContent("#ended h2"), lang.thanks);
    await page.waitForFunction((text) => document.getElementById("ended-saved").textContent === text,
                               lang.saved, { timeout: 10000 });
    assert.deepEqual(problems, []);
    await context.close();
  });
}

const sha256 = (bytes) => crypto.createHash("sha256").update(bytes).digest("hex");

/// The build id in a served sw.js.
function buildOf(dir) {
  const m = /const BUILD = "([^"]+)";/.exec(fs.readFileSync(path.join(dir, "sw.js"), "utf8"));
  assert.ok(m, `no build id in ${dir}/sw.js`);
  return m[1];
}

const cacheNames = (page) => page.evaluate(() => caches.keys());

test("the installed app starts offline with its progress, and a new build replaces its cache",
     { timeout: 240000 }, async () => {
  // A server of its own, so that its network can be cut.
  const site = await cuttableSite(webDir);
  const base = site.base;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "ballstream-profile-"));
  const next = fs.mkdtempSync(path.join(os.tmpdir(), "ballstream-next-build-"));
  const { context, page, problems, failed, cdp } = await openPhone(360, 640, profile);
  try {
    await load(page, { base });

    // The manifest as the browser reads it: no parse errors, the app's look, icons that load
    // at their declared sizes; nothing keeps the browser from offering to install it.
    const manifest = await cdp.send("Page.getAppManifest");
    assert.deepEqual(manifest.errors, [], "manifest errors");
    assert.equal(manifest.url, `${base}/manifest.webmanifest`);
    const m = JSON.parse(manifest.data);
    assert.equal(m.display, "standalone");
    assert.equal(m.orientation, "portrait");
    assert.equal(m.theme_color, "#141A33");
    assert.equal(m.background_color, "#141A33");
    assert.ok(m.icons.some((i) => i.sizes === "512x512" && i.purpose === "maskable"), "a maskable icon");
    for (const icon of m.icons) {
      const size = await page.evaluate(async (src) => {
        const img = new Image();
        img.src = src;
        await img.decode();
        return `${img.naturalWidth}x${img.naturalHeight}`;
      }, new URL(icon.src, manifest.url).href);
      assert.equal(size, icon.sizes, icon.src);
    }
    const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
    assert.deepEqual(installabilityErrors, [], "installability errors");

    // The worker is active, controls the page and holds this build's files in its cache.
    const worker = await page.evaluate(async () => {
      const r = await navigator.serviceWorker.ready;
      return r.active.state;
    });
    assert.equal(worker, "activated");
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 10000 });
    const build = buildOf(webDir);
    assert.deepEqual(await cacheNames(page), [`ballstream-/${build}`]);

    // Progress to keep: today's sign-in and a purchase, stored in the browser.
    await takeSignIn(page);
    await buyStars(page);
    await page.waitForFunction(() => Module._bs_storage_idle() === 1, null, { timeout: 10000 });
    const saved = (await state(page)).prefs;

    // The network cut: the server answers nothing. A reload starts the game from the
    // worker's cache, with the saved progress (the network time is simply not there).
    site.cut();
    await load(page, { reload: true, netTime: false });
    let s = await state(page);
    assert.equal(s.GameMain.star, 300);
    assert.equal(s.prefs.playerStar, 300);
    assert.equal(s.prefs.SigninTime, saved.SigninTime);
    await page.screenshot({ path: path.join(shots, "offline-360x640.png") });
    // Without the network time the game may offer the sign-in again; it is closed here.
    await page.waitForTimeout(1000);
    if ((await state(page)).popups.includes("SignInUICtr")) {
      await tap(page, "btnClose");
      await waitState(page, (st) => st.popups.length === 0, "the menu without popups");
    }
    await tap(page, "btnStart");
    await waitState(page, (st) => st.window === "InGameUICtr" && st.GameMain.gameState === "playing",
                    "a run started offline");
    // Paused, so that what the run has paid stays put while the app is rebuilt.
    await page.waitForTimeout(1500);
    await tap(page, "btnStop");
    await waitState(page, (st) => st.timeScale === 0, "the paused run");
    await page.waitForFunction(() => Module._bs_storage_idle() === 1, null, { timeout: 10000 });
    const paused = (await state(page)).prefs;

    // A new build on the same origin: its worker fills its own cache, drops the old one, and
    // the next offline start is the new page, the progress still there.
    fs.cpSync(webDir, next, { recursive: true, filter: (f) => !f.includes(`${path.sep}screens`) });
    const oldPage = fs.readFileSync(path.join(next, "index.html"));
    const newPage = oldPage.toString("utf8")
      .replace("<head>", '<head>\n<meta name="ballstream-test-build" content="next">');
    fs.writeFileSync(path.join(next, "index.html"), newPage);
    // The new worker names the new page by its digest, as a build's would.
    fs.writeFileSync(path.join(next, "sw.js"),
                     fs.readFileSync(path.join(next, "sw.js"), "utf8").replace(build, "next-build")
                       .replace(sha256(oldPage), sha256(Buffer.from(newPage))));
    site.restore(next);
    // The page asks for the update check that a later visit would make. The game's frames
    // stop first: drawn in software here, they keep the browser so busy that its update
    // job waits about a minute (it has nothing to do with the worker).
    await page.evaluate(() => {
      Module.pauseMainLoop();
      return navigator.serviceWorker.getRegistration().then((r) => r.update());
    });
    const end = Date.now() + 30000;
    let names = await cacheNames(page);
    while (Date.now() < end && JSON.stringify(names) !== JSON.stringify(["ballstream-/next-build"])) {
      await page.waitForTimeout(200);
      names = await cacheNames(page);
    }
    assert.deepEqual(names, ["ballstream-/next-build"], "the new build's cache alone");
    // This time the browser is offline too, as a phone in flight mode.
    site.cut();
    await context.setOffline(true);
    await load(page, { reload: true, netTime: false });
    assert.equal(await page.locator('meta[name="ballstream-test-build"]').count(), 1, "the new page");
    s = await state(page);
    assert.equal(s.prefs.playerStar, paused.playerStar);
    assert.equal(s.prefs.SigninTime, saved.SigninTime);
    assert.ok(s.GameMain.star >= 300, `stars ${s.GameMain.star}`);

    // Offline, only the time host was out of reach: every other file came from the cache.
    // Without its time the game logs that the day went back (to 0), as its rules say.
    assert.deepEqual([...new Set(failed)], ["/cgi-bin/cgi_svrtime"], "requests that failed");
    const unexpected = problems.filter((p) => !p.includes("/cgi-bin/cgi_svrtime") && !p.includes("时间错误！！！"));
    assert.deepEqual(unexpected, []);
  } finally {
    await context.close();
    await site.close();
    fs.rmSync(next, { recursive: true, force: true });
    fs.rmSync(profile, { recursive: true, force: true });
  }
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
