"use strict";
// The program's words as the page's transcript shows them, and the whole
// transcript of a dialogue worked out by the program's rules, written apart
// from its code: the one place where the page's tests and benchmarks take
// them from.
const TITOLO = "QUARVELO";
const DOMANDA = "inserisci la frase:";
const RIFIUTO = "inserisci massimo 300 caratteri:";
const PRIMA = "la prima frase ha piu' parole:";
const SECONDA = "la seconda frase ha piu' parole:";
const PARI = "le due frasi hanno lo stesso numero di parole:";
// And the page's own line under a finished run's field.
const RIPRENDI = "Per ricominciare, premi il pulsante Ricomincia (con la tastiera: Tab, poi Invio).";

// A prompt as the program writes it: an empty line, then the prompt's.
const chiede = (testo) => `\n${testo}\n`;
const INIZIO = `${TITOLO}\n${chiede(DOMANDA)}`;

// One word, plus one for every blank from the second character on.
const parole = (frase) => 1 + [...frase.slice(1)].filter((c) => c === " ").length;

// The verdict line for two sentences, without its line feed.
function verdetto(prima, seconda) {
  const [a, b] = [parole(prima), parole(seconda)];
  if (a > b) {
    return `${PRIMA}\t${a}`;
  }
  return b > a ? `${SECONDA}\t${b}` : `${PARI}\t${a}`;
}
// The end of a dialogue once its second sentence is in: two empty lines and
// the verdict.
const fine = (prima, seconda) => `\n\n${verdetto(prima, seconda)}\n`;

// The transcript once `righe` have been typed, each ended by Enter and
// echoed: a line of over 300 UTF-8 bytes is refused.
function dialogo(...righe) {
  let testo = INIZIO;
  const frasi = [];
  for (const riga of righe) {
    testo += `${riga}\n`;
    if (Buffer.byteLength(riga) > 300) {
      testo += chiede(RIFIUTO);
    } else if (frasi.push(riga) === 1) {
      testo += chiede(DOMANDA);
    } else {
      testo += fine(...frasi);
    }
  }
  return testo;
}

// `testo` with every character that a RegExp reads specially escaped.
const letterale = (testo) => testo.replace(/[\\^$.*+?()[\]{}|/]/g, "\\$&");
// A RegExp for a text that ends with `testo`, or is `testo`.
const finisce = (testo) => new RegExp(`${letterale(testo)}$`);
const solo = (testo) => new RegExp(`^${letterale(testo)}$`);

module.exports = {
  TITOLO,
  DOMANDA,
  RIFIUTO,
  PRIMA,
  SECONDA,
  PARI,
  RIPRENDI,
  INIZIO,
  chiede,
  verdetto,
  fine,
  dialogo,
  letterale,
  finisce,
  solo,
};
