// The page around the game: loading, the 30 frames a second loop, the keys
// and the pad, the sound, the host's tools (pause, screen shake, save and
// load state, reset, full screen, playback files), and the browser's storage
// of the settings and the kept climb.
'use strict';

const kStepMs = 1000 / 30;    // one game frame
const kStickThreshold = 0.5;  // half deflection, inclusive
const kChannels = 8;          // effects playing at once, as the desktop mixer

const params = new URLSearchParams(location.search);
const canvas = document.getElementById('screen');
const context = canvas.getContext('2d');
const statusLine = document.getElementById('status');

// Measurements the page keeps for whoever asks (the browser test does).
const stats = {titleShownMs: null, frameMs: [], animationFrames: 0};

// Keys by KeyboardEvent.code, as USB HID usage numbers (the numbers the
// game's key bindings and the player's settings are written in, and the
// desktop's scancodes), with the names the desktop gives them.
const kKeys = (() => {
  const keys = {};
  const add = (code, usage, label) => { keys[code] = {usage, label}; };
  for (let i = 0; i < 26; ++i) {
    const letter = String.fromCharCode(65 + i);
    add('Key' + letter, 4 + i, letter);
  }
  for (let i = 1; i <= 10; ++i) add('Digit' + (i % 10), 29 + i, String(i % 10));
  [['Enter', 'Return'], ['Escape', 'Escape'], ['Backspace', 'Backspace'], ['Tab', 'Tab'], ['Space', 'Space'],
    ['Minus', '-'], ['Equal', '='], ['BracketLeft', '['], ['BracketRight', ']'], ['Backslash', '\\'], [null, null],
    ['Semicolon', ';'], ['Quote', "'"], ['Backquote', '`'], ['Comma', ','], ['Period', '.'], ['Slash', '/'],
    ['CapsLock', 'CapsLock']].forEach(([code, label], i) => { if (code) add(code, 40 + i, label); });
  for (let i = 1; i <= 12; ++i) add('F' + i, 57 + i, 'F' + i);
  ['PrintScreen', 'ScrollLock', 'Pause', 'Insert', 'Home', 'PageUp', 'Delete', 'End', 'PageDown']
    .forEach((code, i) => add(code, 70 + i, code));
  [['ArrowRight', 'Right'], ['ArrowLeft', 'Left'], ['ArrowDown', 'Down'], ['ArrowUp', 'Up'], ['NumLock', 'Numlock'],
    ['NumpadDivide', 'Keypad /'], ['NumpadMultiply', 'Keypad *'], ['NumpadSubtract', 'Keypad -'],
    ['NumpadAdd', 'Keypad +'], ['NumpadEnter', 'Keypad Enter']].forEach(([code, label], i) => add(code, 79 + i, label));
  for (let i = 1; i <= 10; ++i) add('Numpad' + (i % 10), 88 + i, 'Keypad ' + (i % 10));
  add('NumpadDecimal', 99, 'Keypad .');
  for (let i = 13; i <= 24; ++i) add('F' + i, 91 + i, 'F' + i);
  ['Ctrl', 'Shift', 'Alt', 'GUI'].forEach((name, i) => {
    add(['ControlLeft', 'ShiftLeft', 'AltLeft', 'MetaLeft'][i], 224 + i, 'Left ' + name);
    add(['ControlRight', 'ShiftRight', 'AltRight', 'MetaRight'][i], 228 + i, 'Right ' + name);
  });
  return keys;
})();
const kButtonNames = ['left', 'right', 'up', 'down', 'jump', 'dash'];
// The browser's storage of the settings and the kept climb.
const kStored = {settings: 'torvane.settings', climb: 'torvane.climb', damaged: 'torvane.climb.damaged'};


let M = null;          // the WebAssembly module once it runs
let side = 0;          // console pixels in each direction
let gameSpeed = 100;   // percent, the player's setting
// The desktop's default controller mapping, from the game's table, by
// standard gamepad index: game buttons (index -> bit number) and the
// indices of the save, load and pause buttons.
const padMapping = {buttons: {}, save: -1, load: -1, pause: -1};
let resetHoldFrames = 0;  // F9 held this many frames resets, as on the desktop
const held = new Set();
let resetHeldFrames = 0;
let previousPad = new Set();

// ---- sound ----------------------------------------------------------------

const audio = {
  context: null,
  effects: {},   // sound number -> AudioBuffer
  music: {},     // slot -> AudioBuffer
  playing: 0,
  loading: false,
  current: -1,   // the track asked for last, -1 after a stop
  source: null,
  gain: null,
  // The player's volumes, 0..1: every effect and the music go through
  // these, made with the context.
  volume: {music: 1, effects: 1},
  musicOut: null,
  effectsOut: null,

  // The first key press or click: the sound starts, with the music the game
  // asked for meanwhile. Browsers allow no sound before one.
  start(paused) {
    if (!this.context) {
      this.context = new AudioContext();
      this.musicOut = this.context.createGain();
      this.effectsOut = this.context.createGain();
      this.musicOut.connect(this.context.destination);
      this.effectsOut.connect(this.context.destination);
      this.setVolumes(this.volume.music, this.volume.effects);
      if (this.current >= 0) this.playMusic(this.current, 0);
    }
    if (paused) this.pause(); else this.resume();
  },
  // Files are decoded before there is any sound: buffers serve any context.
  // sounds: sound number -> file; tracks: music slot -> file.
  async load(sounds, tracks) {
    const decoder = new OfflineAudioContext(1, 1, 22050);
    const fetchDecode = async (name) => {
      try {
        return await decoder.decodeAudioData((await fetchBytes(dataPath(name))).buffer);
      } catch (error) {
        console.error(name + ': ' + error.message);
        return undefined;
      }
    };
    const jobs = [...sounds].map(async ([n, name]) => { this.effects[n] = await fetchDecode(name); });
    jobs.push(...[...tracks].map(async ([slot, name]) => { this.music[slot] = await fetchDecode(name); }));
    this.loading = true;
    await Promise.all(jobs);
    this.loading = false;
    if (this.current >= 0 && !this.source && !this.music[M._web_music_slot(this.current)]) this.current = -1;
    if (this.current >= 0 && !this.source) this.playMusic(this.current, 0);
  },
  setVolumes(music, effects) {
    this.volume = {music, effects};
    if (this.musicOut) this.musicOut.gain.value = music;
    if (this.effectsOut) this.effectsOut.gain.value = effects;
  },
  sound(n) {
    const buffer = this.effects[n];
    if (!this.context || !buffer || this.playing >= kChannels) return;
    const source = this.context.createBufferSource();
    source.buffer = buffer;
    source.connect(this.effectsOut);
    this.playing += 1;
    source.onended = () => { this.playing -= 1; };
    source.start();
  },
  stopMusic(fadeMs) {
    if (!this.source || !this.context) return;
    const source = this.source, gain = this.gain, now = this.context.currentTime;
    this.source = null;
    if (fadeMs > 0) {
      gain.gain.setValueAtTime(gain.gain.value, now);
      gain.gain.linearRampToValueAtTime(0, now + fadeMs / 1000);
      source.stop(now + fadeMs / 1000);
    } else {
      source.stop();
    }
  },
  playMusic(track, fadeMs) {
    const buffer = this.music[M._web_music_slot(track)];
    if (!this.context || !buffer) return false;
    this.stopMusic(0);
    const now = this.context.currentTime;
    this.gain = this.context.createGain();
    this.gain.connect(this.musicOut);
    if (fadeMs > 0) {
      this.gain.gain.setValueAtTime(0, now);
      this.gain.gain.linearRampToValueAtTime(1, now + fadeMs / 1000);
    }
    this.source = this.context.createBufferSource();
    this.source.buffer = buffer;
    this.source.loop = true;
    this.source.connect(this.gain);
    this.source.start();
    return true;
  },
  // The game's music call: -1 fades out; a track whose slot holds music
  // fades in looping; any other track changes nothing.
  // While the files are still loading a track is only remembered, and
  // starts when they are in.
  musicCall(track, fadeMs) {
    if (track < 0) {
      this.stopMusic(fadeMs);
      this.current = -1;
    } else if (this.loading || this.music[M._web_music_slot(track)]) {
      this.current = track;
      this.playMusic(track, fadeMs);
    }
  },
  // Load state: music saved with the state starts again from its beginning.
  restore(saved) {
    if (saved === this.current) return;
    this.stopMusic(0);
    this.current = saved;
    if (saved >= 0) this.playMusic(saved, 0);
  },
  halt() { this.stopMusic(0); },
  pause() { if (this.context) this.context.suspend(); },
  resume() { if (this.context && this.context.state !== 'running') this.context.resume(); },
  state() { return this.context ? this.context.state : 'not started'; },
};
let savedMusic = -1;

// ---- picture ----------------------------------------------------------------

// The picture grows by whole numbers only, as large as the window lets it.
function fitCanvas() {
  if (!side) return;
  const stage = document.getElementById('stage');
  const box = stage.getBoundingClientRect();
  const keysWidth = document.getElementById('keys').getBoundingClientRect().width;
  const room = Math.min(window.innerWidth - keysWidth - 40, window.innerHeight - box.top - 8);
  const fit = document.fullscreenElement ? Math.min(window.innerWidth, window.innerHeight) : room;
  const scale = Math.max(1, Math.floor(fit / side));
  canvas.style.width = canvas.style.height = side * scale + 'px';
}

function present() {
  const pixels = new Uint8ClampedArray(M.HEAPU8.buffer, M._web_picture(), side * side * 4);
  context.putImageData(new ImageData(pixels, side, side), 0, 0);
}

// ---- input ------------------------------------------------------------------

function gamepadState() {
  let buttons = 0;
  const pressed = new Set();
  for (const pad of (navigator.getGamepads ? navigator.getGamepads() : [])) {
    if (!pad) continue;
    pad.buttons.forEach((b, i) => { if (b.pressed) pressed.add(i); });
    const [x, y] = pad.axes;
    if (x <= -kStickThreshold) buttons |= 1;
    if (x >= kStickThreshold) buttons |= 2;
    if (y <= -kStickThreshold) buttons |= 4;
    if (y >= kStickThreshold) buttons |= 8;
    break;  // one controller, as the desktop
  }
  for (const i of pressed) if (i in padMapping.buttons) buttons |= 1 << padMapping.buttons[i];
  return {buttons, pressed};
}

// A pad button's rising edge fires at most one action: pause, save, load.
function padActions(pressed) {
  const rising = (i) => pressed.has(i) && !previousPad.has(i);
  if (rising(padMapping.pause)) tools.pause();
  else if (rising(padMapping.save)) tools.save();
  else if (rising(padMapping.load)) tools.load();
  previousPad = pressed;
}

const tools = {
  pause() {
    M._web_pause_toggle();
    tools.pausedChanged();
  },
  pausedChanged() {
    if (M._web_paused()) audio.pause(); else audio.resume();
    showState();
  },
  shake() { M._web_screenshake_toggle(); showState(); },
  save() { M._web_save_state(); savedMusic = audio.current; },
  load() {
    if (!M._web_load_state()) return;
    audio.resume();
    audio.restore(savedMusic);
    showState();
  },
  reset() {
    M._web_reset(clockSeed());
    audio.halt();
    audio.resume();
    showState();
  },
  // The menu's quit: the climb kept, back to the title, where it is offered.
  quit() {
    storage.keepClimb();
    tools.reset();
    M._web_offer_kept();
    showOffer();
  },
  fullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.getElementById('stage').requestFullscreen().catch(() => {});
  },
  play(name, bytes) {
    const at = M._web_buffer(bytes.length);
    M.HEAPU8.set(bytes, at);
    M._web_play(at, bytes.length);
    audio.halt();
    offerShown = false;
    statusLine.textContent = 'playing back ' + name;
    showState();
  },
};

function clockSeed() { return (Math.floor(Date.now() / 1000) + Math.floor(performance.now())) >>> 0; }

function usageOf(code) { return code in kKeys ? kKeys[code].usage : 0; }

function onKeyDown(event) {
  audio.start(M._web_paused() !== 0);
  const usage = usageOf(event.code);
  // The game's keys and the menu's are the page's, not the browser's.
  if (M._web_button_of_key(usage) >= 0 || event.code.startsWith('Arrow') ||
      (M._web_paused() && (event.code === 'Enter' || event.code === 'Backspace' || event.code === 'Space'))) {
    event.preventDefault();
  }
  if (event.repeat) return;
  held.add(event.code);
  if (M._web_key(usage)) {  // the menu's or the start's offer's alone
    event.preventDefault();
    return;
  }
  const shift = held.has('ShiftLeft');
  switch (event.code) {
    case 'KeyS': if (shift) tools.save(); break;
    case 'KeyD': if (shift) tools.load(); break;
    case 'KeyE': tools.shake(); break;
    case 'Escape': tools.pause(); break;
    case 'F11':
      event.preventDefault();
      if (!shift) tools.fullScreen();
      break;
    default: break;
  }
}

function onKeyUp(event) {
  held.delete(event.code);
  M._web_key_up(usageOf(event.code));
}

// ---- the frame loop -----------------------------------------------------------

function runFrame() {
  const start = performance.now();
  const state = gamepadState();
  padActions(state.pressed);
  resetHeldFrames = held.has('F9') ? resetHeldFrames + 1 : 0;
  if (resetHeldFrames >= resetHoldFrames) {
    resetHeldFrames = 0;
    tools.reset();
  }
  M._web_frame(state.buttons);
  present();
  const spent = performance.now() - start;
  if (stats.frameMs.length < 100000) stats.frameMs.push(spent);
  if (stats.titleShownMs === null) stats.titleShownMs = performance.now();
  document.getElementById('frame').textContent = M._web_frames_run();
  if (offerShown && !M._web_offering()) {
    offerShown = false;
    statusLine.textContent = 'ready';
  }
}

// The status line while the kept climb is offered.
let offerShown = false;
function showOffer() {
  offerShown = M._web_offering() !== 0;
  if (offerShown) statusLine.textContent = 'a climb is kept: jump continues it, any other key starts anew';
}

// The loop: one animation frame after another, a game frame when the
// clock says one is owed (web/frame_clock.js).
const loop = {
  clock: new FrameClock(kStepMs, 3),
  manual: params.has('manual'),
  tick(now) {
    requestAnimationFrame((t) => loop.tick(t));
    stats.animationFrames += 1;
    if (!loop.manual && loop.clock.tick(now)) runFrame();
  },
  // A slower game speed (for practice) stretches every frame.
  setSpeed(percent) {
    if (percent === gameSpeed) return;
    gameSpeed = percent;
    loop.clock = new FrameClock(kStepMs * 100 / percent, 3);
  },
};

// ---- the browser's storage ------------------------------------------------------

// localStorage keeps text: the climb's bytes as base64. A page whose
// storage is off or full plays on without it.
const storage = {
  read(key) {
    try { return localStorage.getItem(key); } catch (error) { return null; }
  },
  write(key, value) {
    try {
      localStorage.setItem(key, value);
    } catch (error) {
      console.warn('storage: ' + key + ' not kept: ' + error.message);
    }
  },
  remove(key) {
    try { localStorage.removeItem(key); } catch (error) { /* nothing kept */ }
  },
  // Text or bytes into the module's memory, for a call that takes and
  // frees them; [null, -1] for none.
  toModule(bytes) {
    if (bytes === null) return [0, -1];
    const at = M._web_buffer(bytes.length);
    M.HEAPU8.set(bytes, at);
    return [at, bytes.length];
  },
  // Stored base64 back to bytes; text that is not base64 is handed over
  // as it is, and found damaged.
  climbBytes(text) {
    if (text === null) return null;
    try {
      return Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
    } catch (error) {
      return new TextEncoder().encode(text);
    }
  },
  // Start-up: the kept settings and climb to the player's side; a damaged
  // climb is set aside under its own key, never loaded.
  start() {
    const settings = storage.read(kStored.settings), climb = storage.read(kStored.climb);
    const [settingsAt, settingsSize] = storage.toModule(settings === null ? null : new TextEncoder().encode(settings));
    const [climbAt, climbSize] = storage.toModule(storage.climbBytes(climb));
    const found = M._web_player_start(settingsAt, settingsSize, climbAt, climbSize);
    if (found === 2) {
      storage.write(kStored.damaged, climb);
      storage.remove(kStored.climb);
    }
    return found;
  },
  // As the page is left or hidden: the climb (not on the title, nor while
  // a file plays back).
  keepClimb() {
    if (!M) return false;
    const at = M._web_keep_climb();
    if (!at) return false;
    const bytes = M.HEAPU8.subarray(at, at + M._web_climb_size());
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    storage.write(kStored.climb, btoa(text));
    return true;
  },
};

// The module's calls back into the page, for the player's side.
const pageServices = {
  setPaused(paused) { tools.pausedChanged(); },
  quit() { tools.quit(); },
  applySettings(musicVolume, effectsVolume) {
    audio.setVolumes(musicVolume / 10, effectsVolume / 10);
    if (M) {
      loop.setSpeed(M._web_game_speed());
      showKeys();
      showState();
    }
  },
  keepSettings(text) { storage.write(kStored.settings, text); },
};

// ---- start-up -------------------------------------------------------------------

function showState() {
  const on = (id, value) => { document.getElementById(id).textContent = value; };
  on('pause-state', M._web_paused() ? 'paused' : 'running');
  on('shake-state', M._web_screenshake() ? 'on' : 'off');
  on('speed-state', M._web_game_speed() + ' %');
}

// The controller's default mapping and the reset key's hold, as the game's
// tables give them.
function readPadMapping() {
  resetHoldFrames = M._web_reset_hold_frames();
  const count = M._web_pad_mapping_count();
  for (let i = 0; i < count; ++i) {
    const index = M._web_pad_index(i), action = M._web_pad_action(i);
    if (action < kButtonNames.length) padMapping.buttons[index] = action;
    else if (action === M._web_action_save()) padMapping.save = index;
    else if (action === M._web_action_load()) padMapping.load = index;
    else if (action === M._web_action_pause()) padMapping.pause = index;
  }
}

// The player's keys of the game's buttons, as the menu last left them.
function showKeys() {
  const labelOf = {};
  for (const code in kKeys) labelOf[kKeys[code].usage] = kKeys[code].label;
  const list = document.getElementById('game-keys');
  list.textContent = '';
  kButtonNames.forEach((name, b) => {
    const labels = [];
    for (let i = 0; i < M._web_keys_per_button(); ++i) {
      const usage = M._web_button_key(b, i);
      if (usage) labels.push(labelOf[usage] || 'key ' + usage);
    }
    const row = document.createElement('li');
    for (const label of labels) {
      const key = document.createElement('kbd');
      key.textContent = label;
      row.append(key, ' ');
    }
    row.append(name);
    list.appendChild(row);
  });
}

// The names the menu shows for keys: the desktop's, in small letters.
function nameKeys() {
  for (const code in kKeys) {
    const [at, size] = storage.toModule(new TextEncoder().encode(kKeys[code].label.toLowerCase()));
    M._web_name_key(kKeys[code].usage, at, size);
  }
}

async function fetchBytes(url) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(url + ': ' + response.status + ' ' + response.statusText);
  return new Uint8Array(await response.arrayBuffer());
}

// A data file's address, in the data directory the desktop program reads.
function dataPath(name) { return M.UTF8ToString(M._web_data_directory()) + '/' + name; }

async function loadSheet(which) {
  const bytes = await fetchBytes(dataPath(M.UTF8ToString(M._web_sheet_file(which))));
  const at = M._web_buffer(bytes.length);
  M.HEAPU8.set(bytes, at);
  if (!M._web_load_sheet(which, at, bytes.length)) throw new Error('a sheet did not load');
}

async function start(module) {
  M = module;
  side = canvas.width = canvas.height = M._web_picture_side();
  fitCanvas();
  readPadMapping();
  nameKeys();
  statusLine.textContent = 'loading...';
  await loadSheet(0);
  await loadSheet(1);
  const sounds = new Map(), tracks = new Map();
  for (let i = 0; i < M._web_sound_count(); ++i) {
    const n = M._web_sound_number(i);
    sounds.set(n, M.UTF8ToString(M._web_sound_file(n)));
  }
  for (let i = 0; i < M._web_music_count(); ++i) {
    const track = M._web_music_track(i);
    tracks.set(M._web_music_slot(track), M.UTF8ToString(M._web_music_file(track)));
  }
  const sound = audio.load(sounds, tracks);
  M._web_start(clockSeed());
  const found = storage.start();
  showKeys();
  showState();
  statusLine.textContent = found === 2 ? 'the kept climb was damaged and set aside' : 'press a key to start the sound';
  showOffer();

  const named = params.get('play');
  if (named) tools.play(named, await fetchBytes(named));
  window.addEventListener('keydown', onKeyDown);
  window.addEventListener('keyup', onKeyUp);
  window.addEventListener('blur', () => {
    held.clear();
    M._web_keys_released();
  });
  // Leaving or hiding the page keeps the climb; the next visit offers it.
  document.addEventListener('visibilitychange', () => { if (document.visibilityState === 'hidden') storage.keepClimb(); });
  window.addEventListener('pagehide', () => storage.keepClimb());
  requestAnimationFrame((t) => loop.tick(t));
  await sound;
  if (!named && found !== 2 && !offerShown) statusLine.textContent = 'ready';
}

document.getElementById('pause').onclick = () => tools.pause();
document.getElementById('shake').onclick = () => tools.shake();
document.getElementById('save').onclick = () => tools.save();
document.getElementById('load').onclick = () => tools.load();
document.getElementById('reset').onclick = () => tools.reset();
document.getElementById('full').onclick = () => tools.fullScreen();
document.getElementById('file').onchange = async (event) => {
  const file = event.target.files[0];
  if (file) tools.play(file.name, new Uint8Array(await file.arrayBuffer()));
};
document.addEventListener('dragover', (event) => event.preventDefault());
document.addEventListener('drop', async (event) => {
  event.preventDefault();
  const file = event.dataTransfer.files[0];
  if (file && M) tools.play(file.name, new Uint8Array(await file.arrayBuffer()));
});
document.addEventListener('pointerdown', () => { if (M) audio.start(M._web_paused() !== 0); });
window.addEventListener('resize', fitCanvas);
document.addEventListener('fullscreenchange', fitCanvas);

// For tests and for measuring: the module, the numbers, and a way to run
// frames one by one with ?manual in the address.
window.torvane = {
  stats,
  advance(n) { for (let i = 0; i < n; ++i) runFrame(); },
  framesRun: () => M._web_frames_run(),
  room: () => M._web_room(),
  deaths: () => M._web_deaths(),
  frameStepMs: () => loop.clock.stepMs,
  offering: () => M._web_offering() !== 0,
  paused: () => M._web_paused() !== 0,
  keepClimb: () => storage.keepClimb(),
  stored: kStored,
  audio,
  padMapping,
  ready: null,
};

window.torvane.ready = TorvaneModule({
  torvaneAudio: {sound: (n) => audio.sound(n), music: (t, f) => audio.musicCall(t, f),
    current: () => audio.current, restore: (track) => audio.restore(track)},
  torvanePage: pageServices,
  print: (text) => console.log(text),
  printErr: (text) => console.error(text),
}).then(start).catch((error) => {
  statusLine.textContent = 'error: ' + error.message;
  console.error(error);
});
