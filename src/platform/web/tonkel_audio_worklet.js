// The audio thread's side of Tonkel's sound: it plays the sound card's
// buffers in the order they come, pauses without dropping a sample, sounds
// the Beep service's tones back to back, and tells the page which buffers
// and tones it has played and how many frames it has rendered (the page's
// clock runs on that count, which a hidden tab does not slow down).
//
// Messages in (port): {type: 'buffer', index, samples: Float32Array},
// {type: 'start', paused}, {type: 'pause', paused}, {type: 'reset'},
// {type: 'tone', id, frequency, ms}.
// Messages out: {frame, done: [buffer indices], tones: [tone ids], dry: the
// quanta so far in which the playing stream ran out of buffers}, at least
// every ReportFrames frames and at the end of every quantum that finished a
// buffer or a tone.

// A tone is reported played this long before its last frame is rendered,
// so that the next one, asked for only after the report, is queued behind
// it in time on a busy machine; the first tone of a chain starts this late.
const ToneLeadMs = 100;
const ReportFrames = 256;
// The Beep tone's level: the sound card's sine peaks at a quarter of full
// scale too.
const ToneAmplitude = 0.25;

class TonkelAudioProcessor extends AudioWorkletProcessor {
  constructor() {
    super();
    this.queue = []; // {index, samples, position}
    this.started = false;
    this.paused = false;
    this.frame = 0; // frames rendered
    this.lastReport = 0;
    this.done = [];
    this.tonesDone = [];
    this.tones = []; // {id, frequency, start, end}
    this.chainStart = 0; // frame of the chain's first tone
    this.chainMs = 0; // ms of tones in the chain so far
    this.chainEnd = 0; // frame after the chain's last tone
    this.phase = 0;
    this.dry = 0; // quanta in which the playing stream had nothing queued
    this.leadFrames = Math.round((ToneLeadMs * sampleRate) / 1000);
    this.port.onmessage = (event) => this.receive(event.data);
  }

  receive(message) {
    switch (message.type) {
      case 'buffer':
        this.queue.push({ index: message.index, samples: message.samples, position: 0 });
        break;
      case 'start':
        this.started = true;
        this.paused = message.paused;
        break;
      case 'pause':
        this.paused = message.paused;
        break;
      case 'reset':
        this.queue = [];
        this.started = false;
        break;
      case 'tone':
        this.scheduleTone(message);
        break;
    }
  }

  // Each tone begins where the one before it ends, on whole frames of the
  // chain's running total of milliseconds, so that no length drifts. A tone
  // that comes after the chain has run out begins a new one: the first at
  // the lead, a late one at once.
  scheduleTone(message) {
    if (this.frame >= this.chainEnd) {
      const late = this.chainEnd > 0 && this.frame - this.chainEnd < this.leadFrames;
      this.chainStart = late ? this.frame : this.frame + this.leadFrames;
      this.chainMs = 0;
    }
    const start = this.chainStart + Math.round((this.chainMs * sampleRate) / 1000);
    this.chainMs += message.ms;
    const end = this.chainStart + Math.round((this.chainMs * sampleRate) / 1000);
    this.chainEnd = end;
    this.tones.push({ id: message.id, frequency: message.frequency, start, end });
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    const frames = out.length;
    out.fill(0);
    if (this.started && !this.paused)
      this.playBuffers(out);
    if (this.tones.length > 0)
      this.playTones(out, frames);
    this.frame += frames;
    if (this.done.length > 0 || this.tonesDone.length > 0 || this.frame - this.lastReport >= ReportFrames) {
      this.port.postMessage({ frame: this.frame, done: this.done, tones: this.tonesDone, dry: this.dry });
      this.done = [];
      this.tonesDone = [];
      this.lastReport = this.frame;
    }
    return true;
  }

  playBuffers(out) {
    let at = 0;
    if (this.queue.length === 0)
      ++this.dry;
    while (at < out.length && this.queue.length > 0) {
      const head = this.queue[0];
      const count = Math.min(out.length - at, head.samples.length - head.position);
      out.set(head.samples.subarray(head.position, head.position + count), at);
      at += count;
      head.position += count;
      if (head.position >= head.samples.length) {
        this.queue.shift();
        this.done.push(head.index);
      }
    }
    if (at < out.length && at > 0)
      ++this.dry;
  }

  playTones(out, frames) {
    const first = this.frame;
    const last = first + frames;
    for (const tone of this.tones) {
      if (tone.start >= last)
        break;
      const from = Math.max(tone.start, first);
      const to = Math.min(tone.end, last);
      // A tone above half the frame rate cannot be sounded here (it would
      // fold down to an audible one): it is a rest, as 20000 Hz is to the ear.
      const audible = tone.frequency > 0 && tone.frequency * 2 < sampleRate;
      const step = (2 * Math.PI * tone.frequency) / sampleRate;
      for (let f = from; f < to; ++f) {
        if (audible)
          out[f - first] += ToneAmplitude * Math.sin(this.phase);
        this.phase += step;
        if (this.phase >= 2 * Math.PI)
          this.phase -= 2 * Math.PI;
      }
    }
    for (const tone of this.tones) {
      if (!tone.reported && tone.end - this.leadFrames <= last) {
        tone.reported = true;
        this.tonesDone.push(tone.id);
      }
    }
    this.tones = this.tones.filter((tone) => tone.end > last);
    if (this.tones.length === 0)
      this.phase = 0;
  }
}

registerProcessor('tonkel-audio', TonkelAudioProcessor);
