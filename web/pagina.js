"use strict";
// Keys typed while the page loads go to the field, not to the document:
// autofocus takes effect only at the first rendering, which may come after
// them. The field's description already holds the first prompt.
document.getElementById("riga").focus();

// Calls `fai` once the page has been painted: at once if it has.
const dopoIlPrimoQuadro = (fai) => {
  if (performance.getEntriesByType("paint").length > 0) {
    fai();
  } else {
    // A task posted from a frame's callbacks runs after its paint.
    requestAnimationFrame(() => {
      const canale = new MessageChannel();
      canale.port1.onmessage = () => fai();
      canale.port2.postMessage(0);
    });
  }
};

// The page's console: a transcript of everything the program writes, and a
// native text field for the line being typed, so that every way a browser
// delivers text (keys, input methods, dictation, a phone's keyboard, paste,
// drop) edits the line as in any form. The program behind it is compiled to
// WebAssembly; every start is a fresh instance, so "Ricomincia" begins again
// from the title as a new process would. The page comes with the program's
// first screen already in its transcript, and its field takes what is typed
// before the program is up, as a terminal keeps what is typed ahead. With
// the whole page at hand a browser may run this script before it paints
// that screen, which needs none of it: the console is set up after the
// paint, and takes what was typed meanwhile from its field.
const imposta = () => {
  const consolle = document.getElementById("console");
  const trascrizione = document.getElementById("trascrizione");
  const campo = document.getElementById("riga");
  const stato = document.getElementById("stato");
  const ricomincia = document.getElementById("ricomincia");
  const riprendi = document.getElementById("dopo");
  // What a screen reader says. The field's description is the program's
  // latest words, so focusing the field tells what it asks for. Once the
  // user has answered, the announcer speaks what the program writes next,
  // once, without the echo of the line sent, which was heard as typed; the
  // description stays empty until the focus leaves, as some readers speak a
  // focused field's new description too, and would say it twice.
  const richiesta = document.getElementById("richiesta");
  const annuncio = document.getElementById("annuncio");
  let ultima = "";
  campo.addEventListener("blur", () => {
    richiesta.textContent = ultima;
  });
  const annunciati = annunci(annuncio, {
    attendi: (fai, ms) => setTimeout(fai, ms),
    annulla: (timer) => clearTimeout(timer),
    creaParagrafo: (testo) => {
      const frase = document.createElement("p");
      frase.textContent = testo;
      return frase;
    },
  });

  let corrente = null;

  // The program's WebAssembly waits in the page apart from the script
  // (linea.js decodes it). It is small, so it is compiled and instantiated
  // at once rather than on a promise: the program runs to its first read
  // in one task. Older Chrome (114 still did) refuses that for more than 4
  // KiB on the page's thread: there it waits for the promise.
  let modulo = null;
  const istanza = (importazioni) => {
    if (modulo === null) {
      const byte = byteDelProgramma(document.getElementById("programma").textContent);
      try {
        modulo = new WebAssembly.Module(byte);
      } catch (errore) {
        return WebAssembly.instantiate(byte, importazioni).then((r) => {
          modulo = r.module;
          return r.instance;
        });
      }
    }
    try {
      return new WebAssembly.Instance(modulo, importazioni);
    } catch (errore) {
      return WebAssembly.instantiate(modulo, importazioni);
    }
  };

  const inVista = () => campo.scrollIntoView({ block: "nearest" });
  // The first screen, written into the page when it was built: each run
  // starts with it on screen, checks that it writes the same, and shows
  // only what differs.
  const schermoIniziale = trascrizione.textContent;
  const richiestaIniziale = richiesta.textContent;
  const schermo = trascrizioneTerminale(trascrizione, document.getElementById("omesse"), {
    quadro: (fai) => requestAnimationFrame(fai),
    annullaQuadro: (n) => cancelAnimationFrame(n),
    creaTesto: (testo) => document.createTextNode(testo),
    mostrato: () => {
      if (document.activeElement === campo) {
        inVista();
      }
    },
  });
  // The field grows with its text: a whole sentence stays in sight, its
  // edges included.
  const adatta = () => {
    campo.style.height = "auto";
    campo.style.height = `${campo.scrollHeight + campo.offsetHeight - campo.clientHeight}px`;
  };
  // Takes the field's text, leaving it empty.
  const prendi = () => {
    const testo = campo.value;
    campo.value = "";
    adatta();
    return testo;
  };

  // A program that finds its input always ready would answer a long paste
  // in one unbroken run of promises: after 10 ms of that it waits for a
  // task of its own, so that the page paints and takes clicks meanwhile. A
  // read that waits for the user is such a pause already.
  let dal = 0;
  const leggi = (ingresso, quanti) => {
    if (!ingresso.pronto()) {
      return ingresso.leggi(quanti).then((dati) => {
        dal = performance.now();
        return dati;
      });
    }
    if (performance.now() - dal < 10) {
      return ingresso.leggi(quanti);
    }
    return new Promise((risolvi) =>
      setTimeout(() => {
        dal = performance.now();
        risolvi(ingresso.leggi(quanti));
      }),
    );
  };

  // The status line says `testo`; the same words again are no news to a
  // screen reader.
  const mostraStato = (testo) => {
    if (stato.textContent !== testo) {
      stato.textContent = testo;
    }
  };

  const RIPRENDI = "Per ricominciare, premi il pulsante Ricomincia (con la tastiera: Tab, poi Invio).";
  let avviato = false;
  function avvia() {
    // `ascoltata`: the user has sent something to this run, so what the
    // program writes next answers it and is announced. What it writes at
    // the start is told by the field's description instead.
    // `atteso`: the first screen already shown, until the program has
    // written it (`scritto`); `eco`, what was typed meanwhile.
    const esecuzione = {
      attiva: true,
      ascoltata: false,
      ingresso: new ingressoTerminale(),
      atteso: schermoIniziale,
      scritto: "",
      eco: "",
    };
    let daSegnare = !avviato;
    avviato = true;
    annunciati.svuota();
    // The first screen that the page showed was not what the program
    // wrote: the transcript becomes what it wrote, then what was typed.
    const verifica = () => {
      if (esecuzione.atteso !== null && esecuzione.scritto !== esecuzione.atteso) {
        schermo.svuota();
        schermo.scrivi(esecuzione.scritto + esecuzione.eco);
        richiesta.textContent = ultima;
      }
      esecuzione.atteso = null;
    };
    const stampa = (riga) => {
      if (!esecuzione.attiva) {
        return;
      }
      if (riga.trim() !== "") {
        ultima = riga;
      }
      if (esecuzione.atteso !== null) {
        // Already on screen, and the field's description, if it matches.
        esecuzione.scritto += `${riga}\n`;
        if (!esecuzione.atteso.startsWith(esecuzione.scritto)) {
          verifica();
        }
        return;
      }
      schermo.scrivi(`${riga}\n`);
      if (riga.trim() !== "") {
        richiesta.textContent = esecuzione.ascoltata && document.activeElement === campo ? "" : riga;
        if (esecuzione.ascoltata) {
          annunciati.annuncia(riga);
        }
      }
    };
    // The program's first read: its title and prompt are out.
    esecuzione.pronta = new Promise((risolvi) => {
      esecuzione.inAttesa = risolvi;
    });
    // `comeRiprendere`: what the line under the finished field says, where
    // the keys are; the field's description is `parole` (the program's last
    // words, or the status), then that. Not the field's placeholder: Firefox
    // tells a screen reader of its removal with the next focus, and the
    // prompt is then heard twice.
    esecuzione.termina = (messaggio, comeRiprendere = RIPRENDI, parole = messaggio) => {
      esecuzione.inAttesa();
      // The transcript is whole before the page says that the run ended.
      schermo.mostra();
      if (esecuzione.attiva) {
        esecuzione.attiva = false;
        campo.readOnly = true;
        riprendi.textContent = comeRiprendere;
        riprendi.hidden = comeRiprendere === "";
        // Heard when the field next takes the focus; not now, beside the
        // verdict and the status, which a reader might then drop.
        ultima = [parole, comeRiprendere].filter((testo) => testo !== "").join(" ");
        if (document.activeElement !== campo) {
          richiesta.textContent = ultima;
        }
        mostraStato(messaggio);
      }
    };
    // The program itself ended: what it wrote is checked first.
    const finita = (messaggio) => {
      verifica();
      esecuzione.termina(messaggio, RIPRENDI, ultima);
    };
    const nonParte = (errore) => finita(`Il programma non si avvia: ${errore}`);
    corrente = esecuzione;
    campo.readOnly = false;
    riprendi.hidden = true;
    // Without WebAssembly (switched off, as iOS's Lockdown Mode does, or
    // never there), or the text codecs that the program's input and output
    // go through, the program cannot run here: the page keeps its text and
    // says so, in words for the user rather than the engine's.
    if (!(self.WebAssembly && self.TextEncoder && self.TextDecoder)) {
      esecuzione.atteso = null;
      esecuzione.termina(NON_QUI, "");
      return;
    }
    creaQuarvelo({
      // A run that has ended, as after Ricomincia, is left waiting for
      // good, not reading what was pasted into it.
      leggiIngresso: (quanti) => {
        verifica();
        esecuzione.inAttesa();
        if (daSegnare) {
          // For whoever times the page: the program waits for input.
          performance.mark("quarvelo-pronto");
          daSegnare = false;
        }
        // A program about to wait for the user shows what it wrote now,
        // not a frame later: its prompt is then in the first frame that
        // can show it.
        if (!esecuzione.ingresso.pronto()) {
          schermo.mostra();
        }
        return esecuzione.attiva ? leggi(esecuzione.ingresso, quanti) : new Promise(() => {});
      },
      print: stampa,
      printErr: stampa,
      onExit: (codice) => finita(`Programma terminato (stato di uscita ${codice}).`),
      onAbort: (motivo) => finita(`Programma terminato per un errore: ${motivo}`),
      // Each run is a new instance of the module compiled once. It is
      // handed over once the glue's own script has run to its end (its
      // last lines add the hook that ends the run).
      instantiateWasm: (importazioni, ricevi) => {
        Promise.resolve()
          .then(() => istanza(importazioni))
          .then((pronta) => {
            // Until now the status line has said that the program is loading.
            mostraStato("Programma in esecuzione.");
            ricevi(pronta);
          })
          .catch(nonParte);
        return {};
      },
    }).catch(nonParte);
  }

  // Shows what the user typed, as a terminal echoes it.
  function mostraEco(testo) {
    if (corrente.atteso !== null) {
      corrente.eco += testo;
    }
    schermo.scrivi(testo);
  }

  // The user has answered: what was announced before is done with.
  function ascolta() {
    corrente.ascoltata = true;
    annunciati.svuota();
  }

  // Hands the program `testo` (one line, or several joined by line feeds)
  // followed by `fine` (a line feed, or nothing for Ctrl-D), and echoes
  // both, as a terminal does.
  function invia(testo, fine) {
    ascolta();
    mostraEco(eco(testo) + fine);
    corrente.ingresso.consegna(testo + fine);
  }

  // The whole field is the line, wherever the caret stands.
  function invio() {
    invia(prendi(), "\n");
  }

  function ctrlD() {
    if (campo.value === "") {
      ascolta();
      corrente.ingresso.chiudi();
    } else {
      invia(prendi(), "");
    }
  }

  // As a terminal's Ctrl-C: the line is dropped and the program is gone,
  // whatever it was waiting for (the status is the shell's 128 + SIGINT).
  function ctrlC() {
    ascolta();
    mostraEco(`${eco(prendi())}^C\n`);
    corrente.termina("Programma interrotto con Ctrl-C (stato di uscita 130).");
  }

  const selezione = () =>
    campo.selectionStart !== campo.selectionEnd || !document.getSelection().isCollapsed;

  campo.addEventListener("keydown", (evento) => {
    // A key that ends a composition belongs to the input method.
    if (evento.isComposing || evento.keyCode === 229 || campo.readOnly) {
      return;
    }
    const soloCtrl = evento.ctrlKey && !evento.altKey && !evento.metaKey;
    const tasto = evento.key.toLowerCase();
    if (evento.key === "Enter" && !evento.ctrlKey && !evento.altKey && !evento.metaKey) {
      evento.preventDefault();
      invio();
    } else if (soloCtrl && tasto === "d") {
      evento.preventDefault();
      ctrlD();
    } else if (soloCtrl && tasto === "c" && !selezione()) {
      // With text selected, Ctrl-C copies, as everywhere else.
      evento.preventDefault();
      ctrlC();
    }
  });
  // Sends the complete lines of `testo` to the program, all at once (one
  // echo, one hand-over), and leaves the rest in the field, with the caret
  // `dopo` characters before its end.
  const separa = (testo, dopo) => {
    const { righe: complete, resto } = separaRighe(testo);
    if (complete.length > 0) {
      campo.value = resto;
      const cursore = Math.max(resto.length - dopo, 0);
      campo.setSelectionRange(cursore, cursore);
      invia(complete.join("\n"), "\n");
    }
    adatta();
  };
  // On-screen keyboards may send their Enter as an edit, not as a key.
  // Text that brings line ends (a paste, dictation) is split before it
  // reaches the field: a field laid out with megabytes of text would take
  // minutes, only to be emptied again. Only text that goes in at the caret
  // is taken so: a drop or a spelling fix lands where the field alone knows.
  campo.addEventListener("beforeinput", (evento) => {
    if (campo.readOnly) {
      return;
    }
    if (evento.inputType === "insertLineBreak" || evento.inputType === "insertParagraph") {
      evento.preventDefault();
      invio();
      return;
    }
    if (!/^insert(Text|FromPaste)$/.test(evento.inputType) || evento.isComposing || !evento.cancelable) {
      return;
    }
    const testo = evento.data || (evento.dataTransfer && evento.dataTransfer.getData("text/plain")) || "";
    if (/[\r\n]/.test(testo)) {
      evento.preventDefault();
      const { value, selectionStart, selectionEnd } = campo;
      separa(value.slice(0, selectionStart) + testo + value.slice(selectionEnd), value.length - selectionEnd);
    }
  });
  // Whatever else brings line ends into the field (a drop, a composition)
  // is split once it is there.
  const dalCampo = (evento) => {
    if (evento.isComposing || campo.readOnly) {
      adatta();
    } else {
      separa(campo.value, campo.value.length - campo.selectionEnd);
    }
  };
  campo.addEventListener("input", dalCampo);
  // A composition's text is final only at its end.
  campo.addEventListener("compositionend", dalCampo);

  // A tap anywhere on the console brings up the keyboard (a phone opens it
  // only for a tap on a field), unless it was to select text to copy.
  consolle.addEventListener("click", () => {
    if (document.activeElement !== campo && document.getSelection().isCollapsed) {
      campo.focus();
    }
  });
  // A new width or text size (a window resized or turned, zoom, a larger
  // font) rewraps the line: the field takes its new height then, not only
  // at the next key. Resized in the next frame, outside the observer, so
  // that the change does not notify it again within the same frame. The
  // observer's first call, the size at the start, finds the field empty,
  // and is let go: it would only lay the page out twice more while its
  // first frame is still being drawn.
  // An engine older than the observer (Chrome 64, Firefox 69, Safari
  // 13.1) hears of the window's size alone.
  let daAdattare = false;
  let iniziale = true;
  const riadatta = () => {
    if (iniziale) {
      iniziale = false;
    } else if (!daAdattare) {
      daAdattare = true;
      requestAnimationFrame(() => {
        daAdattare = false;
        adatta();
      });
    }
  };
  if (self.ResizeObserver) {
    new ResizeObserver(riadatta).observe(trascrizione);
  } else {
    iniziale = false;
    addEventListener("resize", riadatta);
  }
  // An on-screen keyboard shrinks the viewport: keep the line in sight.
  if (self.visualViewport) {
    visualViewport.addEventListener("resize", () => {
      if (document.activeElement === campo) {
        inVista();
      }
    });
  }

  // The field takes the keyboard once the program has asked, and the page
  // has shown that for a frame, so that its description already holds the
  // prompt: a browser that hands a screen reader the focus and a new
  // description together has the prompt said twice, or not at all. Waiting
  // for the paint also keeps the focus from laying the page out early.
  function daiIlCampo() {
    corrente.pronta
      .then(() => new Promise((fatto) => requestAnimationFrame(() => requestAnimationFrame(fatto))))
      .then(() => campo.focus());
  }

  // A new run starts as the page does, its first screen already shown, and
  // its prompt already the field's description. The field takes the
  // keyboard two frames later: a browser that hands a screen reader the
  // focus and a new description together has the prompt said twice. A key
  // pressed meanwhile, on the button or anywhere, gives the field the
  // keyboard at once, and goes there itself: whatever is typed right after
  // the button reaches the new run, as a terminal keeps what is typed
  // ahead, and no Enter or Space reaches the button again.
  let daDare = false;
  const dai = () => {
    if (daDare) {
      daDare = false;
      campo.focus();
    }
  };
  document.addEventListener("keydown", dai, true);
  // A button clicks on Space's release: a letter typed while Space is
  // still down would land on the button. Ricomincia starts at the press.
  ricomincia.addEventListener("keydown", (evento) => {
    if (evento.key === " ") {
      evento.preventDefault();
      ricomincia.click();
    }
  });
  ricomincia.addEventListener("keyup", (evento) => {
    if (evento.key === " ") {
      evento.preventDefault();
    }
  });
  ricomincia.addEventListener("click", () => {
    corrente.termina("");
    // The last run's ending is old news.
    mostraStato("");
    schermo.svuota();
    prendi();
    ultima = richiestaIniziale;
    richiesta.textContent = richiestaIniziale;
    schermo.scrivi(schermoIniziale);
    schermo.mostra();
    avvia();
    daDare = true;
    requestAnimationFrame(() => requestAnimationFrame(dai));
  });

  avvia();
  // What was typed before the console was set up went into the field,
  // line ends and all: the field has had the keys since this script began.
  if (campo.value !== "") {
    separa(campo.value, campo.value.length - campo.selectionEnd);
  }
  // A browser that left the keys nowhere gives them to the field once the
  // program has asked.
  corrente.pronta.then(() => {
    if (document.activeElement === document.body) {
      daiIlCampo();
    }
  });
};

// Where the program cannot run (an engine without WebAssembly, or without
// what else the page needs), the page says so, and what to try, rather
// than stay on its loading line.
const NON_QUI =
  "Questo browser non può eseguire quarvelo: è troppo vecchio, o tiene disattivato WebAssembly. " +
  "Prova con un altro browser, o aggiorna questo; su iPhone e iPad, escludi la pagina dalla modalità di isolamento.";
// The console is set up once: after the first paint, or at a key pressed
// before it, which then finds the console's own handlers on the field (a
// listener added while a key goes down to its target still hears it). Text
// typed before then is in the field, but Ctrl-D and Ctrl-C would be lost.
// In a block, so that its names minify.
{
  let impostata = false;
  const preparaConsolle = () => {
    if (impostata) {
      return;
    }
    impostata = true;
    document.removeEventListener("keydown", preparaConsolle, true);
    try {
      imposta();
    } catch (errore) {
      document.getElementById("riga").readOnly = true;
      document.getElementById("stato").textContent = `${NON_QUI} (${errore})`;
    }
  };
  document.addEventListener("keydown", preparaConsolle, true);
  dopoIlPrimoQuadro(preparaConsolle);
}
