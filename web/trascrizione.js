"use strict";
// The page's transcript, as a terminal's screen shows a program's run: what
// it writes and the echo of what is typed, of which only the last lines are
// kept; and what a screen reader is told of it. Apart from the page's
// wiring, so that node can test it with stand-ins for the document.

// The line feeds in `testo`.
function aCapi(testo) {
  let n = 0;
  for (let i = testo.indexOf("\n"); i !== -1; i = testo.indexOf("\n", i + 1)) {
    n += 1;
  }
  return n;
}

// Each echoed line is cut past `lunga` characters, with a mark: the program
// still gets all of it.
function eco(testo, lunga = 5000) {
  return testo
    .split("\n")
    .map((riga) =>
      riga.length > lunga ? `${riga.slice(0, lunga)}… [altri ${riga.length - lunga} caratteri non mostrati]` : riga,
    )
    .join("\n");
}

// The transcript in `contenitore`, whose text so far stays as its start;
// `omesse`, the line above it that says how many lines went. It keeps only
// its last `righe` lines, as a terminal does. What is written within one
// frame is appended once, in the next (`quadro` and `annullaQuadro` ask
// for one and take the request back), so that a paste of any size costs
// work in proportion to it; `mostrato` is called after each append.
class trascrizioneTerminale {
  constructor(contenitore, omesse, { righe = 2000, quadro, annullaQuadro, creaTesto, mostrato = () => {} }) {
    Object.assign(this, { contenitore, omesse, massimo: righe, quadro, annullaQuadro, creaTesto, mostrato });
    this.blocchi = []; // its text nodes, each with its line count
    this.righe = 0;
    this.tolte = 0;
    this.daScrivere = "";
    this.richiesta = 0;
    const primo = contenitore.firstChild;
    if (primo !== null) {
      this.blocchi.push({ nodo: primo, n: aCapi(primo.data) });
      this.righe = this.blocchi[0].n;
    }
  }

  // Shows `testo` in the next frame.
  scrivi(testo) {
    this.daScrivere += testo;
    if (this.richiesta === 0) {
      this.richiesta = this.quadro(() => {
        this.richiesta = 0;
        this.mostra();
      });
    }
  }

  // Shows now what waits for the next frame.
  mostra() {
    if (this.daScrivere === "") {
      return;
    }
    const nodo = this.creaTesto(this.daScrivere);
    const n = aCapi(this.daScrivere);
    this.daScrivere = "";
    this.contenitore.append(nodo);
    this.blocchi.push({ nodo, n });
    this.righe += n;
    while (this.righe > this.massimo) {
      const primo = this.blocchi[0];
      const oltre = this.righe - this.massimo;
      if (oltre >= primo.n) {
        primo.nodo.remove();
        this.blocchi.shift();
        this.righe -= primo.n;
        this.tolte += primo.n;
      } else {
        // Cut the oldest block at a line end, just enough.
        let taglio = 0;
        for (let k = oltre; k > 0; k -= 1) {
          taglio = primo.nodo.data.indexOf("\n", taglio) + 1;
        }
        primo.nodo.deleteData(0, taglio);
        primo.n -= oltre;
        this.tolte += oltre;
        this.righe = this.massimo;
      }
    }
    if (this.tolte > 0) {
      this.omesse.hidden = false;
      this.omesse.textContent = `(${this.tolte} righe precedenti non sono più mostrate)`;
    }
    this.mostrato();
  }

  // Empty, as a new run finds it, with nothing waiting to be shown.
  svuota() {
    this.annullaQuadro(this.richiesta);
    this.richiesta = 0;
    this.daScrivere = "";
    this.blocchi = [];
    this.righe = 0;
    this.tolte = 0;
    this.omesse.hidden = true;
    this.contenitore.replaceChildren();
  }
}

// What a screen reader is told, in the live region `regione`: the lines
// that one answer of the program holds are announced together, once the
// program has stopped writing for `pausa` ms (`attendi` and `annulla`
// are the timers), each as a paragraph (`creaParagrafo`): a reader may drop
// all but the last of several announcements that come at once. An answer
// to a paste of many lines is heard by its last `quante` lines only.
class annunci {
  constructor(regione, { attendi, annulla, creaParagrafo, pausa = 50, quante = 3 }) {
    Object.assign(this, { regione, attendi, annulla, creaParagrafo, pausa, quante });
    this.righe = [];
    this.timer = 0;
  }

  annuncia(riga) {
    this.righe.push(riga);
    if (this.righe.length > this.quante) {
      this.righe.shift();
    }
    this.annulla(this.timer);
    this.timer = this.attendi(() => {
      const frase = this.creaParagrafo(this.righe.join("\n"));
      this.righe = [];
      this.regione.append(frase);
    }, this.pausa);
  }

  // What was announced is done with.
  svuota() {
    this.regione.replaceChildren();
  }
}

// For node's tests; in the page these are plain scripts' names.
if (typeof module === "object") {
  module.exports = { aCapi, eco, trascrizioneTerminale, annunci };
}
