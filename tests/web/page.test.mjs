// The page in headless Chromium: the window and its controls as designed,
// the menus and their radio rules, the family switch, Start with its boxes
// one after another, the keyboard, Info, Beenden, the page offline, and no
// error in the console. Run by script/test-web after the site is built.
import { test, before, after, beforeEach, afterEach } from "node:test";
import assert from "node:assert/strict";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { serveSite, launchBrowser, openPage } from "./browser.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const siteRoot = path.resolve(process.env.TONKEL_WEB_SITE || path.join(here, "../../build-web/site"));

// The boxes' texts, written out here apart from the program.
const Hint = "Hinweis";
const Refusal = "\"C\" darf nicht verwendet werden, da die RE429/RE329 nur zwei unterschiedliche Töne unterstützen!";
const SlotMessages = ["erste", "zweite", "dritte", "vierte", "fünfte", "sechste", "siebte", "achte"]
  .map((nth) => `Der ${nth} eingegebene Ton im Muster ist ungültig!`);
const ToneMessage = (tone) => `Die Tonfrequenz ${tone} ist ungültig!`;
const notANumber = (text) => `'${text}' ist kein gültiger Integerwert.`;

let site;
let browser;
let page;

before(async () => {
  site = await serveSite(siteRoot);
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await site?.close();
});
beforeEach(async () => {
  page = await openPage(browser, site.url);
});
afterEach(async () => {
  const errors = page.errors;
  await page.close();
  assert.deepEqual(errors, [], "nothing went wrong in the page");
});

const byName = (name) => `[data-name="${name}"]`;

async function designOf(what) {
  return page.evaluate((key) => JSON.parse(Module.UTF8ToString(Module._tonkel_design()))[key], what);
}

async function menuChoose(menuCaption, itemCaption) {
  const tops = await page.$$(".menubar [aria-haspopup]");
  for (const top of tops) {
    if ((await top.evaluate((node) => node.textContent)) === menuCaption) {
      await top.click();
      break;
    }
  }
  const items = await page.$$(".menu:not([hidden]) [data-command]");
  for (const item of items) {
    if ((await item.evaluate((node) => node.textContent)) === itemCaption) {
      await item.click();
      return;
    }
  }
  throw new Error(`no item ${itemCaption} in ${menuCaption}`);
}

async function checkedItems() {
  return page.$$eval("[role=menuitemradio]", (items) =>
    Object.fromEntries(items.map((item) => [item.textContent, item.getAttribute("aria-checked")])));
}

async function setEntry(name, text) {
  await page.$eval(byName(name), (input, value) => { input.value = value; }, text);
}

// Boxes come within the event that asks for them; a task later all is shown.
async function settle() {
  await page.evaluate(() => new Promise((resolve) => setTimeout(() => setTimeout(resolve, 0), 0)));
}

// The box on top, as the user sees it, or null.
async function openBox() {
  await settle();
  return page.evaluate(() => {
    const boxes = document.querySelectorAll("[role=alertdialog], [role=dialog]");
    if (boxes.length === 0)
      return null;
    const box = boxes[boxes.length - 1];
    const title = document.getElementById(box.getAttribute("aria-labelledby"))?.textContent;
    const text = document.getElementById(box.getAttribute("aria-describedby") || "")?.textContent ?? null;
    return { count: boxes.length, role: box.getAttribute("role"), modal: box.getAttribute("aria-modal"), title, text,
      error: !!box.querySelector(".box-icon.error"), focused: box.contains(document.activeElement),
      windowInert: document.querySelector("main").inert };
  });
}

async function waitForBox() {
  await page.waitForSelector("[role=alertdialog], [role=dialog]", { timeout: 2000 });
  return openBox();
}

// Presses Start and closes each box as it comes (OK by click, or by Enter on
// the focused OK, in turn), until no new box follows.
async function startAndCollectBoxes() {
  await page.click(byName("Button2"));
  const seen = [];
  for (;;) {
    const box = await openBox();
    if (!box)
      return seen;
    assert.equal(box.count, 1, "one box at a time");
    assert.equal(box.modal, "true");
    assert.ok(box.focused, "the box has the focus");
    assert.ok(box.windowInert, "the window takes no input while a box is open");
    seen.push({ title: box.title, text: box.text, error: box.error });
    if (seen.length % 2)
      await page.click("[role=alertdialog] .box-button");
    else
      await page.keyboard.press("Enter");
  }
}

async function focusedName() {
  return page.evaluate(() => document.activeElement?.dataset?.name ?? document.activeElement?.tagName);
}

async function tabOrder(steps) {
  const names = [await focusedName()];
  for (let i = 1; i < steps; ++i) {
    await page.keyboard.press("Tab");
    names.push(await focusedName());
  }
  return names;
}

test("the window shows every control at its place in the design, with its text", async () => {
  const form = await designOf("mainWindow");
  assert.equal(await page.title(), "Tonkel");
  assert.equal(await page.$eval("html", (html) => html.lang), "de");
  const client = await page.$eval(".client", (node) => {
    const box = node.getBoundingClientRect();
    return { left: box.left, top: box.top, width: box.width, height: box.height };
  });
  assert.deepEqual([client.width, client.height], [230, 272]);
  // A few places checked against the design's own numbers.
  const expected = { Edit1: [56, 16, 65, 21], AAABBBCC: [128, 168, 73, 21], Button2: [66, 232, 99, 25],
    Edit4: [80, 120, 33, 21] };
  for (const control of form.controls) {
    const shown = await page.$eval(byName(control.objectName), (node) => {
      const box = node.getBoundingClientRect();
      return { left: box.left, top: box.top, width: box.width, height: box.height, hidden: node.hidden,
        text: node.tagName === "INPUT" ? node.value : node.textContent,
        visible: node.checkVisibility() };
    });
    assert.equal(shown.text, control.text, control.objectName);
    assert.equal(shown.hidden, control.hidden, control.objectName);
    assert.equal(shown.visible, !control.hidden, control.objectName);
    if (control.hidden)
      continue;
    assert.deepEqual([shown.left - client.left, shown.top - client.top], [control.left, control.top], control.objectName);
    if (control.width > 0)
      assert.deepEqual([shown.width, shown.height], [control.width, control.height], control.objectName);
    if (expected[control.objectName])
      assert.deepEqual([control.left, control.top, control.width, control.height], expected[control.objectName]);
  }
  assert.equal(await page.$eval(byName("Label2"), (node) => node.textContent), "(\"_\" = kein Ton)");
});

test("on a phone the window is the same layout, scaled to the screen's width", async () => {
  const phone = await openPage(browser, site.url, { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true,
    hasTouch: true });
  try {
    const shown = await phone.evaluate(() => {
      const client = document.querySelector(".client").getBoundingClientRect();
      const start = document.querySelector('[data-name="Button2"]').getBoundingClientRect();
      return { width: client.width, height: client.height, startLeft: start.left - client.left,
        startTop: start.top - client.top, startWidth: start.width, startHeight: start.height,
        screen: document.documentElement.clientWidth };
    });
    const scale = shown.width / 230;
    assert.ok(shown.width <= shown.screen && shown.width > shown.screen - 8, `fills the width: ${shown.width}`);
    assert.ok(Math.abs(shown.height - 272 * scale) < 1);
    for (const [value, designed] of [[shown.startLeft, 66], [shown.startTop, 232], [shown.startWidth, 99],
      [shown.startHeight, 25]])
      assert.ok(Math.abs(value - designed * scale) < 1, `${value} is ${designed} scaled`);
    assert.ok(shown.startHeight >= 40, "Start is big enough for a finger");
    assert.deepEqual(phone.errors, []);
  } finally {
    await phone.close();
  }
});

test("Tab runs through the entries and Start in the design's order, the focus starting in tone A", async () => {
  assert.deepEqual(await tabOrder(6), ["Edit1", "Edit2", "Edit3", "Edit4", "AAABBBCC", "Button2"]);
  await page.keyboard.down("Shift");
  await page.keyboard.press("Tab");
  await page.keyboard.up("Shift");
  assert.equal(await focusedName(), "AAABBBCC");
});

test("entries are named by their labels and described by the notes behind them", async () => {
  const snapshot = await page.accessibility.snapshot();
  const flat = [];
  const walk = (node) => { flat.push(node); (node.children || []).forEach(walk); };
  walk(snapshot);
  const boxes = flat.filter((node) => node.role === "textbox").map((node) => [node.name, node.description]);
  assert.deepEqual(boxes, [["A", "(150-5490 Hz)"], ["B", "(150-5490 Hz)"], ["C", "(150-5490 Hz)"],
    ["Dauer", "Sec"], ["Tonmuster", "(\"_\" = kein Ton)"]]);
  assert.ok(flat.some((node) => node.role === "menubar"));
  assert.ok(flat.some((node) => node.role === "button" && node.name === "Start"));
});

test("the menu bar holds the design's menus and items; the radio items show the program's check marks", async () => {
  const menus = await page.$$eval(".menubar [aria-haspopup]", (tops) => tops.map((top) => top.textContent));
  assert.deepEqual(menus, ["Datei", "Pager-Familie", "Ausgabe", "Info"]);
  const roles = await page.$$eval(".menu [data-command]", (items) =>
    items.map((item) => [item.textContent, item.getAttribute("role")]));
  assert.deepEqual(roles, [["Beenden", "menuitem"], ["RE429NT/NT+", "menuitemradio"], ["RE429/RE329", "menuitemradio"],
    ["Soundkarte", "menuitemradio"], ["PC-Lautsprecher", "menuitemradio"], ["Info", "menuitem"]]);
  assert.deepEqual(await checkedItems(),
    { "RE429NT/NT+": "true", "RE429/RE329": "false", "Soundkarte": "true", "PC-Lautsprecher": "false" });
});

test("each radio group has exactly one checked item; choosing the checked one changes nothing", async () => {
  const steps = [
    ["Ausgabe", "PC-Lautsprecher", { "Soundkarte": "false", "PC-Lautsprecher": "true" }],
    ["Ausgabe", "PC-Lautsprecher", { "Soundkarte": "false", "PC-Lautsprecher": "true" }],
    ["Ausgabe", "Soundkarte", { "Soundkarte": "true", "PC-Lautsprecher": "false" }],
    ["Pager-Familie", "RE429/RE329", { "RE429NT/NT+": "false", "RE429/RE329": "true" }],
    ["Pager-Familie", "RE429NT/NT+", { "RE429NT/NT+": "true", "RE429/RE329": "false" }],
  ];
  for (const [menu, item, expected] of steps) {
    await menuChoose(menu, item);
    const checked = await checkedItems();
    for (const [caption, state] of Object.entries(expected))
      assert.equal(checked[caption], state, `${menu} > ${item}: ${caption}`);
  }
});

test("the two-tone family hides tone C and the duration, sets its pattern, and the three-tone family brings them back", async () => {
  await setEntry("Edit3", "1500");
  await setEntry("Edit4", "9");
  await setEntry("AAABBBCC", "AB");
  await menuChoose("Pager-Familie", "RE429NT/NT+");
  assert.equal(await page.$eval(byName("AAABBBCC"), (node) => node.value), "AB", "choosing the checked family changes nothing");

  await menuChoose("Pager-Familie", "RE429/RE329");
  const hidden = await page.$$eval(".client > *", (nodes) => nodes.filter((node) => node.hidden).map((node) => node.dataset.name));
  assert.deepEqual(hidden.sort(), ["BufferEdit", "Button1", "Edit3", "Edit4", "Label12", "Label14", "Label15", "Label16"].sort());
  assert.equal(await page.$eval(byName("AAABBBCC"), (node) => node.value), "AABBAABB");
  assert.equal(await page.$eval(byName("Edit4"), (node) => node.value), "5");
  await page.focus(byName("Edit1"));
  assert.deepEqual(await tabOrder(4), ["Edit1", "Edit2", "AAABBBCC", "Button2"]);

  await menuChoose("Pager-Familie", "RE429NT/NT+");
  assert.equal(await page.$eval(byName("AAABBBCC"), (node) => node.value), "ABCABC__");
  assert.equal(await page.$eval(byName("Edit4"), (node) => node.value), "5");
  assert.equal(await page.$eval(byName("Edit3"), (node) => node.value), "1500");
  assert.equal(await page.$eval(byName("Edit3"), (node) => node.hidden), false);
});

// Each case: the menu choices, the entries (A, B, C, duration, pattern; null
// keeps the text) and the boxes that follow Start, in order.
const startCases = [
  ["the design's entries play without a box", [], [null, null, null, null, null], []],
  ["a short pattern names each missing slot in turn", [], [null, null, null, null, "ABC"],
    SlotMessages.slice(3).map((text) => [Hint, text])],
  ["a C in the two-tone family is refused before the slots", [["Pager-Familie", "RE429/RE329"]],
    [null, null, null, null, "AACCAAB"], [[Hint, Refusal], [Hint, SlotMessages[7]]]],
  ["the last tone out of range is the one named", [], ["100", null, "6000", null, null], [[Hint, ToneMessage("C")]]],
  ["a tone of 123 marks its slots unset, then is out of range", [], ["123", null, null, null, null],
    [[Hint, SlotMessages[0]], [Hint, SlotMessages[3]], [Hint, ToneMessage("A")]]],
  ["a duration that is no number ends Start with the error display", [], [null, null, null, "abc", "ABC"],
    [["tonkel", notANumber("abc"), "error"]]],
  ["the hidden tone C is still checked in the two-tone family", [["Pager-Familie", "RE429/RE329"]],
    [null, null, "9999", null, null], [[Hint, ToneMessage("C")]]],
];

for (const [name, choices, entries, expected] of startCases) {
  test(`Start: ${name}`, async () => {
    for (const [menu, item] of choices)
      await menuChoose(menu, item);
    const names = ["Edit1", "Edit2", "Edit3", "Edit4", "AAABBBCC"];
    for (const [at, text] of entries.entries()) {
      if (text !== null)
        await setEntry(names[at], text);
    }
    const boxes = await startAndCollectBoxes();
    assert.deepEqual(boxes.map((box) => (box.error ? [box.title, box.text, "error"] : [box.title, box.text])), expected);
    assert.equal(await page.evaluate(() => document.querySelector("main").inert), false);
  });
}

test("Enter in an entry does not press Start; Enter on the focused Start presses it, and the open box keeps the window from input", async () => {
  await setEntry("AAABBBCC", "");
  await page.focus(byName("AAABBBCC"));
  await page.keyboard.press("Enter");
  assert.equal(await openBox(), null);

  await page.focus(byName("Button2"));
  await page.keyboard.press("Enter");
  const box = await waitForBox();
  assert.equal(box.text, SlotMessages[0]);
  // The window is inert: a click on Start now reaches nothing.
  await page.mouse.click(...(await page.$eval(byName("Button2"), (node) => {
    const r = node.getBoundingClientRect();
    return [r.left + 5, r.top + 5];
  })));
  assert.equal((await openBox()).text, SlotMessages[0]);
});

test("the pattern entry turns letters into capitals and takes at most eight characters", async () => {
  await setEntry("AAABBBCC", "");
  await page.focus(byName("AAABBBCC"));
  await page.keyboard.type("ab_cabcabc");
  assert.equal(await page.$eval(byName("AAABBBCC"), (node) => node.value), "AB_CABCA");
  await page.$eval(byName("AAABBBCC"), (node) => { node.value = ""; });
  await page.keyboard.type("äöß");
  assert.equal(await page.$eval(byName("AAABBBCC"), (node) => node.value), "ÄÖß");
});

test("Info shows the dialog of the design, modally, with the focus on its button; closing it returns the focus", async () => {
  const form = await designOf("infoDialog");
  await page.focus(byName("Edit2"));
  await menuChoose("Info", "Info");
  const box = await waitForBox();
  assert.deepEqual([box.role, box.title, box.modal, box.windowInert], ["dialog", "Info", "true", true]);
  assert.equal(await focusedName(), "BitBtn1");
  const shown = await page.$$eval("#frminfo .client > *", (nodes) => nodes.map((node) => [node.dataset.name, node.textContent]));
  assert.deepEqual(shown.map(([objectName]) => objectName).sort(), form.controls.map((control) => control.objectName).sort());
  assert.ok(shown.some(([objectName, text]) => objectName === "BitBtn1" && text === "Schließen"));
  assert.ok(shown.some(([, text]) => text === "Tonkel 1.6a"));
  await page.keyboard.press("Tab");
  assert.equal(await focusedName(), "BitBtn1", "the focus stays in the dialog");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => !document.querySelector("[role=dialog]"));
  assert.equal(await focusedName(), "Edit2");
  // Again, closed by its close box this time.
  await menuChoose("Info", "Info");
  await waitForBox();
  await page.click("[role=dialog] .title-close");
  await page.waitForFunction(() => !document.querySelector("[role=dialog]") && !document.querySelector("main").inert);
});

test("the menus work from the keyboard: F10 enters the bar, arrows move, Enter chooses", async () => {
  await page.keyboard.press("F10");
  assert.equal(await page.evaluate(() => document.activeElement.textContent), "Datei");
  await page.keyboard.press("ArrowRight");
  await page.keyboard.press("ArrowRight");
  await page.keyboard.press("ArrowDown");
  assert.equal(await page.evaluate(() => document.activeElement.textContent), "Soundkarte");
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("Enter");
  assert.equal((await checkedItems())["PC-Lautsprecher"], "true");
  assert.equal(await focusedName(), "Edit1", "the focus goes back where it was");
});

test("while Beep sounds the window is busy, and a menu choice made then waits until the Beep has ended", async () => {
  await setEntry("Edit4", "2");
  await menuChoose("Ausgabe", "PC-Lautsprecher");
  await page.click(byName("Button2"));
  await page.waitForSelector("main[aria-busy=true]", { timeout: 5000 });
  await menuChoose("Ausgabe", "Soundkarte");
  assert.equal((await checkedItems())["Soundkarte"], "false", "the choice waits");
  await page.waitForSelector("main[aria-busy=false]", { timeout: 10000 });
  await page.waitForFunction(() =>
    document.querySelector('[data-name="Soundkate1"]').getAttribute("aria-checked") === "true", { timeout: 2000 });
  assert.equal((await checkedItems())["PC-Lautsprecher"], "false");
});

test("Beenden ends the program: the window goes, without a question", async () => {
  await menuChoose("Datei", "Beenden");
  await page.waitForFunction(() => document.documentElement.dataset.state === "ended");
  assert.equal(await page.$("main"), null);
  assert.equal(await openBox(), null);
});

test("the site works offline once it has been opened: the service worker serves it", async () => {
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  site.state.offline = true;
  try {
    await page.reload();
    await page.waitForSelector("html[data-state=ready]", { timeout: 10000 });
    assert.equal(await page.$eval(byName("Button2"), (node) => node.textContent), "Start");
  } finally {
    site.state.offline = false;
  }
  page.errors.splice(0); // the failed network requests of the reload are expected
});
