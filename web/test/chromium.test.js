"use strict";
// Headless Chromium (Debian's), driven by playwright-core. The page opened
// from disk, on a desk profile and a phone profile: the dialogues of every
// engine, then what only Chromium's DevTools protocol can deliver the way
// a phone, dictation or an input method does, the accessibility audit
// (axe-core) and what a screen reader is given. Then the site (see the end
// of this file). Every test fails on a request to anywhere but the page
// itself and on any error or warning in the page's console.
//   QUARVELO_CHROMIUM  the browser
//   QUARVELO_SCHERMATE where to keep screenshots of a finished dialogue
const { describe, before, after } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const { chromium } = require("playwright-core");
const c = require("./comune.js");
const m = require("./motori.js");
const { sitoServito } = require("./servitore.js");
const { cartellaProvvisoria } = require("./provvisoria.js");

const axe = fs.readFileSync(require.resolve("axe-core/axe.min.js"), "utf8");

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

// Runs `prova` on a fresh page in a fresh context of `profilo`, with the
// page's first prompt shown; afterwards nothing may have gone off the page
// or into its console.
async function sullaPagina(profilo, prova, opzioni = {}) {
  const contesto = await browser.newContext({ ...profili[profilo], ...opzioni });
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

// A paste through the real clipboard, which the context must allow.
async function incolla(d, testo) {
  await d.pag.evaluate((t) => navigator.clipboard.writeText(t), testo);
  await d.premi("Control+v");
}
const appunti = { permissions: ["clipboard-read", "clipboard-write"] };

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
            await consegna(d, "  il gatto dorme ");
            await c.trascrizione(d, /dorme \n\ninserisci la frase:\n$/);
            assert.equal(await d.valuta(c.CAMPO), "");
            await consegna(d, " ciao  ");
            await c.stato(d, c.FINITO);
            assert.equal(
              await d.valuta(c.TRASCRIZIONE),
              `${c.INIZIO}  il gatto dorme \n\ninserisci la frase:\n ciao  \n\n\nla prima frase ha piu' parole:\t5\n`,
            );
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
      assert.equal(
        await d.valuta(c.TRASCRIZIONE),
        `${c.INIZIO}uno\nuno due\n\ninserisci la frase:\n\n\nla seconda frase ha piu' parole:\t2\n`,
      );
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
        assert.equal(
          await d.valuta(c.TRASCRIZIONE),
          `${c.INIZIO}ab c  \n x y z w\n\ninserisci la frase:\n\n\nle due frasi hanno lo stesso numero di parole:\t4\n`,
        );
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
    await c.trascrizione(d, /\nuno\n\ninserisci la frase:\n$/);
    assert.equal(await d.valuta(c.CAMPO), "due");
  }));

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
      assert.equal(await d.valuta(c.TRASCRIZIONE), `${c.INIZIO}uno^C\n`);
      await c.riga(d, "due");
      assert.equal(await d.valuta(c.TRASCRIZIONE), `${c.INIZIO}uno^C\n`);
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
      await c.trascrizione(d, /inserisci la frase:\nuno due$/);
      await premi(d, "D");
      await c.stato(d, c.FINITO);
      await d.clicca("#ricomincia");
      await c.pronta(d);
      await d.scrivi("tre");
      await premi(d, "C");
      await c.stato(d, /^Programma interrotto con Ctrl-C \(stato di uscita 130\)\.$/);
      assert.equal(await d.valuta(c.TRASCRIZIONE), `${c.INIZIO}tre^C\n`);
      assert.deepEqual(await d.valuta("window.tasti"), ["D", "D", "C"]);
    }));
}

c.prova("a failed read ends the run with the program's one error line and status 1", () =>
  sullaPagina("scrivania", async (d) => {
    // The console's input never fails by itself: the next run's fails as a
    // broken standard input does, naming its errno code.
    await d.valuta("ingressoTerminale.prototype.leggi = () => Promise.resolve('EIO')");
    await d.clicca("#ricomincia");
    await c.trascrizione(d, /^QUARVELO\n\ninserisci la frase:\nquarvelo: errore di lettura dallo standard input: I\/O error\n$/);
    await c.stato(d, /^Programma terminato \(stato di uscita 1\)\.$/);
  }));

c.prova("without scripts the page says it needs them, and shows no console that does nothing", async () => {
  const contesto = await browser.newContext({ ...profili.scrivania, javaScriptEnabled: false });
  try {
    const pag = await contesto.newPage();
    await pag.goto(aperti.pagina.indirizzo);
    const [testo, visibili] = await pag.evaluate(() => [
      document.body.innerText,
      ["#console", "#riga", "#ricomincia", "#aiuto"].filter((s) => document.querySelector(s).getClientRects().length > 0),
    ]);
    assert.match(testo, /Questa pagina ha bisogno di JavaScript/);
    assert.deepEqual(visibili, []);
  } finally {
    await contesto.close();
  }
});

// What each profile's help shows: the keys on a desk, the touch screen's
// own Invio and Ricomincia on a phone; the other is out of the page, for a
// screen reader too.
for (const [profilo, mostrato, nascosto] of [
  ["scrivania", /^Invio invia la riga\. Ctrl-D/, /Tocca/],
  ["telefono", /^Tocca la console per scrivere; il tasto Invio/, /Ctrl|Tab/],
]) {
  c.prova(`the key help speaks of the keys at hand, ${profilo}`, () =>
    sullaPagina(profilo, async (d) => {
      const aiuto = await d.valuta("document.getElementById('aiuto').innerText.trim()");
      assert.match(aiuto, mostrato);
      assert.doesNotMatch(aiuto, nascosto);
    }));
}

c.prova("1,000 refused lines and two sentences pasted at once: the native verdict, the last 2,000 lines shown", () =>
  sullaPagina("scrivania", async (d) => {
    // The title and prompt (3 lines), the echo of the 1002 lines sent, at
    // once as a terminal echoes a paste, then the rest of what the native
    // program answers (2005 lines): of these 3010 the last 2000 stay.
    await d.cdp.send("Input.insertText", { text: `${"x".repeat(301)}\n`.repeat(1000) + "uno due\nuno\n" });
    const testo = await c.trascrizione(
      d,
      /^inserisci massimo 300 caratteri:\n(\ninserisci massimo 300 caratteri:\n){997}\ninserisci la frase:\n\n\nla prima frase ha piu' parole:\t2\n$/,
    );
    await c.stato(d, c.FINITO);
    assert.equal(testo.split("\n").length - 1, 2000);
    assert.equal(
      await d.valuta("document.getElementById('omesse').checkVisibility() && document.getElementById('omesse').textContent"),
      "(1010 righe precedenti non sono più mostrate)",
    );
  }));

c.prova("Ricomincia during the answer to a 100,000-line paste starts afresh, and the old run stops reading", () =>
  sullaPagina("scrivania", async (d) => {
    await d.valuta(
      "window.letture = 0; const leggi = ingressoTerminale.prototype.leggi; " +
        "ingressoTerminale.prototype.leggi = function (q) { window.letture += 1; return leggi.call(this, q); }",
    );
    await d.cdp.send("Input.insertText", { text: `${"x".repeat(301)}\n`.repeat(100000) + "uno due\nuno\n" });
    await c.stato(d, /^Programma in esecuzione\.$/);
    await d.clicca("#ricomincia");
    assert.equal(await c.trascrizione(d, /inserisci la frase:\n$/), c.INIZIO);
    // The new run waits for a line; the old one, with megabytes still
    // unread, reads no more, but for one it may have had under way.
    const letture = await d.valuta("window.letture");
    await new Promise((r) => setTimeout(r, 1000));
    const dopo = (await d.valuta("window.letture")) - letture;
    assert.ok(dopo <= 1, `${dopo} reads after Ricomincia`);
    await c.riga(d, "a b c");
    await c.riga(d, "a");
    await c.stato(d, c.FINITO);
    assert.equal(await d.valuta(c.TRASCRIZIONE), `${c.INIZIO}a b c\n\ninserisci la frase:\na\n\n\nla prima frase ha piu' parole:\t3\n`);
  }));

c.prova("an echoed line is cut only past 5,000 characters", () =>
  sullaPagina("scrivania", async (d) => {
    await d.cdp.send("Input.insertText", { text: `${"y".repeat(5000)}\n${"z".repeat(5001)}\n` });
    const testo = await c.trascrizione(d, /(inserisci massimo 300 caratteri:\n[^]*){2}$/);
    assert.ok(testo.startsWith(`${c.INIZIO}${"y".repeat(5000)}\n${"z".repeat(5000)}… [altri 1 caratteri non mostrati]\n\n`), testo);
  }));

c.prova("a 2 MB line is cut in the echo, with a mark, and refused as the native program refuses it", () =>
  sullaPagina("scrivania", async (d) => {
    await d.cdp.send("Input.insertText", { text: `${"y".repeat(2 * 1024 * 1024)}\n` });
    const testo = await c.trascrizione(d, /\ninserisci massimo 300 caratteri:\n$/);
    assert.match(testo, /\ny{5000}… \[altri 2092152 caratteri non mostrati\]\n\ninserisci massimo/);
    assert.ok(testo.length < 6000, `the transcript holds ${testo.length} characters`);
    await c.riga(d, "uno");
    await c.trascrizione(d, /massimo 300 caratteri:\nuno\n\ninserisci la frase:\n$/);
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

c.prova("a tap anywhere on the console puts the keyboard in the field", () =>
  sullaPagina("telefono", async (d) => {
    await d.pag.tap("h1");
    assert.notEqual(await d.valuta("document.activeElement.id"), "riga");
    await d.pag.tap("#trascrizione");
    assert.equal(await d.valuta("document.activeElement.id"), "riga");
    await d.cdp.send("Input.insertText", { text: "uno" });
    assert.equal(await d.valuta(c.CAMPO), "uno");
  }));

c.prova("when an on-screen keyboard shrinks the viewport, the field stays in view", () =>
  sullaPagina("telefono", async (d) => {
    // A long transcript, so that the page scrolls.
    for (let i = 0; i < 6; i++) {
      await d.cdp.send("Input.insertText", { text: `${"x".repeat(301)}\n` });
    }
    await c.trascrizione(d, /(inserisci massimo 300 caratteri:\n[^]*){6}$/);
    await d.pag.evaluate(() => window.scrollTo(0, 0));
    assert.equal(await d.valuta("document.activeElement.id"), "riga");
    // What the keyboard does to the visual viewport, as a smaller window.
    await d.pag.setViewportSize({ width: 360, height: 300 });
    await d.pag.waitForFunction(() => {
      const r = document.getElementById("riga").getBoundingClientRect();
      return r.top >= 0 && r.bottom <= visualViewport.height;
    });
  }));

for (const larghezza of [320, 640]) {
  c.prova(`at ${larghezza} CSS pixels nothing scrolls sideways, and the field shows a whole sentence`, () =>
    sullaPagina(
      "telefono",
      async (d) => {
        const parola = "x".repeat(300);
        await d.cdp.send("Input.insertText", { text: parola });
        const altezza = await d.pag.$eval("#riga", (r) => [r.clientHeight, r.scrollHeight]);
        assert.ok(altezza[0] > 100 && altezza[1] <= altezza[0], `field height ${altezza}`);
        await d.premi("Enter");
        await c.riga(d, "una frase con tante parole corte ".repeat(9).trim());
        await c.trascrizione(d, /la seconda frase ha piu' parole:\t54\n$/);
        // On a phone an overflowing page widens the layout viewport too, so
        // both are held to the screen's width.
        const [larga, vista] = await d.pag.evaluate(() => [document.documentElement.scrollWidth, innerWidth]);
        assert.ok(larga <= larghezza && vista === larghezza, `the page is ${larga} px wide, its viewport ${vista} px`);
      },
      { viewport: { width: larghezza, height: 640 } },
    ));
}

// axe-core's rules for WCAG 2.0 to 2.2, levels A and AA, and its best practices.
async function controllaAccessibilita(d, quando) {
  await d.pag.evaluate(axe);
  const esito = await d.pag.evaluate(() =>
    window.axe.run(document, {
      runOnly: { type: "tag", values: ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "wcag22aa", "best-practice"] },
    }),
  );
  const violazioni = esito.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(", ")}`);
  assert.deepEqual(violazioni, [], quando);
  assert.ok(esito.passes.length > 10, `${quando}: axe passed only ${esito.passes.length} rules`);
}

for (const profilo of Object.keys(profili)) {
  c.prova(`axe-core finds no violation at the start, mid-dialogue or after the verdict, ${profilo}`, () =>
    sullaPagina(profilo, async (d) => {
      await controllaAccessibilita(d, "at the start");
      await c.riga(d, "uno due");
      await c.trascrizione(d, /due\n\ninserisci la frase:\n$/);
      await controllaAccessibilita(d, "mid-dialogue");
      await c.riga(d, "uno");
      await c.stato(d, c.FINITO);
      await controllaAccessibilita(d, "after the verdict");
    }));
}

// A screenshot of each profile's finished dialogue goes to QUARVELO_SCHERMATE.
const schermate = { scrivania: "pagina.png", telefono: "pagina-telefono.png" };
for (const profilo of Object.keys(profili)) {
  c.prova(`a screen reader is given the transcript, the program's words as the field's description and as announcements, ${profilo}`, () =>
    sullaPagina(profilo, async (d) => {
      // The field's description, as the browser gives it to a screen reader.
      const descrizione = async () => {
        const { root } = await d.cdp.send("DOM.getDocument");
        const { nodeId } = await d.cdp.send("DOM.querySelector", { nodeId: root.nodeId, selector: "#riga" });
        const { nodes } = await d.cdp.send("Accessibility.getPartialAXTree", { nodeId, fetchRelatives: false });
        return nodes[0].description?.value ?? "";
      };
      const annunci = () => d.pag.$$eval("[aria-live=polite] > *", (a) => a.map((e) => e.textContent));
      assert.equal(await descrizione(), "inserisci la frase:");
      assert.deepEqual(await annunci(), []);
      await c.riga(d, "il gatto dorme sul divano");
      await c.trascrizione(d, /divano\n\ninserisci la frase:\n$/);
      await d.pag.waitForFunction(() => document.querySelector("[aria-live=polite]").textContent !== "");
      assert.deepEqual(await annunci(), ["inserisci la frase:"]);
      await c.riga(d, "ciao mondo");
      await c.stato(d, c.FINITO);
      await d.pag.waitForFunction(() => /parole/.test(document.querySelector("[aria-live=polite]").textContent));
      assert.deepEqual(await annunci(), ["la prima frase ha piu' parole:\t5"]);
      // Once the focus leaves the field, its description is the verdict.
      await d.premi("Tab");
      // (The tab comes to it as a blank.)
      assert.match(await descrizione(), /^la prima frase ha piu' parole:\s5$/);
      const albero = await d.pag.getByRole("region", { name: "Uscita di quarvelo" }).ariaSnapshot();
      assert.match(albero, /inserisci la frase:/);
      assert.match(albero, /la prima frase ha piu' parole:\s+5/);
      const campo = d.pag.getByRole("textbox", { name: "Riga da inviare a quarvelo" });
      assert.equal(await campo.count(), 1);
      // A phone's keyboard labels its Enter key for sending.
      assert.equal(await campo.getAttribute("enterkeyhint"), "send");
      assert.equal(await d.pag.getByRole("status").textContent(), "Programma terminato (stato di uscita 0).");
      if (process.env.QUARVELO_SCHERMATE) {
        await d.pag.screenshot({ path: path.join(process.env.QUARVELO_SCHERMATE, schermate[profilo]), fullPage: true });
      }
    }));
}

// WCAG's contrast ratio of two computed colours ("rgb(…)" or "rgba(…)").
function contrasto(a, b) {
  const luce = (colore) => {
    const [r, g, v] = colore.match(/[\d.]+/g).slice(0, 3).map((c) => {
      const x = Number(c) / 255;
      return x <= 0.04045 ? x / 12.92 : ((x + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * v;
  };
  const [chiara, scura] = [luce(a), luce(b)].sort((x, y) => y - x);
  return (chiara + 0.05) / (scura + 0.05);
}

// The colours that set the field apart from the console and the console
// from the page, as the browser computed them: an element's edge is its
// border where it has one, else its own background (a transparent one is
// its surroundings'). The page's own background is the canvas's.
const coloriDelCampo = (pag) =>
  pag.evaluate(() => {
    const tela = document.createElement("div");
    tela.style.background = "Canvas";
    document.body.append(tela);
    const pagina = getComputedStyle(tela).backgroundColor;
    tela.remove();
    const trasparente = (colore) => /^rgba\(.*, 0\)$/.test(colore) || colore === "transparent";
    const sfondo = (selettore, dietro) => {
      const colore = getComputedStyle(document.querySelector(selettore)).backgroundColor;
      return trasparente(colore) ? dietro : colore;
    };
    const bordo = (selettore, dietro) => {
      const stile = getComputedStyle(document.querySelector(selettore));
      const visibile = parseFloat(stile.borderTopWidth) >= 1 && stile.borderTopStyle !== "none";
      return visibile ? stile.borderTopColor : sfondo(selettore, dietro);
    };
    const sfondoConsole = sfondo(".console", pagina);
    return {
      bordoCampo: bordo("#riga", sfondoConsole),
      sfondoConsole,
      bordoConsole: bordo(".console", pagina),
      pagina,
    };
  });

const modiDiColore = {
  chiaro: { colorScheme: "light" },
  scuro: { colorScheme: "dark" },
  "a contrasto elevato": { forcedColors: "active" },
};
for (const [modo, media] of Object.entries(modiDiColore)) {
  c.prova(`the field's edge stands 3:1 from the console, and the console's from the page, ${modo}`, () =>
    sullaPagina("scrivania", async (d) => {
      await d.pag.emulateMedia(media);
      await d.scrivi("una frase");
      const colori = await coloriDelCampo(d.pag);
      const campo = contrasto(colori.bordoCampo, colori.sfondoConsole);
      const consolle = contrasto(colori.bordoConsole, colori.pagina);
      assert.ok(campo >= 3, `the field's edge is ${campo.toFixed(2)}:1 on the console: ${JSON.stringify(colori)}`);
      assert.ok(consolle >= 3, `the console's edge is ${consolle.toFixed(2)}:1 on the page: ${JSON.stringify(colori)}`);
      if (process.env.QUARVELO_SCHERMATE) {
        const nome = `pagina-${modo.replace(/ /g, "-")}.png`;
        await d.pag.screenshot({ path: path.join(process.env.QUARVELO_SCHERMATE, nome) });
      }
    }));
}

c.prova("on a phone the field is on the first screen, before the keyboard is up", () =>
  sullaPagina("telefono", async (d) => {
    // Measured from the top of the page: the focus may have scrolled it.
    const [basso, schermo] = await d.pag.evaluate(() => [
      document.getElementById("riga").getBoundingClientRect().bottom + scrollY,
      innerHeight,
    ]);
    assert.ok(basso <= schermo, `the field ends at ${basso} px, the screen at ${schermo} px`);
  }));

c.prova("printed, the transcript is dark on white paper, with no dark box and no controls", () =>
  sullaPagina("scrivania", async (d) => {
    await c.riga(d, "il gatto dorme sul divano");
    await c.riga(d, "ciao mondo");
    await c.stato(d, c.FINITO);
    await d.pag.emulateMedia({ media: "print" });
    const [testo, sfondo, visibili] = await d.pag.evaluate(() => [
      getComputedStyle(document.getElementById("trascrizione")).color,
      getComputedStyle(document.querySelector(".console")).backgroundColor,
      ["#riga", "#ricomincia", "#aiuto"].filter((s) => document.querySelector(s).getClientRects().length > 0),
    ]);
    const rapporto = contrasto(testo, "rgb(255, 255, 255)");
    assert.ok(rapporto >= 4.5, `the transcript prints at ${rapporto.toFixed(2)}:1`);
    assert.match(sfondo, /^rgba\(\d+, \d+, \d+, 0\)$/, `the console prints on ${sfondo}`);
    assert.deepEqual(visibili, []);
    if (process.env.QUARVELO_SCHERMATE) {
      await d.pag.screenshot({ path: path.join(process.env.QUARVELO_SCHERMATE, "pagina-stampa.png"), fullPage: true });
    }
  }));

c.prova("a typed line keeps all its rows in view when the width and then the text size change", () =>
  sullaPagina(
    "scrivania",
    async (d) => {
      const intera = () => {
        const r = document.getElementById("riga");
        return r.scrollHeight <= r.clientHeight;
      };
      await d.cdp.send("Input.insertText", { text: "parola ".repeat(41).trim() });
      await d.pag.waitForFunction(intera, null, { timeout: 15000 });
      await d.pag.setViewportSize({ width: 320, height: 640 });
      await d.pag.waitForFunction(intera, null, { timeout: 15000 });
      await d.pag.evaluate(() => {
        document.documentElement.style.fontSize = "200%";
      });
      await d.pag.waitForFunction(intera, null, { timeout: 15000 });
      const [altezza, righe] = await d.pag.$eval("#riga", (r) => [r.clientHeight, r.value.length]);
      assert.ok(altezza > 100 && righe === 286, `the field is ${altezza} px high for ${righe} characters`);
    },
    { viewport: { width: 1280, height: 800 } },
  ));

c.prova("the field shrinks back to its one row after a deletion, a cut and Ricomincia", () =>
  sullaPagina(
    "scrivania",
    async (d) => {
      const altezza = () => d.pag.$eval("#riga", (r) => r.offsetHeight);
      const vuoto = await altezza();
      const svuotamenti = {
        "Ctrl+A, then Backspace": async () => {
          await d.premi("Control+a");
          await d.premi("Backspace");
        },
        "Ctrl+A, then Ctrl+X": async () => {
          await d.premi("Control+a");
          await d.premi("Control+x");
        },
        "Ricomincia": async () => {
          await d.clicca("#ricomincia");
          await c.pronta(d);
        },
      };
      for (const [modo, svuota] of Object.entries(svuotamenti)) {
        await d.cdp.send("Input.insertText", { text: "parola ".repeat(41).trim() });
        const pieno = await altezza();
        assert.ok(pieno > 2 * vuoto, `${modo}: the field is ${pieno} px high with a long line, ${vuoto} px empty`);
        await svuota();
        assert.equal(await d.valuta(c.CAMPO), "", modo);
        assert.equal(await altezza(), vuoto, `${modo}: the emptied field did not shrink back`);
      }
    },
    appunti,
  ));

// The site (build/web/sito/, QUARVELO_SITO) as a school would host it: its
// files as built, then the site served on the loopback to Chromium in a
// persistent profile, as a student's browser keeps it. Chromium must find
// it installable, a first visit must send the page once, it must hold a
// whole dialogue online and with the server gone, and a new version put on
// the server must show within two reloads; all with no request off the
// site and nothing in the console.
const leggiDelSito = (nome) => fs.readFileSync(path.join(process.env.QUARVELO_SITO, nome));

// A PNG's width and height, from its header.
function latiPng(byte) {
  assert.equal(byte.subarray(1, 4).toString("latin1"), "PNG");
  return `${byte.readUInt32BE(16)}x${byte.readUInt32BE(20)}`;
}

c.prova("the site's files: an Italian manifest with relative paths, icons of the sizes it declares", () => {
  const manifesto = JSON.parse(leggiDelSito("manifest.webmanifest"));
  assert.equal(manifesto.lang, "it");
  assert.equal(manifesto.name, "quarvelo");
  assert.ok(manifesto.description.length > 10);
  assert.equal(manifesto.start_url, "./");
  assert.equal(manifesto.scope, "./");
  assert.equal(manifesto.display, "standalone");
  assert.equal(manifesto.theme_color, "#111111");
  assert.equal(manifesto.background_color, "#111111");
  const lati = manifesto.icons.map((i) => i.sizes).sort();
  assert.deepEqual([...new Set(lati)], ["192x192", "512x512"]);
  assert.ok(manifesto.icons.some((i) => i.purpose === "maskable"), "no maskable icon");
  for (const icona of manifesto.icons) {
    assert.equal(latiPng(leggiDelSito(icona.src)), icona.sizes, icona.src);
  }
  assert.equal(latiPng(leggiDelSito("apple-touch-icon.png")), "180x180");
  // An .ico's directory: how many images, then 16 bytes for each.
  const ico = leggiDelSito("favicon.ico");
  const voci = Array.from({ length: ico.readUInt16LE(4) }, (_, i) => ico[6 + 16 * i] || 256);
  assert.deepEqual(voci.sort((a, b) => a - b), [16, 32, 48]);

  const indice = leggiDelSito("index.html").toString("utf8");
  assert.match(indice, /<link rel="manifest" href="manifest.webmanifest">/);
  assert.match(indice, /<link rel="apple-touch-icon" href="apple-touch-icon.png">/);
  const politica = indice.match(/http-equiv="Content-Security-Policy" content="([^"]+)"/)[1];
  assert.match(politica, /^default-src 'none'; /);
  for (const permesso of ["img-src 'self'", "manifest-src 'self'", "worker-src 'self'"]) {
    assert.ok(politica.includes(permesso), `the policy lacks ${permesso}: ${politica}`);
  }
  assert.doesNotMatch(politica, /https?:|\*|unsafe-inline/);
  // The worker stores every file of the site, the page once, as the
  // folder's own address (the list, minified, is the one string that starts
  // with it).
  const lavoratore = leggiDelSito("sw.js").toString("utf8");
  const elenco = lavoratore.match(/"(\.\/ [^"]+)"/)[1].split(" ").sort();
  assert.deepEqual(elenco, ["./", ...fs.readdirSync(process.env.QUARVELO_SITO).filter((f) => !["sw.js", "index.html"].includes(f))].sort());
  assert.match(lavoratore, /"[0-9a-f]{16}"/);
});

let persistente;
let profilo;

before(async () => {
  profilo = cartellaProvvisoria("quarvelo-chromium-");
  persistente = await chromium.launchPersistentContext(profilo, { ...m.opzioniChromium, viewport: { width: 1000, height: 800 } });
});

after(async () => {
  await persistente?.close();
  if (profilo) {
    fs.rmSync(profilo, { recursive: true, force: true });
  }
});

c.prova("the site: installable, a light first visit, a whole dialogue online and offline, a new version within two reloads", async () => {
  const base = aperti.sito.server.indirizzo;
  const pag = persistente.pages()[0] ?? (await persistente.newPage());
  const problemi = c.sorveglia(pag, (url) => url.startsWith(base), "warning");
  const d = m.guidaPlaywright(pag);
  await pag.goto(base);
  await c.pronta(d);
  await c.controllata(d);

  const cdp = await persistente.newCDPSession(pag);
  const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
  assert.deepEqual(installabilityErrors, []);
  const manifesto = await cdp.send("Page.getAppManifest");
  assert.equal(manifesto.url, `${base}manifest.webmanifest`);
  assert.deepEqual(manifesto.errors, []);
  for (const icona of ["/icona-192.png", "/icona-512.png", "/apple-touch-icon.png", "/favicon.ico"]) {
    assert.ok(aperti.sito.server.richieste.includes(icona), `${icona} was never fetched`);
  }
  c.primaVisitaLeggera(aperti.sito.server);

  await c.dialoghi[0].prova(d);
  await c.senzaRete(d, aperti.sito.server, () => pag.reload());
  // The folder's index.html is the same stored page.
  await pag.goto(`${base}index.html`);
  await c.pronta(d);

  // A new version on the host: a changed page, and so a new worker.
  const cambia = (nome, da, a) => {
    const file = path.join(aperti.sito.cartella, nome);
    fs.writeFileSync(file, fs.readFileSync(file, "utf8").replace(da, a));
  };
  cambia("index.html", "<h1>quarvelo</h1>", "<h1>quarvelo nuovo</h1>");
  cambia("sw.js", /"[0-9a-f]{16}"/, '"nuova"');
  await aperti.sito.server.avvia();
  let ricariche = 0;
  while ((await d.valuta("document.querySelector('h1').textContent")) !== "quarvelo nuovo") {
    assert.ok(ricariche < 2, "the new version did not show within two reloads");
    await pag.reload();
    ricariche += 1;
  }
  await c.trascrizione(d, /^QUARVELO\n\ninserisci la frase:\n$/);
  // The old copy is gone; only the new version's is kept.
  await c.attendi(d, "caches.keys().then((nomi) => nomi.join(' | '))", /^quarvelo http:\/\/127\.0\.0\.1:\d+\/ nuova$/);
  assert.deepEqual(problemi, []);
});

c.prova("the site: a return visit on a network that has not answered yet shows the stored page", async () => {
  // A server of its own: this one holds its answers back.
  const sito = sitoServito(process.env.QUARVELO_SITO);
  await sito.server.avvia();
  const contesto = await browser.newContext(profili.scrivania);
  try {
    const base = sito.server.indirizzo;
    const pag = await contesto.newPage();
    const problemi = c.sorveglia(pag, (url) => url.startsWith(base), "warning");
    const d = m.guidaPlaywright(pag);
    await pag.goto(base);
    await c.pronta(d);
    await c.controllata(d);
    sito.server.trattieni();
    await pag
      .reload({ waitUntil: "commit", timeout: 15000 })
      .catch((e) => assert.fail(`the page waited for the network, which holds its answers: ${e.message}`));
    await c.pronta(d);
    // The network was asked, and has still not answered.
    assert.ok(sito.server.inAttesa > 0, "the return visit asked the server nothing");
    sito.server.rilascia();
    await c.dialoghi[0].prova(d);
    assert.deepEqual(problemi, []);
  } finally {
    sito.server.rilascia();
    await contesto.close();
    await sito.server.ferma();
    sito.rimuovi();
  }
});

// The page on a desk and the site on a phone, each served with its scripts
// held back; then Ricomincia starts afresh, from the program's own title.
for (const [nome, servito, profilo] of [
  ["the page", () => c.paginaServita(), "scrivania"],
  ["the site", () => sitoServito(process.env.QUARVELO_SITO), "telefono"],
]) {
  c.prova(`${nome}, its scripts held back: the first screen and the field work before them, then Ricomincia`, async () => {
    const { server, rimuovi } = servito();
    await server.avvia();
    const contesto = await browser.newContext(profili[profilo]);
    try {
      const pag = await contesto.newPage();
      const problemi = c.sorveglia(pag, (url) => url.startsWith(server.indirizzo), "warning");
      const d = m.guidaPlaywright(pag);
      await c.primaDegliScript(d, server, () => pag.goto(server.indirizzo, { waitUntil: "commit" }));
      assert.deepEqual(problemi, []);
    } finally {
      await contesto.close();
      await server.ferma();
      rimuovi();
    }
  });
}

c.prova("a first screen that is not what the program writes gives way to what it writes", async () => {
  const diversa = c.paginaSola((pagina) => {
    const cambiata = pagina
      .replace(">QUARVELO\n\ninserisci la frase:\n</div>", ">QUARVELO\n\nscrivi qui:\n</div>")
      .replace(">inserisci la frase:</span>", ">scrivi qui:</span>");
    assert.notEqual(cambiata, pagina);
    return cambiata;
  });
  const contesto = await browser.newContext(profili.scrivania);
  try {
    const pag = await contesto.newPage();
    const problemi = c.sorveglia(pag, diversa.indirizzo, "warning");
    const d = m.guidaPlaywright(pag);
    await pag.goto(diversa.indirizzo);
    assert.equal(await c.trascrizione(d, /inserisci la frase:\n$/), c.INIZIO);
    assert.equal(await d.valuta("document.getElementById('richiesta').textContent"), "inserisci la frase:");
    await c.riga(d, "uno");
    await c.riga(d, "uno due");
    await c.stato(d, c.FINITO);
    assert.equal(await d.valuta(c.TRASCRIZIONE), `${c.INIZIO}uno\n\ninserisci la frase:\nuno due\n\n\nla seconda frase ha piu' parole:\t2\n`);
    assert.deepEqual(problemi, []);
  } finally {
    await contesto.close();
    diversa.rimuovi();
  }
});
