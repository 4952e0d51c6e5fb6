"use strict";
// The page: xterm.js as the terminal, the program compiled to WebAssembly
// behind it. Every start is a fresh instance of the program, so "Ricomincia"
// begins again from the title as a new process would.
(() => {
  const stato = document.getElementById("stato");
  const ricomincia = document.getElementById("ricomincia");
  const terminale = new Terminal({
    screenReaderMode: true,
    convertEol: true,
    cursorBlink: true,
    fontSize: 16,
    rows: 20,
  });
  const adatta = new FitAddon();
  terminale.loadAddon(adatta);
  terminale.open(document.getElementById("terminale"));
  adatta.fit();
  window.addEventListener("resize", () => adatta.fit());

  let corrente = null;

  function avvia() {
    const esecuzione = { attiva: true, linea: null };
    const ingresso = new ingressoTerminale();
    let inUscita = [];
    const svuota = () => {
      if (inUscita.length > 0) {
        terminale.write(new Uint8Array(inUscita));
        inUscita = [];
      }
    };
    // The program writes a byte at a time; the terminal takes them in one go.
    const scrivi = (byte) => {
      if (esecuzione.attiva) {
        if (inUscita.length === 0) {
          queueMicrotask(svuota);
        }
        inUscita.push(byte);
      }
    };
    const termina = (messaggio) => {
      if (esecuzione.attiva) {
        svuota();
        esecuzione.attiva = false;
        stato.textContent = messaggio;
      }
    };
    esecuzione.linea = new lineaCanonica({
      eco: (testo) => terminale.write(testo),
      ingresso,
      // As a terminal's Ctrl-C does: the program is gone, whatever it was
      // waiting for (the status is the shell's 128 + SIGINT).
      interrompi: () => termina("Programma interrotto con Ctrl-C (stato di uscita 130)."),
    });
    const nonParte = (errore) => termina(`Il programma non si avvia: ${errore}`);
    corrente = esecuzione;
    stato.textContent = "Programma in esecuzione.";
    creaQuarvelo({
      leggiIngresso: (quanti) => ingresso.leggi(quanti),
      stdout: scrivi,
      stderr: scrivi,
      onExit: (codice) => termina(`Programma terminato (stato di uscita ${codice}).`),
      onAbort: (motivo) => termina(`Programma terminato per un errore: ${motivo}`),
      // Each run is a new instance of the module compiled once.
      instantiateWasm: (importazioni, ricevi) => {
        programmaCompilato
          .then((modulo) => WebAssembly.instantiate(modulo, importazioni))
          .then((istanza) => ricevi(istanza))
          .catch(nonParte);
        return {};
      },
    }).catch(nonParte);
  }

  // Tab is text in a sentence, so the terminal keeps it; Escape hands the
  // keyboard to the "Ricomincia" button instead, for those without a mouse.
  terminale.attachCustomKeyEventHandler((evento) => {
    if (evento.type === "keydown" && evento.key === "Escape") {
      ricomincia.focus();
      return false;
    }
    return true;
  });
  terminale.onData((dati) => {
    if (corrente !== null && corrente.attiva) {
      corrente.linea.tasti(dati);
    }
  });
  ricomincia.addEventListener("click", () => {
    if (corrente !== null) {
      corrente.attiva = false;
    }
    terminale.reset();
    avvia();
    terminale.focus();
  });

  avvia();
  terminale.focus();
})();
