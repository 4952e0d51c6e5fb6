"use strict";
// Chromium: long input, pasted or dictated at once: thousands of lines,
// lines of megabytes, and Ricomincia in the middle of the answer.
const assert = require("node:assert/strict");
const c = require("./comune.js");
const { sullaPagina } = require("./chromium.js");
const { DOMANDA, INIZIO, PRIMA, RIFIUTO, chiede, dialogo, finisce, letterale } = require("./modello.js");

c.prova("1,000 refused lines and two sentences pasted at once: the native verdict, the last 2,000 lines shown", () =>
  sullaPagina("scrivania", async (d) => {
    // The title and prompt (3 lines), the echo of the 1002 lines sent, at
    // once as a terminal echoes a paste, then the rest of what the native
    // program answers (2005 lines): of these 3010 the last 2000 stay.
    await d.cdp.send("Input.insertText", { text: `${"x".repeat(301)}\n`.repeat(1000) + "uno due\nuno\n" });
    const testo = await c.trascrizione(d, finisce(`${chiede(DOMANDA)}\n\n${PRIMA}\t2\n`));
    await c.stato(d, c.FINITO);
    assert.equal(testo, `${RIFIUTO}\n${chiede(RIFIUTO).repeat(997)}${chiede(DOMANDA)}\n\n${PRIMA}\t2\n`);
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
    assert.equal(await c.trascrizione(d, finisce(chiede(DOMANDA))), INIZIO);
    // The new run waits for a line; the old one, with megabytes still
    // unread, reads no more, but for one it may have had under way.
    const letture = await d.valuta("window.letture");
    await new Promise((r) => setTimeout(r, 1000));
    const dopo = (await d.valuta("window.letture")) - letture;
    assert.ok(dopo <= 1, `${dopo} reads after Ricomincia`);
    await c.riga(d, "a b c");
    await c.riga(d, "a");
    await c.stato(d, c.FINITO);
    assert.equal(await d.valuta(c.TRASCRIZIONE), dialogo("a b c", "a"));
  }));

c.prova("an echoed line is cut only past 5,000 characters", () =>
  sullaPagina("scrivania", async (d) => {
    await d.cdp.send("Input.insertText", { text: `${"y".repeat(5000)}\n${"z".repeat(5001)}\n` });
    const testo = await c.trascrizione(d, new RegExp(`(${letterale(RIFIUTO)}\n[^]*){2}$`));
    assert.ok(testo.startsWith(`${INIZIO}${"y".repeat(5000)}\n${"z".repeat(5000)}… [altri 1 caratteri non mostrati]\n\n`), testo);
  }));

c.prova("a 2 MB line is cut in the echo, with a mark, and refused as the native program refuses it", () =>
  sullaPagina("scrivania", async (d) => {
    await d.cdp.send("Input.insertText", { text: `${"y".repeat(2 * 1024 * 1024)}\n` });
    const testo = await c.trascrizione(d, finisce(chiede(RIFIUTO)));
    assert.ok(testo.endsWith(`\n${"y".repeat(5000)}… [altri 2092152 caratteri non mostrati]\n${chiede(RIFIUTO)}`), testo.slice(-200));
    assert.ok(testo.length < 6000, `the transcript holds ${testo.length} characters`);
    await c.riga(d, "uno");
    await c.trascrizione(d, finisce(`${chiede(RIFIUTO)}uno\n${chiede(DOMANDA)}`));
  }));

