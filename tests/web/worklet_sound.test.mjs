// The audio worklet (tonkel_audio_worklet.js) under node, on a fake audio
// thread: the test renders quanta one by one and delivers the page's
// messages between them, as the audio thread does. What it must keep: every
// sample of the buffers, in order, across any pause; each buffer reported
// in the quantum that rendered its last sample; the Beep tones back to back
// at their lengths.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';

const Source = readFileSync(
  fileURLToPath(new URL('../../src/platform/web/tonkel_audio_worklet.js', import.meta.url)),
  'utf8'
);
const Rate = 11025;
const Quantum = 128;

// One processor on a fake audio thread.
class AudioThread {
  constructor() {
    const thread = this;
    this.reports = [];
    const context = {
      sampleRate: Rate,
      Math,
      AudioWorkletProcessor: class {
        constructor() {
          this.port = {
            onmessage: null,
            postMessage: (message) => thread.reports.push(structuredClone(message)),
          };
        }
      },
      registerProcessor: (name, processor) => {
        thread.name = name;
        thread.Processor = processor;
      },
    };
    vm.runInNewContext(Source, context);
    this.processor = new this.Processor();
    this.rendered = [];
  }

  send(message) {
    this.processor.port.onmessage({ data: message });
  }

  // Renders `quanta` render quanta; returns their frames.
  render(quanta = 1) {
    const frames = [];
    for (let q = 0; q < quanta; ++q) {
      const out = new Float32Array(Quantum);
      assert.equal(this.processor.process([], [[out]], {}), true, 'the processor stays alive');
      frames.push(...out);
    }
    this.rendered.push(...frames);
    return frames;
  }

  done() {
    return this.reports.flatMap((r) => r.done);
  }
}

function buffer(index, first) {
  const samples = new Float32Array(256);
  for (let i = 0; i < 256; ++i)
    samples[i] = ((first + i) % 30000) / 32768;
  return { type: 'buffer', index, samples };
}

test('the buffers play in order, every sample once, across pauses at any frame of the cycle; each is reported when its last sample is rendered', () => {
  // Pauses begin and end at each quantum of a buffer's cycle and last from
  // one quantum to several buffers; the stream is refilled as each buffer
  // is reported, as the program does.
  for (const pauseEvery of [1, 2, 3, 5, 7]) {
    for (const pauseQuanta of [1, 2, 5]) {
      const thread = new AudioThread();
      let next = 0;
      const queued = [];
      const queue = (index) => {
        const message = buffer(index, next * 256);
        queued.push(...message.samples);
        thread.send(message);
        ++next;
      };
      for (let i = 0; i < 4; ++i)
        queue(i);
      assert.deepEqual(thread.render(2), new Array(256).fill(0), 'nothing plays before the start');
      thread.send({ type: 'start', paused: false });

      const heard = [];
      let reportsSeen = 0;
      for (let q = 0; q < 200; ++q) {
        const paused = q % (pauseEvery + pauseQuanta) >= pauseEvery;
        thread.send({ type: 'pause', paused });
        const doneBefore = thread.done().length;
        const frames = thread.render();
        if (paused) {
          assert.deepEqual(frames, new Array(Quantum).fill(0), `quantum ${q}: silence while paused`);
          assert.equal(thread.done().length, doneBefore, `quantum ${q}: no buffer finishes while paused`);
        } else {
          heard.push(...frames);
        }
        for (const report of thread.reports.slice(reportsSeen))
          for (const index of report.done)
            queue(index);
        reportsSeen = thread.reports.length;
      }
      const label = `pause after ${pauseEvery} quanta for ${pauseQuanta}`;
      assert.deepEqual(heard, queued.slice(0, heard.length), label + ': the samples heard are those queued, in order');
      // Reported buffers: 0, 1, 2, 3, 0, 1, ... each once, as its last
      // sample was heard.
      const done = thread.done();
      assert.deepEqual(done, done.map((_, k) => k % 4), label + ': buffers reported in their cycle');
      assert.equal(done.length, Math.floor(heard.length / 256), label + ': one report per buffer heard');
    }
  }
});

test('a stream that runs dry plays silence and goes on with the next buffer from its first sample', () => {
  const thread = new AudioThread();
  const first = buffer(0, 1000);
  thread.send(first);
  thread.send({ type: 'start', paused: false });
  const frames = thread.render(3);
  assert.deepEqual(frames.slice(0, 256), Array.from(first.samples));
  assert.deepEqual(frames.slice(256), new Array(128).fill(0));
  const second = buffer(1, 5000);
  thread.send(second);
  assert.deepEqual(thread.render(2), Array.from(second.samples));
  assert.deepEqual(thread.done(), [0, 1]);
});

test('a reset drops what is queued and waits for a new start', () => {
  const thread = new AudioThread();
  thread.send(buffer(0, 1));
  thread.send({ type: 'start', paused: false });
  thread.render(1);
  thread.send({ type: 'reset' });
  assert.deepEqual(thread.render(2), new Array(256).fill(0));
  assert.deepEqual(thread.done(), []);
});

test('the frames rendered are reported at least every 256 frames, and at once with a buffer played', () => {
  const thread = new AudioThread();
  thread.render(10);
  assert.deepEqual(thread.reports.map((r) => r.frame), [256, 512, 768, 1024, 1280]);
  thread.send(buffer(0, 1));
  thread.send({ type: 'start', paused: false });
  thread.render(1); // frame 1408: half the buffer
  thread.render(1); // 1536: the buffer's end
  assert.deepEqual(thread.reports.slice(5), [{ frame: 1536, done: [0], tones: [], dry: 0 }]);
});

// Runs the worklet's Beep: each tone is asked for only once the one before
// has been reported played, as the Beep loop does, after `delayQuanta` quanta.
function beeps(tones, delayQuanta) {
  const thread = new AudioThread();
  thread.render(3);
  const reportedAt = [];
  const askedAt = [];
  let asked = 0;
  let wait = -1;
  const ask = () => {
    askedAt.push(thread.rendered.length);
    thread.send({ type: 'tone', id: asked + 1, frequency: tones[asked][0], ms: tones[asked][1] });
  };
  ask();
  ++asked;
  for (let q = 0; q < 2000 && reportedAt.length < tones.length; ++q) {
    const before = thread.reports.length;
    thread.render();
    for (const report of thread.reports.slice(before)) {
      for (const id of report.tones) {
        reportedAt.push(report.frame);
        assert.equal(id, reportedAt.length, 'tones reported in order');
        wait = delayQuanta;
      }
    }
    if (wait === 0 && asked < tones.length) {
      ask();
      ++asked;
    }
    if (wait >= 0)
      --wait;
  }
  thread.render(Math.ceil(Rate / Quantum)); // a second more: all has been heard
  return { rendered: thread.rendered, reportedAt, askedAt };
}

test('Beep tones join back to back, each as long as its run on the running total, when each is asked for after the one before was reported', () => {
  // A caller late by almost the whole lead (7 quanta, 81 ms, and the report
  // may come up to a quantum after the lead began) still joins
  // the run table's tones; a 10 ms tone leaves less of the lead for the
  // next, and joins with a caller late by less.
  const runTable = [[800, 125], [1010, 125], [1200, 375], [20000, 250], [800, 125], [5000, 1000]];
  const short = [[800, 125], [1010, 10], [1200, 375], [20000, 250], [800, 10], [5000, 125]];
  for (const [tones, delayQuanta] of [[runTable, 0], [runTable, 3], [runTable, 7], [short, 0], [short, 3]]) {
    const { rendered, reportedAt, askedAt } = beeps(tones, delayQuanta);
    const label = `asked ${delayQuanta} quanta after the report`;
    const start = rendered.findIndex((s) => s !== 0) - 1; // sin(0) = 0 at the start
    // Each tone's samples: its own sine, the phase running on.
    let phase = 0;
    let ms = 0;
    for (const [frequency, duration] of tones) {
      const from = start + Math.round((ms * Rate) / 1000);
      ms += duration;
      const to = start + Math.round((ms * Rate) / 1000);
      const audible = frequency * 2 < Rate;
      for (let f = from; f < to; ++f) {
        const want = Math.fround(audible ? 0.25 * Math.sin(phase) : 0);
        if (rendered[f] !== want)
          assert.fail(`${label}: the ${frequency} Hz tone's frame ${f - from} is ${rendered[f]}, not ${want}`);
        phase += (2 * Math.PI * frequency) / Rate;
        if (phase >= 2 * Math.PI)
          phase -= 2 * Math.PI;
      }
    }
    const end = start + Math.round((ms * Rate) / 1000);
    assert.ok(rendered.slice(end).every((s) => s === 0), label + ': silence after the last tone');
    // The first tone begins a lead of 100 ms after it was asked for (frame
    // 384), and each report comes that lead before its tone's end, or at
    // once for a tone shorter than what is left of the lead.
    assert.equal(start, 384 + Math.round(0.1 * Rate), label + ': the chain starts after the lead');
    ms = 0;
    tones.forEach(([, duration], k) => {
      ms += duration;
      const reportFrom = start + Math.round((ms * Rate) / 1000) - Math.round(0.1 * Rate);
      assert.ok(reportedAt[k] >= reportFrom && reportedAt[k] <= Math.max(reportFrom, askedAt[k]) + 2 * Quantum,
        `${label}: tone ${k + 1} reported at frame ${reportedAt[k]}, its lead begins at ${reportFrom}`);
    });
  }
});

test('a tone asked for after the chain has run out starts a new one, without the lead when it came late', () => {
  const thread = new AudioThread();
  thread.send({ type: 'tone', id: 1, frequency: 1000, ms: 125 });
  thread.render(40); // 5120 frames: the tone (1102 + 1378) is over
  thread.send({ type: 'tone', id: 2, frequency: 1000, ms: 125 });
  const before = thread.rendered.length;
  thread.render(1);
  // Late by 2640 frames: more than the lead, so it starts with a new lead.
  assert.ok(thread.rendered.slice(before).every((s) => s === 0));
  thread.render(20);
  const second = thread.rendered.slice(before);
  assert.equal(second.findIndex((s) => s !== 0) - 1, Math.round(0.1 * Rate));

  // Just late: the next tone starts at once, to keep the hole short.
  const late = new AudioThread();
  late.send({ type: 'tone', id: 1, frequency: 1000, ms: 125 });
  late.render(20); // 2560 frames: 80 past the tone's end
  late.send({ type: 'tone', id: 2, frequency: 1000, ms: 125 });
  const frames = late.render(1);
  assert.equal(frames[0], 0, 'sin(0)');
  assert.notEqual(frames[1], 0, 'sounding at once');
});
