"use strict";
// What the site's tests share in every engine: a copy of the built site
// (QUARVELO_SITO) served on the loopback, and the test that the site holds
// a whole dialogue once the server is gone.
const assert = require("node:assert/strict");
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

// What a first visit cost the server, once the worker controls the page:
// the page must have been sent once (the offline copy revalidates what the
// browser already has), and all of it, the offline copy included, at most
// 1.15 times the site's own bytes.
function primaVisitaLeggera(server) {
  const elenco = JSON.stringify(server.risposte);
  const pagine = server.risposte.filter((r) => /^\/(index\.html)?$/.test(r.percorso) && r.stato === 200);
  assert.equal(pagine.length, 1, `the page was sent ${pagine.length} times: ${elenco}`);
  const cartella = fs.readdirSync(server.cartella).reduce((n, f) => n + fs.statSync(path.join(server.cartella, f)).size, 0);
  const inviati = server.risposte.reduce((n, r) => n + r.byte, 0);
  assert.ok(inviati <= 1.15 * cartella, `${inviati} bytes sent for a site of ${cartella}: ${elenco}`);
}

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

module.exports = { sitoServito, controllata, primaVisitaLeggera, senzaRete };
