"use strict";
// What the Chromium test files share: headless Chromium (Debian's), driven
// by playwright-core and started once per file; a desk profile and a phone
// profile; the page opened from disk in a fresh context, where every test
// fails on a request to anywhere but the page itself and on any error or
// warning in the page's console.
//   QUARVELO_CHROMIUM  the browser
//   QUARVELO_SCHERMATE where to keep screenshots
const { before, after } = require("node:test");
const assert = require("node:assert/strict");
const { chromium } = require("playwright-core");
const c = require("./comune.js");
const m = require("./motori.js");

const profili = {
  scrivania: { viewport: { width: 1000, height: 800 } },
  telefono: { viewport: { width: 360, height: 740 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
};

const aperti = c.aperti();
let browser;

before(async () => {
  browser = await chromium.launch(m.opzioniChromium);
});

after(() => browser?.close());

// A new context of the browser, with `opzioni`.
const nuovoContesto = (opzioni) => browser.newContext(opzioni);

// Runs `prova` on a fresh page in a fresh context of `profilo`, with the
// page's first prompt shown; afterwards nothing may have gone off the page
// or into its console.
async function sullaPagina(profilo, prova, opzioni = {}) {
  const contesto = await nuovoContesto({ ...profili[profilo], ...opzioni });
  const pag = await contesto.newPage();
  const problemi = c.sorveglia(pag, aperti.pagina.indirizzo, "warning");
  try {
    await pag.goto(aperti.pagina.indirizzo);
    const d = m.guidaPlaywright(pag);
    d.cdp = await contesto.newCDPSession(pag);
    await c.pronta(d);
    await prova(d);
    assert.deepEqual(problemi, []);
  } finally {
    await contesto.close();
  }
}

// Runs `prova` on a copy of the page as `cambia` changes it (it must
// change it), opened from disk in a fresh desk context; afterwards nothing
// may have gone off the page or into its console.
async function sullaPaginaCambiata(cambia, prova) {
  const copia = c.paginaSola((pagina) => {
    const cambiata = cambia(pagina);
    assert.notEqual(cambiata, pagina);
    return cambiata;
  });
  const contesto = await nuovoContesto(profili.scrivania);
  try {
    const pag = await contesto.newPage();
    const problemi = c.sorveglia(pag, copia.indirizzo, "warning");
    const d = m.guidaPlaywright(pag);
    await pag.goto(copia.indirizzo);
    await prova(d);
    assert.deepEqual(problemi, []);
  } finally {
    await contesto.close();
    copia.rimuovi();
  }
}

// Runs `prova` on the page opened from disk in a fresh context of
// `profilo`, after `prima` (a function or a script's text) has run in it,
// as a browser that lacks what `prima` takes away; afterwards nothing may
// have gone off the page or into its console.
async function sullaPaginaPreparata(prima, prova, profilo = "scrivania") {
  const contesto = await nuovoContesto(profili[profilo]);
  try {
    await contesto.addInitScript(prima);
    const pag = await contesto.newPage();
    const problemi = c.sorveglia(pag, aperti.pagina.indirizzo, "warning");
    await pag.goto(aperti.pagina.indirizzo);
    await prova(m.guidaPlaywright(pag));
    assert.deepEqual(problemi, []);
  } finally {
    await contesto.close();
  }
}

// A paste through the real clipboard, which the context must allow.
async function incolla(d, testo) {
  await d.pag.evaluate((t) => navigator.clipboard.writeText(t), testo);
  await d.premi("Control+v");
}
const appunti = { permissions: ["clipboard-read", "clipboard-write"] };

module.exports = { profili, aperti, nuovoContesto, sullaPagina, sullaPaginaCambiata, sullaPaginaPreparata, incolla, appunti };
