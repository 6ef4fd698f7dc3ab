// Which animation frames run a game frame, for 30 frames a second on any
// display. Frame n is owed once n whole steps have passed since the first
// animation frame. At most one game frame runs per animation frame, so a
// frame late by a display refresh is made up on the next one; a clock that
// fell further behind (a hidden tab, a stalled machine) starts counting
// again from now instead of racing through the backlog.
'use strict';

class FrameClock {
  constructor(stepMs, mostFramesBehind) {
    this.stepMs = stepMs;
    this.mostFramesBehind = mostFramesBehind;
    this.base = null;
    this.run = 0;  // game frames run so far
  }

  // Called once per animation frame with its time stamp; true when a game
  // frame is to run now.
  tick(now) {
    if (this.base === null) this.base = now;
    const owed = Math.floor((now - this.base) / this.stepMs) + 1;
    if (this.run >= owed) return false;
    this.run += 1;
    if (owed - this.run > this.mostFramesBehind) this.base = now - (this.run - 1) * this.stepMs;
    return true;
  }
}

if (typeof module !== 'undefined') module.exports = {FrameClock};
