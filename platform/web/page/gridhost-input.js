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
    KEYS, VK_NUMPAD0,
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

  // For a game that reads every key: each key by its place on the keyboard
  // (its `code`, whatever the layout), as the console names it.
  const KEY_OF_CODE = (() => {
    const named = {
      Space: "space", Enter: "enter", NumpadEnter: "enter", Escape: "escape", Tab: "tab",
      Backspace: "backspace", Delete: "delete", Insert: "insert", Home: "home", End: "end",
      PageUp: "pageup", PageDown: "pagedown", ArrowUp: "up", ArrowDown: "down", ArrowLeft: "left",
      ArrowRight: "right", ShiftLeft: "shift", ShiftRight: "shift", ControlLeft: "ctrl",
      ControlRight: "ctrl", AltLeft: "alt", AltRight: "alt",
    };
    const keys = new Map(Object.entries(named).map(([code, name]) => [code, KEYS[name]]));
    for (const letter of "abcdefghijklmnopqrstuvwxyz") keys.set("Key" + letter.toUpperCase(), KEYS[letter]);
    for (let digit = 0; digit <= 9; ++digit) {
      keys.set("Digit" + digit, KEYS[String(digit)]);
      keys.set("Numpad" + digit, VK_NUMPAD0 + digit);
    }
    for (let f = 1; f <= 12; ++f) keys.set("F" + f, KEYS["f" + f]);
    return keys;
  })();
  // The keypad's digits with Num Lock off are the keys they name.
  const KEYPAD_MOVES = {
    ArrowUp: "up", ArrowDown: "down", ArrowLeft: "left", ArrowRight: "right", Home: "home", End: "end",
    PageUp: "pageup", PageDown: "pagedown", Insert: "insert", Delete: "delete",
  };
  // What stays the browser's, for a game that reads every key too: reload,
  // full screen, the developer tools, and every key with Ctrl, Alt or the
  // system's key (closing, moving back, the browser's own shortcuts).
  const BROWSERS_OWN = new Set(["F5", "F11", "F12"]);
  // A wheel's turn of a notch as the browser measures it, by deltaMode:
  // pixels, lines, pages.
  const PER_NOTCH = [100, 3, 1];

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
    // Once the game reads every key (the gridhost module): the keys held,
    // by code, each with its record's virtual key.
    this.everyKey = false;
    this.held = new Map();
    window.addEventListener("keydown", (event) => this.Key(event, true));
    window.addEventListener("keyup", (event) => this.Key(event, false));
    // Keys held as the page loses the keyboard are let go: their releases
    // go to another window.
    window.addEventListener("blur", () => this.LetGo());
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
    if (this.everyKey) {
      this.EveryKey(event, down);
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

  Input.prototype.EveryKeyOn = function () {
    this.everyKey = true;
  };

  // A key for a game that reads them all: the key by its place, what it
  // types by its value. An input method's keys type nothing here: its
  // text comes whole, through the phone's text field.
  Input.prototype.EveryKey = function (event, down) {
    if (event.isComposing || event.keyCode === 229) {
      return;
    }
    let virtualKey = KEY_OF_CODE.get(event.code);
    if (event.code.startsWith("Numpad") && KEYPAD_MOVES[event.key]) {
      virtualKey = KEYS[KEYPAD_MOVES[event.key]];
    }
    virtualKey = virtualKey === undefined ? event.keyCode : virtualKey;
    const state = ControlKeyState(event);
    const units = [...event.key].length === 1 ? event.key : "";
    const shortcut = event.metaKey || ((event.ctrlKey || event.altKey) && !event.getModifierState("AltGraph"));
    const typed = down && !shortcut ? units : "";
    this.Push(KeyWords(down, virtualKey, typed.length > 0 ? typed.charCodeAt(0) : 0, state));
    if (typed.length > 1) {
      this.Push(KeyWords(true, 0, typed.charCodeAt(1), state));  // the second half of the character
    }
    if (down) {
      this.held.set(event.code, { virtualKey, state });
    } else {
      this.held.delete(event.code);
    }
    // The modifier keys alone do nothing of the browser's (but Firefox's
    // menu bar on Alt): theirs too.
    const alone = virtualKey === KEYS.shift || virtualKey === KEYS.ctrl || virtualKey === KEYS.alt;
    if (alone || (!event.ctrlKey && !event.metaKey && !event.altKey && !BROWSERS_OWN.has(event.code))) {
      event.preventDefault();
    }
  };

  Input.prototype.LetGo = function () {
    for (const { virtualKey, state } of this.held.values()) {
      this.Push(KeyWords(false, virtualKey, 0, state));
    }
    this.held.clear();
  };

  // Text the phone's keyboard typed: a record of no key for each code unit,
  // as the console writes a character no key made.
  Input.prototype.Type = function (text) {
    for (let i = 0; i < text.length; ++i) {
      this.Push(KeyWords(true, 0, text.charCodeAt(i), 0));
    }
  };

  // `event` is null for a record no browser event brought (a long press).
  Input.prototype.Mouse = function (cell, buttons, flags, event) {
    const state = event === null ? 0 : ControlKeyState(event);
    this.Push(MouseWords(cell, buttons, flags, state));
  };

  // A key of the page's own: Enter or Escape, whose character is its code,
  // or one the game declared, which types nothing.
  Input.prototype.OnScreenKey = function (virtualKey, down, character = virtualKey) {
    this.Push(KeyWords(down, virtualKey, character, 0));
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
  // state, positive away from the user: a notch for each event, or, for a
  // game that reads the wheel, as far as it turned, so that a touchpad's
  // small steps add up to notches.
  Input.prototype.Wheel = function (event) {
    event.preventDefault();
    if (this.isBlocked() || (event.deltaX === 0 && event.deltaY === 0)) {
      return;
    }
    const cell = this.screen.CellAt(event.clientX, event.clientY);
    const vertical = event.deltaY !== 0;
    const away = vertical ? event.deltaY < 0 : event.deltaX > 0;
    let delta = away ? WHEEL_DELTA : -WHEEL_DELTA;
    if (this.everyKey) {
      const turned = (vertical ? -event.deltaY : event.deltaX) / (PER_NOTCH[event.deltaMode] || 1);
      delta = Math.max(-32768, Math.min(32767, Math.round(turned * WHEEL_DELTA)));
    }
    const buttons = (event.buttons & BUTTONS) | ((delta & 0xffff) << 16);
    this.Mouse(cell, buttons, vertical ? MOUSE_WHEELED : MOUSE_HWHEELED, event);
  };

  return Input;
})();
