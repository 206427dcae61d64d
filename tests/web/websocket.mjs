// The client side of a WebSocket (RFC 6455), as much of it as the DevTools
// protocol needs: text messages, fragments, ping and close. Node's own client
// exists only from node 20.10 on, and behind a flag before 22; this one
// runs on the node of any Debian release that has chromium.
import { randomBytes } from "node:crypto";
import { request } from "node:http";

const TEXT = 0x1;
const CLOSE = 0x8;
const PING = 0x9;
const PONG = 0xa;

export class WebSocketClient extends EventTarget {
  constructor(address) {
    super();
    this.socket = null;
    this.pending = Buffer.alloc(0);
    this.fragments = [];
    const url = new URL(address);
    const outgoing = request({
      host: url.hostname, port: url.port, path: url.pathname + url.search,
      headers: {
        Connection: "Upgrade", Upgrade: "websocket", "Sec-WebSocket-Version": "13",
        "Sec-WebSocket-Key": randomBytes(16).toString("base64"),
      },
    });
    outgoing.on("upgrade", (response, socket, head) => {
      this.socket = socket;
      socket.on("data", (chunk) => this.Receive(chunk));
      socket.on("close", () => this.dispatchEvent(new Event("close")));
      socket.on("error", () => this.dispatchEvent(new Event("error")));
      this.dispatchEvent(new Event("open"));
      if (head.length > 0) this.Receive(head);
    });
    outgoing.on("response", () => this.dispatchEvent(new Event("error")));
    outgoing.on("error", () => this.dispatchEvent(new Event("error")));
    outgoing.end();
  }

  // Frames from a client are masked.
  Frame(opcode, payload) {
    const length = payload.length;
    const header = length < 126 ? Buffer.from([0x80 | opcode, 0x80 | length])
      : length < 65536 ? Buffer.from([0x80 | opcode, 0x80 | 126, length >> 8, length & 0xff])
      : Buffer.concat([Buffer.from([0x80 | opcode, 0x80 | 127]), (() => {
        const size = Buffer.alloc(8);
        size.writeBigUInt64BE(BigInt(length));
        return size;
      })()]);
    const mask = randomBytes(4);
    const masked = Buffer.alloc(length);
    for (let i = 0; i < length; ++i) masked[i] = payload[i] ^ mask[i & 3];
    this.socket.write(Buffer.concat([header, mask, masked]));
  }

  send(text) {
    this.Frame(TEXT, Buffer.from(text, "utf8"));
  }

  close() {
    if (this.socket && !this.socket.destroyed) {
      this.Frame(CLOSE, Buffer.alloc(0));
      this.socket.end();
    }
  }

  Receive(chunk) {
    this.pending = Buffer.concat([this.pending, chunk]);
    for (;;) {
      if (this.pending.length < 2) return;
      const fin = (this.pending[0] & 0x80) !== 0;
      const opcode = this.pending[0] & 0x0f;
      const masked = (this.pending[1] & 0x80) !== 0;
      let length = this.pending[1] & 0x7f;
      let offset = 2;
      if (length === 126) {
        if (this.pending.length < 4) return;
        length = this.pending.readUInt16BE(2);
        offset = 4;
      } else if (length === 127) {
        if (this.pending.length < 10) return;
        length = Number(this.pending.readBigUInt64BE(2));
        offset = 10;
      }
      const mask = masked ? this.pending.subarray(offset, offset + 4) : null;
      if (masked) offset += 4;
      if (this.pending.length < offset + length) return;
      const payload = Buffer.from(this.pending.subarray(offset, offset + length));
      this.pending = this.pending.subarray(offset + length);
      if (mask) for (let i = 0; i < payload.length; ++i) payload[i] ^= mask[i & 3];
      if (opcode === PING) {
        this.Frame(PONG, payload);
      } else if (opcode === CLOSE) {
        this.socket.end();
      } else if (opcode !== PONG) {
        this.fragments.push(payload);
        if (fin) {
          const message = new Event("message");
          message.data = Buffer.concat(this.fragments).toString("utf8");
          this.fragments = [];
          this.dispatchEvent(message);
        }
      }
    }
  }
}
