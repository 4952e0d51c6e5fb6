"use strict";
// What a Unix terminal in canonical mode does between the keyboard and a
// program: it echoes what is typed, lets Backspace take back a character,
// and hands the program whole lines (Enter), what was typed so far (Ctrl-D
// in a line), or the end of the input (Ctrl-D at its start).

const codifica = new TextEncoder();

// The program's standard input: bytes handed over by the line discipline,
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

  consegna(byte) {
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

// The keys as xterm.js reports them, turned into echo and input.
//   eco(testo): what the terminal shows
//   ingresso: an ingressoTerminale
//   interrompi(): Ctrl-C
class lineaCanonica {
  constructor({ eco, ingresso, interrompi }) {
    this.eco = eco;
    this.ingresso = ingresso;
    this.interrompi = interrompi;
    this.riga = []; // the line being typed, one code point an item
  }

  tasti(dati) {
    const caratteri = Array.from(dati);
    for (let i = 0; i < caratteri.length; i++) {
      const c = caratteri[i];
      if (c === "\r" || c === "\n") {
        // Pasted text brings CR LF, LF or CR: each is one Enter.
        if (c === "\r" && caratteri[i + 1] === "\n") {
          i++;
        }
        this.eco("\r\n");
        this.consegna("\n");
      } else if (c === "\x7f" || c === "\b") {
        if (this.riga.length > 0) {
          this.riga.pop();
          this.eco("\b \b");
        }
      } else if (c === "\x04") {
        if (this.riga.length === 0) {
          this.ingresso.chiudi();
        } else {
          this.consegna("");
        }
      } else if (c === "\x03") {
        this.riga = [];
        this.eco("^C\r\n");
        this.interrompi();
      } else if (c === "\x1b") {
        i = lineaCanonica.dopoLaSequenza(caratteri, i);
      } else if (c >= " " || c === "\t") {
        this.riga.push(c);
        this.eco(c);
      }
      // Any other control key means nothing to a line.
    }
  }

  consegna(fine) {
    const testo = this.riga.join("") + fine;
    this.riga = [];
    this.ingresso.consegna(codifica.encode(testo));
  }

  // Arrows, function keys and Alt-chords arrive as escape sequences: the
  // index of their last character, so that they are skipped whole.
  static dopoLaSequenza(caratteri, i) {
    const dopo = caratteri[i + 1];
    if (dopo === "[") {
      let j = i + 2;
      while (j < caratteri.length && !(caratteri[j] >= "@" && caratteri[j] <= "~")) {
        j++;
      }
      return j;
    }
    return dopo === "O" ? i + 2 : i + 1;
  }
}

if (typeof module === "object") {
  module.exports = { ingressoTerminale, lineaCanonica };
}
