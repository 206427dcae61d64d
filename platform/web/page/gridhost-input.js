// Keys and the mouse over the grid, as console input records written into
// the program's input ring (laid out as gridhost-constants.js, written by
// the build from the program's side, says): the page moves only the count
// of events written, the program only the count of events read.
"use strict";

var GridhostInput = (function () {
  const {
    KEY_EVENT, MOUSE_EVENT, MOUSE_MOVED, DOUBLE_CLICK, MOUSE_WHEELED, MOUSE_HWHEELED, WHEEL_DELTA,
    FROM_LEFT_1ST_BUTTON_PRESSED, RIGHTMOST_BUTTON_PRESSED, FROM_LEFT_2ND_BUTTON_PRESSED,
    RIGHT_ALT_PRESSED, LEFT_ALT_PRESSED, RIGHT_CTRL_PRESSED, LEFT_CTRL_PRESSED, SHIFT_PRESSED,
    NUMLOCK_ON, SCROLLLOCK_ON, CAPSLOCK_ON, ENHANCED_KEY, EVENT_WORDS, RING_EVENTS, RING, EVENT,
  } = GridhostConstants;
  // The three buttons have the same bits in the browser as in the console:
  // left 1, right 2, middle 4.
  const BUTTONS = FROM_LEFT_1ST_BUTTON_PRESSED | RIGHTMOST_BUTTON_PRESSED | FROM_LEFT_2ND_BUTTON_PRESSED;

  // Keys the page itself would act on (scrolling, moving the focus).
  const KEPT_FROM_PAGE = new Set([
    "Enter", "Escape", " ", "Tab", "Backspace", "ArrowUp", "ArrowDown",
    "ArrowLeft", "ArrowRight", "PageUp", "PageDown", "Home", "End",
  ]);
  // Keys outside the main block, which the console marks as enhanced.
  const ENHANCED = new Set([
    "NumpadEnter", "NumpadDivide", "ArrowUp", "ArrowDown", "ArrowLeft",
    "ArrowRight", "Insert", "Delete", "Home", "End", "PageUp", "PageDown",
    "ControlRight", "AltRight",
  ]);
  const CHARACTERS = { Enter: 13, Escape: 27, Tab: 9, Backspace: 8 };

  function ControlKeyState(event) {
    let state = 0;
    if (event.altKey) state |= event.code === "AltRight" ? RIGHT_ALT_PRESSED : LEFT_ALT_PRESSED;
    if (event.ctrlKey) state |= event.code === "ControlRight" ? RIGHT_CTRL_PRESSED : LEFT_CTRL_PRESSED;
    if (event.shiftKey) state |= SHIFT_PRESSED;
    if (event.getModifierState && event.getModifierState("NumLock")) state |= NUMLOCK_ON;
    if (event.getModifierState && event.getModifierState("ScrollLock")) state |= SCROLLLOCK_ON;
    if (event.getModifierState && event.getModifierState("CapsLock")) state |= CAPSLOCK_ON;
    if (ENHANCED.has(event.code)) state |= ENHANCED_KEY;
    return state;
  }

  // An event's words, each field at its word in the ring.
  function KeyWords(down, virtualKey, character, state) {
    const words = new Array(EVENT_WORDS).fill(0);
    words[EVENT.eventType] = KEY_EVENT;
    words[EVENT.keyDown] = down ? 1 : 0;
    words[EVENT.virtualKey] = virtualKey;
    words[EVENT.character] = character;
    words[EVENT.controlKeyState] = state;
    return words;
  }

  function MouseWords(cell, buttons, flags, state) {
    const words = new Array(EVENT_WORDS).fill(0);
    words[EVENT.eventType] = MOUSE_EVENT;
    words[EVENT.column] = cell.column;
    words[EVENT.row] = cell.row;
    words[EVENT.buttonState] = buttons;
    words[EVENT.eventFlags] = flags;
    words[EVENT.controlKeyState] = state;
    return words;
  }

  function Input(screen, isBlocked) {
    this.screen = screen;
    this.isBlocked = isBlocked;  // true while a message box holds the keys
    this.heap32 = null;
    this.ringIndex = 0;
    this.dropped = 0;
    this.column = -1;
    this.row = -1;
    this.buttons = 0;  // the buttons held since a press on the grid
    window.addEventListener("keydown", (event) => this.Key(event, true));
    window.addEventListener("keyup", (event) => this.Key(event, false));
    const grid = screen.grid;
    grid.addEventListener("mousedown", (event) => this.Press(event));
    window.addEventListener("mouseup", (event) => this.Release(event));
    window.addEventListener("mousemove", (event) => this.Move(event));
    grid.addEventListener("wheel", (event) => this.Wheel(event), { passive: false });
    grid.addEventListener("contextmenu", (event) => event.preventDefault());
  }

  Input.prototype.Attach = function (heap32, ringAddress) {
    this.heap32 = heap32;
    this.ringIndex = ringAddress >> 2;
  };

  // An event for which the ring has no room is dropped, as a full console
  // input buffer would refuse it.
  Input.prototype.Push = function (words) {
    if (this.heap32 === null) {
      return;
    }
    const written = Atomics.load(this.heap32, this.ringIndex + RING.written) >>> 0;
    const read = Atomics.load(this.heap32, this.ringIndex + RING.read) >>> 0;
    if (((written - read) >>> 0) >= RING_EVENTS) {
      this.dropped += 1;
      return;
    }
    const slot = this.ringIndex + RING.events + (written % RING_EVENTS) * EVENT_WORDS;
    this.heap32.set(words, slot);
    Atomics.store(this.heap32, this.ringIndex + RING.written, (written + 1) | 0);
    // A program that waits for input (gridhost --low-power) wakes.
    Atomics.notify(this.heap32, this.ringIndex + RING.written);
  };

  Input.prototype.Key = function (event, down) {
    if (this.isBlocked() || event.keyCode === 0) {
      return;
    }
    let character = CHARACTERS[event.key] || 0;
    if (event.key.length === 1) {
      character = event.key.charCodeAt(0);
    }
    this.Push(KeyWords(down, event.keyCode, character, ControlKeyState(event)));
    if (KEPT_FROM_PAGE.has(event.key) && !event.ctrlKey && !event.metaKey && !event.altKey) {
      event.preventDefault();
    }
  };

  // `event` is null for a record no browser event brought (a long press).
  Input.prototype.Mouse = function (cell, buttons, flags, event) {
    const state = event === null ? 0 : ControlKeyState(event);
    this.Push(MouseWords(cell, buttons, flags, state));
  };

  // A key of the page's own (Enter or Escape), whose character is its code.
  Input.prototype.OnScreenKey = function (virtualKey, down) {
    this.Push(KeyWords(down, virtualKey, virtualKey, 0));
  };

  // The console reports a movement when the mouse reaches another cell.
  Input.prototype.MoveTo = function (cell, buttons, event) {
    if (cell.column !== this.column || cell.row !== this.row) {
      this.column = cell.column;
      this.row = cell.row;
      this.Mouse(cell, buttons, MOUSE_MOVED, event);
    }
  };

  Input.prototype.Move = function (event) {
    if (this.isBlocked()) {
      return;
    }
    const cell = this.screen.CellAt(event.clientX, event.clientY);
    // Outside the grid the mouse counts only while a press on it is held.
    if (cell.inside || this.buttons !== 0) {
      this.MoveTo(cell, event.buttons & BUTTONS, event);
    }
  };

  Input.prototype.Press = function (event) {
    if (this.isBlocked()) {
      return;
    }
    const cell = this.screen.CellAt(event.clientX, event.clientY);
    const buttons = event.buttons & BUTTONS;
    this.MoveTo(cell, this.buttons, event);
    this.buttons = buttons;
    this.Mouse(cell, buttons, event.detail === 2 ? DOUBLE_CLICK : 0, event);
    event.preventDefault();  // no text selection while playing
  };

  Input.prototype.Release = function (event) {
    if (this.buttons === 0 || this.isBlocked()) {
      return;
    }
    const cell = this.screen.CellAt(event.clientX, event.clientY);
    this.MoveTo(cell, this.buttons, event);
    this.buttons = event.buttons & BUTTONS;
    this.Mouse(cell, this.buttons, 0, event);
  };

  // A turn of the wheel is WHEEL_DELTA in the high word of the button
  // state, positive away from the user.
  Input.prototype.Wheel = function (event) {
    event.preventDefault();
    if (this.isBlocked() || (event.deltaX === 0 && event.deltaY === 0)) {
      return;
    }
    const cell = this.screen.CellAt(event.clientX, event.clientY);
    const vertical = event.deltaY !== 0;
    const away = vertical ? event.deltaY < 0 : event.deltaX > 0;
    const delta = away ? WHEEL_DELTA : -WHEEL_DELTA;
    const buttons = (event.buttons & BUTTONS) | ((delta & 0xffff) << 16);
    this.Mouse(cell, buttons, vertical ? MOUSE_WHEELED : MOUSE_HWHEELED, event);
  };

  return Input;
})();
