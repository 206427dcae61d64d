// The page played by touch, with no mouse or keyboard: fingers on the grid
// as the mouse's left and right buttons, and on-screen Enter and Escape
// keys beside the grid, written as the records gridhost-input.js writes;
// beside them the keys a game declared (UseKeys of the gridhost module),
// the four arrows as a pad, and a key that brings up the phone's keyboard.
// Touches on the grid and on the keys are the page's own: their events are
// cancelled, so the browser neither scrolls, zooms nor selects for them,
// nor sends the mouse events it would otherwise make of a tap.
"use strict";

var GridhostTouch = (function () {
  const { VK_RETURN, VK_ESCAPE, KEYS } = GridhostConstants;
  const VK_BACK = KEYS.backspace;
  // What a declared key shows; any other, its name with a capital.
  const LABELS = {
    up: "\u2191", down: "\u2193", left: "\u2190", right: "\u2192", space: "Space",
    backspace: "\u232b", pageup: "PgUp", pagedown: "PgDn", delete: "Del", insert: "Ins", text: "\u2328",
  };
  // The pad's keys, in the order its grid places them.
  const ARROWS = ["up", "left", "right", "down"];
  const LEFT = GridhostConstants.FROM_LEFT_1ST_BUTTON_PRESSED;
  const RIGHT = GridhostConstants.RIGHTMOST_BUTTON_PRESSED;
  const LONG_PRESS_MS = 500;
  const SLOP = 10;  // CSS pixels a finger may wander and still tap

  // A gesture is "waiting" from the first finger until it is a tap, a drag
  // (left) or a long press or second finger (right), "held" while that
  // button is down, and "spent" from the first finger's lift until the
  // last finger is off.
  function Touch(input, screen, keys) {
    this.input = input;
    this.screen = screen;
    this.fingers = new Set();  // the touches begun on the grid and still down
    this.finger = null;        // the first of them, which moves the cursor
    this.state = "idle";
    this.buttons = 0;
    this.startX = 0;
    this.startY = 0;
    this.cell = null;
    this.timer = 0;
    this.keys = keys;
    const grid = screen.grid;
    const cancelling = { passive: false };
    grid.addEventListener("touchstart", (event) => this.Start(event), cancelling);
    grid.addEventListener("touchmove", (event) => this.Move(event), cancelling);
    grid.addEventListener("touchend", (event) => this.End(event, false), cancelling);
    grid.addEventListener("touchcancel", (event) => this.End(event, true), cancelling);
    // A device without a coarse pointer shows the keys once it is touched,
    // when that first touch is over: the grid moves to make room.
    window.addEventListener("touchend", () => {
      if (!document.documentElement.classList.contains("touched")) {
        document.documentElement.classList.add("touched");
        screen.Fit();
      }
    }, { passive: true });
    keys.addEventListener("touchstart", (event) => event.preventDefault(), cancelling);
    keys.addEventListener("contextmenu", (event) => event.preventDefault());
    for (const button of keys.querySelectorAll("button")) {
      const virtualKey = button.dataset.key === "Enter" ? VK_RETURN : VK_ESCAPE;
      KeyButton(input, button, virtualKey, virtualKey);
    }
  }

  // The keys a game declared, by name, each a button whose accessible name
  // is that name; Enter and Escape are there already. A new list replaces
  // the one before.
  Touch.prototype.UseKeys = function (names) {
    for (const declared of this.keys.querySelectorAll(".declared")) {
      declared.remove();
    }
    const Add = (name, into) => {
      const button = document.createElement("button");
      button.type = "button";
      button.tabIndex = -1;
      button.className = "declared";
      button.dataset.key = name;
      button.setAttribute("aria-label", name);
      button.textContent = LABELS[name] || name[0].toUpperCase() + name.slice(1);
      into.append(button);
      if (name === "text") {
        TextKey(this.input, button, into);
      } else {
        KeyButton(this.input, button, KEYS[name], 0);
      }
    };
    const arrows = ARROWS.filter((name) => names.includes(name));
    if (arrows.length > 0) {
      const pad = document.createElement("div");
      pad.className = "declared pad";
      pad.setAttribute("role", "group");
      pad.setAttribute("aria-label", "arrows");
      this.keys.append(pad);
      arrows.forEach((name) => Add(name, pad));
    }
    for (const name of names) {
      if (name !== "enter" && name !== "escape" && !ARROWS.includes(name) && (name === "text" || name in KEYS)) {
        Add(name, this.keys);
      }
    }
    this.screen.Fit();
  };

  Touch.prototype.Tracked = function (touches) {
    for (const touch of touches) {
      if (touch.identifier === this.finger) {
        return touch;
      }
    }
    return null;
  };

  Touch.prototype.Hold = function (buttons, event) {
    clearTimeout(this.timer);
    this.state = "held";
    this.buttons = buttons;
    this.input.Mouse(this.cell, buttons, 0, event);
  };

  Touch.prototype.Start = function (event) {
    event.preventDefault();
    for (const touch of event.changedTouches) {
      this.fingers.add(touch.identifier);
      if (this.state === "idle") {
        this.finger = touch.identifier;
        this.state = this.input.isBlocked() ? "spent" : "waiting";
        this.startX = touch.clientX;
        this.startY = touch.clientY;
        this.cell = this.screen.CellAt(touch.clientX, touch.clientY);
        if (this.state === "waiting") {
          this.input.MoveTo(this.cell, 0, event);
          this.timer = setTimeout(() => this.LongPress(), LONG_PRESS_MS);
        }
      } else if (this.state === "waiting" && !this.input.isBlocked()) {
        this.Hold(RIGHT, event);
      }
    }
  };

  Touch.prototype.LongPress = function () {
    if (this.state === "waiting" && !this.input.isBlocked()) {
      this.Hold(RIGHT, null);
    }
  };

  // A finger that leaves its place starts a drag with the left button; the
  // cursor then follows it cell by cell, whichever button is held.
  Touch.prototype.Move = function (event) {
    event.preventDefault();
    const touch = this.Tracked(event.changedTouches);
    if (touch === null || this.input.isBlocked()) {
      return;
    }
    if (this.state === "waiting" &&
        Math.hypot(touch.clientX - this.startX, touch.clientY - this.startY) > SLOP) {
      this.Hold(LEFT, event);
    }
    if (this.state === "held") {
      this.cell = this.screen.CellAt(touch.clientX, touch.clientY);
      this.input.MoveTo(this.cell, this.buttons, event);
    }
  };

  // A tap is the press and the release at once, where the finger came down.
  Touch.prototype.End = function (event, cancelled) {
    event.preventDefault();
    const touch = this.Tracked(event.changedTouches);
    for (const ended of event.changedTouches) {
      this.fingers.delete(ended.identifier);
    }
    if (touch !== null && this.state !== "spent") {
      clearTimeout(this.timer);
      if (!this.input.isBlocked()) {
        if (this.state === "waiting" && !cancelled) {
          this.input.Mouse(this.cell, LEFT, 0, event);
          this.input.Mouse(this.cell, 0, 0, event);
        } else if (this.state === "held") {
          this.input.Mouse(this.cell, 0, 0, event);
        }
      }
      this.state = "spent";
      this.buttons = 0;
    }
    if (this.fingers.size === 0) {
      this.state = "idle";
      this.finger = null;
    }
  };

  // An on-screen key is down from a pointer's press on it to that pointer's
  // release, wherever it is released; a screen reader's activation (a click
  // without a pointer) is a tap. The keys stay out of the keyboard's way:
  // out of the tab order, and a press leaves the focus where it was.
  function KeyButton(input, button, virtualKey, character) {
    let pointer = null;
    button.addEventListener("pointerdown", (event) => {
      event.preventDefault();
      if (pointer !== null || input.isBlocked()) {
        return;
      }
      pointer = event.pointerId;
      button.setPointerCapture(pointer);
      button.classList.add("held");
      input.OnScreenKey(virtualKey, true, character);
    });
    const Release = (event) => {
      if (event.pointerId === pointer) {
        pointer = null;
        button.classList.remove("held");
        input.OnScreenKey(virtualKey, false, character);
      }
    };
    button.addEventListener("pointerup", Release);
    button.addEventListener("pointercancel", Release);
    button.addEventListener("lostpointercapture", Release);
    button.addEventListener("click", (event) => {
      if (event.detail === 0 && pointer === null && !input.isBlocked()) {
        input.OnScreenKey(virtualKey, true, character);
        input.OnScreenKey(virtualKey, false, character);
      }
    });
  }

  // The key that brings up the phone's keyboard: a tap focuses a text field
  // of no size, whose text, as the keyboard types it, goes to the game as
  // typed text; its Backspace and Enter are taps of those keys. The field
  // keeps nothing.
  function TextKey(input, button, into) {
    const field = document.createElement("input");
    field.type = "text";
    field.className = "declared text-field";
    field.tabIndex = -1;
    field.setAttribute("aria-hidden", "true");
    field.autocomplete = "off";
    field.setAttribute("autocapitalize", "off");
    field.setAttribute("autocorrect", "off");
    field.spellcheck = false;
    into.append(field);
    // A touch on it makes no click (its touch is cancelled): the lift
    // toggles the keyboard, as a screen reader's click does.
    const Toggle = () => {
      if (document.activeElement === field) {
        field.blur();
      } else {
        field.focus();
      }
    };
    button.addEventListener("pointerdown", (event) => event.preventDefault());
    button.addEventListener("pointerup", Toggle);
    button.addEventListener("click", (event) => {
      if (event.detail === 0) Toggle();
    });
    const Tap = (virtualKey) => {
      input.OnScreenKey(virtualKey, true, 0);
      input.OnScreenKey(virtualKey, false, 0);
    };
    field.addEventListener("beforeinput", (event) => {
      if (input.isBlocked()) {
        event.preventDefault();
      } else if (event.inputType === "deleteContentBackward") {
        event.preventDefault();
        Tap(VK_BACK);
      } else if (event.inputType === "insertLineBreak" || event.inputType === "insertParagraph") {
        event.preventDefault();
        Tap(VK_RETURN);
      }
    });
    const Take = () => {
      if (field.value !== "") {
        input.Type(field.value);
        field.value = "";
      }
    };
    field.addEventListener("input", (event) => {
      if (!event.isComposing) Take();
    });
    field.addEventListener("compositionend", Take);
    field.addEventListener("keydown", (event) => {
      if (event.key === "Enter") field.blur();
    });
  }

  return Touch;
})();
