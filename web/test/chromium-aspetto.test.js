"use strict";
// Chromium: the page's look and access: without scripts, the key help, on
// a phone and its on-screen keyboard, at any width and text size, in every
// colour mode and in print, the accessibility audit (axe-core) and what a
// screen reader is given.
const assert = require("node:assert/strict");
const fs = require("node:fs");
const http = require("node:http");
const path = require("node:path");
const c = require("./comune.js");
const m = require("./motori.js");
const { profili, aperti, nuovoContesto, sullaPagina, appunti } = require("./chromium.js");
const { DOMANDA, PRIMA, RIFIUTO, RIPRENDI, SECONDA, chiede, finisce, letterale } = require("./modello.js");

const axe = fs.readFileSync(require.resolve("axe-core/axe.min.js"), "utf8");

c.prova("without scripts the page says it needs them, and shows no console that does nothing", async () => {
  const contesto = await nuovoContesto({ ...profili.scrivania, javaScriptEnabled: false });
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

// Each font face the page draws with is a font file found, read and set up
// in its first layout, and on a slow phone each holds the prompt's first
// paint back: the page draws all its text, a typed line too, in one face.
for (const profilo of ["scrivania", "telefono"]) {
  c.prova(`the page draws all its text in one font face, ${profilo}`, () =>
    sullaPagina(profilo, async (d) => {
      await d.cdp.send("Input.insertText", { text: "una riga àè" });
      await d.cdp.send("DOM.enable");
      await d.cdp.send("CSS.enable");
      const { root } = await d.cdp.send("DOM.getDocument", { depth: -1, pierce: true });
      // Each face, and the elements drawn in it.
      const facce = {};
      const visita = async (nodo) => {
        if (nodo.nodeType === 1 /* an element */) {
          const { fonts } = await d.cdp.send("CSS.getPlatformFontsForNode", { nodeId: nodo.nodeId });
          for (const { postScriptName } of fonts) {
            (facce[postScriptName] ??= []).push(nodo.localName);
          }
        }
        for (const figlio of [...(nodo.children ?? []), ...(nodo.shadowRoots ?? [])]) {
          await visita(figlio);
        }
      };
      await visita(root);
      assert.equal(Object.keys(facce).length, 1, JSON.stringify(facce));
    }));
}

// The status line's first change, from loading to running, comes with no
// key pressed: at phones' and desks' widths it must move nothing (no layout
// shift, as the browser counts it).
c.prova("when the program starts, nothing on the page moves, at any width", async () => {
  for (const larghezza of [320, 360, 375, 390, 400, 412, 414, 420, 428, 480, 600, 768, 1000]) {
    const contesto = await nuovoContesto({ ...profili.telefono, viewport: { width: larghezza, height: 800 } });
    try {
      await contesto.addInitScript(() => {
        window.spostati = [];
        new PerformanceObserver((lista) => {
          for (const e of lista.getEntries()) {
            window.spostati.push(`${e.value.toFixed(4)}: ${e.sources.map((s) => (s.node && (s.node.id || s.node.nodeName)) || "?").join(" ")}`);
          }
        }).observe({ type: "layout-shift", buffered: true });
      });
      const pag = await contesto.newPage();
      await pag.goto(aperti.pagina.indirizzo);
      const d = m.guidaPlaywright(pag);
      await c.stato(d, /^Programma in esecuzione\.$/);
      // Two frames, for the shift to be reported.
      await d.valuta("new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))");
      assert.deepEqual(await d.valuta("window.spostati"), [], `at ${larghezza} px`);
    } finally {
      await contesto.close();
    }
  }
});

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
    await c.trascrizione(d, new RegExp(`(${letterale(RIFIUTO)}\n[^]*){6}$`));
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
        await c.trascrizione(d, finisce(`${SECONDA}\t54\n`));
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
      await c.trascrizione(d, finisce(`due\n${chiede(DOMANDA)}`));
      await controllaAccessibilita(d, "mid-dialogue");
      await c.riga(d, "uno");
      await c.stato(d, c.FINITO);
      await controllaAccessibilita(d, "after the verdict");
    }));
}

// The field's description, as the browser gives it to a screen reader
// (through the page's CDP session `cdp`).
async function descrizioneDelCampo(cdp) {
  const { root } = await cdp.send("DOM.getDocument");
  const { nodeId } = await cdp.send("DOM.querySelector", { nodeId: root.nodeId, selector: "#riga" });
  const { nodes } = await cdp.send("Accessibility.getPartialAXTree", { nodeId, fetchRelatives: false });
  return nodes[0].description?.value ?? "";
}

// A screenshot of each profile's finished dialogue goes to QUARVELO_SCHERMATE,
// with the text that the page shows; doc/ holds one of each, which must
// show that text too.
const schermate = { scrivania: "pagina.png", telefono: "pagina-telefono.png" };
const { conTesto, testoDi } = require("./schermata.js");
for (const profilo of Object.keys(profili)) {
  c.prova(`a screen reader is given the transcript, the program's words as the field's description and as announcements, ${profilo}`, () =>
    sullaPagina(profilo, async (d) => {
      const descrizione = () => descrizioneDelCampo(d.cdp);
      const annunci = () => d.pag.$$eval("[aria-live=polite] > *", (a) => a.map((e) => e.textContent));
      assert.equal(await descrizione(), DOMANDA);
      assert.deepEqual(await annunci(), []);
      await c.riga(d, "il gatto dorme sul divano");
      await c.trascrizione(d, finisce(`divano\n${chiede(DOMANDA)}`));
      await d.pag.waitForFunction(() => document.querySelector("[aria-live=polite]").textContent !== "");
      assert.deepEqual(await annunci(), [DOMANDA]);
      await c.riga(d, "ciao mondo");
      await c.stato(d, c.FINITO);
      await d.pag.waitForFunction(() => /parole/.test(document.querySelector("[aria-live=polite]").textContent));
      assert.deepEqual(await annunci(), [`${PRIMA}\t5`]);
      // Once the focus leaves the field, its description is the verdict,
      // then how to start again, which the line under it shows too.
      await d.premi("Tab");
      // (The tab comes to it as a blank.)
      assert.match(await descrizione(), new RegExp(`^${letterale(PRIMA)}\\s5 ${letterale(RIPRENDI)}$`));
      assert.equal(await d.pag.locator("#riga + p").innerText(), RIPRENDI);
      const albero = await d.pag.getByRole("region", { name: "Uscita di quarvelo" }).ariaSnapshot();
      assert.ok(albero.includes(DOMANDA), albero);
      assert.match(albero, new RegExp(`${letterale(PRIMA)}\\s+5`));
      const campo = d.pag.getByRole("textbox", { name: "Riga da inviare a quarvelo" });
      assert.equal(await campo.count(), 1);
      // A phone's keyboard labels its Enter key for sending.
      assert.equal(await campo.getAttribute("enterkeyhint"), "send");
      // A plain polite live region: Orca 47 and later drop a status role's
      // news that comes in the same tenth of a second as the transcript's.
      const stato = d.pag.locator("#stato");
      assert.equal(await stato.evaluate((e) => [e.localName, e.role, e.ariaLive].join()), "div,,polite");
      assert.equal(await stato.textContent(), "Programma terminato (stato di uscita 0).");
      const mostrato = await d.pag.evaluate(() => document.body.innerText);
      if (process.env.QUARVELO_SCHERMATE) {
        const png = await d.pag.screenshot({ fullPage: true });
        fs.writeFileSync(path.join(process.env.QUARVELO_SCHERMATE, schermate[profilo]), conTesto(png, mostrato));
      }
      const nelDoc = path.join(__dirname, "..", "..", "doc", schermate[profilo]);
      assert.equal(
        testoDi(nelDoc),
        mostrato,
        `doc/${schermate[profilo]} shows another page than the one built: make it anew with ` +
          `ctest --preset web -R web.chromium-aspetto, then copy build/web/${schermate[profilo]} to doc/`,
      );
    }));
}

// A slow network can hand the page over in parts, and the browser puts the
// keyboard in the field as soon as it has the field: its description, the
// prompt, must be there already, or a screen reader says the field alone.
c.prova("a field focused while the rest of the page is still on its way is described by the prompt", async () => {
  const pagina = fs.readFileSync(process.env.QUARVELO_PAGINA, "utf8");
  const taglio = pagina.indexOf("</textarea>") + "</textarea>".length;
  let resto;
  const server = http.createServer((req, res) => {
    res.writeHead(200, { "content-type": "text/html; charset=utf-8" });
    res.write(pagina.slice(0, taglio));
    resto = () => res.end(pagina.slice(taglio));
  });
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  const contesto = await nuovoContesto(profili.scrivania);
  try {
    const pag = await contesto.newPage();
    const cdp = await contesto.newCDPSession(pag);
    await pag.goto(`http://127.0.0.1:${server.address().port}/`, { waitUntil: "commit" });
    await pag.waitForFunction(() => document.activeElement?.id === "riga");
    assert.equal(await descrizioneDelCampo(cdp), DOMANDA);
  } finally {
    resto?.();
    await contesto.close();
    server.closeAllConnections();
    await new Promise((r) => server.close(r));
  }
});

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
      ["#riga", "#dopo", "#ricomincia", "#aiuto"].filter((s) => document.querySelector(s).getClientRects().length > 0),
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

