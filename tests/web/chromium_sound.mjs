// What the recorded-playback tests of the page need: a PulseAudio server of
// their own with a null sink at the stream's rate, recorders on its monitor,
// a small HTTP server for the page (an AudioWorklet needs a secure origin,
// and 127.0.0.1 is one), and headless Chromium driven over the DevTools
// protocol on a pipe. Everything started here is ended by close().
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, writeFileSync, readFileSync, rmSync, chmodSync, createWriteStream } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join, extname } from 'node:path';

export const Rate = 11025;
const SinkName = 'tonkel_web';

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

async function until(what, test, timeoutMs = 20000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await test();
    if (value)
      return value;
    if (Date.now() > deadline)
      throw new Error('timed out waiting for ' + what);
    await sleep(50);
  }
}

// A PulseAudio server whose default format, rate and channels are the
// stream's, so that Chromium opens its output at 11025 Hz mono 16-bit and
// nothing resamples.
export class PulseServer {
  constructor() {
    this.dir = mkdtempSync(join(tmpdir(), 'tonkel-pulse-'));
    for (const sub of ['home', 'runtime', 'config/pulse', 'state'])
      mkdirSync(join(this.dir, sub), { recursive: true });
    chmodSync(join(this.dir, 'runtime'), 0o700);
    this.socket = join(this.dir, 'runtime', 'native');
    this.env = {
      PATH: process.env.PATH || '/usr/bin:/bin',
      HOME: join(this.dir, 'home'),
      XDG_RUNTIME_DIR: join(this.dir, 'runtime'),
      PULSE_RUNTIME_PATH: join(this.dir, 'runtime'),
      XDG_CONFIG_HOME: join(this.dir, 'config'),
      PULSE_STATE_PATH: join(this.dir, 'state'),
      PULSE_SERVER: 'unix:' + this.socket,
    };
    this.recorders = [];
  }

  async start() {
    const conf = join(this.dir, 'config/pulse/daemon.conf');
    writeFileSync(
      conf,
      'flat-volumes = no\n' +
        `default-sample-rate = ${Rate}\nalternate-sample-rate = ${Rate}\n` +
        'default-sample-channels = 1\ndefault-sample-format = s16le\navoid-resampling = yes\n'
    );
    const script = join(this.dir, 'server.pa');
    writeFileSync(
      script,
      `load-module module-native-protocol-unix auth-anonymous=1 socket=${this.socket}\n` +
        `load-module module-null-sink sink_name=${SinkName} rate=${Rate} format=s16le channels=1 norewinds=1\n` +
        `set-default-sink ${SinkName}\nset-sink-volume ${SinkName} 65536\n`
    );
    this.process = spawn(
      'pulseaudio',
      ['-n', '--daemonize=no', '--exit-idle-time=-1', '--disallow-exit', '--use-pid-file=no',
        '--log-target=stderr', '--log-level=error', '--disable-shm=yes', '-F', script],
      { env: { ...this.env, PULSE_CONFIG: conf }, stdio: ['ignore', 'ignore', 'inherit'] }
    );
    await until('pulseaudio', () => {
      const info = spawnSync('pactl', ['info'], { env: this.env, encoding: 'utf8' });
      return info.status === 0 && info.stdout.includes('Default Sink: ' + SinkName) ? info.stdout : null;
    });
    const info = spawnSync('pactl', ['info'], { env: this.env, encoding: 'utf8' }).stdout;
    // pactl's line "Default Sample ...: s16le 1ch 11025Hz".
    if (!/^Default Sample [^:]*: s16le 1ch 11025Hz/m.test(info))
      throw new Error('the server did not take the stream\'s format, rate and channels:\n' + info);
  }

  // Records the sink's monitor into memory until stopRecording().
  startRecorder() {
    const recorder = {
      chunks: [],
      process: spawn(
        'parec',
        [`--device=${SinkName}.monitor`, '--raw', '--format=s16le', `--rate=${Rate}`, '--channels=1',
          '--latency-msec=10'],
        { env: this.env, stdio: ['ignore', 'pipe', 'inherit'] }
      ),
    };
    recorder.process.stdout.on('data', (chunk) => recorder.chunks.push(chunk));
    recorder.ended = new Promise((resolve) => recorder.process.on('close', resolve));
    this.recorders.push(recorder);
    return recorder;
  }

  // The samples each recorder took, as Int16Arrays.
  async stopRecorders() {
    const takes = [];
    for (const recorder of this.recorders.splice(0)) {
      recorder.process.kill('SIGTERM');
      await recorder.ended;
      const bytes = Buffer.concat(recorder.chunks);
      const even = bytes.length & ~1;
      takes.push(new Int16Array(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + even)));
    }
    return takes;
  }

  async close() {
    for (const recorder of this.recorders.splice(0)) {
      recorder.process.kill('SIGTERM');
      await recorder.ended;
    }
    if (this.process && this.process.exitCode === null) {
      const ended = new Promise((resolve) => this.process.on('close', resolve));
      this.process.kill('SIGTERM');
      await ended;
    }
    rmSync(this.dir, { recursive: true, force: true });
  }
}

const Types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.mjs': 'text/javascript',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
};

// Serves the files of `root` on 127.0.0.1; resolves to the base URL.
export function serveFiles(root) {
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    if (path.includes('..')) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = readFileSync(join(root, path === '/' ? 'index.html' : path));
      response.writeHead(200, { 'Content-Type': Types[extname(path)] || 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({ url: `http://127.0.0.1:${server.address().port}/`, server }));
  });
}

export const ChromiumPath = '/usr/lib/chromium/chromium';

// Headless Chromium on the DevTools protocol over --remote-debugging-pipe,
// with sound on (no --mute-audio) into the given PulseAudio server.
export class Chromium {
  // `autoplay`: a page may start its sound without a click or key.
  constructor(pulse, { autoplay = true } = {}) {
    this.autoplay = autoplay;
    this.profile = mkdtempSync(join(tmpdir(), 'tonkel-sound-chromium-'));
    this.pulse = pulse;
    this.nextId = 1;
    this.waiting = new Map();
    this.events = [];
    this.input = '';
  }

  start() {
    this.process = spawn(
      ChromiumPath,
      ['--headless=new', '--no-sandbox',
        ...(this.autoplay ? ['--autoplay-policy=no-user-gesture-required'] : []),
        '--remote-debugging-pipe', `--user-data-dir=${this.profile}`, '--no-first-run',
        '--no-default-browser-check', '--disable-gpu', '--disable-extensions',
        '--disable-background-networking', 'about:blank'],
      {
        env: { ...process.env, ...this.pulse.env, HOME: this.profile },
        stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe'],
      }
    );
    this.process.stdio[4].on('data', (chunk) => this.receive(chunk));
    this.closed = new Promise((resolve) => this.process.on('close', resolve));
  }

  receive(chunk) {
    this.input += chunk.toString('utf8');
    let end;
    while ((end = this.input.indexOf('\0')) >= 0) {
      const message = JSON.parse(this.input.slice(0, end));
      this.input = this.input.slice(end + 1);
      if (message.id !== undefined && this.waiting.has(message.id)) {
        const { resolve, reject } = this.waiting.get(message.id);
        this.waiting.delete(message.id);
        if (message.error)
          reject(new Error(message.error.message));
        else
          resolve(message.result);
      } else if (message.method) {
        this.events.push(message);
      }
    }
  }

  // A command; one the browser does not answer in time fails, so that a
  // hung browser ends the test instead of holding it.
  send(method, params = {}, sessionId = undefined, timeoutMs = 60000) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId)
      message.sessionId = sessionId;
    this.process.stdio[3].write(JSON.stringify(message) + '\0');
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.waiting.delete(id);
        reject(new Error(`Chromium did not answer ${method} in ${timeoutMs / 1000} s`));
      }, timeoutMs);
      this.waiting.set(id, {
        resolve: (value) => (clearTimeout(timer), resolve(value)),
        reject: (error) => (clearTimeout(timer), reject(error)),
      });
    });
  }

  // Opens `url` in a new tab; resolves to a page handle.
  async open(url) {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, sessionId, targetId);
    await page.send('Runtime.enable');
    await page.send('Page.enable');
    await page.send('Page.navigate', { url });
    return page;
  }

  async close() {
    if (this.process && this.process.exitCode === null) {
      try {
        await Promise.race([this.send('Browser.close'), sleep(3000)]);
      } catch {}
      await Promise.race([this.closed, sleep(5000)]);
      if (this.process.exitCode === null) {
        this.process.kill('SIGKILL');
        await this.closed;
      }
    }
    // Chromium's last writes may still be landing: try again a few times.
    rmSync(this.profile, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
  }
}

export class Page {
  constructor(browser, sessionId, targetId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.targetId = targetId;
  }

  send(method, params) {
    return this.browser.send(method, params, this.sessionId);
  }

  // The value of a page expression (a promise is awaited).
  async evaluate(expression) {
    let result;
    try {
      result = await this.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    } catch (error) {
      throw new Error(`${error.message}: ${expression.slice(0, 80)}`);
    }
    if (result.exceptionDetails)
      throw new Error(
        'page: ' + (result.exceptionDetails.exception?.description || result.exceptionDetails.text)
      );
    return result.result.value;
  }

  until(what, expression, timeoutMs) {
    return until(what, () => this.evaluate(expression).catch(() => false), timeoutMs);
  }

  // A click of the left mouse button at (x, y), as the user's own.
  async click(x, y) {
    for (const type of ['mousePressed', 'mouseReleased'])
      await this.send('Input.dispatchMouseEvent', { type, x, y, button: 'left', clickCount: 1 });
  }

  // Messages the page logged to its console, for a failure's explanation.
  consoleLines() {
    return this.browser.events
      .filter((e) => e.sessionId === this.sessionId && e.method === 'Runtime.consoleAPICalled')
      .map((e) => e.params.args.map((a) => a.value ?? a.description).join(' '));
  }
}

export { sleep, until };
