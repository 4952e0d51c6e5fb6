"use strict";
// How the page's tests start each browser engine, and the driver each one
// gives the shared dialogues (see comune.js): Chromium through
// playwright-core, Firefox ESR over WebDriver BiDi through puppeteer-core,
// WebKitGTK's MiniBrowser through WebKitWebDriver and selenium-webdriver.
const fs = require("node:fs");
const net = require("node:net");
const path = require("node:path");
const { spawn } = require("node:child_process");
const { cartellaProvvisoria } = require("./provvisoria.js");

// Debian's Chromium as root, with none of its own background traffic.
const opzioniChromium = {
  executablePath: process.env.QUARVELO_CHROMIUM || "/usr/bin/chromium",
  args: [
    "--no-sandbox",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
  ],
};

// `promessa`, or a failure saying `perche` once `ms` have passed.
function entro(promessa, ms, perche) {
  let attesa;
  const scaduta = new Promise((_, rifiuta) => {
    attesa = setTimeout(() => rifiuta(new Error(perche)), ms);
  });
  return Promise.race([promessa, scaduta]).finally(() => clearTimeout(attesa));
}

// A page whose script never yields (a program that spins) answers no key
// and no question, and its file's time limit is minutes away: each call of
// a driver fails after 30 s, far more than any takes.
function conLimite(guida) {
  const limitata = { ...guida };
  for (const nome of Object.keys(guida).filter((n) => typeof guida[n] === "function")) {
    limitata[nome] = (...argomenti) =>
      entro(guida[nome](...argomenti), 30000, `the page did not answer ${nome} within 30 s: its script never yields`);
  }
  return limitata;
}

const dormi = (ms) => new Promise((r) => setTimeout(r, ms));

// Types `testo` a key at a time, waiting `pausa(i)` ms after its i-th key.
const aTempo = (tipo) => async (testo, pausa) => {
  for (const [i, tasto] of [...testo].entries()) {
    await tipo(tasto);
    await dormi(pausa(i));
  }
};

// The driver over a Playwright page.
const guidaPlaywright = (pag) =>
  conLimite({
    pag,
    scrivi: (testo) => pag.keyboard.type(testo),
    digita: aTempo((tasto) => pag.keyboard.type(tasto)),
    giu: (tasto) => pag.keyboard.down(tasto),
    su: (tasto) => pag.keyboard.up(tasto),
    premi: (tasto) => pag.keyboard.press(tasto),
    clicca: (selettore) => pag.click(selettore),
    valuta: (espressione) => pag.evaluate(espressione),
  });

// Headless Firefox ESR in a profile of its own; `chiudi` ends both.
async function lanciaFirefox() {
  const puppeteer = require("puppeteer-core");
  const profilo = cartellaProvvisoria("quarvelo-firefox-");
  const browser = await puppeteer.launch({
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
  return {
    browser,
    chiudi: async () => {
      await browser.close();
      fs.rmSync(profilo, { recursive: true, force: true });
    },
  };
}

// Puppeteer names the keys as the DOM does.
const tastiPuppeteer = { "Control+d": ["Control", "d"], "Control+c": ["Control", "c"], "Control+v": ["Control", "v"] };

// The driver over a Puppeteer page.
const guidaPuppeteer = (pag) =>
  conLimite({
    scrivi: (testo) => pag.keyboard.type(testo),
    digita: aTempo((tasto) => pag.keyboard.type(tasto)),
    giu: (tasto) => pag.keyboard.down(tasto),
    su: (tasto) => pag.keyboard.up(tasto),
    premi: async (tasto) => {
      const [modificatore, lettera] = tastiPuppeteer[tasto] ?? [null, tasto];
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
  });

// A free port on the loopback.
const portaLibera = () =>
  new Promise((risolvi, rifiuta) => {
    const s = net.createServer().listen(0, "127.0.0.1", () => {
      const { port } = s.address();
      s.close(() => risolvi(port));
    });
    s.on("error", rifiuta);
  });

// WebKitWebDriver on a free port; `sessione()` opens a MiniBrowser through
// it once it answers, `chiudi` ends the driver.
async function avviaWebKit() {
  const { Builder } = require("selenium-webdriver");
  const porta = await portaLibera();
  const servizio = spawn(process.env.QUARVELO_WEBKITDRIVER || "WebKitWebDriver", [`--port=${porta}`, "--host=127.0.0.1"], {
    stdio: "inherit",
  });
  // A browser that cannot start may leave the driver's answer pending for
  // good: each attempt has a minute, so that the test fails and says why.
  const sessione = async () => {
    const limite = Date.now() + 20000;
    for (;;) {
      try {
        return await entro(
          new Builder()
            .usingServer(`http://127.0.0.1:${porta}`)
            .withCapabilities({ browserName: "MiniBrowser", "webkitgtk:browserOptions": { args: ["--automation"] } })
            .build(),
          60000,
          "WebKitWebDriver opened no MiniBrowser within 60 s",
        );
      } catch (errore) {
        if (Date.now() > limite) {
          throw errore;
        }
        await new Promise((r) => setTimeout(r, 200));
      }
    }
  };
  return { sessione, chiudi: () => servizio.kill() };
}

// WebDriver classic sees no console: errors thrown in the page once it has
// loaded are kept where the test can read them, in window.__errori.
const RACCOGLI_ERRORI =
  "window.__errori = []; addEventListener('error', (e) => window.__errori.push(String(e.message)));" +
  "addEventListener('unhandledrejection', (e) => window.__errori.push(String(e.reason)));";

// The driver over a selenium-webdriver session.
function guidaSelenium(guida) {
  const { Key } = require("selenium-webdriver");
  const tasti = {
    Enter: Key.ENTER,
    Backspace: Key.BACK_SPACE,
    Tab: Key.TAB,
    "Control+d": [Key.CONTROL, "d"],
    "Control+c": [Key.CONTROL, "c"],
    "Control+v": [Key.CONTROL, "v"],
  };
  return conLimite({
    // A line feed in the text is the Enter key, as for the other drivers.
    scrivi: (testo) => guida.actions().sendKeys(testo.replace(/\n/g, Key.ENTER)).perform(),
    // In one action, so that the pauses are the browser's, not the driver's.
    digita: (testo, pausa) =>
      [...testo]
        .reduce((azioni, tasto, i) => azioni.sendKeys(tasto === "\n" ? Key.ENTER : tasto).pause(pausa(i)), guida.actions())
        .perform(),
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
  });
}

module.exports = {
  opzioniChromium,
  guidaPlaywright,
  lanciaFirefox,
  guidaPuppeteer,
  avviaWebKit,
  guidaSelenium,
  RACCOGLI_ERRORI,
};
