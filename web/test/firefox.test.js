"use strict";
// The dialogues of every engine in headless Firefox ESR (Debian's), driven
// over WebDriver BiDi by puppeteer-core. Each test fails on a request to
// anywhere but the page itself and on any error in the page's console.
//   QUARVELO_FIREFOX  the browser
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const puppeteer = require("puppeteer-core");
const c = require("./comune.js");

let browser;
let pagina;
let profilo;

before(async () => {
  pagina = c.paginaSola();
  profilo = fs.mkdtempSync(path.join(os.tmpdir(), "quarvelo-firefox-"));
  browser = await puppeteer.launch({
    browser: "firefox",
    executablePath: process.env.QUARVELO_FIREFOX || "/usr/bin/firefox-esr",
    headless: true,
    userDataDir: profilo,
    // None of Firefox's own traffic: updates, telemetry, safe browsing.
    extraPrefsFirefox: {
      "app.update.enabled": false,
      "browser.safebrowsing.malware.enabled": false,
      "browser.safebrowsing.phishing.enabled": false,
      "datareporting.policy.dataSubmissionEnabled": false,
      "network.captive-portal-service.enabled": false,
      "network.connectivity-service.enabled": false,
    },
  });
});

after(async () => {
  await browser?.close();
  pagina?.rimuovi();
  if (profilo) {
    fs.rmSync(profilo, { recursive: true, force: true });
  }
});

// Puppeteer names the keys as the DOM does.
const tasti = { "Control+d": ["Control", "d"], "Control+c": ["Control", "c"] };

for (const { nome, prova } of c.dialoghi) {
  test(nome, async () => {
    const pag = await browser.newPage();
    const problemi = c.sorveglia(pag, pagina.indirizzo, "warn");
    try {
      await pag.goto(pagina.indirizzo);
      const d = {
        scrivi: (testo) => pag.keyboard.type(testo),
        premi: async (tasto) => {
          const [modificatore, lettera] = tasti[tasto] ?? [null, tasto];
          if (modificatore) {
            await pag.keyboard.down(modificatore);
            await pag.keyboard.press(lettera);
            await pag.keyboard.up(modificatore);
          } else {
            await pag.keyboard.press(lettera);
          }
        },
        clicca: (selettore) => pag.click(selettore),
        valuta: (espressione) => pag.evaluate(espressione),
      };
      await c.trascrizione(d, /inserisci la frase:\n$/);
      await prova(d);
      assert.deepEqual(problemi, []);
    } finally {
      await pag.close();
    }
  });
}
