"use strict";
// Chromium: every way a line reaches the page's field, as a desk keyboard,
// a phone's keyboard, dictation, an input method or a paste delivers it;
// only Chromium's DevTools protocol can deliver them all.
const { describe } = require("node:test");
const assert = require("node:assert/strict");
const c = require("./comune.js");
const m = require("./motori.js");
const { profili, aperti, nuovoContesto, sullaPagina, sullaPaginaPreparata, incolla, appunti } = require("./chromium.js");
const { DOMANDA, INIZIO, chiede, dialogo, fine, finisce, solo } = require("./modello.js");

// The ways a line reaches the field: each hands over `riga` and its Enter.
const vie = {
  "keys": async (d, riga) => c.riga(d, riga),
  // On-screen keyboards committing a word, dictation, some input methods.
  "inserted text": async (d, riga) => {
    await d.cdp.send("Input.insertText", { text: riga });
    await d.premi("Enter");
  },
  // Some on-screen keyboards send their Enter as an edit with no key event.
  "inserted text, then a send key that is an edit": async (d, riga) => {
    await d.cdp.send("Input.insertText", { text: riga });
    await d.pag.$eval("#riga", (r) =>
      r.dispatchEvent(new InputEvent("beforeinput", { inputType: "insertLineBreak", bubbles: true, cancelable: true })),
    );
  },
  "an input method's composition, then its commit": async (d, riga) => {
    const meta = Math.ceil(riga.length / 2);
    await d.cdp.send("Input.imeSetComposition", { text: riga.slice(0, meta), selectionStart: meta, selectionEnd: meta });
    await d.cdp.send("Input.imeSetComposition", { text: riga, selectionStart: riga.length, selectionEnd: riga.length });
    await d.cdp.send("Input.insertText", { text: riga });
    await d.premi("Enter");
  },
  "a paste from the clipboard with Ctrl+V": async (d, riga) => {
    await incolla(d, riga);
    await d.premi("Enter");
  },
  // Typed without the first letter and one in the middle, then mended.
  "a correction with Home, the arrows and End": async (d, riga) => {
    const k = Math.floor(riga.length / 2);
    await d.scrivi(riga.slice(1, k) + riga.slice(k + 1));
    await d.premi("Home");
    await d.scrivi(riga[0]);
    for (let i = 1; i < k; i++) {
      await d.premi("ArrowRight");
    }
    await d.scrivi(riga[k]);
    await d.premi("End");
    await d.premi("Enter");
  },
};

for (const profilo of Object.keys(profili)) {
  describe(`every way of entering text gives the program exactly the field's text, ${profilo}`, () => {
    for (const [via, consegna] of Object.entries(vie)) {
      c.prova(via, () =>
        sullaPagina(
          profilo,
          async (d) => {
            // Blanks at both edges are the program's to count: the second
            // blank of each line and its trailing ones each add a word.
            // Markup is text like any other, and makes no element.
            await consegna(d, "  il gatto dorme ");
            await c.trascrizione(d, solo(dialogo("  il gatto dorme ")));
            assert.equal(await d.valuta(c.CAMPO), "");
            await consegna(d, " <i>ciao</i>&amp;  ");
            await c.stato(d, c.FINITO);
            assert.equal(await d.valuta(c.TRASCRIZIONE), dialogo("  il gatto dorme ", " <i>ciao</i>&amp;  "));
            assert.match(await d.valuta(c.TRASCRIZIONE), /:\t5\n$/);
            assert.equal(await d.valuta("document.querySelectorAll('#trascrizione *').length"), 0);
          },
          appunti,
        ));
    }
  });
}

c.prova("pasted lines, ended by CR LF, CR or LF, go over in order; the rest stays in the field", () =>
  sullaPagina(
    "scrivania",
    async (d) => {
      await incolla(d, "uno\r\nuno due\rtre");
      await c.stato(d, c.FINITO);
      // Both lines echo at once, as typed ahead at a terminal; the program
      // reads them one after the other.
      assert.equal(await d.valuta(c.TRASCRIZIONE), `${INIZIO}uno\nuno due\n${chiede(DOMANDA)}${fine("uno", "uno due")}`);
      assert.equal(await d.valuta(c.CAMPO), "tre");
    },
    appunti,
  ));

// The ways a block of lines arrives in one edit: the field never holds it,
// yet what the user sees is as if it had gone in at the caret.
const blocchi = {
  "a paste from the clipboard with Ctrl+V": (d, testo) => incolla(d, testo),
  "inserted text, as dictation": (d, testo) => d.cdp.send("Input.insertText", { text: testo }),
  // As an engine that hands a paste over as a data transfer, not as data.
  "a paste handed over as a data transfer": (d, testo) =>
    d.pag.$eval(
      "#riga",
      (r, t) => {
        const dati = new DataTransfer();
        dati.setData("text/plain", t);
        r.dispatchEvent(
          new InputEvent("beforeinput", { inputType: "insertFromPaste", dataTransfer: dati, bubbles: true, cancelable: true }),
        );
      },
      testo,
    ),
};
for (const [via, consegna] of Object.entries(blocchi)) {
  c.prova(`lines pasted over a selection join the text around it, ${via}`, () =>
    sullaPagina(
      "scrivania",
      async (d) => {
        await d.scrivi("aQQd");
        await d.premi("ArrowLeft");
        await d.premi("Shift+ArrowLeft");
        await d.premi("Shift+ArrowLeft");
        // The blanks at the lines' edges go over too: "ab c  " has four words.
        await consegna(d, "b c  \n x y z w\ne");
        await c.stato(d, c.FINITO);
        assert.equal(await d.valuta(c.TRASCRIZIONE), `${INIZIO}ab c  \n x y z w\n${chiede(DOMANDA)}${fine("ab c  ", " x y z w")}`);
        assert.match(await d.valuta(c.TRASCRIZIONE), /:\t4\n$/);
        assert.deepEqual(await d.pag.$eval("#riga", (r) => [r.value, r.selectionStart, r.selectionEnd]), ["ed", 1, 1]);
      },
      appunti,
    ));
}

c.prova("a composition that commits a line end sends the line when it ends", () =>
  sullaPagina("telefono", async (d) => {
    await d.cdp.send("Input.imeSetComposition", { text: "uno", selectionStart: 3, selectionEnd: 3 });
    await d.cdp.send("Input.imeSetComposition", { text: "uno\ndue", selectionStart: 7, selectionEnd: 7 });
    await d.cdp.send("Input.insertText", { text: "uno\ndue" });
    await c.trascrizione(d, finisce(`\nuno\n${chiede(DOMANDA)}`));
    assert.equal(await d.valuta(c.CAMPO), "due");
  }));


c.prova("two lines typed the moment the page has loaded reach the program whole, in 20 loads of 20", async () => {
  const contesto = await nuovoContesto(profili.scrivania);
  try {
    const pag = await contesto.newPage();
    const problemi = c.sorveglia(pag, aperti.pagina.indirizzo, "warning");
    await c.subito(m.guidaPlaywright(pag), () => pag.goto(aperti.pagina.indirizzo));
    assert.deepEqual(problemi, []);
  } finally {
    await contesto.close();
  }
});

// A first paint that comes late (a slow phone), so that the keys come
// before the console is set up: the first key sets it up, and the console's
// own keys, Ctrl-D here, are handled as ever.
c.prova("keys pressed before the first paint are the console's, Ctrl-D too", () =>
  sullaPaginaPreparata(
    () => {
      const tipi = performance.getEntriesByType.bind(performance);
      performance.getEntriesByType = (tipo) => (tipo === "paint" ? [] : tipi(tipo));
      // The page's first frame callback, which waits for the paint, a second late.
      const quadro = window.requestAnimationFrame.bind(window);
      let primo = true;
      window.requestAnimationFrame = (fai) => {
        if (primo) {
          primo = false;
          return setTimeout(() => quadro(fai), 1000);
        }
        return quadro(fai);
      };
    },
    async (d) => {
      await c.pronta(d);
      await d.scrivi("uno due");
      await d.premi("Control+d");
      await d.premi("Control+d");
      await c.stato(d, c.FINITO);
      assert.equal(await d.valuta(c.TRASCRIZIONE), `${INIZIO}uno due${chiede(DOMANDA)}${fine("uno due", "")}`);
    },
  ));

c.prova("a letter typed while Space still holds Ricomincia goes to the new run, in 10 tries of 10", () =>
  sullaPagina("scrivania", (d) => c.spazioTenuto(d)));
