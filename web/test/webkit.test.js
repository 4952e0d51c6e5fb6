"use strict";
// WebKitGTK (Debian's webkit2gtk-driver): its MiniBrowser under a virtual X
// server (xvfb-run), driven through WebKitWebDriver by selenium-webdriver.
// The dialogues of every engine on the page opened from disk, then the
// site on the loopback, which after one visit holds a whole dialogue with
// its server gone. WebDriver classic sees no console, so errors the page
// throws once it has loaded are caught in the page and checked after each
// test; one thrown while it loads shows as a dialogue that never starts.
// What the site's first visit cost is not checked here: in this driver's
// MiniBrowser the worker's requests carry no validator, so its install
// downloads the page again.
//   QUARVELO_WEBKITDRIVER  WebKitWebDriver
const { before, after } = require("node:test");
const assert = require("node:assert/strict");
const c = require("./comune.js");
const m = require("./motori.js");

const aperti = c.aperti();
let webkit;

before(async () => {
  webkit = await m.avviaWebKit();
});

after(() => webkit?.chiudi());

// Runs `prova` in a new MiniBrowser opened at `indirizzo`; afterwards the
// page must have thrown nothing.
async function sullaPagina(indirizzo, prova) {
  const guida = await webkit.sessione();
  try {
    await guida.get(indirizzo);
    await guida.executeScript(m.RACCOGLI_ERRORI);
    const d = m.guidaSelenium(guida);
    await c.pronta(d);
    await prova(d, guida);
    assert.deepEqual(await d.valuta("window.__errori"), []);
  } finally {
    await guida.quit();
  }
}

for (const { nome, prova } of c.dialoghi) {
  c.prova(nome, () => sullaPagina(aperti.pagina.indirizzo, prova));
}

c.prova("two lines typed the moment the page has loaded reach the program whole, in 20 loads of 20", async () => {
  const guida = await webkit.sessione();
  try {
    const d = m.guidaSelenium(guida);
    await c.subito(d, async () => {
      await guida.get(aperti.pagina.indirizzo);
      await guida.executeScript(m.RACCOGLI_ERRORI);
    });
    assert.deepEqual(await d.valuta("window.__errori"), []);
  } finally {
    await guida.quit();
  }
});

c.prova("the site on a host that serves no manifest: after one visit it holds a whole dialogue with the server gone", () =>
  c.senzaManifesto((server) =>
    sullaPagina(server.indirizzo, (d, guida) =>
      c.senzaRete(d, server, async () => {
        await guida.navigate().refresh();
        await guida.executeScript(m.RACCOGLI_ERRORI);
      }),
    ),
  ));

c.prova("the site: after one visit it holds a whole dialogue with the server gone", () =>
  sullaPagina(aperti.sito.server.indirizzo, (d, guida) =>
    c.senzaRete(d, aperti.sito.server, async () => {
      await guida.navigate().refresh();
      await guida.executeScript(m.RACCOGLI_ERRORI);
    }),
  ));
