// The page's side of Tonkel's sound: one AudioContext at the stream's rate
// with one AudioWorkletNode (tonkel_audio_worklet.js) that plays the sound
// card's buffers and the Beep tones, and the clock the program's timers run
// on. The program (WebAudioWaveOutput, WebBeeper, WebClock) reaches it as
// globalThis.TonkelAudio; load this script before the program's module.
//
// Time: while the context runs, the worklet's count of rendered frames is
// the clock, and its reports wake the timers; a hidden tab slows
// setTimeout to once a second but not those reports. Before the context
// runs (a page may make sound only after a click or key), setTimeout does.
//
// Nothing enters the program while a Beep tone sounds: the Beep service
// holds its caller, and the notices and ticks that come meanwhile are
// handed on once it has returned.
(function (root) {
  'use strict';

  const scriptUrl =
    typeof document !== 'undefined' && document.currentScript ? document.currentScript.src : undefined;
  // While the context runs, its frames are the time, also when the page's
  // process is held up and its sound with it: the program's time waits for
  // the sound, as the buffers do. Only a context that stops, or reports
  // that stay away this long (a worklet gone), hand time back to setTimeout.
  const StaleMs = 5000;
  const RenderQuantum = 128;

  let context = null;
  let node = null;
  let loading = null;
  let loadError = '';
  const pending = []; // [message, transfer] waiting for the node
  let stream = null; // {done(index), failed(reason)}

  function workletUrl() {
    if (TonkelAudio.workletUrl)
      return TonkelAudio.workletUrl;
    const base = scriptUrl || (typeof location !== 'undefined' ? location.href : undefined);
    return new URL('tonkel_audio_worklet.js', base).href;
  }

  function describe(error) {
    if (error && error.name && error.message)
      return error.name + ': ' + error.message;
    return String(error);
  }

  // The first click or key lets the page make sound.
  function resumeOnGesture() {
    if (context && context.state === 'suspended')
      context.resume().catch(() => {});
  }

  // Returns '' when the context is there (running or not), else why not.
  function ensureContext(rate) {
    if (context)
      return context.sampleRate === rate ? '' : 'The audio context runs at ' + context.sampleRate + ' Hz';
    const Context = root.AudioContext || root.webkitAudioContext;
    if (!Context)
      return 'This browser has no Web Audio';
    try {
      context = new Context({ sampleRate: rate, latencyHint: 'interactive' });
    } catch (error) {
      return describe(error);
    }
    if (typeof root.addEventListener === 'function') {
      for (const type of ['pointerdown', 'mousedown', 'keydown', 'touchend'])
        root.addEventListener(type, resumeOnGesture, { capture: true });
    }
    context.addEventListener('statechange', () => {
      if (context.state !== 'running')
        endTones();
      // A stopped context hands time back to setTimeout at once.
      armTimeout();
      if (context.state === 'closed' && stream)
        stream.failed('The audio context was closed');
    });
    loading = context.audioWorklet
      .addModule(workletUrl())
      .then(() => {
        node = new AudioWorkletNode(context, 'tonkel-audio', {
          numberOfInputs: 0,
          numberOfOutputs: 1,
          outputChannelCount: [1],
        });
        node.port.onmessage = (event) => report(event.data);
        node.onprocessorerror = () => {
          loadError = 'The audio worklet failed';
          if (stream)
            stream.failed(loadError);
          endTones();
        };
        node.connect(context.destination);
        for (const [message, transfer] of pending.splice(0))
          node.port.postMessage(message, transfer);
      })
      .catch((error) => {
        loadError = describe(error);
        if (stream)
          stream.failed(loadError);
        endTones();
      });
    resumeOnGesture();
    return '';
  }

  function send(message, transfer) {
    if (node)
      node.port.postMessage(message, transfer || []);
    else
      pending.push([message, transfer || []]);
  }

  function running() {
    return context !== null && context.state === 'running' && !loadError;
  }

  // --- Holding the program's events while a Beep tone sounds ---------------

  let held = 0;
  const heldNotices = [];
  let wakeHeld = false;
  const soon = [];
  const channel = new MessageChannel();
  channel.port1.onmessage = () => {
    for (const fn of soon.splice(0))
      fn();
  };

  // Runs fn from the event loop, soon and unthrottled.
  function post(fn) {
    soon.push(fn);
    if (soon.length === 1)
      channel.port2.postMessage(0);
  }

  function deliver(fn) {
    if (held > 0)
      heldNotices.push(fn);
    else
      fn();
  }

  function release() {
    post(() => {
      if (held > 0)
        return;
      for (const fn of heldNotices.splice(0))
        fn();
      if (wakeHeld) {
        wakeHeld = false;
        wakeDue();
      }
    });
  }

  // --- The clock --------------------------------------------------------

  const clocks = new Map();
  let nextClock = 1;
  let audioFrame = 0;
  let frameAt = -Infinity; // performance.now() when the last report came
  let onAudio = false; // the clock counts frames
  let anchorUs = 0; // the clock's time at frame 0
  let attached = false; // the clock has counted frames before
  let perfOffsetUs = 0; // the clock's time less performance.now() on setTimeout
  let lastNowUs = 0;
  let timeout = null;
  let timeoutTarget = null; // the due time it is armed for, or 'watch'

  function frameUs(frame) {
    return anchorUs + (frame * 1e6) / context.sampleRate;
  }

  // The frames have stopped: setTimeout keeps time again, from the time
  // reached.
  function checkStale() {
    if (onAudio && (context.state !== 'running' || performance.now() - frameAt >= StaleMs)) {
      onAudio = false;
      perfOffsetUs = Math.max(lastNowUs, frameUs(audioFrame)) - performance.now() * 1000;
    }
  }

  function now() {
    checkStale();
    let t;
    if (onAudio) {
      const quantumUs = (RenderQuantum * 1e6) / context.sampleRate;
      t = frameUs(audioFrame) + Math.min((performance.now() - frameAt) * 1000, quantumUs);
    } else {
      t = performance.now() * 1000 + perfOffsetUs;
    }
    if (t < lastNowUs)
      t = lastNowUs;
    lastNowUs = t;
    return t;
  }

  // The time timers are due against: on the audio clock the frames reported,
  // so that ticks fall on whole reports, as the buffers' notices do.
  function tickTime() {
    checkStale();
    return onAudio ? frameUs(audioFrame) : now();
  }

  function noteFrame(frame) {
    if (!onAudio) {
      // The frames go on from where they stood, or from the time reached
      // meanwhile, whichever is later, so that time never runs back.
      const t = now();
      const fromHere = t - (frame * 1e6) / context.sampleRate;
      anchorUs = attached ? Math.max(anchorUs, fromHere) : fromHere;
      attached = true;
      onAudio = true;
    }
    audioFrame = frame;
    frameAt = performance.now();
  }

  // Wakes the clocks whose earliest timer is due; while a Beep holds the
  // program, once it has returned.
  function wakeDue() {
    if (held > 0) {
      wakeHeld = true;
      return;
    }
    const t = tickTime();
    for (const clock of Array.from(clocks.values())) {
      if (clock.due <= t)
        clock.wake();
    }
    armTimeout();
  }

  // On the audio clock the reports wake the timers and setTimeout only
  // watches for their end; before, it wakes them at the earliest due time.
  function armTimeout() {
    let due = Infinity;
    for (const clock of clocks.values())
      due = Math.min(due, clock.due);
    checkStale();
    const target = !Number.isFinite(due) ? null : onAudio ? 'watch' : due;
    if (target === timeoutTarget)
      return;
    if (timeout !== null)
      clearTimeout(timeout);
    timeout = null;
    timeoutTarget = target;
    if (target === null)
      return;
    const delayMs = target === 'watch' ? StaleMs : Math.max(0, (due - now()) / 1000);
    timeout = setTimeout(() => {
      timeout = null;
      timeoutTarget = null;
      wakeDue();
    }, delayMs);
  }

  // --- Reports of the worklet ---------------------------------------------

  let dry = 0;

  function report(message) {
    noteFrame(message.frame);
    dry = message.dry;
    for (const id of message.tones) {
      const resolve = toneWaiters.get(id);
      toneWaiters.delete(id);
      if (resolve)
        resolve();
    }
    const target = stream;
    for (const index of message.done) {
      deliver(() => {
        if (stream === target && stream)
          stream.done(index);
      });
    }
    wakeDue();
  }

  // --- Beep tones -----------------------------------------------------------

  const toneWaiters = new Map();
  let nextTone = 1;

  function endTones() {
    for (const resolve of toneWaiters.values())
      resolve();
    toneWaiters.clear();
  }

  function sleep(ms) {
    return new Promise((resolve) => setTimeout(resolve, ms));
  }

  async function beep(frequency, ms, rate) {
    ++held;
    try {
      ensureContext(rate);
      if (!running()) {
        // No sound can be had yet; the duration still passes.
        await sleep(ms);
        return;
      }
      const id = nextTone++;
      const played = new Promise((resolve) => toneWaiters.set(id, resolve));
      send({ type: 'tone', id, frequency, ms });
      // Should the context stop without a word, the caller goes on.
      const bound = sleep(ms + 2000);
      await Promise.race([played, bound]);
    } finally {
      --held;
      if (held === 0)
        release();
    }
  }

  // --- The sound card's stream ------------------------------------------------

  const TonkelAudio = {
    workletUrl: undefined,

    // Opens the stream; '' or why it cannot be had.
    openStream(rate, handlers) {
      if (stream)
        return 'The audio stream is in use';
      const error = loadError || ensureContext(rate);
      if (error)
        return error;
      stream = handlers;
      return '';
    },
    closeStream() {
      stream = null;
      send({ type: 'reset' });
    },
    // Hands the worklet a buffer of 16-bit samples, as floats of the same
    // value: s / 32768 is exact, and a 16-bit device gets s back.
    queue(index, samples) {
      const floats = new Float32Array(samples.length);
      for (let i = 0; i < samples.length; ++i)
        floats[i] = samples[i] / 32768;
      send({ type: 'buffer', index, samples: floats }, [floats.buffer]);
    },
    start(paused) {
      send({ type: 'start', paused });
    },
    pause(paused) {
      send({ type: 'pause', paused });
      if (!paused)
        resumeOnGesture();
    },

    beep,

    // A clock of the program: `wake` fires its due timers; wakeAt tells
    // when its earliest one is due (Infinity: none).
    addClock(wake) {
      const id = nextClock++;
      clocks.set(id, { wake, due: Infinity });
      return id;
    },
    removeClock(id) {
      clocks.delete(id);
      armTimeout();
    },
    wakeAt(id, dueUs) {
      const clock = clocks.get(id);
      if (clock) {
        clock.due = dueUs;
        armTimeout();
      }
    },
    now,
    tickTime,
    post(fn) {
      post(() => deliver(fn));
    },

    // For tests and the page: the context, once there.
    get context() {
      return context;
    },
    // Render quanta in which the playing stream found no buffer queued:
    // each a hole in the sound, the refills having come too late.
    get underruns() {
      return dry;
    },
    get clockOnAudio() {
      checkStale();
      return onAudio;
    },
  };

  root.TonkelAudio = TonkelAudio;
  if (typeof module !== 'undefined' && module.exports)
    module.exports = TonkelAudio;
})(globalThis);
