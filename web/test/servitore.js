"use strict";
// A static web server on the loopback for the site's tests: serves a folder
// as any static host would, keeps the paths it was asked for, and can stop
// and start again on the same port, as a host that goes away and comes back.
const fs = require("node:fs");
const http = require("node:http");
const path = require("node:path");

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
    this.richieste = [];
    this.porta = 0;
    this.server = null;
    this.connessioni = new Set();
  }

  get indirizzo() {
    return `http://127.0.0.1:${this.porta}/`;
  }

  avvia() {
    this.server = http.createServer((req, res) => {
      const percorso = decodeURIComponent(new URL(req.url, "http://x").pathname);
      this.richieste.push(percorso);
      const file = path.join(this.cartella, percorso.endsWith("/") ? `${percorso}index.html` : percorso);
      if (!file.startsWith(this.cartella) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
        res.writeHead(404, { "content-type": "text/plain" }).end("not found\n");
        return;
      }
      const tipo = tipi[path.extname(file)] ?? "application/octet-stream";
      res.writeHead(200, { "content-type": tipo }).end(fs.readFileSync(file));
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

module.exports = { servitore };
