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
// Closures rather than a class: their names minify, a class's fields would
// not.
function trascrizioneTerminale(contenitore, omesse, { righe: massimo = 2000, quadro, annullaQuadro, creaTesto, mostrato }) {
  let blocchi = []; // its text nodes, each with its line count
  let righe = 0;
  let tolte = 0;
  let daScrivere = "";
  let richiesta = 0;
  const primo = contenitore.firstChild;
  if (primo !== null) {
    blocchi.push({ nodo: primo, n: aCapi(primo.data) });
    righe = blocchi[0].n;
  }

  // Shows now what waits for the next frame.
  const mostra = () => {
    if (daScrivere === "") {
      return;
    }
    const nodo = creaTesto(daScrivere);
    const n = aCapi(daScrivere);
    daScrivere = "";
    contenitore.append(nodo);
    blocchi.push({ nodo, n });
    righe += n;
    while (righe > massimo) {
      const vecchio = blocchi[0];
      const oltre = righe - massimo;
      if (oltre >= vecchio.n) {
        vecchio.nodo.remove();
        blocchi.shift();
        righe -= vecchio.n;
        tolte += vecchio.n;
      } else {
        // Cut the oldest block at a line end, just enough.
        let taglio = 0;
        for (let k = oltre; k > 0; k -= 1) {
          taglio = vecchio.nodo.data.indexOf("\n", taglio) + 1;
        }
        vecchio.nodo.deleteData(0, taglio);
        vecchio.n -= oltre;
        tolte += oltre;
        righe = massimo;
      }
    }
    if (tolte > 0) {
      omesse.hidden = false;
      omesse.textContent = `(${tolte} righe precedenti non sono più mostrate)`;
    }
    mostrato();
  };

  return {
    // Shows `testo` in the next frame.
    scrivi: (testo) => {
      daScrivere += testo;
      if (richiesta === 0) {
        richiesta = quadro(() => {
          richiesta = 0;
          mostra();
        });
      }
    },
    mostra,
    // Empty, as a new run finds it, with nothing waiting to be shown.
    svuota: () => {
      annullaQuadro(richiesta);
      richiesta = 0;
      daScrivere = "";
      blocchi = [];
      righe = 0;
      tolte = 0;
      omesse.hidden = true;
      contenitore.textContent = "";
    },
  };
}

// What a screen reader is told, in the live region `regione`: the lines
// that one answer of the program holds are announced together, once the
// program has stopped writing for `pausa` ms (`attendi` and `annulla`
// are the timers), each as a paragraph (`creaParagrafo`): a reader may drop
// all but the last of several announcements that come at once. An answer
// to a paste of many lines is heard by its last `quante` lines only.
function annunci(regione, { attendi, annulla, creaParagrafo, pausa = 50, quante = 3 }) {
  let righe = [];
  let timer = 0;
  return {
    annuncia: (riga) => {
      righe.push(riga);
      if (righe.length > quante) {
        righe.shift();
      }
      annulla(timer);
      timer = attendi(() => {
        regione.append(creaParagrafo(righe.join("\n")));
        righe = [];
      }, pausa);
    },
    // What was announced is done with.
    svuota: () => {
      regione.textContent = "";
    },
  };
}

// For node's tests; in the page these are plain scripts' names.
if (typeof module === "object") {
  module.exports = { aCapi, eco, trascrizioneTerminale, annunci };
}
