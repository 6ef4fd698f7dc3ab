// The page's frame clock on simulated displays: 30 game frames a second
// without drift, never two in one animation frame, and no racing after a
// stall.   node frame_clock_test.mjs
import {createRequire} from 'node:module';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const require = createRequire(import.meta.url);
const here = path.dirname(fileURLToPath(import.meta.url));
const {FrameClock} = require(path.join(here, '..', '..', 'web', 'frame_clock.js'));

const kStepMs = 1000 / 30;
let failures = 0;
function check(ok, what) {
  console.log((ok ? 'ok     ' : 'FAILED ') + what);
  if (!ok) failures += 1;
}

// Animation frame times for a display of hz refreshes a second over
// seconds, each moved by up to jitter ms, starting at start ms.
function display(hz, seconds, jitter, start = 1000) {
  const times = [];
  let seed = 12345;
  const random = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
  for (let i = 0; i < hz * seconds; ++i) times.push(start + (i * 1000) / hz + (random() * 2 - 1) * jitter);
  return times;
}

function run(times) {
  const clock = new FrameClock(kStepMs, 3);
  let frames = 0;
  for (const t of times) if (clock.tick(t)) frames += 1;
  return frames;
}

// Steady displays: the count is the owed frames exactly, whatever the rate.
for (const [hz, jitter] of [[60, 0], [144, 0], [75, 0], [60, 4], [120, 3], [50, 0]]) {
  const times = display(hz, 10, jitter);
  const owed = Math.floor((times[times.length - 1] - times[0]) / kStepMs) + 1;
  const frames = run(times);
  check(Math.abs(frames - owed) <= 1, `${hz} Hz, jitter ${jitter} ms: ${frames} frames in 10 s, ${owed} owed`);
}

// A display slower than 30 Hz runs one frame per refresh, never two.
check(run(display(24, 10, 0)) === 240, '24 Hz: one frame per refresh, 240 in 10 s');

// A stall (a hidden tab) is not raced through afterwards: the frames after
// it come at the normal pace.
{
  const clock = new FrameClock(kStepMs, 3);
  const times = [...display(60, 2, 0, 0), ...display(60, 2, 0, 12000)];
  const ran = times.map((t) => clock.tick(t));
  const afterStall = ran.slice(120, 180).filter(Boolean).length;
  check(afterStall === 30 || afterStall === 31, `one second after a 10 s stall runs ${afterStall} frames, not a backlog`);
}

console.log(failures ? `${failures} checks failed` : 'all frame clock checks passed');
process.exit(failures ? 1 : 0);
