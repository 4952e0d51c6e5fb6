"use strict";
// The dialogues of every engine in headless Firefox ESR (Debian's), driven
// over WebDriver BiDi by puppeteer-core. Each test fails on a request to
// anywhere but the page itself and on any error in the page's console.
//   QUARVELO_FIREFOX  the browser
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const c = require("./comune.js");
const m = require("./motori.js");

let firefox;
let pagina;

before(async () => {
  pagina = c.paginaSola();
  firefox = await m.lanciaFirefox();
});

after(async () => {
  await firefox?.chiudi();
  pagina?.rimuovi();
});

for (const { nome, prova } of c.dialoghi) {
  test(nome, async () => {
    const pag = await firefox.browser.newPage();
    const problemi = c.sorveglia(pag, pagina.indirizzo, "warn");
    try {
      await pag.goto(pagina.indirizzo);
      const d = m.guidaPuppeteer(pag);
      await c.pronta(d);
      await prova(d);
      assert.deepEqual(problemi, []);
    } finally {
      await pag.close();
    }
  });
}
