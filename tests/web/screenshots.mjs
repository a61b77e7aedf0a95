// Takes the pictures of script/screenshot-web: the window as it opens, with
// a menu open and with a box, at a desktop's size and at a phone's.
import path from "node:path";
import { serveSite, launchBrowser, openPage } from "./browser.mjs";

const [siteRoot, out] = process.argv.slice(2);
const site = await serveSite(path.resolve(siteRoot));
const browser = await launchBrowser();
const sizes = {
  desktop: { width: 640, height: 480, deviceScaleFactor: 1 },
  phone: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
};
try {
  for (const [name, viewport] of Object.entries(sizes)) {
    const page = await openPage(browser, site.url, viewport);
    await page.screenshot({ path: path.join(out, `web-${name}.png`) });
    const tops = await page.$$(".menubar [aria-haspopup]");
    await tops[2].click();
    await page.screenshot({ path: path.join(out, `web-${name}-menu.png`) });
    await tops[2].click();
    await page.$eval('[data-name="AAABBBCC"]', (input) => { input.value = "ABCABC_"; });
    await page.click('[data-name="Button2"]');
    await page.waitForSelector("[role=alertdialog]");
    await page.screenshot({ path: path.join(out, `web-${name}-box.png`) });
    if (page.errors.length > 0)
      console.error(page.errors.join("\n"));
    await page.close();
    console.log(path.join(out, `web-${name}.png`));
  }
} finally {
  await browser.close();
  await site.close();
}
