"use strict";
// What the site's tests share in every engine: a copy of the built site
// (QUARVELO_SITO) served on the loopback, and the test that the site holds
// a whole dialogue once the server is gone.
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const c = require("./comune.js");
const { servitore } = require("./servitore.js");

// A copy of the site, which a test may change as a host's new version
// would, and a server for it, not yet started.
function sitoServito() {
  const cartella = fs.mkdtempSync(path.join(os.tmpdir(), "quarvelo-sito-"));
  fs.cpSync(process.env.QUARVELO_SITO, cartella, { recursive: true });
  return {
    cartella,
    server: new servitore(cartella),
    rimuovi: () => fs.rmSync(cartella, { recursive: true, force: true }),
  };
}

// Waits until the site's service worker controls the page: from then on the
// site is stored.
const controllata = (d) =>
  c.attendi(d, "String(Boolean(navigator.serviceWorker && navigator.serviceWorker.controller))", /^true$/);

// On a page that has opened the site: once the worker controls it, the
// server stops, `ricarica` reloads the page, and a whole dialogue must run
// as before.
async function senzaRete(d, server, ricarica) {
  await controllata(d);
  await server.ferma();
  await ricarica();
  await c.trascrizione(d, /^QUARVELO\n\ninserisci la frase:\n$/);
  await c.dialoghi[0].prova(d);
}

module.exports = { sitoServito, controllata, senzaRete };
