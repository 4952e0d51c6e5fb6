"use strict";
// The program's side of the page's console: its standard input, fed with
// whole lines (Enter), what was typed so far (Ctrl-D in a line) or the end
// of the input (Ctrl-D at its start), as a Unix terminal in canonical mode
// feeds a program; and the program's own bytes, as the page holds them.

// The program's standard input: bytes handed over by the console,
// read in pieces of any size, then the end.
class ingressoTerminale {
  constructor() {
    this.pezzi = [];
    this.finito = false;
    this.inAttesa = null;
  }

  // Resolves to 1 to `quanti` bytes, or to no bytes once the input has ended
  // and everything before the end was read.
  leggi(quanti) {
    return new Promise((risolvi) => {
      this.inAttesa = { quanti, risolvi };
      this.rispondi();
    });
  }

  // Whether a read now would be answered at once.
  pronto() {
    return this.pezzi.length > 0 || this.finito;
  }

  // Text reaches the program as UTF-8, so the 300-byte limit is Linux's.
  consegna(testo) {
    const byte = new TextEncoder().encode(testo);
    if (!this.finito && byte.length > 0) {
      this.pezzi.push(byte);
      this.rispondi();
    }
  }

  chiudi() {
    this.finito = true;
    this.rispondi();
  }

  rispondi() {
    if (this.inAttesa === null) {
      return;
    }
    const { quanti, risolvi } = this.inAttesa;
    if (this.pezzi.length > 0) {
      const pezzo = this.pezzi[0];
      const dati = pezzo.subarray(0, quanti);
      if (dati.length === pezzo.length) {
        this.pezzi.shift();
      } else {
        this.pezzi[0] = pezzo.subarray(quanti);
      }
      this.inAttesa = null;
      risolvi(dati);
    } else if (this.finito) {
      this.inAttesa = null;
      risolvi(new Uint8Array(0));
    }
  }
}

// Splits the field's text at its line ends (LF, CR LF or a lone CR, as
// pasted or dropped text may bring): the complete lines, in order, and
// what follows the last line end, which stays in the field.
function separaRighe(testo) {
  const righe = testo.split(/\r\n|\r|\n/);
  const resto = righe.pop();
  return { righe, resto };
}

// The program's WebAssembly from the text that the page holds it in, a
// character for each byte, as costruisci.js writes it: the first character
// is U+0100 plus the offset that every byte was given, and U+0100 to U+0102
// stand for the values NUL, CR and "<". A loop: Uint8Array.from with a
// function takes five times as long.
function byteDelProgramma(testo) {
  const byte = new Uint8Array(testo.length - 1);
  const scarto = testo.charCodeAt(0);
  for (let i = 1; i < testo.length; i += 1) {
    const c = testo.charCodeAt(i);
    byte[i - 1] = (c > 255 ? [0, 13, 60][c - 256] : c) - scarto;
  }
  return byte;
}

if (typeof module === "object") {
  module.exports = { ingressoTerminale, separaRighe, byteDelProgramma };
}
