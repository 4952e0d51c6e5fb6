"use strict";
// Headless Firefox ESR (Debian's), driven over WebDriver BiDi by
// puppeteer-core: the dialogues of every engine on the page opened from
// disk; then the site on the loopback, whose first visit sends the page
// once, and which after it holds a whole dialogue with its server gone;
// and the site served with its scripts held back.
// Each test fails on a request off the page (off the site, for the site's)
// and on any error or warning in the page's console.
//   QUARVELO_FIREFOX  the browser
const { before, after } = require("node:test");
const assert = require("node:assert/strict");
const c = require("./comune.js");
const m = require("./motori.js");
const { sitoServito } = require("./servitore.js");

const aperti = c.aperti();
let firefox;

before(async () => {
  firefox = await m.lanciaFirefox();
});

after(() => firefox?.chiudi());

// Runs `prova` on a new page opened at `indirizzo`, whose requests may go
// only where `ammesso` allows; afterwards nothing else may have gone off it
// or into its console.
async function sullaPagina(indirizzo, ammesso, prova) {
  const pag = await firefox.browser.newPage();
  const problemi = c.sorveglia(pag, ammesso, "warn");
  try {
    await pag.goto(indirizzo);
    const d = m.guidaPuppeteer(pag);
    d.problemi = problemi;
    await c.pronta(d);
    await prova(d, pag);
    assert.deepEqual(problemi, []);
  } finally {
    await pag.close();
  }
}

for (const { nome, prova } of c.dialoghi) {
  c.prova(nome, () => sullaPagina(aperti.pagina.indirizzo, aperti.pagina.indirizzo, prova));
}

c.prova("two lines typed the moment the page has loaded reach the program whole, in 20 loads of 20", async () => {
  const pag = await firefox.browser.newPage();
  try {
    const problemi = c.sorveglia(pag, aperti.pagina.indirizzo, "warn");
    await c.subito(m.guidaPuppeteer(pag), () => pag.goto(aperti.pagina.indirizzo));
    assert.deepEqual(problemi, []);
  } finally {
    await pag.close();
  }
});

c.prova("a letter typed while Space still holds Ricomincia goes to the new run, in 10 tries of 10", () =>
  sullaPagina(aperti.pagina.indirizzo, aperti.pagina.indirizzo, (d) => c.spazioTenuto(d)));

c.prova("the site: a first visit sends the page once, and then it holds a whole dialogue with the server gone", () => {
  const base = aperti.sito.server.indirizzo;
  return sullaPagina(base, (url) => url.startsWith(base), async (d, pag) => {
    await c.controllata(d);
    c.primaVisitaLeggera(aperti.sito.server);
    await c.senzaRete(d, aperti.sito.server, () => pag.reload());
  });
});

c.prova("the site on a host that serves no manifest: after one visit it holds a whole dialogue with the server gone", () =>
  c.senzaManifesto((server) => {
    const base = server.indirizzo;
    return sullaPagina(base, (url) => url.startsWith(base), (d, pag) => c.senzaRete(d, server, () => pag.reload()));
  }));

// The site as a school hosts it (the page alone, served, would have Firefox
// ask for a favicon that its policy refuses).
c.prova("the site, its scripts held back: the first screen and the field work before them, then Ricomincia", async () => {
  const { server, rimuovi } = sitoServito(process.env.QUARVELO_SITO);
  await server.avvia();
  const pag = await firefox.browser.newPage();
  try {
    const problemi = c.sorveglia(pag, (url) => url.startsWith(server.indirizzo), "warn");
    const d = m.guidaPuppeteer(pag);
    let caricata;
    await c.primaDegliScript(d, server, async () => {
      // The load ends only once the rest has come.
      caricata = pag.goto(server.indirizzo);
      await pag.waitForSelector("#trascrizione");
    });
    await caricata;
    assert.deepEqual(problemi, []);
  } finally {
    await pag.close();
    await server.ferma();
    rimuovi();
  }
});
