// A small DevTools protocol client over a WebSocket of our own, the Debian
// chromium it drives (headless, a fresh profile, nothing downloaded), and a
// page of it with the few operations the browser tests and measurements use.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { WebSocketClient } from "./websocket.mjs";

export const Sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

class Connection {
  constructor(socket) {
    this.socket = socket;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = new Set();
    socket.addEventListener("message", (message) => {
      const data = JSON.parse(message.data);
      if (data.id !== undefined) {
        const waiter = this.pending.get(data.id);
        this.pending.delete(data.id);
        if (data.error) {
          waiter.reject(new Error(`${waiter.method}: ${data.error.message}`));
        } else {
          waiter.resolve(data.result);
        }
      } else {
        for (const listener of this.listeners) listener(data);
      }
    });
  }

  Send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    this.socket.send(JSON.stringify({ id, method, params, sessionId }));
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject, method }));
  }
}

export async function LaunchChromium() {
  const profile = mkdtempSync(join(tmpdir(), "gridhost-chromium-"));
  const args = [
    "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    `--user-data-dir=${profile}`, "--remote-debugging-port=0", "about:blank",
  ];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const child = spawn("chromium", args, { stdio: ["ignore", "ignore", "pipe"] });
  const exited = new Promise((resolve) => child.on("exit", resolve));
  const address = await new Promise((resolve, reject) => {
    let text = "";
    const timer = setTimeout(() => reject(new Error("chromium did not start:\n" + text)), 30000);
    child.stderr.on("data", (chunk) => {
      text += chunk;
      const match = text.match(/DevTools listening on (ws:\/\/\S+)/);
      if (match) {
        clearTimeout(timer);
        resolve(match[1]);
      }
    });
    child.on("exit", (code) => reject(new Error(`chromium exited (${code}):\n${text}`)));
  });
  const socket = new WebSocketClient(address);
  await new Promise((resolve, reject) => {
    socket.addEventListener("open", resolve);
    socket.addEventListener("error", () => reject(new Error("no DevTools connection")));
  });
  const connection = new Connection(socket);
  return {
    connection,
    async Close() {
      await Promise.race([connection.Send("Browser.close").catch(() => {}), Sleep(3000)]);
      socket.close();
      await Promise.race([exited, Sleep(5000)]);
      if (child.exitCode === null && child.signalCode === null) {
        child.kill();
        await exited;
      }
      rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
    },
  };
}

export class Page {
  // `metrics` with `mobile: true` is a phone: its touch screen is the only
  // pointer, and the page's viewport settings hold. `init` is a script that
  // runs in every document of the page before its own scripts (a stand-in
  // for what the browser would offer). `newWindow` opens it in a window of
  // its own, so that it stays shown beside the others (a page in a tab
  // that another covers is hidden).
  static async Open(browser, url, metrics = { width: 1024, height: 700, deviceScaleFactor: 1 }, init = null,
    newWindow = false) {
    const connection = browser.connection;
    const { targetId } = await connection.Send("Target.createTarget", { url: "about:blank", newWindow });
    const { sessionId } = await connection.Send("Target.attachToTarget", { targetId, flatten: true });
    const page = new Page(connection, targetId, sessionId);
    await page.Send("Runtime.enable");
    await page.Send("Page.enable");
    if (metrics.mobile) {
      await page.Send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
    }
    await page.Resize(metrics);
    if (init) await page.Send("Page.addScriptToEvaluateOnNewDocument", { source: init });
    await page.Send("Page.navigate", { url });
    return page;
  }

  constructor(connection, targetId, sessionId) {
    this.connection = connection;
    this.targetId = targetId;
    this.sessionId = sessionId;
    this.console = [];
    this.errors = [];
    this.listener = (event) => {
      if (event.sessionId !== sessionId) return;
      if (event.method === "Runtime.consoleAPICalled") {
        this.console.push(event.params.args.map((arg) => arg.value).join(" "));
      } else if (event.method === "Runtime.exceptionThrown") {
        this.errors.push(event.params.exceptionDetails);
      }
    };
    connection.listeners.add(this.listener);
  }

  Send(method, params = {}) {
    return this.connection.Send(method, params, this.sessionId);
  }

  async Close() {
    this.connection.listeners.delete(this.listener);
    await this.connection.Send("Target.closeTarget", { targetId: this.targetId });
  }

  // Reloads the page and waits for the new document. From inside it: after
  // the page became cross-origin isolated, DevTools' own Page.reload can
  // bring back the document from before the switch.
  async Reload() {
    await this.Evaluate("window.gridhostOldDocument = true; setTimeout(() => location.reload())");
    await this.WaitFor("!window.gridhostOldDocument && document.readyState !== 'loading'", "the page to reload");
  }

  Resize(metrics) {
    return this.Send("Emulation.setDeviceMetricsOverride", { mobile: false, ...metrics });
  }

  async Evaluate(expression) {
    const reply = await this.Send("Runtime.evaluate", { expression, returnByValue: true, awaitPromise: true });
    if (reply.exceptionDetails) {
      throw new Error(`${expression}: ${reply.exceptionDetails.exception?.description ?? reply.exceptionDetails.text}`);
    }
    return reply.result.value;
  }

  // Polls `expression` until it is truthy; returns its value.
  async WaitFor(expression, what, timeout = 15000) {
    const end = Date.now() + timeout;
    for (;;) {
      const value = await this.Evaluate(expression).catch(() => undefined);
      if (value) return value;
      if (Date.now() > end) {
        throw new Error(`timed out waiting for ${what}; status: ` + (await this.Status()).text);
      }
      await Sleep(25);
    }
  }

  Status() {
    return this.Evaluate(`(() => { const s = document.getElementById("status");
      return { state: s.dataset.state, exit: s.dataset.exitStatus, text: s.textContent }; })()`);
  }

  // The text of the grid, row by row, as it follows the latest picture.
  Rows() {
    return this.Evaluate(`(window.gridhostPage && gridhostPage.FollowPicture(),
      [...document.getElementById("grid").children].map((row) => row.textContent))`);
  }

  // A point of the window in cell (column, row), 0-based: its middle, or
  // with `edge` "first" or "last" the first or last whole pixel inside it
  // (mouse events carry whole pixels). The grid's size is what it shows:
  // its rows, and the cells of its first.
  CellPoint(column, row, edge = "middle") {
    return this.Evaluate(`(() => { const grid = document.getElementById("grid");
      const b = grid.getBoundingClientRect();
      const w = b.width / [...grid.children[0].textContent].length, h = b.height / grid.children.length;
      const at = (start, size) => ${JSON.stringify(edge)} === "first" ? Math.floor(start) + 1
        : ${JSON.stringify(edge)} === "last" ? Math.ceil(start + size) - 1 : start + size / 2;
      return { x: at(b.left + ${column} * w, w), y: at(b.top + ${row} * h, h) }; })()`);
  }

  Mouse(type, point, button = "none", buttons = 0) {
    return this.Send("Input.dispatchMouseEvent", { type, x: point.x, y: point.y, button, buttons, clickCount: 1 });
  }

  // A turn of the wheel over `point`, in pixels, positive toward the user.
  Wheel(point, deltaY) {
    return this.Send("Input.dispatchMouseEvent", { type: "mouseWheel", x: point.x, y: point.y, deltaX: 0, deltaY });
  }

  // The fingers on the screen after this change, each a point with an id.
  Touch(type, fingers) {
    return this.Send("Input.dispatchTouchEvent", {
      type, touchPoints: fingers.map(({ x, y, id }) => ({ x, y, id, radiusX: 4, radiusY: 4 })),
    });
  }

  // The page as a PNG file's bytes.
  async Screenshot() {
    const { data } = await this.Send("Page.captureScreenshot", { format: "png" });
    return Buffer.from(data, "base64");
  }

  // A key as a keyboard sends it: Enter, Escape, " ", a letter or digit
  // ("a", "A" with Shift), an arrow ("ArrowUp"), "Shift", "F1" to "F12",
  // "Backspace", "Tab"; `modifiers` as the protocol counts them (8 Shift).
  Key(type, key, autoRepeat = false, modifiers = 0) {
    const named = {
      Enter: { code: "Enter", windowsVirtualKeyCode: 13, text: "\r" },
      Escape: { code: "Escape", windowsVirtualKeyCode: 27 },
      " ": { code: "Space", windowsVirtualKeyCode: 32, text: " " },
      Tab: { code: "Tab", windowsVirtualKeyCode: 9 },
      Backspace: { code: "Backspace", windowsVirtualKeyCode: 8 },
      Shift: { code: "ShiftLeft", windowsVirtualKeyCode: 16 },
      ArrowLeft: { code: "ArrowLeft", windowsVirtualKeyCode: 37 },
      ArrowUp: { code: "ArrowUp", windowsVirtualKeyCode: 38 },
      ArrowRight: { code: "ArrowRight", windowsVirtualKeyCode: 39 },
      ArrowDown: { code: "ArrowDown", windowsVirtualKeyCode: 40 },
    };
    let description = named[key];
    if (/^[a-zA-Z0-9]$/.test(key)) {
      const upper = key.toUpperCase();
      description = { code: /[0-9]/.test(key) ? "Digit" + key : "Key" + upper, windowsVirtualKeyCode: upper.charCodeAt(0), text: key };
    } else if (/^F([1-9]|1[0-2])$/.test(key)) {
      description = { code: key, windowsVirtualKeyCode: 111 + Number(key.slice(1)) };
    }
    const { text, ...rest } = description;
    return this.Send("Input.dispatchKeyEvent", {
      type: type === "keyDown" && text ? "keyDown" : type === "keyDown" ? "rawKeyDown" : "keyUp",
      key, ...rest, nativeVirtualKeyCode: rest.windowsVirtualKeyCode, autoRepeat, modifiers,
      ...(type === "keyDown" && text ? { text, unmodifiedText: text } : {}),
    });
  }

}
