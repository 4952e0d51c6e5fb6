"use strict";
// The site in WebKitGTK's MiniBrowser, through WebKitWebDriver: after one
// visit it holds a whole dialogue with its server gone, and the page throws
// no error. What the first visit cost is not checked here: in this
// driver's MiniBrowser the worker's requests carry no validator, so its
// install downloads the page again.
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const c = require("./comune.js");
const m = require("./motori.js");
const s = require("./sito.js");

let webkit;
let sito;

before(async () => {
  sito = s.sitoServito();
  await sito.server.avvia();
  webkit = await m.avviaWebKit();
});

after(async () => {
  webkit?.chiudi();
  await sito?.server.ferma();
  sito?.rimuovi();
});

test("after one visit, the site holds a whole dialogue with the server gone", async () => {
  const guida = await webkit.sessione();
  try {
    await guida.get(sito.server.indirizzo);
    await guida.executeScript(m.RACCOGLI_ERRORI);
    const d = m.guidaSelenium(guida);
    await c.pronta(d);
    await s.senzaRete(d, sito.server, async () => {
      await guida.navigate().refresh();
      await guida.executeScript(m.RACCOGLI_ERRORI);
    });
    assert.deepEqual(await d.valuta("window.__errori"), []);
  } finally {
    await guida.quit();
  }
});
