"use strict";
// A static web server on the loopback for the site's tests and benchmark:
// serves a folder as any static host would, with validators (ETag and
// Last-Modified) and 304 to a request that names them, keeps each request
// it was asked (its path, status and body bytes), can stop and start again
// on the same port, as a host that goes away and comes back, and can hold
// its answers back, whole or from a mark in a page on, as a network that is
// there but slow. With `comprimi` it sends gzip to a browser that takes it,
// as the docs advise hosts to serve the site.
const crypto = require("node:crypto");
const fs = require("node:fs");
const http = require("node:http");
const zlib = require("node:zlib");
const path = require("node:path");
const { cartellaProvvisoria } = require("./provvisoria.js");

const tipi = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".webmanifest": "application/manifest+json",
  ".png": "image/png",
  ".ico": "image/x-icon",
};

class servitore {
  constructor(cartella) {
    this.cartella = cartella;
    this.risposte = [];
    this.porta = 0;
    this.server = null;
    this.connessioni = new Set();
    this.trattenute = null;
    this.marca = null;
    this.comprimi = false;
  }

  // From now on every answer waits until rilascia().
  trattieni() {
    this.trattenute ??= [];
  }

  // From now on a page is sent up to the first `marca` in it: the rest of
  // it, and every answer after it, waits until rilascia().
  trattieniDa(marca) {
    this.marca = marca;
  }

  // Sends what was held back, and answers at once again.
  rilascia() {
    const trattenute = this.trattenute ?? [];
    this.trattenute = null;
    this.marca = null;
    for (const rispondi of trattenute) {
      rispondi();
    }
  }

  // How many requests wait for rilascia().
  get inAttesa() {
    return this.trattenute?.length ?? 0;
  }

  get indirizzo() {
    return `http://127.0.0.1:${this.porta}/`;
  }

  // What the folder's files weigh: all that a visit fetching each once is sent.
  byteCartella() {
    return fs.readdirSync(this.cartella).reduce((n, f) => n + fs.statSync(path.join(this.cartella, f)).size, 0);
  }

  // The paths asked for, in order.
  get richieste() {
    return this.risposte.map((r) => r.percorso);
  }

  avvia() {
    this.server = http.createServer((req, res) => {
      if (this.trattenute) {
        this.trattenute.push(() => this.rispondi(req, res));
      } else {
        this.rispondi(req, res);
      }
    });
    this.server.on("connection", (s) => {
      this.connessioni.add(s);
      s.on("close", () => this.connessioni.delete(s));
    });
    return new Promise((risolvi, rifiuta) => {
      this.server.once("error", rifiuta);
      this.server.listen(this.porta, "127.0.0.1", () => {
        this.porta = this.server.address().port;
        risolvi();
      });
    });
  }

  // One answer, as a static host gives it.
  rispondi(req, res) {
    const percorso = decodeURIComponent(new URL(req.url, "http://x").pathname);
    const risposta = { percorso, stato: 404, byte: 0 };
    this.risposte.push(risposta);
    const file = path.join(this.cartella, percorso.endsWith("/") ? `${percorso}index.html` : percorso);
    const info = file.startsWith(this.cartella) ? fs.statSync(file, { throwIfNoEntry: false }) : undefined;
    if (!info?.isFile()) {
      res.writeHead(404, { "content-type": "text/plain" }).end("not found\n");
      return;
    }
    const corpo = fs.readFileSync(file);
    // A digest, not the time alone: a test may change a file twice in a second.
    const etag = `"${crypto.createHash("sha256").update(corpo).digest("base64url").slice(0, 22)}"`;
    const modificato = info.mtime.toUTCString();
    const validatori = { etag, "last-modified": modificato };
    // As RFC 9110 has it, If-None-Match wins over If-Modified-Since.
    const uguale = req.headers["if-none-match"]
      ? req.headers["if-none-match"]
          .split(/\s*,\s*/)
          .map((v) => v.replace(/^W\//, ""))
          .includes(etag)
      : req.headers["if-modified-since"] === modificato;
    if (uguale) {
      risposta.stato = 304;
      res.writeHead(304, validatori).end();
      return;
    }
    risposta.stato = 200;
    const tipo = { "content-type": tipi[path.extname(file)] ?? "application/octet-stream", ...validatori };
    if (this.comprimi && /\bgzip\b/.test(req.headers["accept-encoding"] ?? "")) {
      const compresso = zlib.gzipSync(corpo, { level: 9 });
      risposta.byte = compresso.length;
      // Weak, as a host that compresses on the fly makes it: the bytes differ.
      res.writeHead(200, { ...tipo, etag: `W/${etag}`, "content-encoding": "gzip", vary: "accept-encoding" });
      res.end(compresso);
      return;
    }
    risposta.byte = corpo.length;
    res.writeHead(200, tipo);
    const taglio = this.marca !== null && path.extname(file) === ".html" ? corpo.indexOf(this.marca) : -1;
    if (taglio > 0) {
      res.write(corpo.subarray(0, taglio));
      this.trattieni();
      this.trattenute.push(() => res.end(corpo.subarray(taglio)));
      return;
    }
    res.end(corpo);
  }

  // Stops listening and drops every open connection: the browser's next
  // request is refused, as when a host is gone.
  ferma() {
    const chiuso = new Promise((risolvi) => this.server.close(risolvi));
    for (const s of this.connessioni) {
      s.destroy();
    }
    return chiuso;
  }
}

// A copy of the site in `origine`, which a test may change as a host's new
// version would, and a server for it, not yet started. `cambiaPagina(cambia)`
// rewrites its page as `cambia` makes it and tells the worker, which knows
// the page by its SHA-256, the new one, as a build would; it returns
// whether the worker knew the old one (a site built before it did knows
// none).
function sitoServito(origine) {
  const cartella = cartellaProvvisoria("quarvelo-sito-");
  fs.cpSync(origine, cartella, { recursive: true });
  const sha256 = (testo) => crypto.createHash("sha256").update(testo).digest("hex");
  const indice = path.join(cartella, "index.html");
  const lavoratore = path.join(cartella, "sw.js");
  return {
    cartella,
    server: new servitore(cartella),
    cambiaPagina: (cambia) => {
      const prima = fs.readFileSync(indice, "utf8");
      const dopo = cambia(prima);
      fs.writeFileSync(indice, dopo);
      const codice = fs.readFileSync(lavoratore, "utf8");
      fs.writeFileSync(lavoratore, codice.replace(sha256(prima), sha256(dopo)));
      return codice.includes(sha256(prima));
    },
    rimuovi: () => fs.rmSync(cartella, { recursive: true, force: true }),
  };
}

module.exports = { servitore, sitoServito };
