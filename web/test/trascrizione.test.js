"use strict";
// The page's transcript under node, with stand-ins for the document's text
// nodes and for the browser's frames and timers: what it keeps of a long
// run and says it dropped, what is shown when, echoed lines cut, and what a
// screen reader is told.
const { test } = require("node:test");
const assert = require("node:assert/strict");
const { eco, trascrizioneTerminale, annunci } = require("../trascrizione.js");

// A text node and an element, as far as the transcript uses them.
class testoFinto {
  constructor(data) {
    this.data = data;
    this.padre = null;
  }
  deleteData(da, quanti) {
    this.data = this.data.slice(0, da) + this.data.slice(da + quanti);
  }
  remove() {
    this.padre.figli.splice(this.padre.figli.indexOf(this), 1);
  }
}
class elementoFinto {
  constructor(...figli) {
    this.figli = [];
    this.hidden = true;
    this.testo = "";
    this.append(...figli);
  }
  append(...nodi) {
    for (const nodo of nodi) {
      nodo.padre = this;
      this.figli.push(nodo);
    }
  }
  get firstChild() {
    return this.figli[0] ?? null;
  }
  get textContent() {
    return this.testo || this.figli.map((f) => f.data).join("");
  }
  // As the DOM's: the children go.
  set textContent(testo) {
    this.figli = [];
    this.testo = testo;
  }
}

// Frames or timers: `chiedi` returns a request's number, never 0 and never
// used again, as a browser's are; `annulla` takes one back, and `scadono`
// runs every one still waiting.
function attese() {
  const elenco = [];
  return {
    chiedi: (fai, ms) => elenco.push({ fai, ms }),
    annulla: (n) => {
      if (n > 0) {
        elenco[n - 1].fai = null;
      }
    },
    scadono: () => {
      for (const attesa of elenco) {
        const { fai } = attesa;
        attesa.fai = null;
        fai?.();
      }
    },
    tempi: () => elenco.map((a) => a.ms),
  };
}

// A transcript that starts with `inizio` and keeps `righe` lines; its
// frames run when `quadro()` is called.
function schermo(inizio, righe) {
  const contenitore = inizio === "" ? new elementoFinto() : new elementoFinto(new testoFinto(inizio));
  const omesse = new elementoFinto();
  const quadri = attese();
  let mostrati = 0;
  const t = trascrizioneTerminale(contenitore, omesse, {
    righe,
    quadro: quadri.chiedi,
    annullaQuadro: quadri.annulla,
    creaTesto: (testo) => new testoFinto(testo),
    mostrato: () => {
      mostrati += 1;
    },
  });
  const quadro = quadri.scadono;
  return {
    t,
    quadro,
    testo: () => contenitore.textContent,
    nodi: () => contenitore.figli.length,
    omesse,
    mostrati: () => mostrati,
  };
}

test("what is written shows in the next frame, in one append however many writes", () => {
  const s = schermo("QUARVELO\n", 10);
  s.t.scrivi("a\n");
  s.t.scrivi("b\n");
  assert.equal(s.testo(), "QUARVELO\n");
  s.quadro();
  assert.equal(s.testo(), "QUARVELO\na\nb\n");
  assert.equal(s.nodi(), 2);
  assert.equal(s.mostrati(), 1);
  // Shown at once when asked, and not again in the frame.
  s.t.scrivi("c\n");
  s.t.mostra();
  assert.equal(s.testo(), "QUARVELO\na\nb\nc\n");
  s.quadro();
  assert.equal(s.mostrati(), 2);
});

// Each case: the transcript's start, what is written (a frame after each),
// and what it keeps of its last 3 lines, with how many it says went.
const casi = [
  { nome: "within the limit nothing goes", inizio: "T\n", scritti: ["a\n", "b\n"], resta: "T\na\nb\n", tolte: 0 },
  { nome: "the first screen goes whole", inizio: "T\n\np:\n", scritti: ["a\n", "b\n", "c\n"], resta: "a\nb\nc\n", tolte: 3 },
  { nome: "an older block is cut at a line end", inizio: "T\n\np:\n", scritti: ["a\n"], resta: "\np:\na\n", tolte: 1 },
  { nome: "one block longer than the limit keeps its last lines", inizio: "", scritti: ["1\n2\n3\n4\n5\n"], resta: "3\n4\n5\n", tolte: 2 },
  {
    nome: "a line not yet ended counts when it ends",
    inizio: "",
    scritti: ["1\n2\n3", "x\n4\n"],
    resta: "2\n3x\n4\n",
    tolte: 1,
  },
  { nome: "the count adds up over many frames", inizio: "", scritti: ["a\nb\nc\n", "d\n", "e\n", "f\n"], resta: "d\ne\nf\n", tolte: 3 },
];
for (const { nome, inizio, scritti, resta, tolte } of casi) {
  test(`keeping the last lines: ${nome}`, () => {
    const s = schermo(inizio, 3);
    for (const testo of scritti) {
      s.t.scrivi(testo);
      s.quadro();
    }
    assert.equal(s.testo(), resta);
    assert.equal(s.omesse.hidden, tolte === 0);
    if (tolte > 0) {
      assert.equal(s.omesse.textContent, `(${tolte} righe precedenti non sono più mostrate)`);
    }
  });
}

test("emptied, it starts afresh: nothing waiting, nothing counted as gone", () => {
  const s = schermo("T\n", 2);
  s.t.scrivi("a\nb\nc\n");
  s.quadro();
  assert.equal(s.omesse.hidden, false);
  s.t.scrivi("perso\n");
  s.t.svuota();
  s.quadro();
  assert.equal(s.testo(), "");
  assert.equal(s.omesse.hidden, true);
  s.t.scrivi("x\ny\n");
  s.quadro();
  assert.equal(s.testo(), "x\ny\n");
  assert.equal(s.omesse.hidden, true);
});

test("an echoed line is cut past its length, with a mark; shorter ones and line ends stay", () => {
  assert.equal(eco("abc\nde", 3), "abc\nde");
  assert.equal(eco("abcdef\nxy\n", 3), "abc… [altri 3 caratteri non mostrati]\nxy\n");
  assert.equal(eco("<b>&amp;</b>", 5), "<b>&a… [altri 7 caratteri non mostrati]");
  assert.equal(eco("x".repeat(5001)), `${"x".repeat(5000)}… [altri 1 caratteri non mostrati]`);
});

test("a screen reader hears an answer's lines together once it pauses, its last three at most", () => {
  const regione = new elementoFinto();
  const timer = attese();
  const a = annunci(regione, { attendi: timer.chiedi, annulla: timer.annulla, creaParagrafo: (testo) => new testoFinto(testo) });
  const scadono = timer.scadono;
  for (const riga of ["1", "2", "3", "4"]) {
    a.annuncia(riga);
  }
  assert.deepEqual(timer.tempi(), [50, 50, 50, 50]);
  assert.equal(regione.figli.length, 0);
  scadono();
  assert.deepEqual(
    regione.figli.map((f) => f.data),
    ["2\n3\n4"],
  );
  a.annuncia("dopo");
  scadono();
  assert.deepEqual(
    regione.figli.map((f) => f.data),
    ["2\n3\n4", "dopo"],
  );
  a.svuota();
  assert.equal(regione.figli.length, 0);
});
