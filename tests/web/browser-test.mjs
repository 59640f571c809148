// The web build in a real browser: Debian's Chromium, headless, with
// SwiftShader's WebGL 2, driven by puppeteer-core (which never downloads a
// browser of its own). Serves the site on 127.0.0.1, plays the first race
// with the mouse as a player would, and checks: no console error and no
// warning from the game's own code, no request to any other site, the home
// screen, a name typed into the name field, the more-games list from the
// site's own catalogue, the count-down after Play, the racer moving only
// while the canvas is held, the result screen, the coins and level kept
// across a reload, the graphics coming back after the browser takes the GL
// context away, plain words when a file of the game is missing or broken or
// the page was opened as a file, and the rotate hint on a phone held
// sideways. Screenshots and figures go to --out; the exit status says
// whether every check passed.
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { execFileSync } from "node:child_process";
import puppeteer, { PredefinedNetworkConditions } from "puppeteer-core";

const args = Object.fromEntries(
  process.argv.slice(2).reduce((acc, a, i, all) => (a.startsWith("--") ? [...acc, [a.slice(2), all[i + 1]]] : acc), []));
const site = path.resolve(args.site || "build-web/site");
const out = path.resolve(args.out || "build-web/test-output");
const browserPath = args.browser || process.env.KORVANTA_CHROMIUM || "/usr/bin/chromium";
const nativeGame = path.resolve(args.native || "build/src/app/korvanta");
fs.mkdirSync(out, { recursive: true });

const results = [];
const figures = {};
function check(name, ok, detail = "") {
  results.push({ name, ok: !!ok, detail });
  console.log(`${ok ? "PASS" : "FAIL"}  ${name}${detail ? "  (" + detail + ")" : ""}`);
  return !!ok;
}

// --- a static server for the site ---------------------------------------------
const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".data": "application/octet-stream",
                ".json": "application/json", ".png": "image/png", ".webmanifest": "application/manifest+json" };
// Under /no-data/ the site lacks its packed data; under /bad-wasm/ its
// module's code is not WebAssembly.
const server = http.createServer((req, res) => {
  let name = decodeURIComponent(new URL(req.url, "http://x").pathname);
  const broken = /^\/(no-data|bad-wasm)\//.exec(name);
  if (broken) {
    name = name.slice(broken[0].length - 1);
    if (broken[1] === "no-data" && name.endsWith(".data")) name = "/gone.data";
    if (broken[1] === "bad-wasm" && name.endsWith(".wasm")) {
      res.writeHead(200, { "Content-Type": "application/wasm", "Cache-Control": "no-store" });
      res.end("this is not WebAssembly");
      return;
    }
  }
  const file = path.join(site, name === "/" || name.endsWith("/") ? name + "index.html" : name);
  if (!file.startsWith(site) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
    res.writeHead(404);
    res.end();
    return;
  }
  // The precompressed copy the browser takes, as a static host would send it
  // (Chromium asks for brotli over https only).
  const accepts = req.headers["accept-encoding"] || "";
  const encoding = [["br", ".br"], ["gzip", ".gz"]].find(([e, suffix]) => new RegExp(`\\b${e}\\b`).test(accepts) &&
                                                         fs.existsSync(file + suffix));
  const headers = { "Content-Type": types[path.extname(file)] || "application/octet-stream", "Cache-Control": "no-store" };
  if (encoding) headers["Content-Encoding"] = encoding[0];
  res.writeHead(200, headers);
  fs.createReadStream(encoding ? file + encoding[1] : file).pipe(res);
});
await new Promise((r) => server.listen(0, "127.0.0.1", r));
const url = `http://127.0.0.1:${server.address().port}/`;

// Bytes of each file of the site as it is and as its gzip copy travels.
const siteFiles = fs.readdirSync(site, { recursive: true })
  .filter((f) => fs.statSync(path.join(site, f)).isFile() && !/\.(gz|br)$/.test(f));
figures.files = Object.fromEntries(siteFiles.sort().map((f) => {
  const raw = fs.statSync(path.join(site, f)).size;
  const packed = (suffix) => fs.existsSync(path.join(site, f + suffix)) ? fs.statSync(path.join(site, f + suffix)).size : raw;
  return [f, { bytes: raw, gzipBytes: packed(".gz"), brotliBytes: packed(".br") }];
}));
figures.downloadBytes = Object.values(figures.files).reduce((n, f) => n + f.bytes, 0);
figures.downloadGzipBytes = Object.values(figures.files).reduce((n, f) => n + f.gzipBytes, 0);
figures.downloadBrotliBytes = Object.values(figures.files).reduce((n, f) => n + f.brotliBytes, 0);
// A request the page makes counts as its own when it goes to the page's
// origin, or is a blob: or data: address made in the page.
const ownRequest = (u) => u.startsWith(url) || u.startsWith("blob:" + url) || u.startsWith("data:");
const ownCode = (where) => where.startsWith(url) || where.startsWith("blob:" + url);

const browser = await puppeteer.launch({
  executablePath: browserPath,
  headless: true,
  args: ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-sandbox",
         "--autoplay-policy=no-user-gesture-required", "--window-size=400,720"],
});
let failed = false;
try {
  // The first session plays with the mouse; the phone's session below
  // takes `page` over and taps with touch.
  let page = await browser.newPage();
  let touch = false;
  await page.setViewport({ width: 360, height: 640, deviceScaleFactor: 1.5 });
  // Every console error, and every warning from the game's own code (its
  // log lines arrive at their own level: information is no warning). Every
  // request the page makes, to find any that leaves the page's origin.
  const consoleErrors = [], gameWarnings = [], consoleLog = [], requests = [];
  page.on("console", (m) => {
    const where = m.location().url || "";
    consoleLog.push(`${m.type()}: ${m.text()}`);
    if (m.type() === "error") consoleErrors.push(m.text());
    else if ((m.type() === "warn" || m.type() === "warning") && ownCode(where)) gameWarnings.push(m.text());
  });
  page.on("pageerror", (e) => consoleErrors.push(String(e)));
  page.on("request", (r) => requests.push(r.url()));

  const state = () => page.evaluate(() => window.korvantaState && window.korvantaState());
  async function waitFor(what, test, seconds) {
    const until = Date.now() + seconds * 1000;
    for (;;) {
      const failedText = await page.evaluate(() => window.korvantaFailed || null);
      if (failedText) throw new Error(`the page gave up while waiting for ${what}: ${failedText}`);
      const s = await state();
      if (s && test(s)) return s;
      if (Date.now() > until) throw new Error(`no ${what} within ${seconds} s; last state ${JSON.stringify(s)}`);
      await new Promise((r) => setTimeout(r, 100));
    }
  }
  const canvasBox = async () => (await page.$("#canvas")).boundingBox();
  async function tap([x, y]) {
    const b = await canvasBox();
    if (touch) await page.touchscreen.tap(b.x + x, b.y + y);
    else await page.mouse.click(b.x + x, b.y + y, { delay: 60 });
  }
  // The home screen, past the daily-reward window a first start shows:
  // `claim` takes the day's coins first, as a player would.
  async function reachHome(seconds, claim) {
    const until = Date.now() + seconds * 1000;
    let claimed = false;
    for (;;) {
      const s = await waitFor("home screen or daily rewards", (s) => s.home || (s.daily && s.dailyClose),
                              Math.max(1, (until - Date.now()) / 1000));
      if (s.home && s.play) return s;
      if (claim && !claimed && s.dailyClaim) {
        await tap(s.dailyClaim);
        claimed = true;
      } else if (s.dailyCloseReward) {
        await tap(s.dailyCloseReward);
      } else {
        await tap(s.dailyClose);
      }
      await new Promise((r) => setTimeout(r, 600));
    }
  }
  // The share of the canvas's pixels in a box of CSS pixels around `at` that
  // pass `kind`: "title" (the title's yellow letters on their dark plate) or
  // "green" (the Play button).
  const share = (at, w, h, kind) => page.evaluate(([x, y, w, h, kind]) => {
    const c = document.getElementById("canvas");
    const sx = c.width / c.clientWidth, sy = c.height / c.clientHeight;
    const t = document.createElement("canvas");
    t.width = Math.round(w * sx);
    t.height = Math.round(h * sy);
    const g = t.getContext("2d");
    g.drawImage(c, Math.round((x - w / 2) * sx), Math.round((y - h / 2) * sy), t.width, t.height, 0, 0, t.width, t.height);
    const d = g.getImageData(0, 0, t.width, t.height).data;
    let n = 0;
    for (let i = 0; i < d.length; i += 4) {
      const [r, gr, b] = [d[i], d[i + 1], d[i + 2]];
      if (kind === "title" ? r > 215 && gr > 180 && b < 130 : gr > r + 60 && gr > b + 30) ++n;
    }
    return n / (d.length / 4);
  }, [at[0], at[1], w, h, kind]);

  // --- load and home ---------------------------------------------------------
  await page.goto(url, { waitUntil: "load" });
  const fresh = await waitFor("first frame", (s) => s.frames > 0, 180);
  const startCoins = fresh.coins;
  let s = await reachHome(180, true);
  const times = await page.evaluate(() => window.korvantaTimes);
  figures.loadToFirstFrameMs = Math.round(times.firstFrame - times.start);
  figures.loadToHomeMs = Math.round(times.home - times.start);
  await new Promise((r) => setTimeout(r, 700));  // the panel's fade-in
  s = await state();
  await page.screenshot({ path: path.join(out, "home.png") });
  check("home screen shows", s.home && s.play, `Play at ${JSON.stringify(s.play)}`);
  const box = await canvasBox();
  const green = await share(s.play, box.width * 0.4, box.height * 0.05, "green");
  check("the Play button is drawn where the game says it is", green > 0.5, `${(100 * green).toFixed(0)}% green`);
  // The title's plate is dark: only its letters are yellow there.
  const white = await share([box.width / 2, box.height * 0.18], box.width * 0.8, box.height * 0.06, "title");
  check("the title is drawn at the top of the home screen", white > 0.1, `${(100 * white).toFixed(0)}% yellow`);
  const before = { coins: startCoins, level: s.level };

  // --- the name: typed, composed (IME) and pasted into the page's text element --
  check("the name field is on the home screen", s.name, JSON.stringify(s.name));
  await tap(s.name);
  s = await waitFor("name editing", (s) => s.editing, 5);
  const focused = await page.evaluate(() => document.activeElement && document.activeElement.tagName);
  check("editing the name focuses an editable element (a phone shows its keyboard)", focused === "INPUT", focused);
  for (let i = 0; i < 15; ++i) await page.keyboard.press("Backspace");
  await page.keyboard.type("Ada Lo");
  await page.keyboard.press("Backspace");
  await page.keyboard.sendCharacter("ö");  // committed text, as an on-screen keyboard sends it
  const cdp = await page.createCDPSession();
  await cdp.send("Input.imeSetComposition", { text: "v", selectionStart: 1, selectionEnd: 1 });
  await cdp.send("Input.imeSetComposition", { text: "ve", selectionStart: 2, selectionEnd: 2 });
  await new Promise((r) => setTimeout(r, 300));  // frames enough for whatever arrived
  const composing = (await state()).nameText;
  await cdp.send("Input.insertText", { text: "ve" });
  // A paste reaches the element as its new value and an input event (headless
  // Chromium has no clipboard to paste from).
  await page.evaluate(() => {
    const input = document.activeElement;
    input.value += "!";
    input.dispatchEvent(new InputEvent("input", { inputType: "insertFromPaste", data: "!", bubbles: true }));
  });
  await new Promise((r) => setTimeout(r, 300));
  s = await state();
  await page.screenshot({ path: path.join(out, "name-typed.png") });
  check("typed, composed and pasted letters reach the name field, Backspace deletes",
        s.nameText === "Ada Löve!" && s.editing,
        `"${s.nameText}", composing showed "${composing}"`);
  check("a composition in progress is not typed yet", composing === "Ada Lö", `"${composing}"`);
  await page.keyboard.press("Enter");
  s = await waitFor("name edit ended", (s) => !s.editing, 5);
  const typedName = s.nameText;
  const blurred = await page.evaluate(() => document.activeElement && document.activeElement.id);
  check("Enter ends the edit and lets the text element go", typedName === "Ada Löve!" && blurred !== "korvanta-text",
        `"${typedName}", focus on "${blurred}"`);

  // --- the more-games list, from the site's own catalogue ---------------------
  s = await waitFor("catalogue", (s) => s.moreListed > 0, 20);
  await tap(s.moreGames);
  s = await waitFor("more-games list", (s) => s.moreList, 10);
  await new Promise((r) => setTimeout(r, 1000));
  await page.screenshot({ path: path.join(out, "more-games.png") });
  const pictures = requests.filter((u) => /\/more-games\/.*\.png$/.test(u) && ownRequest(u)).length;
  check("the more-games list shows the site's own catalogue", s.moreListed >= 1 && s.online && pictures >= s.moreListed + 1,
        `${s.moreListed} games, ${pictures} pictures (logos and the promotion banner) from the site`);
  await tap(s.moreClose);
  s = await reachHome(10);

  // --- play: count-down, then the race -----------------------------------------
  await tap(s.play);
  s = await waitFor("count-down", (s) => s.countdown, 10);
  check("Play starts the count-down", s.countdown);
  await page.screenshot({ path: path.join(out, "countdown.png") });
  s = await waitFor("race", (s) => s.state === 1, 20);

  const dist = (a, b) => Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
  const centre = [box.x + box.width / 2, box.y + box.height * 0.6];
  const still0 = (await state()).player;
  await new Promise((r) => setTimeout(r, 800));
  const still1 = (await state()).player;
  await page.mouse.move(...centre);
  await page.mouse.down();
  await new Promise((r) => setTimeout(r, 1500));
  const held = (await state()).player;
  await page.screenshot({ path: path.join(out, "race.png") });
  await page.mouse.up();
  await new Promise((r) => setTimeout(r, 1000));  // the racer comes to a stop
  const stop0 = (await state()).player;
  await new Promise((r) => setTimeout(r, 1000));
  const stop1 = (await state()).player;
  check("the racer stays put before the canvas is held", dist(still0, still1) < 0.2, `${dist(still0, still1).toFixed(2)} m`);
  check("holding the canvas moves the racer along the road", dist(still1, held) > 1.0, `${dist(still1, held).toFixed(2)} m in 1.5 s`);
  check("releasing stops the racer", dist(stop0, stop1) < 0.2, `${dist(stop0, stop1).toFixed(2)} m in the second after`);

  // --- to the finish, holding; frame times meanwhile -------------------------------
  const work = [];
  const frames0 = (await state()).frames, t0 = Date.now();
  await page.mouse.down();
  const until = Date.now() + 150000;
  for (;;) {
    s = await state();
    if (s.win || s.loss || s.bonus) break;
    if (s.state === 1 && s.workMs > 0) work.push(s.workMs);
    if (Date.now() > until) break;
    await new Promise((r) => setTimeout(r, 250));
  }
  await page.mouse.up();
  const frames1 = (await state()).frames;
  figures.raceFrameWorkMs = work.length ? +(work.reduce((a, b) => a + b, 0) / work.length).toFixed(2) : null;
  figures.raceFrameIntervalMs = +((Date.now() - t0) / Math.max(1, frames1 - frames0)).toFixed(2);
  check("a finished race shows the result screen", s.win || s.loss || s.bonus, s.win ? "win" : s.loss ? "loss" : s.bonus ? "bonus" : "none");
  await new Promise((r) => setTimeout(r, 1500));
  await page.screenshot({ path: path.join(out, "result.png") });
  const sound = async () => page.evaluate(() => {
    const open = Module.korvantaAudio && Object.values(Module.korvantaAudio.open)[0];
    const node = open && open.node();
    return open ? { state: open.ctx.state, worklet: typeof AudioWorkletNode === "function" && node instanceof AudioWorkletNode,
                    ...open.frames() } : null;
  });
  const sound0 = await sound();
  await new Promise((r) => setTimeout(r, 500));
  const sound1 = await sound();
  check("the mixer plays through an audio worklet fed from the page", sound1 && sound1.worklet &&
        sound1.state === "running" && sound1.played > sound0.played && sound1.mixed >= sound1.played,
        JSON.stringify(sound1) + ` (${sound1 && sound0 ? sound1.played - sound0.played : 0} frames in 0.5 s)`);
  // Next, as a winner would: the level moves on (the daily claim alone changes the coins).
  let resultNow = await state();
  if (resultNow.winNext) {
    await tap(resultNow.winNext);
    resultNow = await waitFor("the next level", (s) => s.level !== before.level, 10).catch(() => resultNow);
  }
  const after = await state();
  figures.progress = { before, after: { coins: after.coins, level: after.level } };

  // --- reload: the store comes back from IndexedDB ---------------------------------
  await page.evaluate(() => new Promise((resolve) => {
    // Wait for the last copy into IndexedDB to end.
    const p = () => (Module.korvantaPersist && Module.korvantaPersist.running ? setTimeout(p, 50) : resolve());
    p();
  }));
  await page.reload({ waitUntil: "load" });
  s = await reachHome(180);
  const stored = await page.evaluate(() => { try { return Module.FS.stat("/data/prefs.db").size; } catch (e) { return 0; } });
  check("the settings file came back from the browser's storage", stored > 0, `${stored} bytes`);
  check("coins and level are kept across a reload", s.coins === after.coins && s.level === after.level,
        `before reload ${after.coins} coins, level ${after.level}; after ${s.coins}, ${s.level}`);
  check("the typed name is kept across a reload", s.nameText === typedName, `"${s.nameText}"`);
  const warningsBeforeLoss = gameWarnings.slice();

  // --- the browser takes the GL context away, then gives it back -------------------
  await page.evaluate(() => {
    window.korvantaLoseContext = document.getElementById("canvas").getContext("webgl2").getExtension("WEBGL_lose_context");
    window.korvantaLoseContext.loseContext();
  });
  s = await waitFor("context loss", (s) => !s.gl, 10);
  const lostText = await page.evaluate(() => !document.getElementById("overlay").classList.contains("hidden") &&
                                            document.getElementById("message").textContent);
  await page.screenshot({ path: path.join(out, "context-lost.png") });
  check("a lost context says so on screen", /graphics/.test(lostText || ""), lostText);
  await new Promise((r) => setTimeout(r, 500));
  await page.evaluate(() => window.korvantaLoseContext.restoreContext());
  s = await waitFor("context restore", (s) => s.gl && s.restores === 1, 10);
  const framesAtRestore = s.frames;
  s = await waitFor("frames after the restore", (st) => st.frames > framesAtRestore + 30 && st.home, 20);
  await new Promise((r) => setTimeout(r, 500));
  await page.screenshot({ path: path.join(out, "context-restored.png") });
  const greenAgain = await share(s.play, box.width * 0.4, box.height * 0.05, "green");
  const whiteAgain = await share([box.width / 2, box.height * 0.18], box.width * 0.8, box.height * 0.06, "title");
  const overlayGone = await page.evaluate(() => document.getElementById("overlay").classList.contains("hidden"));
  check("after the context comes back the home screen is drawn again",
        greenAgain > 0.5 && whiteAgain > 0.1 && overlayGone,
        `${(100 * greenAgain).toFixed(0)}% green Play, ${(100 * whiteAgain).toFixed(0)}% yellow title, overlay ${overlayGone ? "gone" : "shown"}`);
  await tap(s.play);
  s = await waitFor("count-down after the restore", (s) => s.countdown || s.state === 1, 10);
  check("the game plays on after the restore", s.countdown || s.state === 1);

  // --- with the network off after the first visit: the service worker's copy ---------
  const worker = await page.evaluate(() => navigator.serviceWorker.ready.then((r) => !!r.active));
  await page.setOfflineMode(true);
  const offlineStart = Date.now();
  await page.reload({ waitUntil: "load" });
  s = await reachHome(120);
  figures.offlineLoadToHomeMs = Date.now() - offlineStart;
  await new Promise((r) => setTimeout(r, 700));
  await page.screenshot({ path: path.join(out, "offline.png") });
  const offlineGreen = await share(s.play, box.width * 0.4, box.height * 0.05, "green");
  check("after one visit the game loads with the network off", worker && s.home && offlineGreen > 0.5,
        `service worker ${worker}, home in ${figures.offlineLoadToHomeMs} ms, ${(100 * offlineGreen).toFixed(0)}% green Play`);
  await tap(s.play);
  s = await waitFor("count-down offline", (s) => s.countdown || s.state === 1, 10);
  check("and plays offline", s.countdown || s.state === 1);
  await page.setOfflineMode(false);
  check("winning moved the level on (so the reload check means something)", after.level > before.level,
        `${before.coins} -> ${after.coins} coins, level ${before.level} -> ${after.level}`);
  check("no console error", consoleErrors.length === 0, consoleErrors.slice(0, 5).join(" | "));
  check("no console warning from the game's own code", warningsBeforeLoss.length === 0,
        warningsBeforeLoss.slice(0, 5).join(" | "));
  fs.writeFileSync(path.join(out, "console.txt"), consoleLog.join("\n") + "\n");
  await page.close();

  // --- a phone: 390x844 at three device pixels per CSS pixel, touch only ----------
  page = await browser.newPage();
  touch = true;
  page.on("console", (m) => { if (m.type() === "error") consoleErrors.push(m.text()); });
  page.on("pageerror", (e) => consoleErrors.push(String(e)));
  page.on("request", (r) => requests.push(r.url()));
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  await page.goto(url, { waitUntil: "load" });
  s = await reachHome(120);
  const drawn = await page.evaluate(() => [document.getElementById("canvas").width, document.getElementById("canvas").height]);
  await new Promise((r) => setTimeout(r, 700));
  await page.screenshot({ path: path.join(out, "phone-home.png") });
  await tap(s.name);
  s = await waitFor("name editing on the phone", (s) => s.editing, 5);
  await page.keyboard.type("Mia", { delay: 30 });
  await new Promise((r) => setTimeout(r, 300));
  await page.screenshot({ path: path.join(out, "phone-name.png") });
  await page.keyboard.press("Enter");
  s = await waitFor("name edit ended on the phone", (s) => !s.editing, 5);
  check("a tap on the phone edits the name", s.nameText.endsWith("Mia"), `"${s.nameText}"`);
  await tap(s.play);
  s = await waitFor("race on the phone", (s) => s.state === 1, 20);
  const pbox = await canvasBox();
  const held0 = (await state()).player;
  const phoneFrames0 = s.frames, phoneT0 = Date.now();
  await page.touchscreen.touchStart(pbox.x + pbox.width / 2, pbox.y + pbox.height * 0.6);
  await new Promise((r) => setTimeout(r, 1500));
  const held1 = (await state()).player;
  await page.screenshot({ path: path.join(out, "phone-race.png") });
  await page.touchscreen.touchEnd();
  const phoneFrames1 = (await state()).frames;
  figures.phone = { viewport: "390x844@3", drawable: drawn,
                    raceFrameIntervalMs: +((Date.now() - phoneT0) / Math.max(1, phoneFrames1 - phoneFrames0)).toFixed(2) };
  check("holding a finger on the phone moves the racer", dist(held0, held1) > 1.0,
        `${dist(held0, held1).toFixed(2)} m in 1.5 s, drawable ${drawn.join("x")}`);
  await page.close();
  touch = false;
  const offOrigin = requests.filter((u) => !ownRequest(u));
  check("the whole session (load, race, more games, reload, offline, the phone) asks no other site",
        offOrigin.length === 0, `${requests.length} requests; elsewhere: ${offOrigin.slice(0, 5).join(" ")}`);
  figures.requests = requests.length;

  // --- on Chromium's "Fast 4G": a first visit, then a repeat from the offline copy ---
  {
    const context = await browser.createBrowserContext();
    const p = await context.newPage();
    await p.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    await p.emulateNetworkConditions(PredefinedNetworkConditions["Fast 4G"]);
    const visit = async () => {
      for (let i = 0; i < 1200; ++i) {
        const t = await p.evaluate(() => window.korvantaFailed ? { failed: window.korvantaFailed } : window.korvantaTimes);
        if (t && (t.failed || t.firstFrame)) return t.failed ? t : { firstFrameMs: Math.round(t.firstFrame - t.start) };
        await new Promise((r) => setTimeout(r, 100));
      }
      return { failed: "no first frame in 120 s" };
    };
    // The loading bar, sampled every 50 ms: it must not be full before the
    // last of the game's files has arrived.
    await p.evaluateOnNewDocument(() => {
      window.barSamples = [];
      setInterval(() => {
        const fill = document.getElementById("fill");
        if (fill) window.barSamples.push([performance.now(), parseFloat(fill.style.width) || 0]);
      }, 50);
    });
    const t0 = Date.now();
    await p.goto(url, { waitUntil: "load" });
    const fresh = await visit();
    const bar = await p.evaluate(() => {
      const ends = ["korvanta.js", "korvanta.wasm", "korvanta.data"].map((f) =>
        Math.max(0, ...performance.getEntriesByType("resource").filter((e) => e.name.endsWith("/" + f)).map((e) => e.responseEnd)));
      const full = window.barSamples.find(([, w]) => w >= 99.9);
      const steps = new Set(window.barSamples.map(([, w]) => w).filter((w) => w > 0 && w < 99.9)).size;
      return { lastFileMs: Math.round(Math.max(...ends)), fullMs: full ? Math.round(full[0]) : null, steps };
    });
    check("the loading bar fills with the last of the game's files, in steps", bar.fullMs !== null &&
          bar.fullMs + 60 >= bar.lastFileMs && bar.steps >= 5, JSON.stringify(bar));
    fresh.sinceNavigationMs = Date.now() - t0;
    await p.evaluate(() => navigator.serviceWorker.ready);
    const t1 = Date.now();
    await p.reload({ waitUntil: "load" });
    const repeat = await visit();
    repeat.sinceNavigationMs = Date.now() - t1;
    figures.fast4g = { conditions: PredefinedNetworkConditions["Fast 4G"], fresh, repeat };
    check("a first visit on Fast 4G draws its first frame", fresh.firstFrameMs > 0, JSON.stringify(fresh));
    await context.close();
  }

  // --- plain words when the game cannot load ------------------------------------------
  const failures = [
    ["a missing data file", `${url}no-data/`, /missing on this site/],
    ["a module that is not WebAssembly", `${url}bad-wasm/`, /could not start the game's code/],
    ["a page opened as a file", "file://" + path.join(site, "index.html"), /opened as a file/],
  ];
  for (const [what, address, words] of failures) {
    const p = await browser.newPage();
    await p.goto(address, { waitUntil: "load" });
    let text = "";
    for (let i = 0; i < 100 && !text; ++i) {
      text = await p.evaluate(() => window.korvantaFailed || "");
      if (!text) await new Promise((r) => setTimeout(r, 100));
    }
    check(`${what} is explained in plain words`, words.test(text) && !/fetching of the wasm|Aborted/.test(text), text);
    await p.close();
  }

  // --- a phone held sideways, and a desktop window of the same shape ----------------------
  const sideways = async (viewport) => {
    const p = await browser.newPage();
    await p.setViewport(viewport);
    await p.goto(url, { waitUntil: "load" });
    const shown = await p.evaluate(() => getComputedStyle(document.getElementById("rotate")).display !== "none");
    return { p, shown };
  };
  const phone = await sideways({ width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true });
  await phone.p.screenshot({ path: path.join(out, "rotate-hint.png") });
  await phone.p.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  const upright = await phone.p.evaluate(() => getComputedStyle(document.getElementById("rotate")).display !== "none");
  await phone.p.close();
  const desktop = await sideways({ width: 900, height: 500, deviceScaleFactor: 1 });
  await desktop.p.close();
  check("a phone held sideways shows the rotate hint, upright it goes", phone.shown && !upright,
        `sideways ${phone.shown}, upright ${upright}`);
  check("a desktop window wider than tall keeps the game", !desktop.shown);
} catch (e) {
  check("browser run", false, String(e && e.stack ? e.stack : e));
} finally {
  await browser.close();
  server.close();
}

// --- the native build's frame, for comparison (llvmpipe, same machine) --------------
if (!fs.existsSync(nativeGame)) {
  figures.nativeRaceFrameMs = `skipped: no native build at ${nativeGame}`;
  console.log(`SKIP  the native build's frame for comparison (no ${nativeGame}; make build makes it)`);
} else {
  const run = (frames) => {
    const t = process.hrtime.bigint();
    execFileSync(nativeGame, ["--screenshot", path.join(out, "native.png"), "--frames", String(frames), "--play"],
                 { env: { ...process.env, SDL_VIDEODRIVER: "offscreen" }, stdio: "ignore", timeout: 300000 });
    return Number(process.hrtime.bigint() - t) / 1e6;
  };
  try {
    // The difference of two runs leaves start-up out: what 600 more frames of the race cost.
    const a = run(600), b = run(1200);
    figures.nativeRaceFrameMs = +((b - a) / 600).toFixed(2);
  } catch (e) {
    figures.nativeRaceFrameMs = `not measured: ${e.message}`;
  }
}

fs.writeFileSync(path.join(out, "figures.json"), JSON.stringify(figures, null, 2) + "\n");
console.log("figures:", JSON.stringify(figures));
const passed = results.filter((r) => r.ok).length;
failed = passed !== results.length;
console.log(`${passed} passed, ${results.length - passed} failed`);
process.exit(failed ? 1 : 0);
