"use strict";
// The site in headless Firefox ESR, over WebDriver BiDi: a first visit
// sends the page once, and after it the site holds a whole dialogue with
// its server gone, with no request off the site and no error or warning in
// the console.
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const c = require("./comune.js");
const m = require("./motori.js");
const s = require("./sito.js");

let firefox;
let sito;

before(async () => {
  sito = s.sitoServito();
  await sito.server.avvia();
  firefox = await m.lanciaFirefox();
});

after(async () => {
  await firefox?.chiudi();
  await sito?.server.ferma();
  sito?.rimuovi();
});

test("after one visit, the site holds a whole dialogue with the server gone", async () => {
  const pag = await firefox.browser.newPage();
  const base = sito.server.indirizzo;
  const problemi = c.sorveglia(pag, (url) => url.startsWith(base), "warn");
  await pag.goto(base);
  const d = m.guidaPuppeteer(pag);
  await c.pronta(d);
  await s.controllata(d);
  s.primaVisitaLeggera(sito.server);
  await s.senzaRete(d, sito.server, () => pag.reload());
  assert.deepEqual(problemi, []);
});
