"use strict";
// The console's input between the field and the program: lines handed over
// in order and read in pieces of any size, the end of the input, and the
// field's text split at its line ends.
const { test } = require("node:test");
const assert = require("node:assert/strict");
const { ingressoTerminale, separaRighe } = require("../linea.js");

// Hands over `consegne` (strings; null closes the input) and reads what the
// program would get: every read that can be answered now, and whether the
// input ended.
async function leggiTutto(consegne, quanti = 4096) {
  const ingresso = new ingressoTerminale();
  for (const c of consegne) {
    if (c === null) {
      ingresso.chiudi();
    } else {
      ingresso.consegna(c);
    }
  }
  const letture = [];
  let finito = false;
  for (;;) {
    const risposta = await Promise.race([
      ingresso.leggi(quanti),
      new Promise((r) => setImmediate(() => r(null))),
    ]);
    if (risposta === null) {
      break;
    }
    if (risposta.length === 0) {
      finito = true;
      break;
    }
    assert.ok(risposta.length <= quanti);
    letture.push(Buffer.from(risposta));
  }
  return { letto: Buffer.concat(letture).toString("latin1"), letture, finito };
}

// The bytes of `testo` in UTF-8, shown one byte a character.
const utf8 = (testo) => Buffer.from(testo, "utf8").toString("latin1");

const casi = [
  { nome: "lines handed over before a read wait in order", consegne: ["uno\n", "due\n"], letto: "uno\ndue\n" },
  { nome: "text reaches the program as UTF-8", consegne: ["è😀\n"], letto: utf8("è😀\n") },
  { nome: "the end comes after everything handed over before it", consegne: ["uno", null], letto: "uno", finito: true },
  { nome: "an empty hand-over is no read", consegne: ["", "a\n"], letto: "a\n" },
  { nome: "nothing is handed over after the end", consegne: [null, "uno\n"], letto: "", finito: true },
  { nome: "a tab is part of the line", consegne: ["a\tb\n"], letto: "a\tb\n" },
];

for (const caso of casi) {
  test(caso.nome, async () => {
    const r = await leggiTutto(caso.consegne);
    assert.equal(r.letto, caso.letto);
    assert.equal(r.finito, caso.finito ?? false);
  });
}

test("a read takes at most what it asks for, and the rest stays for the next", async () => {
  const r = await leggiTutto(["uno due\n", "tre\n"], 3);
  assert.deepEqual(
    r.letture.map((b) => b.toString("latin1")),
    ["uno", " du", "e\n", "tre", "\n"],
  );
});

test("a read waits for a hand-over, then gets it", async () => {
  const ingresso = new ingressoTerminale();
  const lettura = ingresso.leggi(100);
  ingresso.consegna("uno\n");
  assert.equal(Buffer.from(await lettura).toString(), "uno\n");
});

test("a read waiting when the input ends gets the end", async () => {
  const ingresso = new ingressoTerminale();
  const lettura = ingresso.leggi(100);
  ingresso.chiudi();
  assert.equal((await lettura).length, 0);
});

const righe = [
  { testo: "uno", righe: [], resto: "uno" },
  { testo: "", righe: [], resto: "" },
  { testo: "uno\n", righe: ["uno"], resto: "" },
  { testo: "uno\r\ndue\r\ntre", righe: ["uno", "due"], resto: "tre" },
  { testo: "uno\rdue\r", righe: ["uno", "due"], resto: "" },
  { testo: "\n\n", righe: ["", ""], resto: "" },
  { testo: "a\r\r\nb", righe: ["a", ""], resto: "b" },
];

test("the field's text splits into whole lines and the rest, at LF, CR LF and CR", () => {
  for (const caso of righe) {
    assert.deepEqual(separaRighe(caso.testo), { righe: caso.righe, resto: caso.resto }, JSON.stringify(caso.testo));
  }
});
