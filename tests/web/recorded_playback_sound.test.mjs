// The page's sound as a listener gets it: headless Chromium plays the test
// page (playback_sound_page.cpp: the core's players on the Web Audio
// platform) into a PulseAudio server of the test's own whose null sink runs
// at the stream's 11025 Hz, and two recorders take the sink's monitor.
//
// The sound card: every buffer the program filled is heard, in order,
// sample for sample as the synthesiser made it (the page's own synthesiser
// gives the expected samples for the logged buffers), with silence only
// where the stream was paused; each slot lasts 5 or 6 buffers; a pause
// between two runs keeps the queued samples, which come first at the next
// Start.
//
// Beep: the tones of the run table in order, back to back, each as long as
// its run to the sample (125 ms is 1378 or 1379 frames, on the chain's
// running total), no hole inside.
//
// A fault both recorders heard the same way is what the sink played and
// fails the test. Where one recorder heard the playback whole, the other
// lost its part on the way (a NOTE says so); where both heard it broken,
// each its own way, the take is the server's and is taken again, at most
// five times.
//
// TONKEL_SOUND_PAGE_DIR names the folder that holds the built page
// (playback_sound.html, playback_sound_page.js/.wasm, tonkel_audio*.js).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { PulseServer, Chromium, serveFiles, sleep, Rate, ChromiumPath } from './chromium_sound.mjs';

const PageDir = process.env.TONKEL_SOUND_PAGE_DIR;
const skip = !PageDir
  ? 'TONKEL_SOUND_PAGE_DIR is not set'
  : !existsSync(join(PageDir, 'playback_sound.html'))
    ? 'the sound test page is not built'
    : !existsSync(ChromiumPath)
      ? 'Chromium is not installed (script/bootstrap-web installs it)'
      : false;

// A busy machine holds up Chromium's audio output now and then, hidden
// tabs most; each such take is taken again.
const Takes = 5;
let pulse, browser, site;

before(async () => {
  if (skip)
    return;
  pulse = new PulseServer();
  await pulse.start();
  site = await serveFiles(PageDir);
  browser = new Chromium(pulse);
  browser.start();
});

after(async () => {
  if (browser)
    await browser.close();
  if (site)
    site.server.close();
  if (pulse)
    await pulse.close();
});

async function openPage(on = browser) {
  const page = await on.open(site.url + 'playback_sound.html');
  if (!on.autoplay) {
    // No sound before a click: the stream's first buffers wait, queued.
    await page.until('the stream to open', 'soundTest.ready() && TonkelAudio.context.state === "suspended"');
    return page;
  }
  await page.until('the stream to run', 'soundTest.ready() && TonkelAudio.context.state === "running"');
  await page.until('the clock to follow the audio', 'TonkelAudio.clockOnAudio');
  return page;
}

// Where `recording` leaves the samples of `expected`: after its leading
// silence, sample for sample, with runs of zeros let in only where the
// stream was paused. Returns the holes found (zeros let in) and where the
// comparison broke off, if it did.
function follow(recording, expected, firstAudible) {
  let r = 0;
  while (r < recording.length && recording[r] === 0)
    ++r;
  // The recording's first sound is the first audible sample expected.
  let e = firstAudible;
  const holes = [];
  const window = 64;
  while (e < expected.length && r < recording.length) {
    if (recording[r] === expected[e]) {
      ++r;
      ++e;
      continue;
    }
    if (recording[r] !== 0)
      return { holes, brokeAt: e, recordedAt: r };
    // Silence let in: the sound must go on where it broke off.
    const from = r;
    while (r < recording.length && recording[r] === 0)
      ++r;
    if (r >= recording.length)
      break; // the end: what is still queued is not heard
    // A sample of the sound itself may be 0: back up to it.
    let resumed = -1;
    for (let back = 0; back <= 2 && r - back >= from; ++back) {
      const at = r - back;
      let same = true;
      for (let k = 0; k < window && e + k < expected.length && at + k < recording.length; ++k)
        same = same && recording[at + k] === expected[e + k];
      if (same) {
        resumed = at;
        break;
      }
    }
    if (resumed < 0)
      return { holes, brokeAt: e, recordedAt: r };
    holes.push({ at: e, frames: resumed - from });
    r = resumed;
  }
  return { holes, heard: e };
}

// A hidden tab's setTimeout fires about once a second; the slots must keep
// their 125 ms all the same. Opening another tab hides the page. Where the
// browser lets a page sound only after a click, the click on Start starts
// the sound, and nothing queued before it is lost.
for (const way of ['', 'in a hidden tab', 'started by the first click'])
test(`the sound card${way ? ', ' + way : ''}: every buffer heard in order, sample for sample; slots of 5 or 6 buffers; a pause keeps the queued samples`, { skip }, async () => {
  const hidden = way === 'in a hidden tab';
  const byClick = way === 'started by the first click';
  const on = byClick ? new Chromium(pulse, { autoplay: false }) : browser;
  if (byClick)
    on.start();
  try {
    await playRuns(on, hidden, byClick);
  } finally {
    if (byClick)
      await on.close();
  }
});

async function playRuns(on, hidden, byClick) {
  const tones = [800, 1010, 1200];
  const pattern = 'ABCABCAB';
  const passes = 2;
  const runs = 2;
  const notes = [];
  for (let take = 1; ; ++take) {
    const page = await openPage(on);
    let cover;
    if (hidden) {
      cover = await on.send('Target.createTarget', { url: 'about:blank' });
      await page.until('the page to be hidden', 'document.visibilityState === "hidden"');
    }
    pulse.startRecorder();
    pulse.startRecorder();
    await sleep(300);
    const firstFill = byClick ? 0 : (await page.evaluate('soundTest.fills()')).length;
    if (byClick)
      assert.equal((await page.evaluate('soundTest.fills()')).length, 4, 'before the click: the first four buffers, queued');
    for (let run = 0; run < runs; ++run) {
      const play = `${tones.join(',')}, ${JSON.stringify(pattern)}, ${passes}`;
      if (byClick && run === 0) {
        await page.evaluate(`soundTest.playOnClick(${play})`);
        await page.click(20, 20);
        await page.until('the sound to start', 'TonkelAudio.context.state === "running"');
      } else {
        await page.evaluate(`soundTest.play(${play})`);
      }
      await page.until('the run to end', 'Module._sound_test_playing() === 0', 10000 * passes);
      await sleep(400);
    }
    const takes = await pulse.stopRecorders();
    const fills = (await page.evaluate('soundTest.fills()')).slice(firstFill);
    const expected = await page.evaluate(`soundTest.expected(${JSON.stringify(fills)})`);
    const underruns = await page.evaluate('TonkelAudio.underruns');
    const pending = await page.evaluate('Module._sound_test_paused() === 1');
    assert.ok(pending, 'the stream is paused after the run');
    await on.send('Target.closeTarget', { targetId: page.targetId }).catch(() => {});
    if (cover)
      await on.send('Target.closeTarget', { targetId: cover.targetId }).catch(() => {});

    // The buffers in the order filled: silence before the first slot, then
    // the slots of each run in the pattern's order, each 5 or 6 buffers;
    // the last slot heard of a run is cut short by the pause.
    const slots = [];
    for (const [, frequency] of fills) {
      if (slots.length > 0 && slots[slots.length - 1].frequency === frequency)
        ++slots[slots.length - 1].buffers;
      else
        slots.push({ frequency, buffers: 1 });
    }
    const sounding = slots.filter((s) => s.frequency !== 0);
    const letters = { A: tones[0], B: tones[1], C: tones[2] };
    const perRun = passes * 8 - 1; // the last pass's slot 8 is never heard
    assert.equal(sounding.length, runs * perRun, 'slots filled: ' + JSON.stringify(slots));
    for (let run = 0; run < runs; ++run) {
      for (let k = 0; k < perRun; ++k) {
        const slot = sounding[run * perRun + k];
        assert.equal(slot.frequency, letters[pattern[k % 8]], `run ${run + 1}, slot ${k + 1}`);
        if (k < perRun - 1)
          assert.ok(slot.buffers === 5 || slot.buffers === 6,
            `run ${run + 1}, slot ${k + 1} lasted ${slot.buffers} buffers (the worklet ran dry in ` +
            `${underruns} render quanta meanwhile: refills that came late leave slots short): ${JSON.stringify(slots)}`);
      }
    }

    const firstAudible = expected.findIndex((s) => s !== 0);
    // What stays queued at the end is not heard: at most four buffers.
    const views = takes.map((recording) => follow(recording, expected, firstAudible));
    const whole = views.map((v) => v.brokeAt === undefined && v.heard >= expected.length - 4 * 256 &&
      // One hole for each pause between runs; the queued sound goes on after it.
      v.holes.filter((h) => h.at > firstAudible).length <= runs - 1);
    if (whole.some((w) => w)) {
      whole.forEach((w, i) => {
        if (!w)
          notes.push(`NOTE take ${take}: recorder ${i + 1} lost part of a playback the other heard whole: ${JSON.stringify(views[i]).slice(0, 300)}`);
      });
      notes.forEach((n) => console.log(n));
      const view = views[whole.indexOf(true)];
      // The pause between the runs left the end of the first run's last
      // slot queued; it was heard after the hole, not lost.
      assert.ok(view.holes.length >= 1, 'the pause between the runs is a silence in the recording');
      return;
    }
    // Where each recorder heard it, counted in the expected samples: the
    // recorders began at different moments.
    const heardAs = (v) => JSON.stringify({ holes: v.holes, brokeAt: v.brokeAt, heard: v.heard });
    const same = heardAs(views[0]) === heardAs(views[1]);
    const description =
      views.map((v, i) => `recorder ${i + 1}: ${JSON.stringify(v).slice(0, 400)}`).join('\n') +
      `\nthe worklet ran dry in ${underruns} render quanta`;
    // Both heard the same: the sink played it so. That is the page's fault
    // where the worklet ran dry (the refills came late); where it never
    // did, every sample left the page in time and the hole was made behind
    // it, in Chromium's audio output or the server: taken again.
    if ((same && underruns > 0) || take >= Takes)
      assert.fail(`the recording differs from the buffers filled (take ${take}):\n${description}`);
    notes.push(same
      ? `NOTE take ${take}: both recorders heard a hole the worklet did not make; taken again\n${description}`
      : `NOTE take ${take}: the recorders heard the playback broken each its own way; taken again\n${description}`);
    console.log(notes[notes.length - 1]);
  }
}

// The worklet's Beep tone, as tonkel_audio_worklet.js makes it: a sine at a
// quarter of full scale, its phase running on from tone to tone, from 0 at
// the chain's start; silence above half the frame rate.
function beepChain(runs) {
  const out = [];
  let phase = 0;
  let ms = 0;
  for (const [frequency, durationMs] of runs) {
    const from = Math.round((ms * Rate) / 1000);
    ms += durationMs;
    const to = Math.round((ms * Rate) / 1000);
    const audible = frequency > 0 && frequency * 2 < Rate;
    const step = (2 * Math.PI * frequency) / Rate;
    for (let f = from; f < to; ++f) {
      out.push(audible ? 0.25 * Math.sin(phase) : 0);
      phase += step;
      if (phase >= 2 * Math.PI)
        phase -= 2 * Math.PI;
    }
  }
  return out;
}

test('Beep: the runs in order, back to back, each as long as its run to the sample', { skip }, async () => {
  const cases = [
    // Two passes of the defaults: six single slots, then a rest of two.
    { tones: [800, 1010, 1200], pattern: 'ABCABC__', passes: 2,
      runs: [[800, 125], [1010, 125], [1200, 125], [800, 125], [1010, 125], [1200, 125], [20000, 250]] },
    // Runs of two and the pass's end against the next pass's start.
    { tones: [800, 1010, 1200], pattern: 'AABBAABB', passes: 2,
      runs: [[800, 250], [1010, 250], [800, 250], [1010, 250]] },
  ];
  for (const c of cases) {
    const expected = [];
    for (let p = 0; p < c.passes; ++p)
      expected.push(...c.runs);
    const floats = beepChain(expected);
    for (let take = 1; ; ++take) {
      const page = await openPage();
      pulse.startRecorder();
      pulse.startRecorder();
      await sleep(200);
      await page.evaluate(`soundTest.beep(${c.tones.join(',')}, ${JSON.stringify(c.pattern)}, ${c.passes})`);
      await page.until('the Beep loop to end', 'Module._sound_test_beeps_done() === 1', 5000 + 2000 * c.passes);
      await sleep(400);
      const takes = await pulse.stopRecorders();
      await browser.send('Target.closeTarget', { targetId: page.targetId }).catch(() => {});

      // Chromium hands Pulse floats; 16 bits take them within a step.
      const judge = (recording) => {
        let start = 0;
        while (start < recording.length && recording[start] === 0)
          ++start;
        // The chain's first sample is sin(0) = 0: it began one before.
        start -= 1;
        if (start < 0 || start + floats.length > recording.length)
          return { error: 'the tones are not all in the recording', start };
        for (let i = 0; i < floats.length; ++i) {
          const want = floats[i] * 32768;
          if (Math.abs(recording[start + i] - want) > 2)
            return { error: `frame ${i} of the chain is ${recording[start + i]}, not ${Math.round(want)}`, frame: i };
        }
        for (let i = start + floats.length; i < Math.min(recording.length, start + floats.length + Rate / 10); ++i) {
          if (recording[i] !== 0)
            return { error: `sound after the last tone, frame ${i - start}`, frame: i - start };
        }
        return { ok: true };
      };
      const views = takes.map(judge);
      if (views.some((v) => v.ok)) {
        views.forEach((v, i) => {
          if (!v.ok)
            console.log(`NOTE ${c.pattern}, take ${take}: recorder ${i + 1} lost part of a playback the other heard whole: ${v.error}`);
        });
        break;
      }
      const description = views.map((v, i) => `recorder ${i + 1}: ${v.error}`).join('\n');
      if (JSON.stringify(views[0]) === JSON.stringify(views[1]) || take >= Takes)
        assert.fail(`${c.pattern}: the Beep tones differ from the run table (take ${take}):\n${description}`);
      console.log(`NOTE ${c.pattern}, take ${take}: the recorders heard the tones broken each its own way; taken again\n${description}`);
    }
  }
});
