// The page's side of the sound (tonkel_audio.js) under node, with a fake
// AudioContext and AudioWorkletNode and a virtual event loop: performance's
// clock, setTimeout and posted tasks move only when the test moves them,
// and the worklet's reports are the test's own. What it must keep: the
// clock's time never jumps or runs back, timers are due against the frames
// the worklet reported once the context runs (and against setTimeout
// before, and again once the reports stop), nothing reaches the program
// while a Beep sounds, and the buffers reach the worklet in order, exact.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';

const Source = readFileSync(
  fileURLToPath(new URL('../../src/platform/web/tonkel_audio.js', import.meta.url)),
  'utf8'
);
const Rate = 11025;

// One page: the glue on a virtual loop.
class Page {
  constructor() {
    const page = this;
    this.nowMs = 1000;
    this.timeouts = new Map();
    this.nextTimeout = 1;
    this.tasks = [];
    this.sent = []; // messages to the worklet
    this.state = 'suspended';
    this.moduleLoaded = null;
    class FakeContext {
      constructor(options) {
        this.sampleRate = options.sampleRate;
        this.listeners = [];
        this.destination = {};
        this.audioWorklet = {
          addModule: () => new Promise((resolve) => (page.moduleLoaded = resolve)),
        };
        page.context = this;
      }
      get state() {
        return page.state;
      }
      addEventListener(type, listener) {
        this.listeners.push(listener);
      }
      resume() {
        return Promise.resolve();
      }
    }
    class FakeNode {
      constructor() {
        this.port = { onmessage: null, postMessage: (message) => page.sent.push(message) };
        page.node = this;
      }
      connect() {}
    }
    class FakeChannel {
      constructor() {
        this.port1 = { onmessage: null };
        this.port2 = { postMessage: () => page.tasks.push(() => this.port1.onmessage({})) };
      }
    }
    this.global = {
      performance: { now: () => page.nowMs },
      setTimeout: (fn, ms) => {
        const id = page.nextTimeout++;
        page.timeouts.set(id, { at: page.nowMs + ms, fn });
        return id;
      },
      clearTimeout: (id) => page.timeouts.delete(id),
      MessageChannel: FakeChannel,
      AudioContext: FakeContext,
      AudioWorkletNode: FakeNode,
      URL,
      Math,
      Number,
      Array,
      Map,
      Promise,
      Float32Array,
      String,
      Infinity,
    };
    this.global.globalThis = this.global;
    vm.runInNewContext(Source, this.global);
    this.audio = this.global.TonkelAudio;
    this.audio.workletUrl = 'http://127.0.0.1/tonkel_audio_worklet.js';
  }

  // Lets promise callbacks and posted tasks run, as the loop does between events.
  async settle() {
    for (let i = 0; i < 5; ++i) {
      await new Promise((resolve) => setImmediate(resolve));
      while (this.tasks.length > 0)
        this.tasks.shift()();
    }
  }

  // Moves the page's time on, firing due timeouts in order.
  async advance(ms) {
    const end = this.nowMs + ms;
    for (;;) {
      let next = null;
      for (const [id, t] of this.timeouts)
        if (t.at <= end && (next === null || t.at < next[1].at))
          next = [id, t];
      if (next === null)
        break;
      this.timeouts.delete(next[0]);
      this.nowMs = Math.max(this.nowMs, next[1].at);
      next[1].fn();
      await this.settle();
    }
    this.nowMs = end;
    await this.settle();
  }

  setState(state) {
    this.state = state;
    for (const listener of this.context.listeners)
      listener();
  }

  async loadWorklet() {
    this.moduleLoaded();
    await this.settle();
  }

  // The worklet reports `frame` frames rendered.
  async report(frame, { done = [], tones = [] } = {}) {
    this.node.port.onmessage({ data: { frame, done, tones, dry: 0 } });
    await this.settle();
  }
}

// A clock of the program on the page, as WebClock keeps it: one periodic
// timer, due again one period after its last due time.
function clockOn(page, periodUs, startUs) {
  const clock = { ticks: [], due: startUs + periodUs };
  clock.id = page.audio.addClock(() => {
    const at = page.audio.tickTime();
    if (clock.due <= at) {
      clock.ticks.push({ at, frameTime: at });
      clock.due += periodUs;
    }
    page.audio.wakeAt(clock.id, clock.due);
  });
  page.audio.wakeAt(clock.id, clock.due);
  return clock;
}

test('before the context runs, setTimeout keeps time; once it reports, the ticks fall on its reports and time goes on without a jump', async () => {
  const page = new Page();
  assert.equal(page.audio.openStream(Rate, { done() {}, failed() {} }), '');
  const start = page.audio.now();
  assert.equal(start, 1000 * 1000, 'the clock begins at the page time');
  const clock = clockOn(page, 125000, start);
  await page.advance(130);
  assert.equal(clock.ticks.length, 1, 'setTimeout ticked while the context did not run');

  // The context runs: reports every 256 frames (23.2 ms).
  page.state = 'running';
  await page.loadWorklet();
  const before = page.audio.now();
  await page.report(0);
  assert.ok(page.audio.clockOnAudio);
  assert.ok(Math.abs(page.audio.now() - before) < 1, 'no jump at the change');
  const attached = page.audio.tickTime();
  let frame = 0;
  for (let k = 0; k < 60; ++k) {
    // The page's own time runs 10 % fast: only the frames count now.
    await page.advance(256 / Rate * 1000 * 1.1);
    frame += 256;
    await page.report(frame);
  }
  const onAudio = clock.ticks.slice(1);
  assert.ok(onAudio.length >= 5);
  for (const tick of onAudio) {
    const framesIn = ((tick.at - attached) * Rate) / 1e6;
    assert.ok(Math.abs(framesIn - Math.round(framesIn / 256) * 256) < 1e-6,
      `a tick at ${framesIn} frames, not on a report`);
  }
  // Each tick at the first report at or after its due time.
  for (let k = 1; k < onAudio.length; ++k) {
    const gap = Math.round(((onAudio[k].at - onAudio[k - 1].at) * Rate) / 1e6);
    assert.ok(gap === 1280 || gap === 1536, `ticks ${gap} frames apart`);
  }

  // The page's process is held up for two seconds, its sound with it: the
  // time waits for the frames, and goes on with them without a jump.
  const held = page.audio.tickTime();
  const ticksBefore = clock.ticks.length;
  await page.advance(2000);
  assert.ok(page.audio.clockOnAudio);
  assert.equal(page.audio.tickTime(), held, 'no frames, no time');
  assert.equal(clock.ticks.length, ticksBefore, 'no tick without frames');
  frame += 256;
  await page.report(frame);
  assert.ok(Math.abs(page.audio.tickTime() - (held + (256 * 1e6) / Rate)) < 1e-3);

  // The context stops: setTimeout keeps time from the time reached.
  const last = page.audio.now();
  page.setState('suspended');
  await page.advance(1000);
  assert.equal(page.audio.clockOnAudio, false);
  assert.ok(page.audio.now() >= last, 'time does not run back');
  assert.ok(page.audio.now() <= last + 1000 * 1000 + 1, 'nor jumps ahead');
  assert.ok(clock.ticks.length >= ticksBefore + 7, 'setTimeout ticks again');

  // It runs again: the frames, which stood still, go on from the time reached.
  page.setState('running');
  const reached = page.audio.now();
  frame += 256;
  await page.report(frame);
  assert.ok(page.audio.clockOnAudio);
  assert.ok(Math.abs(page.audio.tickTime() - reached) < 1, 'on from the time reached');
});

test('while a Beep sounds, the buffers played and the timers wait; they come after it, in order', async () => {
  const page = new Page();
  const done = [];
  page.audio.openStream(Rate, { done: (index) => done.push(index), failed() {} });
  page.state = 'running';
  await page.loadWorklet();
  await page.report(0);
  const clock = clockOn(page, 10000, page.audio.now());

  let returned = false;
  const beep = page.audio.beep(800, 125, Rate).then(() => (returned = true));
  await page.settle();
  const tone = page.sent.find((m) => m.type === 'tone');
  assert.deepEqual({ frequency: tone.frequency, ms: tone.ms }, { frequency: 800, ms: 125 });
  await page.advance(30);
  await page.report(256, { done: [0] });
  await page.advance(30);
  await page.report(512, { done: [1] });
  assert.deepEqual(done, [], 'no buffer handed back during the Beep');
  assert.equal(clock.ticks.length, 0, 'no tick during the Beep');
  assert.equal(returned, false);

  await page.report(768, { tones: [tone.id] });
  await beep;
  await page.settle();
  assert.deepEqual(done, [0, 1], 'handed back after the Beep, in order');
  assert.equal(clock.ticks.length, 1, 'the held timer ticks once');
});

test('a Beep while the context does not run lasts its time and sounds nothing', async () => {
  const page = new Page();
  let returned = false;
  page.audio.beep(1000, 250, Rate).then(() => (returned = true));
  await page.settle();
  await page.advance(249);
  assert.equal(returned, false);
  await page.advance(2);
  assert.equal(returned, true);
  assert.equal(page.sent.length, 0);
});

test('buffers queued before the worklet is loaded reach it in order, each sample s as s / 32768', async () => {
  const page = new Page();
  page.audio.openStream(Rate, { done() {}, failed() {} });
  const samples = Int16Array.from([0, 1, -1, 32767, -32768, 8192, -8192, 12345]);
  page.audio.queue(0, samples);
  page.audio.queue(1, samples.map((s) => -s));
  page.audio.start(false);
  assert.equal(page.sent.length, 0, 'nothing sent before the worklet exists');
  await page.loadWorklet();
  assert.deepEqual(page.sent.map((m) => [m.type, m.index]), [['buffer', 0], ['buffer', 1], ['start', undefined]]);
  const back = Array.from(page.sent[0].samples, (f) => Math.round(f * 32768));
  assert.deepEqual(back, Array.from(samples));
  assert.ok(page.sent[0].samples.every((f, i) => f === samples[i] / 32768));
  assert.equal(page.audio.openStream(Rate, { done() {}, failed() {} }), 'The audio stream is in use');
});
