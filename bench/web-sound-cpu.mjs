#!/usr/bin/env node
// CPU per second of playback in headless Chromium: the program's sound card
// on the page (the test page of tests/web: the sequencer, the synthesiser,
// WebAudioWaveOutput and its AudioWorklet, the clock on the worklet's
// reports) against a bare page whose AudioBufferSourceNode loops the same
// pass of samples. Both play into a private PulseAudio null sink at
// 11025 Hz. The CPU is read from /proc for each of Chromium's processes
// (user + system time), over the same window of steady playback, and
// summed by kind: the page's renderer, the audio service, and the rest.
// A third run plays the program's page with its fill copying each tone's
// samples from a table made once, so that the platform's part (the wave
// output, the worklet, the clock) shows apart from the synthesiser's, and
// a fourth loops the pass through the smallest AudioWorklet that plays it,
// for what a worklet costs by itself.
//
//   bench/web-sound-cpu.mjs PAGE_DIR [seconds = 20] [rounds = 3]
//
// PAGE_DIR holds the built test page (TONKEL_SOUND_PAGE_DIR of the tests).
import { readFileSync, readdirSync, copyFileSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { PulseServer, Chromium, serveFiles, sleep } from '../tests/web/chromium_sound.mjs';

const [pageDir, secondsArg, roundsArg] = process.argv.slice(2);
if (!pageDir) {
  console.error('usage: bench/web-sound-cpu.mjs PAGE_DIR [seconds] [rounds]');
  process.exit(2);
}
const seconds = Number(secondsArg || 20);
const rounds = Number(roundsArg || 3);
const ticksPerSecond = 100; // USER_HZ

// The site: the test page and the bare page side by side.
const site = mkdtempSync(join(tmpdir(), 'tonkel-bench-site-'));
for (const name of readdirSync(pageDir))
  copyFileSync(join(pageDir, name), join(site, name));
copyFileSync(join(dirname(fileURLToPath(import.meta.url)), 'web_bare_sound.html'), join(site, 'web_bare_sound.html'));

function descendants(root) {
  const children = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry))
      continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid))
        children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch {}
  }
  const all = [];
  const walk = (pid) => {
    all.push(pid);
    for (const child of children.get(pid) || [])
      walk(child);
  };
  walk(root);
  return all;
}

function kindOf(pid) {
  try {
    const cmdline = readFileSync(`/proc/${pid}/cmdline`, 'utf8');
    if (cmdline.includes('--type=renderer'))
      return 'renderer';
    if (cmdline.includes('AudioService'))
      return 'audio';
    return 'other';
  } catch {
    return 'other';
  }
}

// CPU ticks used so far, by kind.
function cpu(root) {
  const ticks = { renderer: 0, audio: 0, other: 0 };
  for (const pid of descendants(root)) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      ticks[kindOf(pid)] += Number(fields[11]) + Number(fields[12]);
    } catch {}
  }
  return ticks;
}

async function measure(pulse, server, which) {
  const browser = new Chromium(pulse);
  browser.start();
  try {
    let page;
    if (which !== 'bare') {
      page = await browser.open(server.url + 'playback_sound.html');
      await page.until('the stream', 'soundTest.ready() && TonkelAudio.context.state === "running"');
      if (which === 'table')
        await page.evaluate('Module._sound_test_use_table(1)');
      // Endless: a negative number of passes never ends.
      await page.evaluate('soundTest.play(800, 1010, 1200, "ABCABC__", -1)');
    } else {
      page = await browser.open(server.url + 'web_bare_sound.html');
      await page.until('the page', 'typeof playBare === "function"');
      await page.evaluate(`${which === 'worklet' ? 'playBareWorklet' : 'playBare'}([800, 1010, 1200], "ABCABC__")`);
    }
    await sleep(2000); // past the start-up
    const before = cpu(browser.process.pid);
    const t0 = process.hrtime.bigint();
    await sleep(seconds * 1000);
    const after = cpu(browser.process.pid);
    const wall = Number(process.hrtime.bigint() - t0) / 1e9;
    const perSecond = {};
    for (const kind of Object.keys(before))
      perSecond[kind] = (after[kind] - before[kind]) / ticksPerSecond / wall;
    perSecond.total = perSecond.renderer + perSecond.audio + perSecond.other;
    return perSecond;
  } finally {
    await browser.close();
  }
}

const pulse = new PulseServer();
await pulse.start();
const server = await serveFiles(site);
const results = { tonkel: [], table: [], worklet: [], bare: [] };
try {
  for (let round = 1; round <= rounds; ++round) {
    for (const which of round % 2 ? ['tonkel', 'table', 'worklet', 'bare'] : ['bare', 'worklet', 'table', 'tonkel']) {
      const r = await measure(pulse, server, which);
      results[which].push(r);
      const ms = (s) => (s * 1000).toFixed(1).padStart(6);
      console.log(`round ${round} ${which.padEnd(6)}  CPU ms per s: renderer ${ms(r.renderer)}  audio service ${ms(r.audio)}  other ${ms(r.other)}  total ${ms(r.total)}`);
    }
  }
} finally {
  server.server.close();
  await pulse.close();
  rmSync(site, { recursive: true, force: true });
}
const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];
console.log(`over ${rounds} rounds of ${seconds} s, medians in CPU ms per second of playback:`);
for (const kind of ['renderer', 'audio', 'other', 'total']) {
  const m = (which) => median(results[which].map((r) => r[kind]));
  const b = m('bare');
  const show = (which) => `${(m(which) * 1000).toFixed(1).padStart(6)} (${(m(which) / b).toFixed(2)}x)`;
  console.log(`  ${kind.padEnd(9)} tonkel ${show('tonkel')}  from a table ${show('table')}` +
    `  bare worklet ${show('worklet')}  bare ${(b * 1000).toFixed(1).padStart(6)}`);
}
