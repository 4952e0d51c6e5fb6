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
const { spawn } = require("node:child_process");
const net = require("node:net");
const { Builder, Key } = require("selenium-webdriver");
const c = require("./comune.js");

let servizio;
let pagina;
let porta;

// A free port on the loopback for the driver.
const portaLibera = () =>
  new Promise((risolvi, rifiuta) => {
    const s = net.createServer().listen(0, "127.0.0.1", () => {
      const { port } = s.address();
      s.close(() => risolvi(port));
    });
    s.on("error", rifiuta);
  });

before(async () => {
  pagina = c.paginaSola();
  porta = await portaLibera();
  servizio = spawn(process.env.QUARVELO_WEBKITDRIVER || "WebKitWebDriver", [`--port=${porta}`, "--host=127.0.0.1"], {
    stdio: "inherit",
  });
});

after(() => {
  servizio?.kill();
  pagina?.rimuovi();
});

// The driver's session, once it answers.
async function sessione() {
  const limite = Date.now() + 20000;
  for (;;) {
    try {
      return await new Builder()
        .usingServer(`http://127.0.0.1:${porta}`)
        .withCapabilities({ browserName: "MiniBrowser", "webkitgtk:browserOptions": { args: ["--automation"] } })
        .build();
    } catch (errore) {
      if (Date.now() > limite) {
        throw errore;
      }
      await new Promise((r) => setTimeout(r, 200));
    }
  }
}

const tasti = {
  Enter: Key.ENTER,
  Backspace: Key.BACK_SPACE,
  "Control+d": [Key.CONTROL, "d"],
  "Control+c": [Key.CONTROL, "c"],
};

for (const { nome, prova } of c.dialoghi) {
  test(nome, async () => {
    const guida = await sessione();
    try {
      await guida.get(pagina.indirizzo);
      // Errors thrown in the page, kept where the test can read them.
      await guida.executeScript(
        "window.__errori = []; addEventListener('error', (e) => window.__errori.push(String(e.message)));" +
          "addEventListener('unhandledrejection', (e) => window.__errori.push(String(e.reason)));",
      );
      const d = {
        scrivi: (testo) => guida.actions().sendKeys(testo).perform(),
        premi: async (tasto) => {
          const t = tasti[tasto];
          if (Array.isArray(t)) {
            await guida.actions().keyDown(t[0]).sendKeys(t[1]).keyUp(t[0]).perform();
          } else {
            await guida.actions().sendKeys(t).perform();
          }
        },
        clicca: async (selettore) => {
          const elemento = await guida.executeScript(`return document.querySelector(${JSON.stringify(selettore)})`);
          await elemento.click();
        },
        valuta: (espressione) => guida.executeScript(`return (${espressione});`),
      };
      await c.trascrizione(d, /inserisci la frase:\n$/);
      await prova(d);
      assert.deepEqual(await d.valuta("window.__errori"), []);
    } finally {
      await guida.quit();
    }
  });
}
