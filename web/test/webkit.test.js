"use strict";
// The dialogues of every engine in WebKitGTK (Debian's webkit2gtk-driver):
// its MiniBrowser under a virtual X server (xvfb-run), driven through
// WebKitWebDriver by selenium-webdriver. WebDriver classic sees no console,
// so errors the page throws once it has loaded are caught in the page and
// checked after each test; one thrown while it loads shows as a dialogue
// that never starts.
//   QUARVELO_WEBKITDRIVER  WebKitWebDriver
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const c = require("./comune.js");
const m = require("./motori.js");

let webkit;
let pagina;

before(async () => {
  pagina = c.paginaSola();
  webkit = await m.avviaWebKit();
});

after(() => {
  webkit?.chiudi();
  pagina?.rimuovi();
});

for (const { nome, prova } of c.dialoghi) {
  test(nome, async () => {
    const guida = await webkit.sessione();
    try {
      await guida.get(pagina.indirizzo);
      await guida.executeScript(m.RACCOGLI_ERRORI);
      const d = m.guidaSelenium(guida);
      await c.pronta(d);
      await prova(d);
      assert.deepEqual(await d.valuta("window.__errori"), []);
    } finally {
      await guida.quit();
    }
  });
}
