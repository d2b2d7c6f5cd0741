// Opens network maps (SVG) in headless Chromium and checks what a reader sees: every
// text lies inside the picture, no two labels overlap and no label covers a symbol, and
// the page shows no error. A screenshot of each map is written for a person to look at.
//
//   node check_maps.mjs SCREENSHOT_FOLDER MAP.svg ...
//
// Chromium is the one named by KORVAN_CHROMIUM, or `chromium` (or `chromium-browser`)
// found on the PATH.
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, delimiter, join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";

function findChromium() {
  if (process.env.KORVAN_CHROMIUM) return process.env.KORVAN_CHROMIUM;
  for (const folder of (process.env.PATH || "").split(delimiter))
    for (const name of ["chromium", "chromium-browser"])
      if (folder && existsSync(join(folder, name))) return join(folder, name);
  return null;
}

const [screenshots, ...maps] = process.argv.slice(2);
if (!screenshots || maps.length === 0) {
  console.error("usage: node check_maps.mjs SCREENSHOT_FOLDER MAP.svg ...");
  process.exit(2);
}
const executablePath = findChromium();
if (!executablePath) {
  console.error("check_maps: no Chromium found (install Debian's chromium, or set KORVAN_CHROMIUM)");
  process.exit(1);
}

const profile = mkdtempSync(join(tmpdir(), "korvan-chromium-"));
const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
              "--disable-background-networking", "--disable-component-update", "--disable-sync",
              `--user-data-dir=${profile}`];
if (process.getuid?.() === 0) args.push("--no-sandbox");

// Runs in the page: the faults found in the picture, as lines of text.
function faultsInPicture() {
  const faults = [];
  const svg = document.documentElement;
  if (svg.namespaceURI !== "http://www.w3.org/2000/svg" || document.querySelector("parsererror"))
    return ["the page is not an SVG picture: " + (document.body?.innerText || "").slice(0, 200)];
  const view = svg.viewBox.baseVal;
  const inside = (b) => b.x >= view.x - 0.5 && b.y >= view.y - 0.5 &&
                        b.x + b.width <= view.x + view.width + 0.5 &&
                        b.y + b.height <= view.y + view.height + 0.5;
  const texts = [...document.querySelectorAll("text")];
  for (const t of texts) {
    const b = t.getBBox();
    if (t.textContent.trim() !== "" && !inside(b))
      faults.push(`text "${t.textContent}" at ${b.x.toFixed(1)},${b.y.toFixed(1)} ` +
                  `(${b.width.toFixed(1)} x ${b.height.toFixed(1)}) runs off the picture`);
  }
  const meets = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width &&
                          a.y < b.y + b.height && b.y < a.y + a.height;
  const labels = [...document.querySelectorAll("text.label")].map((t) => ({ text: t.textContent, box: t.getBBox() }));
  // Labels and symbols are found through a grid of cells, so large maps stay quick.
  const CELL = 50;
  const grid = new Map();
  const cells = (b) => {
    const keys = [];
    for (let x = Math.floor(b.x / CELL); x <= Math.floor((b.x + b.width) / CELL); ++x)
      for (let y = Math.floor(b.y / CELL); y <= Math.floor((b.y + b.height) / CELL); ++y) keys.push(x + "," + y);
    return keys;
  };
  const symbols = [...document.querySelectorAll(
      "g.node circle, g.node rect, g.node polygon, g.booster polygon, g.prv polygon, g.check circle")]
      .map((e) => ({ text: "the symbol of " + (e.parentNode.id || "an element"), box: e.getBBox() }));
  const shrink = (b, by) => ({ x: b.x + by, y: b.y + by, width: b.width - 2 * by, height: b.height - 2 * by });
  for (const s of symbols) for (const key of cells(s.box)) (grid.get(key) || grid.set(key, []).get(key)).push(s);
  for (const label of labels) {
    const seen = new Set();
    for (const key of cells(label.box))
      for (const other of grid.get(key) || []) {
        if (seen.has(other)) continue;
        seen.add(other);
        // Antialiased edges that touch are not an overlap.
        if (meets(shrink(label.box, 0.25), shrink(other.box, 0.25)))
          faults.push(`label "${label.text}" overlaps ${other.text.startsWith("the symbol") ? other.text : `label "${other.text}"`}`);
      }
    for (const key of cells(label.box)) (grid.get(key) || grid.set(key, []).get(key)).push(label);
  }
  return faults;
}

let failed = false;
const browser = await puppeteer.launch({ executablePath, args, headless: true });
try {
  for (const map of maps) {
    const page = await browser.newPage();
    const errors = [];
    page.on("pageerror", (e) => errors.push("page error: " + e.message));
    page.on("console", (m) => { if (m.type() === "error") errors.push("console error: " + m.text()); });
    page.on("requestfailed", (r) => errors.push("request failed: " + r.url()));
    const response = await page.goto(pathToFileURL(resolve(map)).href, { waitUntil: "load" });
    if (!response || !response.ok()) errors.push("the map could not be opened");
    const size = await page.evaluate(() => {
      const v = document.documentElement.viewBox?.baseVal;
      return v ? { width: Math.ceil(v.width), height: Math.ceil(v.height) } : { width: 800, height: 600 };
    });
    await page.setViewport(size);
    const faults = [...errors, ...(await page.evaluate(faultsInPicture))];
    const shot = join(screenshots, basename(map).replace(/\.svg$/, "") + ".png");
    await page.screenshot({ path: shot });
    const labels = await page.evaluate(() => document.querySelectorAll("text.label").length);
    if (faults.length > 0) {
      failed = true;
      console.log(`${map}: ${faults.length} fault(s)`);
      for (const f of faults.slice(0, 40)) console.log("  " + f);
    } else {
      console.log(`${map}: ${labels} labels, every text inside the picture, none overlapping; ${shot}`);
    }
    await page.close();
  }
} finally {
  await browser.close();
  rmSync(profile, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
