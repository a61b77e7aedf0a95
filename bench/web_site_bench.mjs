// The web site's figures: its transfer size (each file gzipped, as a host
// that compresses sends it) and the time from navigation to the window being
// ready in headless Chromium, against a bare page that only loads an empty
// WebAssembly module. Each round opens both, in turn, in fresh browser
// contexts (no cache, no service worker); medians over the rounds. Both
// sites are served by python3's http.server in processes of their own, so
// that the driver's work does not delay the answers.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import { spawn } from "node:child_process";
import net from "node:net";
import { launchBrowser } from "../tests/web/browser.mjs";

const siteRoot = path.resolve(process.argv[2] || "build-web/site");
const rounds = Number(process.argv[3] || 21);

let raw = 0;
let gzipped = 0;
const rows = [];
for (const name of fs.readdirSync(siteRoot).sort()) {
  const data = fs.readFileSync(path.join(siteRoot, name));
  const packed = zlib.gzipSync(data, { level: 9 }).length;
  raw += data.length;
  gzipped += packed;
  rows.push(`  ${name.padEnd(22)} ${String(data.length).padStart(8)} ${String(packed).padStart(8)}`);
}
console.log(`site ${siteRoot}: ${raw} bytes, ${gzipped} gzipped (${(gzipped / 1024).toFixed(1)} KiB)`);
console.log(rows.join("\n"));

// The bare page: the same kind of start, with nothing to build.
const bare = fs.mkdtempSync(path.join(os.tmpdir(), "tonkel-bare-"));
fs.writeFileSync(path.join(bare, "empty.wasm"), Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]));
fs.writeFileSync(path.join(bare, "index.html"), `<!doctype html><html lang="de"><head><meta charset="utf-8"><title>bare</title>
<script>WebAssembly.instantiateStreaming(fetch("empty.wasm")).then(() => {
  document.documentElement.dataset.state = "ready"; performance.mark("ready"); });</script></head><body></body></html>`);

async function freePort() {
  const server = net.createServer();
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}
async function serve(root) {
  const port = await freePort();
  const child = spawn("python3", ["-m", "http.server", String(port), "--bind", "127.0.0.1", "--directory", root],
    { stdio: "ignore" });
  const url = `http://127.0.0.1:${port}/`;
  for (let tries = 0; ; ++tries) {
    const up = await fetch(url).then(() => true, () => false);
    if (up)
      break;
    if (tries > 100)
      throw new Error(`no server for ${root}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return { url, close: async () => child.kill() };
}
const site = await serve(siteRoot);
const bareSite = await serve(bare);
const browser = await launchBrowser();
async function readyAfter(url, mark) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForSelector("html[data-state=ready]");
  const at = await page.evaluate((name) => performance.getEntriesByName(name)[0].startTime, mark);
  await context.close();
  return at;
}
const times = { tonkel: [], bare: [] };
try {
  await readyAfter(site.url, "tonkel-ready"); // the first start warms the browser itself
  for (let round = 0; round < rounds; ++round) {
    const first = round % 2 === 0;
    for (const which of first ? ["tonkel", "bare"] : ["bare", "tonkel"])
      times[which].push(which === "tonkel" ? await readyAfter(site.url, "tonkel-ready") : await readyAfter(bareSite.url, "ready"));
  }
} finally {
  await browser.close();
  await site.close();
  await bareSite.close();
  fs.rmSync(bare, { recursive: true, force: true });
}
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
const t = median(times.tonkel);
const b = median(times.bare);
const pairs = median(times.tonkel.map((value, round) => value / times.bare[round]));
console.log(`navigation to ready, median of ${rounds} interleaved rounds: tonkel ${t.toFixed(1)} ms, bare page ${b.toFixed(1)} ms, ratio of the medians ${(t / b).toFixed(2)}, median of the rounds' ratios ${pairs.toFixed(2)}`);
console.log(`  tonkel: ${times.tonkel.map((v) => v.toFixed(0)).join(" ")}`);
console.log(`  bare:   ${times.bare.map((v) => v.toFixed(0)).join(" ")}`);
