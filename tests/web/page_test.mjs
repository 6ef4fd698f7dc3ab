// The web page in the system's headless Chromium, driven over the DevTools
// protocol:
//  1. a playback file named in the address plays back frame for frame as
//     tarnhold-tas draws it, and so does one dropped on the page;
//  2. real key presses start the game from the title and move the climber;
//  3. the pause menu with the keys: its pages drawn below the pause box,
//     options kept in the browser's storage across a reload (a volume, the
//     clock and counters, the jump key), retrying the room, the climb kept
//     as the page is left and continued at the same room on the next visit,
//     quitting to the title, and a damaged stored climb set aside unloaded.
// It prints the page's weight, its load-to-title time and its frame time,
// and leaves pictures of the menu, the options and the counters in WORK_DIR.
//
//   node page_test.mjs PAGE_DIR TARNHOLD_TAS DATA_ROOT PLAYBACK_FILE FRAMES WORK_DIR
//
// FRAMES is a list such as 0,79,400: frames counted from 0, the frame that
// presses jump on the title, as tarnhold-tas counts them.
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';

import puppeteer from 'puppeteer-core';

const [pageDir, tasProgram, dataRoot, playbackPath, frameList, workDir] = process.argv.slice(2);
if (!workDir) {
  console.error('usage: node page_test.mjs PAGE_DIR TARNHOLD_TAS DATA_ROOT PLAYBACK_FILE FRAMES WORK_DIR');
  process.exit(2);
}
const frames = frameList.split(',').map(Number).sort((a, b) => a - b);
const side = 128;
let failures = 0;
function check(ok, what) {
  console.log((ok ? 'ok     ' : 'FAILED ') + what);
  if (!ok) failures += 1;
}

// ---- the pictures tarnhold-tas draws ------------------------------------------

// RGB or RGBA, 8 bits, not interlaced: what tarnhold-tas writes.
function decodePng(bytes) {
  const width = bytes.readUInt32BE(16), height = bytes.readUInt32BE(20);
  const depth = bytes[24], type = bytes[25], interlace = bytes[28];
  if (depth !== 8 || (type !== 2 && type !== 6) || interlace !== 0) throw new Error('unexpected PNG format');
  const channels = type === 2 ? 3 : 4;
  const chunks = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at), kind = bytes.toString('latin1', at + 4, at + 8);
    if (kind === 'IDAT') chunks.push(bytes.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(chunks));
  const stride = width * channels, out = Buffer.alloc(width * height * 3);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const row = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? row[i - channels] : 0, b = previous[i], c = i >= channels ? previous[i - channels] : 0;
      let add = 0;
      if (filter === 1) add = a;
      else if (filter === 2) add = b;
      else if (filter === 3) add = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        add = pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
      }
      row[i] = (row[i] + add) & 255;
    }
    for (let x = 0; x < width; ++x) row.copy(out, (y * width + x) * 3, x * channels, x * channels + 3);
    previous = row;
  }
  return {width, height, rgb: out};
}

fs.mkdirSync(workDir, {recursive: true});
const base = path.join(workDir, 'tas');
const render = spawnSync(tasProgram, ['render', playbackPath, '--png', frames.join(','), '--scale', '1', '--out', base,
  '--data-root', dataRoot], {encoding: 'utf8'});
if (render.status !== 0) {
  console.error('tarnhold-tas render failed:\n' + render.stdout + render.stderr);
  process.exit(1);
}
const expected = new Map(frames.map((f) => [f, decodePng(fs.readFileSync(`${base}-${f}.png`))]));

// ---- the page, served on 127.0.0.1 -----------------------------------------------

const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.txt': 'text/plain'};
const server = http.createServer((request, response) => {
  const name = decodeURIComponent(new URL(request.url, 'http://page').pathname);
  const file = name === '/playback.txt' ? playbackPath : path.join(pageDir, path.normalize(name));
  fs.readFile(file, (error, data) => {
    if (error) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream'});
    response.end(data);
  });
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const address = `http://127.0.0.1:${server.address().port}`;

// The closed network here makes a browser with its usual background work
// hang or misbehave; a fresh profile keeps runs apart.
const browser = await puppeteer.launch({
  executablePath: process.env.TORVANE_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--autoplay-policy=user-gesture-required', `--user-data-dir=${fs.mkdtempSync(path.join(workDir, 'profile-'))}`],
});

async function openPage(query) {
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  page.on('console', (message) => { if (message.type() === 'error') problems.push(message.text()); });
  await page.setViewport({width: 900, height: 700});
  await page.goto(`${address}/index.html${query}`);
  await page.waitForFunction(() => window.torvane !== undefined && window.torvane.ready !== null, {timeout: 30000});
  await page.evaluate(() => window.torvane.ready.then(() => true));
  return {page, problems};
}

async function canvasRgba(page) {
  return Buffer.from(await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    return Array.from(canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data);
  }));
}

// Runs the page to frame f (shown once f + 1 frames have run) and compares
// the canvas with tarnhold-tas's picture of that frame.
async function compareFrame(page, f, how) {
  const run = await page.evaluate(() => window.torvane.framesRun());
  await page.evaluate((n) => window.torvane.advance(n), f + 1 - run);
  const rgba = await canvasRgba(page), want = expected.get(f);
  let differing = 0, first = null;
  for (let i = 0; i < side * side; ++i) {
    const same = rgba[4 * i] === want.rgb[3 * i] && rgba[4 * i + 1] === want.rgb[3 * i + 1] &&
      rgba[4 * i + 2] === want.rgb[3 * i + 2] && rgba[4 * i + 3] === 255;
    if (!same && differing++ === 0) first = `(${i % side}, ${Math.floor(i / side)})`;
  }
  check(want.width === side && differing === 0,
      `${how}: frame ${f} equals tarnhold-tas's picture` + (differing ? ` (${differing} pixels differ, first at ${first})` : ''));
}

// The picture's pixel at (x, y) as [r, g, b].
const pixel = (rgba, x, y) => [rgba[4 * (y * side + x)], rgba[4 * (y * side + x) + 1], rgba[4 * (y * side + x) + 2]];
const sameColour = (a, b) => a[0] === b[0] && a[1] === b[1] && a[2] === b[2];

// 3. The menu, the settings and the kept climb, frame by frame (?manual):
// every step waits for nothing but the page's own frames.
async function menuAndKeptClimb() {
  const {page, problems} = await openPage('?manual&play=playback.txt');
  const goTo = async (query) => {
    await page.goto(`${address}/index.html${query}`);
    await page.waitForFunction(() => window.torvane !== undefined && window.torvane.ready !== null, {timeout: 30000});
    await page.evaluate(() => window.torvane.ready.then(() => true));
  };
  // The earlier pages of this browser may have kept something.
  await page.evaluate(() => localStorage.clear());
  await goTo('?manual&play=playback.txt');
  const advance = (n) => page.evaluate((k) => window.torvane.advance(k), n);
  const tap = async (key) => {
    await page.keyboard.press(key);
    await advance(1);
  };
  const hold = async (key, frames) => {
    await page.keyboard.down(key);
    await advance(frames);
    await page.keyboard.up(key);
  };
  const facts = () => page.evaluate(() => ({room: window.torvane.room(), deaths: window.torvane.deaths(),
    paused: window.torvane.paused(), offering: window.torvane.offering(),
    status: document.getElementById('status').textContent}));
  const stored = () => page.evaluate(() => ({settings: localStorage.getItem(window.torvane.stored.settings),
    climb: localStorage.getItem(window.torvane.stored.climb),
    damaged: localStorage.getItem(window.torvane.stored.damaged)}));
  const picture = async (name) => {
    const canvas = await page.$('#screen');
    await canvas.screenshot({path: path.join(workDir, name)});
  };

  // Mid-climb without climbing by hand: the recorded climb's state at frame
  // 1200, saved with left Shift + S, the playback stopped with the reset
  // button, and that state loaded with left Shift + D into a game the keys
  // drive.
  await advance(1201);
  await page.keyboard.down('ShiftLeft');
  await tap('KeyS');
  await page.click('#reset');
  await tap('KeyD');
  await page.keyboard.up('ShiftLeft');
  await advance(2);
  const climbing = await facts();
  check(climbing.room > 0 && climbing.room < 30 && !climbing.paused,
      `a state of the recorded climb loads into a live game (room ${climbing.room})`);

  // Escape: the pause box and the menu below it.
  await tap('Escape');
  let rgba = await canvasRgba(page);
  const boxColour = pixel(rgba, 51, 7);  // the pause box's frame
  let run = 0, longest = 0;
  for (let x = 0; x < side; ++x) {
    run = sameColour(pixel(rgba, x, 19), boxColour) ? run + 1 : 0;
    longest = Math.max(longest, run);
  }
  check((await facts()).paused && longest >= 40, `Escape opens the menu below the pause box (its top edge ${longest} pixels)`);
  await picture('page-menu.png');

  // Options: music volume down three steps, the clock and counters on.
  await tap('ArrowDown');
  await tap('ArrowDown');
  await tap('KeyZ');
  await tap('ArrowDown');
  for (let i = 0; i < 3; ++i) await tap('ArrowLeft');
  await tap('ArrowDown');
  await tap('ArrowDown');
  await tap('KeyZ');
  await picture('page-options.png');
  // Game speed 50 %: each frame twice as long on the page's clock.
  await tap('ArrowDown');
  await tap('KeyZ');
  await tap('KeyZ');
  const stepMs = await page.evaluate(() => window.torvane.frameStepMs());
  check(Math.abs(stepMs - 2000 / 30) < 1e-9, `game speed 50 % makes the page's frames ${stepMs.toFixed(2)} ms`);
  // Keys: jump becomes Space alone.
  await tap('ArrowDown');
  await tap('KeyZ');
  for (let i = 0; i < 4; ++i) await tap('ArrowDown');
  await tap('KeyZ');
  await tap('Space');
  const settings = (await stored()).settings || '';
  check(/music_volume 7\n/.test(settings) && /clock_and_counters on\n/.test(settings) && /keys\.jump 44\n/.test(settings) &&
      /game_speed 50\n/.test(settings),
      'the changed settings are stored: ' + JSON.stringify(settings.split('\n').filter((l) => /music|clock|jump|speed/.test(l))));

  // Back twice to the first page, then retry the room: one death more, the
  // same room.
  await tap('KeyX');
  await tap('KeyX');
  await tap('ArrowUp');
  await tap('Space');
  await advance(3);
  const retried = await facts();
  check(!retried.paused && retried.room === climbing.room && retried.deaths === climbing.deaths + 1,
      `retry room: room ${retried.room}, deaths ${climbing.deaths} then ${retried.deaths}`);
  // The counters, top right: the font's colour on black.
  rgba = await canvasRgba(page);
  let font = 0, other = 0;
  for (let y = 1; y < 6; ++y) {
    for (let x = 96; x < side; ++x) {
      const c = pixel(rgba, x, y);
      if (sameColour(c, [255, 241, 232])) font += 1;
      else if (!sameColour(c, [0, 0, 0])) other += 1;
    }
  }
  check(font > 20 && other === 0, `the clock and counters show top right (${font} lit pixels, ${other} others)`);
  await picture('page-counters.png');

  // Leaving the page keeps the climb; the next visit offers it, with the
  // settings as they were left.
  await goTo('?manual');
  await advance(2);
  const kept = await stored();
  const back = await page.evaluate(() => ({music: window.torvane.audio.volume.music,
    keys: document.getElementById('game-keys').textContent, stepMs: window.torvane.frameStepMs()}));
  check(kept.climb !== null && (await facts()).offering && (await facts()).room === 31,
      `leaving the page kept the climb, offered on the title: ${(await facts()).status}`);
  check(Math.abs(back.music - 0.7) < 1e-9 && /Space\s*jump/.test(back.keys) && Math.abs(back.stepMs - 2000 / 30) < 1e-9,
      `the settings are back after the reload (music ${back.music}, frames ${back.stepMs.toFixed(2)} ms, keys ${back.keys})`);
  await picture('page-offer.png');
  await hold('Space', 2);
  await advance(2);
  const continued = await facts();
  check(!continued.offering && continued.room === climbing.room && continued.deaths === retried.deaths,
      `jump (now Space) continues at room ${continued.room} with ${continued.deaths} deaths`);

  // Quit to title (the menu's last line, up from the first): the climb is
  // kept and offered again.
  await tap('Escape');
  await tap('ArrowUp');
  await tap('Space');
  await advance(2);
  const quit = await facts();
  check(quit.room === 31 && quit.offering && !quit.paused, `quit goes back to the title, offering the climb`);

  // A damaged climb: one byte of it changed, reported and set aside, never
  // loaded.
  await page.evaluate(() => {
    const key = window.torvane.stored.climb, text = localStorage.getItem(key);
    const at = text.length >> 1;
    localStorage.setItem(key, text.slice(0, at) + (text[at] === 'A' ? 'B' : 'A') + text.slice(at + 1));
  });
  const damagedText = (await stored()).climb;
  check(problems.length === 0, 'no errors on the page before the damage' + (problems.length ? ': ' + problems.join('; ') : ''));
  problems.length = 0;
  await goTo('?manual');
  await advance(2);
  const afterDamage = await stored(), damaged = await facts();
  check(afterDamage.climb === null && afterDamage.damaged === damagedText && !damaged.offering && damaged.room === 31,
      `a damaged climb is set aside, not offered: ${damaged.status}`);
  check(problems.length === 1 && /damaged/.test(problems[0]), 'the damage is reported: ' + problems.join('; '));
  await page.close();
}

try {
  // 1. Playback named in the address, run frame by frame.
  const {page, problems} = await openPage('?manual&play=playback.txt');
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('playing back'));
  for (const f of frames) await compareFrame(page, f, 'playback from the address');

  // The same file dropped on the page starts the playback again.
  await page.evaluate(async () => {
    const text = await (await fetch('playback.txt')).text();
    const transfer = new DataTransfer();
    transfer.items.add(new File([text], 'dropped.txt', {type: 'text/plain'}));
    document.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
  });
  await page.waitForFunction(() => document.getElementById('status').textContent === 'playing back dropped.txt');
  check(await page.evaluate(() => window.torvane.framesRun()) === 0, 'a dropped file starts the playback again');
  await compareFrame(page, frames[frames.length - 1], 'playback of a dropped file');
  check(problems.length === 0, 'no errors on the page' + (problems.length ? ': ' + problems.join('; ') : ''));
  await page.close();

  // 2. Real keys on the real loop.
  const live = await openPage('');
  await live.page.waitForFunction(() => window.torvane.stats.titleShownMs !== null, {timeout: 30000});
  const title = await live.page.evaluate(() => window.torvane.stats.titleShownMs);
  // Waits by frames the page has run, not by the clock, so a loaded
  // machine only makes it slower.
  const frameNow = () => live.page.evaluate(() => window.torvane.framesRun());
  const waitFrames = async (n) => {
    const target = (await frameNow()) + n;
    await live.page.waitForFunction((t) => window.torvane.framesRun() >= t, {timeout: 120000}, target);
  };
  const press = async (key, frames) => {
    await live.page.keyboard.down(key);
    await waitFrames(frames);
    await live.page.keyboard.up(key);
  };
  // Counts pixels of a colour; the climber's hair is red while a dash is left.
  const hair = [255, 0, 77];
  const measure = (rgba) => {
    let black = 0, red = 0, redX = 0;
    for (let i = 0; i < side * side; ++i) {
      const [r, g, b] = [rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2]];
      if (r === 0 && g === 0 && b === 0) black += 1;
      if (r === hair[0] && g === hair[1] && b === hair[2]) {
        red += 1;
        redX += i % side;
      }
    }
    return {black, red, meanRedX: red ? redX / red : -1};
  };
  await waitFrames(10);
  const onTitle = measure(await canvasRgba(live.page));
  const soundBefore = await live.page.evaluate(() => window.torvane.audio.state());
  await press('KeyZ', 3);
  // The title flashes and fades to the first room (80 frames); the climber
  // rises into it and lands, and the room's black banner, drawn from 5 to
  // 35 frames after the entry, is gone 140 frames after the press. Sooner,
  // a slower machine may still show the banner and fail the count.
  await waitFrames(140);
  const before = measure(await canvasRgba(live.page));
  check(before.black * 2 < onTitle.black,
      `Z on the title starts the game (black pixels ${onTitle.black} on the title, ${before.black} after)`);
  await press('ArrowRight', 12);
  await waitFrames(3);
  const after = measure(await canvasRgba(live.page));
  check(before.red > 0 && after.meanRedX > before.meanRedX + 4,
      `the right arrow moves the climber right (hair at x ${before.meanRedX.toFixed(1)}, then ${after.meanRedX.toFixed(1)})`);
  const sound = await live.page.evaluate(() => ({
    state: window.torvane.audio.state(),
    effects: Object.values(window.torvane.audio.effects).filter(Boolean).length,
    music: Object.values(window.torvane.audio.music).filter(Boolean).length,
  }));
  const shipped = (ending) => fs.readdirSync(path.join(pageDir, 'data')).filter((name) => name.endsWith(ending)).length;
  check(soundBefore !== 'running' && sound.state === 'running',
      `sound starts with the first key press (${soundBefore}, then ${sound.state})`);
  check(sound.effects === shipped('.wav') && sound.music === shipped('.ogg'),
      `every effect and music file decoded (${sound.effects} effects, ${sound.music} tracks)`);
  // F9 resets once held 30 frames, as on the desktop, not sooner: the game
  // starts again from its first frame. The page's own frame count goes on
  // through the reset.
  await press('F9', 15);
  await waitFrames(2);  // frames that see it released
  const ranOn = await frameNow();
  check(ranOn > 100, `F9 held 15 frames does not reset (${ranOn} frames run)`);
  const shown = () => live.page.evaluate(() => window.torvane.stats.frameMs.length);
  const shownBefore = await shown();
  await live.page.keyboard.down('F9');
  await live.page.waitForFunction((n) => window.torvane.framesRun() < n, {timeout: 120000}, ranOn);
  const heldFor = (await shown()) - shownBefore;
  await live.page.keyboard.up('F9');
  check(heldFor >= 30, `F9 held resets, after ${heldFor} frames held`);
  // The desktop's default controller buttons, placed in the standard gamepad
  // layout: the pad moves, A jumps, B dashes, the shoulders save and load,
  // start pauses.
  const mapping = await live.page.evaluate(() => JSON.stringify(window.torvane.padMapping));
  check(mapping === JSON.stringify({buttons: {0: 4, 1: 5, 12: 2, 13: 3, 14: 0, 15: 1}, save: 4, load: 5, pause: 9}),
      `the pad has the desktop's default buttons: ${mapping}`);
  const keysShown = await live.page.evaluate(() => document.getElementById('game-keys').textContent);
  check(/Left.*left/.test(keysShown) && /Z.*C.*N.*jump/.test(keysShown), `the page shows the keys: ${keysShown}`);
  const timing = await live.page.evaluate(() => {
    const ms = window.torvane.stats.frameMs.slice().sort((a, b) => a - b);
    return {n: ms.length, median: ms[ms.length >> 1], p95: ms[Math.floor(ms.length * 0.95)], max: ms[ms.length - 1],
      seconds: (performance.now() - window.torvane.stats.titleShownMs) / 1000,
      animationFrames: window.torvane.stats.animationFrames};
  });
  check(live.problems.length === 0, 'no errors on the live page' + (live.problems.length ? ': ' + live.problems.join('; ') : ''));

  await live.page.close();

  await menuAndKeptClimb();

  const size = (name) => fs.statSync(path.join(pageDir, name)).size;
  const dataBytes = fs.readdirSync(path.join(pageDir, 'data')).reduce((sum, name) => sum + size('data/' + name), 0);
  const files = fs.readdirSync(pageDir).filter((name) => fs.statSync(path.join(pageDir, name)).isFile()).sort();
  console.log('page weight: ' + files.map((name) => `${name} ${size(name)} B`).join(', ') + `, data/ ${dataBytes} B`);
  console.log(`load to title: ${title.toFixed(0)} ms after navigation`);
  console.log(`frame time (step, picture, canvas): median ${timing.median.toFixed(3)} ms, ` +
      `p95 ${timing.p95.toFixed(3)} ms, max ${timing.max.toFixed(3)} ms over ${timing.n} frames; ` +
      `${((timing.n - 1) / timing.seconds).toFixed(2)} frames a second since the title, on ` +
      `${(timing.animationFrames / timing.seconds).toFixed(2)} animation frames a second`);
} finally {
  await browser.close();
  server.close();
}
console.log(failures ? `${failures} checks failed` : 'all page checks passed');
process.exit(failures ? 1 : 0);
