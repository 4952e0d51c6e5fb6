"use strict";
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
dopoIlPrimoQuadro(() => {
  const consolle = document.getElementById("console");
  const trascrizione = document.getElementById("trascrizione");
  const campo = document.getElementById("riga");
  const stato = document.getElementById("stato");
  const ricomincia = document.getElementById("ricomincia");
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
  // The lines that one answer of the program holds are announced together,
  // once the program has stopped writing for a moment: a reader may drop all
  // but the last of several announcements that come at once. An answer to a
  // paste of many lines is heard by its last lines only.
  let daAnnunciare = [];
  let annuncioInAttesa = 0;
  const annuncia = (riga) => {
    daAnnunciare.push(riga);
    if (daAnnunciare.length > 3) {
      daAnnunciare.shift();
    }
    clearTimeout(annuncioInAttesa);
    annuncioInAttesa = setTimeout(() => {
      const frase = document.createElement("p");
      frase.textContent = daAnnunciare.join("\n");
      daAnnunciare = [];
      annuncio.append(frase);
    }, 50);
  };

  let corrente = null;

  // The program's WebAssembly waits in the page as base64, apart from the
  // script. It is small, so it is compiled and instantiated at once rather
  // than on a promise: the program runs to its first read in one task.
  let compilato = null;
  const programma = () => {
    if (compilato === null) {
      const testo = document.getElementById("programma").textContent.trim();
      const byte = Uint8Array.fromBase64
        ? Uint8Array.fromBase64(testo)
        : Uint8Array.from(atob(testo), (c) => c.charCodeAt(0));
      compilato = new WebAssembly.Module(byte);
    }
    return compilato;
  };

  const inVista = () => campo.scrollIntoView({ block: "nearest" });
  // The transcript grows as a terminal's does, and like a terminal's it
  // keeps only its last RIGHE lines; a line above it says how many went.
  // What is written within one frame is appended and scrolled to once, in
  // the next, so that a paste of any size costs work in proportion to it.
  const RIGHE = 2000;
  const omesse = document.getElementById("omesse");
  let tolte = 0;
  let blocchi = []; // the transcript's text nodes, each with its line count
  let righe = 0;
  let daScrivere = "";
  const aCapi = (testo) => {
    let n = 0;
    for (let i = testo.indexOf("\n"); i !== -1; i = testo.indexOf("\n", i + 1)) {
      n += 1;
    }
    return n;
  };
  // The first screen, written into the page when it was built: the first
  // run checks that it writes the same, and shows only what differs.
  let primoSchermo = trascrizione.textContent;
  if (trascrizione.firstChild !== null) {
    blocchi.push({ nodo: trascrizione.firstChild, n: aCapi(primoSchermo) });
    righe = blocchi[0].n;
  }
  const mostra = () => {
    if (daScrivere === "") {
      return;
    }
    const nodo = document.createTextNode(daScrivere);
    const n = aCapi(daScrivere);
    daScrivere = "";
    trascrizione.append(nodo);
    blocchi.push({ nodo, n });
    righe += n;
    while (righe > RIGHE) {
      const primo = blocchi[0];
      if (righe - primo.n >= RIGHE) {
        primo.nodo.remove();
        blocchi.shift();
        righe -= primo.n;
        tolte += primo.n;
      } else {
        // Cut the oldest block at a line end, just enough.
        let taglio = 0;
        for (let k = righe - RIGHE; k > 0; k -= 1) {
          taglio = primo.nodo.data.indexOf("\n", taglio) + 1;
        }
        primo.nodo.deleteData(0, taglio);
        primo.n -= righe - RIGHE;
        tolte += righe - RIGHE;
        righe = RIGHE;
      }
    }
    if (tolte > 0) {
      omesse.hidden = false;
      omesse.textContent = `(${tolte} righe precedenti non sono più mostrate)`;
    }
    if (document.activeElement === campo) {
      inVista();
    }
  };
  let quadro = 0;
  const scrivi = (testo) => {
    daScrivere += testo;
    if (quadro === 0) {
      quadro = requestAnimationFrame(() => {
        quadro = 0;
        mostra();
      });
    }
  };
  const svuota = () => {
    cancelAnimationFrame(quadro);
    quadro = 0;
    daScrivere = "";
    blocchi = [];
    righe = 0;
    tolte = 0;
    omesse.hidden = true;
    trascrizione.replaceChildren();
  };
  // Each echoed line is cut past LUNGA characters, with a mark: the program
  // still gets all of it.
  const LUNGA = 5000;
  const taglia = (riga) =>
    riga.length > LUNGA ? `${riga.slice(0, LUNGA)}… [altri ${riga.length - LUNGA} caratteri non mostrati]` : riga;
  const eco = (testo) => testo.split("\n").map(taglia).join("\n");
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
      atteso: primoSchermo,
      scritto: "",
      eco: "",
    };
    const primo = primoSchermo !== null;
    let daSegnare = primo;
    primoSchermo = null;
    if (!primo) {
      ultima = "";
      richiesta.textContent = "";
    }
    annuncio.replaceChildren();
    // The first screen that the page showed was not what the program
    // wrote: the transcript becomes what it wrote, then what was typed.
    const verifica = () => {
      if (esecuzione.atteso !== null && esecuzione.scritto !== esecuzione.atteso) {
        svuota();
        scrivi(esecuzione.scritto + esecuzione.eco);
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
      scrivi(`${riga}\n`);
      if (riga.trim() !== "") {
        richiesta.textContent = esecuzione.ascoltata && document.activeElement === campo ? "" : riga;
        if (esecuzione.ascoltata) {
          annuncia(riga);
        }
      }
    };
    // The program's first read: its title and prompt are out.
    esecuzione.pronta = new Promise((risolvi) => {
      esecuzione.inAttesa = risolvi;
    });
    esecuzione.termina = (messaggio) => {
      esecuzione.inAttesa();
      // The transcript is whole before the page says that the run ended.
      mostra();
      if (esecuzione.attiva) {
        esecuzione.attiva = false;
        campo.readOnly = true;
        mostraStato(messaggio);
      }
    };
    // The program itself ended: what it wrote is checked first.
    const finita = (messaggio) => {
      verifica();
      esecuzione.termina(messaggio);
    };
    const nonParte = (errore) => finita(`Il programma non si avvia: ${errore}`);
    corrente = esecuzione;
    campo.readOnly = false;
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
          mostra();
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
        try {
          const istanza = new WebAssembly.Instance(programma(), importazioni);
          // Until now the status line has said that the program is loading.
          mostraStato("Programma in esecuzione.");
          queueMicrotask(() => ricevi(istanza));
        } catch (errore) {
          nonParte(errore);
        }
        return {};
      },
    }).catch(nonParte);
  }

  // Shows what the user typed, as a terminal echoes it.
  function mostraEco(testo) {
    if (corrente.atteso !== null) {
      corrente.eco += testo;
    }
    scrivi(testo);
  }

  // The user has answered: what was announced before is done with.
  function ascolta() {
    corrente.ascoltata = true;
    annuncio.replaceChildren();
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
    const testo = evento.data ?? evento.dataTransfer?.getData("text/plain") ?? "";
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
  let daAdattare = false;
  let iniziale = true;
  new ResizeObserver(() => {
    if (iniziale) {
      iniziale = false;
    } else if (!daAdattare) {
      daAdattare = true;
      requestAnimationFrame(() => {
        daAdattare = false;
        adatta();
      });
    }
  }).observe(trascrizione);
  // An on-screen keyboard shrinks the viewport: keep the line in sight.
  window.visualViewport?.addEventListener("resize", () => {
    if (document.activeElement === campo) {
      inVista();
    }
  });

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

  ricomincia.addEventListener("click", () => {
    corrente.termina("");
    svuota();
    prendi();
    avvia();
    daiIlCampo();
  });

  avvia();
  // What was typed before the console was set up went into the field,
  // line ends and all: the field has had the keys since the first paint
  // (autofocus).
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
});
