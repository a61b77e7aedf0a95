// What the page's tests share: a static server for the site on 127.0.0.1
// (a service worker needs an http origin) and Debian's Chromium, headless,
// driven by puppeteer-core.
import http from "node:http";
import fs from "node:fs";
import path from "node:path";
import puppeteer from "puppeteer-core";

const types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css",
  ".wasm": "application/wasm", ".png": "image/png", ".webmanifest": "application/manifest+json",
};

// Serves `root` as a static host would; `offline.value = true` makes every
// request fail, as a network that is gone.
export async function serveSite(root) {
  const state = { offline: false, requests: [] };
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, "http://127.0.0.1");
    state.requests.push(url.pathname);
    if (state.offline) {
      request.socket.destroy();
      return;
    }
    let file = path.join(root, decodeURIComponent(url.pathname));
    if (!file.startsWith(root)) {
      response.writeHead(403).end();
      return;
    }
    if (fs.existsSync(file) && fs.statSync(file).isDirectory())
      file = path.join(file, "index.html");
    fs.readFile(file, (error, data) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream",
        "Cache-Control": "no-cache" });
      response.end(data);
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    state,
    close: () => new Promise((resolve) => { server.closeAllConnections(); server.close(resolve); }),
  };
}

export const chromiumPath = process.env.TONKEL_CHROMIUM || "/usr/lib/chromium/chromium";

export async function launchBrowser(extraArgs = []) {
  return puppeteer.launch({
    executablePath: chromiumPath,
    headless: true,
    userDataDir: fs.mkdtempSync(path.join(process.env.TMPDIR || "/tmp", "tonkel-chromium-")),
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync",
      "--autoplay-policy=no-user-gesture-required", ...extraArgs],
  });
}

// A page of the site, open and ready, with everything it logged as an
// error or threw collected in `errors`.
export async function openPage(browser, url, viewport = { width: 800, height: 600 }) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  const errors = [];
  page.on("pageerror", (error) => errors.push(`uncaught: ${error.message}`));
  page.on("console", (message) => {
    if (message.type() === "error")
      errors.push(`console: ${message.text()}`);
  });
  await page.goto(url);
  await page.waitForSelector("html[data-state=ready]");
  page.errors = errors;
  return page;
}
