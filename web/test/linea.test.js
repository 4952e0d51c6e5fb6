"use strict";
// The page's terminal between the keys and the program: echo, Backspace,
// Enter, Ctrl-D, Ctrl-C and pasted text, as a Unix terminal in canonical mode.
const { test } = require("node:test");
const assert = require("node:assert/strict");
const { ingressoTerminale, lineaCanonica } = require("../linea.js");

// Types `tasti` (one string per onData event) and reads everything the
// program would get: its input as text, whether it ended, and the echo.
async function battiEdLeggi(tasti, quanti = 4096) {
  const ingresso = new ingressoTerminale();
  let eco = "";
  let interruzioni = 0;
  const linea = new lineaCanonica({
    eco: (testo) => (eco += testo),
    ingresso,
    interrompi: () => interruzioni++,
  });
  for (const t of tasti) {
    linea.tasti(t);
  }
  const letture = [];
  let finito = false;
  // Every read that can be answered now; one still pending means "waiting".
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
  return { letto: Buffer.concat(letture).toString("latin1"), letture, finito, eco, interruzioni };
}

// The bytes of `testo` in UTF-8, shown one byte a character.
const utf8 = (testo) => Buffer.from(testo, "utf8").toString("latin1");

const casi = [
  { nome: "Enter hands over the line with its LF", tasti: ["uno due\r"], letto: "uno due\n", eco: "uno due\r\n" },
  { nome: "a line stays with the terminal until Enter", tasti: ["uno"], letto: "", eco: "uno" },
  { nome: "Backspace erases one character", tasti: ["unx", "\x7f", "o\r"], letto: "uno\n", eco: "unx\b \bo\r\n" },
  { nome: "Backspace erases a whole accented letter", tasti: ["caffè", "\x7f", "e\r"], letto: "caffe\n" },
  { nome: "Backspace erases a whole character beyond 16 bits", tasti: ["a😀", "\x7f", "\r"], letto: "a\n" },
  { nome: "Backspace on an empty line does nothing", tasti: ["\x7f\x7f", "a\r"], letto: "a\n", eco: "a\r\n" },
  { nome: "Ctrl-H erases as Backspace does", tasti: ["ab\b\r"], letto: "a\n" },
  { nome: "typed text reaches the program as UTF-8", tasti: ["è\r"], letto: utf8("è\n") },
  { nome: "Ctrl-D at the start of a line ends the input", tasti: ["\x04"], letto: "", finito: true },
  {
    nome: "Ctrl-D in a line hands over what was typed, without LF",
    tasti: ["uno", "\x04"],
    letto: "uno",
    finito: false,
  },
  { nome: "Ctrl-D twice in a line: the text, then the end", tasti: ["uno\x04\x04"], letto: "uno", finito: true },
  { nome: "a line after Ctrl-D in a line goes on", tasti: ["uno\x04", " due\r"], letto: "uno due\n" },
  { nome: "pasted lines ended by CR LF arrive as lines", tasti: ["uno\r\ndue\r\ntre"], letto: "uno\ndue\n", eco: "uno\r\ndue\r\ntre" },
  { nome: "pasted lines ended by LF arrive as lines", tasti: ["uno\ndue\n"], letto: "uno\ndue\n" },
  { nome: "an empty line is a line", tasti: ["\r\r"], letto: "\n\n" },
  { nome: "a tab is part of the line", tasti: ["a\tb\r"], letto: "a\tb\n" },
  { nome: "arrows and function keys are not text", tasti: ["a\x1b[A\x1b[1;5Cb\x1bOP\x1bxc\r"], letto: "abc\n" },
  { nome: "nothing is handed over after the end", tasti: ["\x04", "uno\r"], letto: "", finito: true },
];

for (const caso of casi) {
  test(caso.nome, async () => {
    const r = await battiEdLeggi(caso.tasti);
    assert.equal(r.letto, caso.letto);
    assert.equal(r.finito, caso.finito ?? false);
    if (caso.eco !== undefined) {
      assert.equal(r.eco, caso.eco);
    }
  });
}

test("a read takes at most what it asks for, and the rest stays for the next", async () => {
  const r = await battiEdLeggi(["uno due\r", "tre\r"], 3);
  assert.deepEqual(
    r.letture.map((b) => b.toString("latin1")),
    ["uno", " du", "e\n", "tre", "\n"],
  );
});

test("Ctrl-C drops the line and interrupts the program", async () => {
  const r = await battiEdLeggi(["uno", "\x03"]);
  assert.equal(r.interruzioni, 1);
  assert.equal(r.eco, "uno^C\r\n");
  assert.equal(r.letto, "");
});

test("a read waits for Enter, then gets the line", async () => {
  const ingresso = new ingressoTerminale();
  const linea = new lineaCanonica({ eco: () => {}, ingresso, interrompi: () => {} });
  const lettura = ingresso.leggi(100);
  linea.tasti("uno");
  linea.tasti("\r");
  assert.equal(Buffer.from(await lettura).toString(), "uno\n");
});
