"use strict";
// Chromium: the page opened from disk, on a desk and a phone profile: the
// dialogues of every engine, and the keys that end a line, the input or
// the run.
const { describe } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const c = require("./comune.js");
const { profili, sullaPagina, sullaPaginaCambiata, sullaPaginaPreparata, appunti } = require("./chromium.js");
const { INIZIO, solo } = require("./modello.js");

c.prova("the page is one file that allows no request off it", () => {
  const testo = fs.readFileSync(process.env.QUARVELO_PAGINA, "utf8");
  assert.match(testo, /<html lang="it">/);
  assert.match(testo, /http-equiv="Content-Security-Policy" content="default-src 'none'; /);
  assert.doesNotMatch(testo, /<script[^>]+src=|<link[^>]+href=|unsafe-inline/);
});

for (const profilo of Object.keys(profili)) {
  describe(`the dialogues, ${profilo}`, () => {
    for (const { nome, prova } of c.dialoghi) {
      c.prova(nome, () => sullaPagina(profilo, prova));
    }
  });
}

c.prova("Ctrl-C with text selected copies it; without, it ends the run and the line", () =>
  sullaPagina(
    "scrivania",
    async (d) => {
      await d.scrivi("uno");
      await d.premi("Control+a");
      await d.premi("Control+c");
      assert.equal(await d.pag.evaluate(() => navigator.clipboard.readText()), "uno");
      assert.equal(await d.valuta(c.STATO), "Programma in esecuzione.");
      await d.premi("End");
      await d.premi("Control+c");
      await c.stato(d, /^Programma interrotto con Ctrl-C \(stato di uscita 130\)\.$/);
      assert.equal(await d.valuta(c.TRASCRIZIONE), `${INIZIO}uno^C\n`);
      await c.riga(d, "due");
      assert.equal(await d.valuta(c.TRASCRIZIONE), `${INIZIO}uno^C\n`);
      assert.equal(await d.valuta(c.CAMPO), "");
    },
    appunti,
  ));

// Caps Lock, or Shift, gives the letter as "D" or "C": still the terminal's
// keys, not the browser's own (Ctrl-D would bookmark the page). Each way is
// checked to deliver the capital, so that the test cannot pass on a "d".
const maiuscole = {
  "with Shift held": (d, lettera) => d.premi(`Control+Shift+${lettera}`),
  "with Caps Lock on": async (d, lettera) => {
    for (const type of ["keyDown", "keyUp"]) {
      await d.cdp.send("Input.dispatchKeyEvent", {
        type,
        modifiers: 2, // Ctrl alone
        key: lettera,
        code: `Key${lettera}`,
        windowsVirtualKeyCode: lettera.charCodeAt(0),
      });
    }
  },
};
for (const [modo, premi] of Object.entries(maiuscole)) {
  c.prova(`Ctrl-D and Ctrl-C act the same ${modo}`, () =>
    sullaPagina("scrivania", async (d) => {
      await d.valuta(
        "window.tasti = []; document.getElementById('riga').addEventListener('keydown', (e) => { " +
          "if (e.ctrlKey && e.key.length === 1) window.tasti.push(e.key); }, true)",
      );
      await d.scrivi("uno due");
      await premi(d, "D");
      await c.trascrizione(d, solo(`${INIZIO}uno due`));
      await premi(d, "D");
      await c.stato(d, c.FINITO);
      await d.clicca("#ricomincia");
      await c.pronta(d);
      await d.scrivi("tre");
      await premi(d, "C");
      await c.stato(d, /^Programma interrotto con Ctrl-C \(stato di uscita 130\)\.$/);
      assert.equal(await d.valuta(c.TRASCRIZIONE), `${INIZIO}tre^C\n`);
      assert.deepEqual(await d.valuta("window.tasti"), ["D", "D", "C"]);
    }));
}

c.prova("a failed read ends the run with the program's one error line and status 1", () =>
  sullaPagina("scrivania", async (d) => {
    // The console's input never fails by itself: the next run's fails as a
    // broken standard input does, naming its errno code.
    await d.valuta("ingressoTerminale.prototype.leggi = () => Promise.resolve('EIO')");
    await d.clicca("#ricomincia");
    await c.trascrizione(d, solo(`${INIZIO}quarvelo: errore di lettura dallo standard input: I/O error\n`));
    await c.stato(d, /^Programma terminato \(stato di uscita 1\)\.$/);
  }));


c.prova("Tab leaves the field for Ricomincia, and Shift+Tab comes back", () =>
  sullaPagina("scrivania", async (d) => {
    await d.scrivi("uno");
    await d.premi("Tab");
    assert.equal(await d.valuta("document.activeElement.id"), "ricomincia");
    await d.premi("Shift+Tab");
    assert.equal(await d.valuta("document.activeElement.id"), "riga");
    assert.equal(await d.valuta(c.CAMPO), "uno");
  }));

// Every device a school has. A browser that does not know
// 'wasm-unsafe-eval' (Chrome before 97, Safari before 16) ignores it: the
// page with the keyword taken out must still run.
c.prova("a browser that does not know 'wasm-unsafe-eval' still runs the program", () =>
  sullaPaginaCambiata(
    (pagina) => pagina.replace(" 'wasm-unsafe-eval'", ""),
    async (d) => {
      await c.pronta(d);
      await c.dialoghi[0].prova(d);
    },
  ));

// Without WebAssembly at all (iOS's Lockdown Mode turns it off) the page
// keeps its first screen and says, in Italian, what to do: no engine's
// error, nothing thrown.
c.prova("a browser without WebAssembly keeps the first screen and says what to try", () =>
  sullaPaginaPreparata(
    () => {
      delete globalThis.WebAssembly;
    },
    async (d) => {
      const stato = await c.stato(d, /^Questo browser non può eseguire quarvelo/);
      assert.match(stato, /Prova con un altro browser/);
      assert.doesNotMatch(stato, /Error|undefined|wasm/i);
      // A moment for anything that would still wipe the screen or throw.
      await new Promise((r) => setTimeout(r, 300));
      assert.equal(await d.valuta(c.TRASCRIZIONE), INIZIO);
      assert.equal(await d.valuta("document.getElementById('riga').readOnly"), true);
    },
  ));
