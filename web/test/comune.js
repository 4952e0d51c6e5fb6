"use strict";
// What the page's tests share in every browser engine: the page copied alone
// into an empty folder and opened through file://, the site served on the
// loopback, the dialogues that every engine must hold, and the rule that a
// failed check ends its file's run. Each engine's test file supplies a
// driver:
//   scrivi(testo)       types text, key by key, a line feed as Enter
//   digita(testo, pausa) the same, waiting pausa(i) ms after the i-th key
//   giu(tasto), su(tasto) holds a key down, lets it go (not in WebKit's)
//   premi(tasto)        "Enter", "Backspace", "Tab", "Control+d", "Control+c"
//   clicca(selettore)   a click on the element
//   valuta(espressione) the value of a JavaScript expression in the page
//   problemi            where there is one, what sorveglia has collected
//   QUARVELO_PAGINA     the built page
//   QUARVELO_SITO       the built site
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const { pathToFileURL } = require("node:url");
const { servitore, sitoServito } = require("./servitore.js");
const { cartellaProvvisoria } = require("./provvisoria.js");
const { DOMANDA, INIZIO, chiede, dialogo, fine, finisce, solo } = require("./modello.js");

// test(), but once a test of the file has failed the rest are skipped:
// a fault makes most of them wait out a timeout each, and the first
// failure is the one to read.
let fallito = null;
function prova(nome, corpo) {
  test(nome, async (t) => {
    if (fallito !== null) {
      t.skip(`"${fallito}" failed before it`);
      return;
    }
    try {
      await corpo(t);
    } catch (errore) {
      fallito = nome;
      throw errore;
    }
  });
}

// A folder holding only a copy of the page, its text as `cambia` makes it;
// `indirizzo` is its file:// URL.
function paginaSola(cambia = (testo) => testo) {
  const cartella = cartellaProvvisoria("quarvelo-pagina-");
  const file = path.join(cartella, "quarvelo.html");
  fs.writeFileSync(file, cambia(fs.readFileSync(process.env.QUARVELO_PAGINA, "utf8")));
  return {
    indirizzo: pathToFileURL(file).href,
    rimuovi: () => fs.rmSync(cartella, { recursive: true, force: true }),
  };
}

// The page alone, served on the loopback as a folder's index.html; the
// server is not yet started.
function paginaServita() {
  const cartella = cartellaProvvisoria("quarvelo-servita-");
  fs.copyFileSync(process.env.QUARVELO_PAGINA, path.join(cartella, "index.html"));
  return {
    server: new servitore(cartella),
    rimuovi: () => fs.rmSync(cartella, { recursive: true, force: true }),
  };
}

// Collects, for the test to check, every request a page makes to anywhere
// but `indirizzo` (or to any address that `indirizzo`, a function, refuses)
// and every error or warning in its console (`avviso` is the driver's name
// for a warning). Playwright's and Puppeteer's pages report the same events.
// A message that no script of the page wrote (the browser's own, with no
// arguments, such as Chromium 150's about file: frames while DevTools reads
// the styles) is not the page's, unless it says that the browser refused
// what the page asked for or could not load it.
function sorveglia(pag, indirizzo, avviso) {
  const ammesso = typeof indirizzo === "function" ? indirizzo : (url) => url === indirizzo;
  const problemi = [];
  const delBrowser = (m) => m.args().length === 0 && !/^(Refused to|Failed to load)/.test(m.text());
  pag.on("console", (m) => {
    if ((m.type() === "error" || m.type() === avviso) && !delBrowser(m)) {
      problemi.push(`console ${m.type()}: ${m.text()}`);
    }
  });
  pag.on("pageerror", (e) => problemi.push(`page error: ${e}`));
  pag.on("request", (r) => {
    if (!ammesso(r.url()) && !r.url().startsWith("data:")) {
      problemi.push(`request: ${r.url()}`);
    }
  });
  return problemi;
}

const TRASCRIZIONE = "document.getElementById('trascrizione').textContent";
const STATO = "document.getElementById('stato').textContent";
const CAMPO = "document.getElementById('riga').value";

// Waits until `espressione` has a value that `modello` (a RegExp) matches;
// returns that value.
async function attendi(d, espressione, modello) {
  const limite = Date.now() + 15000;
  for (;;) {
    const valore = String(await d.valuta(espressione));
    if (modello.test(valore)) {
      return valore;
    }
    if (Date.now() > limite) {
      assert.fail(`${espressione} never matched ${modello}; it is:\n${valore}`);
    }
    await new Promise((r) => setTimeout(r, 50));
  }
}

const trascrizione = (d, modello) => attendi(d, TRASCRIZIONE, modello);
// A page just opened is ready for keys once the program has asked and the
// field has the focus.
async function pronta(d) {
  await trascrizione(d, finisce(chiede(DOMANDA)));
  await attendi(d, "document.activeElement.id", /^riga$/);
}
const stato = (d, modello) => attendi(d, STATO, modello);

// Types a line and hands it over with Enter.
async function riga(d, testo) {
  await d.scrivi(testo);
  await d.premi("Enter");
}

const FINITO = /^Programma terminato \(stato di uscita 0\)\.$/;

// The dialogues every engine holds: name and test, given a driver on a page
// just opened.
const dialoghi = [
  {
    nome: "a whole dialogue, typed, with the keyboard in the field from the start",
    prova: async (d) => {
      await trascrizione(d, solo(INIZIO));
      await attendi(d, "document.activeElement.id", /^riga$/);
      await riga(d, "il gatto dorme sul divano");
      await trascrizione(d, solo(dialogo("il gatto dorme sul divano")));
      await riga(d, "ciao mondo");
      await stato(d, FINITO);
      assert.equal(await d.valuta(TRASCRIZIONE), dialogo("il gatto dorme sul divano", "ciao mondo"));
      // A finished run takes nothing more.
      assert.equal(await d.valuta("document.getElementById('riga').readOnly"), true);
      await d.scrivi("altro");
      assert.equal(await d.valuta(CAMPO), "");
    },
  },
  {
    nome: "a line of 302 UTF-8 bytes is refused, one of 300 accepted",
    prova: async (d) => {
      const righe = ["è".repeat(151), "è".repeat(150), "a b"];
      await riga(d, righe[0]);
      await trascrizione(d, solo(dialogo(...righe.slice(0, 1))));
      await riga(d, righe[1]);
      await trascrizione(d, solo(dialogo(...righe.slice(0, 2))));
      await riga(d, righe[2]);
      await trascrizione(d, solo(dialogo(...righe)));
    },
  },
  {
    nome: "blanks at a line's edges reach the program, and count as its rule says",
    prova: async (d) => {
      // Two leading blanks and a trailing one: three words.
      await riga(d, "  uno ");
      await trascrizione(d, solo(dialogo("  uno ")));
      await riga(d, " due");
      await stato(d, FINITO);
      assert.equal(await d.valuta(TRASCRIZIONE), dialogo("  uno ", " due"));
      assert.match(await d.valuta(TRASCRIZIONE), /:\t3\n$/);
    },
  },
  {
    nome: "Backspace takes back a whole è, then a blank that would have counted",
    prova: async (d) => {
      await d.scrivi("uno è");
      await d.premi("Backspace");
      await d.premi("Backspace");
      assert.equal(await d.valuta(CAMPO), "uno");
      await d.premi("Enter");
      await riga(d, "a b");
      await trascrizione(d, solo(dialogo("uno", "a b")));
    },
  },
  {
    nome: "Ctrl-D hands over a line without LF, and at a line's start ends the input",
    prova: async (d) => {
      await d.scrivi("uno due");
      await d.premi("Control+d");
      // The program has the text, but no line end yet: it waits for more.
      await trascrizione(d, solo(`${INIZIO}uno due`));
      assert.equal(await d.valuta(CAMPO), "");
      await new Promise((r) => setTimeout(r, 200));
      assert.equal(await d.valuta(TRASCRIZIONE), `${INIZIO}uno due`);
      await d.premi("Control+d");
      // As at a Unix terminal: the end of the input ends the line; no line
      // feed was typed, so the program's next empty line only ends the
      // echoed one. The second sentence finds the input ended, and is
      // empty: one word.
      await stato(d, FINITO);
      assert.equal(await d.valuta(TRASCRIZIONE), `${INIZIO}uno due${chiede(DOMANDA)}${fine("uno due", "")}`);
    },
  },
  {
    nome: "lines copied from the transcript and pasted with the browser's own keys go over in order",
    prova: async (d) => {
      // The title, its empty line and the prompt's first word.
      const copiato = INIZIO.slice(0, INIZIO.indexOf(" "));
      await d.valuta(
        "(() => { document.activeElement.blur(); const t = document.getElementById('trascrizione').firstChild; " +
          `getSelection().setBaseAndExtent(t, 0, t, ${copiato.length}); })()`,
      );
      await d.premi("Control+c");
      await d.clicca("#riga");
      await d.scrivi("x");
      await d.premi("Control+v");
      // Both lines are echoed at once; the rest stays in the field.
      await stato(d, FINITO);
      const [prima, seconda, resto] = `x${copiato}`.split("\n");
      assert.equal(await d.valuta(TRASCRIZIONE), `${INIZIO}${prima}\n${seconda}\n${chiede(DOMANDA)}${fine(prima, seconda)}`);
      assert.equal(await d.valuta(CAMPO), resto);
    },
  },
  {
    nome: "markup typed is shown as text, and makes no element",
    prova: async (d) => {
      const markup = '<b>x</b> &amp; <img src=x onerror="window.colpito = 1">';
      await riga(d, markup);
      await riga(d, "&lt;");
      await stato(d, FINITO);
      assert.equal(await d.valuta(TRASCRIZIONE), dialogo(markup, "&lt;"));
      assert.equal(await d.valuta("document.querySelectorAll('#trascrizione *, #annuncio *:not(p)').length"), 0);
      assert.equal(await d.valuta("typeof window.colpito"), "undefined");
    },
  },
  {
    nome: "Ctrl-D after blanks hands the blanks over, as at a terminal",
    prova: async (d) => {
      await d.scrivi("  ");
      await d.premi("Control+d");
      await trascrizione(d, solo(`${INIZIO}  `));
      await d.premi("Control+d");
      await stato(d, FINITO);
      // Two blanks are two words; the second sentence, empty, one.
      assert.equal(await d.valuta(TRASCRIZIONE), `${INIZIO}  ${chiede(DOMANDA)}${fine("  ", "")}`);
      assert.match(await d.valuta(TRASCRIZIONE), /:\t2\n$/);
    },
  },
  {
    // Safari sends the Enter that commits a composition as keyCode 229,
    // with isComposing false: the input method's, not the line's.
    nome: "an Enter with keyCode 229 belongs to an input method, and sends nothing",
    prova: async (d) => {
      await d.scrivi("uno");
      const inviata = await d.valuta(
        "(() => { const e = new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }); " +
          "Object.defineProperty(e, 'keyCode', { value: 229 }); " +
          "document.getElementById('riga').dispatchEvent(e); return e.defaultPrevented; })()",
      );
      assert.equal(inviata, false);
      assert.equal(await d.valuta(CAMPO), "uno");
      assert.equal(await d.valuta(TRASCRIZIONE), INIZIO);
      await d.premi("Enter");
      await trascrizione(d, solo(dialogo("uno")));
    },
  },
  {
    nome: "Ricomincia starts again from the title, with the keyboard in the field",
    prova: async (d) => {
      await riga(d, "uno");
      await riga(d, "uno due");
      await stato(d, FINITO);
      await d.clicca("#ricomincia");
      await stato(d, /^Programma in esecuzione\.$/);
      assert.equal(await trascrizione(d, finisce(DOMANDA + "\n")), INIZIO);
      await attendi(d, "document.activeElement.id", /^riga$/);
      await riga(d, "a b c");
      await riga(d, "a");
      await trascrizione(d, solo(dialogo("a b c", "a")));
      await stato(d, FINITO);
    },
  },
  {
    // The page's policy allows 'unsafe-eval' for engines that know no
    // 'wasm-unsafe-eval'; one that knows Trusted Types evaluates no string
    // even so, and the program still runs.
    nome: "where the engine knows Trusted Types, no string becomes code, and the dialogue runs",
    prova: async (d) => {
      // In a task of the page's own: what a driver evaluates is exempt.
      const esiti = await d.valuta(
        "new Promise((fatto) => setTimeout(() => { const prova = (f) => { try { f(); return 'ran'; } catch (e) { return 'refused'; } }; " +
          "fatto([typeof trustedTypes, prova(() => eval('1')), prova(() => new Function('return 1'))].join(' ')); }))",
      );
      const [tipo, ...refusi] = esiti.split(" ");
      assert.deepEqual(refusi, tipo === "undefined" ? ["ran", "ran"] : ["refused", "refused"], esiti);
      await riga(d, "a b");
      await riga(d, "a");
      await stato(d, FINITO);
      assert.equal(await d.valuta(TRASCRIZIONE), dialogo("a b", "a"));
      // Firefox tells the driver of each refusal as the page's error: these
      // are the test's own, and no others.
      if (d.problemi) {
        const tenuti = d.problemi.filter((p) => !/blocked .*require-trusted-types-for/.test(p));
        assert.ok(d.problemi.length - tenuti.length <= 2, d.problemi.join("\n"));
        d.problemi.splice(0, Infinity, ...tenuti);
      }
    },
  },
  // Typed with no pause after the button, in one action of the driver: no
  // key may be lost, nor start the run yet again.
  ...Object.entries({
    clicked: (d) => d.clicca("#ricomincia").then(() => d.scrivi("tre parole qui\nuno\n")),
    "pressed with Enter": (d) => d.premi("Tab").then(() => d.scrivi("\ntre parole qui\nuno\n")),
    "pressed with Space": (d) => d.premi("Tab").then(() => d.scrivi(" tre parole qui\nuno\n")),
  }).map(([modo, ricomincia]) => ({
    nome: `Ricomincia ${modo}, then two lines typed at once: both reach the new run whole`,
    prova: async (d) => {
      await riga(d, "uno");
      await riga(d, "uno due");
      await stato(d, FINITO);
      // As on a slow phone, the new run takes a moment to start: the lines
      // are typed ahead of it, and echoed at once, as at a terminal. It
      // starts once they are all typed, however long the typing took.
      await d.valuta(
        "(() => { const crea = window.creaQuarvelo; " +
          "window.creaQuarvelo = (m) => new Promise((r) => { const via = () => (window.via ? r() : setTimeout(via, 10)); via(); })" +
          ".then(() => crea(m)); })()",
      );
      await ricomincia(d);
      await d.valuta("(window.via = true)");
      await trascrizione(d, solo(`${INIZIO}tre parole qui\nuno\n${chiede(DOMANDA)}${fine("tre parole qui", "uno")}`));
      await stato(d, FINITO);
    },
  })),
];

// What a test file's run opens: `pagina`, the page alone in a folder, and
// `sito`, the site on a started server; there from before the first test
// to after the last.
function aperti() {
  const a = {};
  before(async () => {
    a.pagina = paginaSola();
    a.sito = sitoServito(process.env.QUARVELO_SITO);
    await a.sito.server.avvia();
  });
  after(async () => {
    await a.sito?.server.ferma();
    a.sito?.rimuovi();
    a.pagina?.rimuovi();
  });
  return a;
}

// Waits until the site's service worker controls the page: from then on the
// site is stored.
const controllata = (d) =>
  attendi(d, "String(Boolean(navigator.serviceWorker && navigator.serviceWorker.controller))", /^true$/);

// What a first visit cost the server, once the worker controls the page:
// the page must have been sent, and no file twice (the offline copy
// revalidates what the browser already has), and all of it, the offline
// copy included, at most 1.15 times the site's own bytes.
function primaVisitaLeggera(server) {
  const elenco = JSON.stringify(server.risposte);
  const volte = {};
  for (const { percorso, stato } of server.risposte.filter((r) => r.stato === 200)) {
    const file = percorso.replace(/\/$/, "/index.html");
    volte[file] = (volte[file] ?? 0) + 1;
  }
  assert.equal(volte["/index.html"], 1, `the page was sent ${volte["/index.html"] ?? 0} times: ${elenco}`);
  for (const [file, n] of Object.entries(volte)) {
    assert.equal(n, 1, `${file} was sent ${n} times: ${elenco}`);
  }
  const cartella = server.byteCartella();
  const inviati = server.risposte.reduce((n, r) => n + r.byte, 0);
  assert.ok(inviati <= 1.15 * cartella, `${inviati} bytes sent for a site of ${cartella}: ${elenco}`);
}

// The page or the site, served with everything from its first "<script" on
// held back, as a slow network delivers it: `apri` starts loading it, and
// must not wait for it to load. Before the rest comes, the first screen is
// there and the field takes a line and its Enter; once the rest has come,
// the program answers that line, the first screen as it stood (the same
// text, not written again), and the title and the first prompt stand
// once each. Then Ricomincia starts afresh, from the program's own title.
async function primaDegliScript(d, server, apri) {
  server.trattieniDa("<script");
  await apri();
  await trascrizione(d, solo(INIZIO));
  await attendi(d, "document.activeElement.id", /^riga$/);
  await d.valuta("document.getElementById('trascrizione').firstChild.primo = true");
  await riga(d, "uno due");
  assert.equal(await d.valuta("typeof creaQuarvelo"), "undefined", "the scripts came before the line was sent");
  assert.ok(server.inAttesa > 0, "nothing was held back");
  assert.equal(await d.valuta(STATO), "Caricamento del programma…");
  server.rilascia();
  await trascrizione(d, solo(dialogo("uno due")));
  assert.equal(await d.valuta(STATO), "Programma in esecuzione.");
  await riga(d, "uno");
  await stato(d, FINITO);
  assert.equal(await d.valuta(TRASCRIZIONE), dialogo("uno due", "uno"));
  assert.equal(await d.valuta("document.getElementById('trascrizione').firstChild.primo"), true);
  await d.clicca("#ricomincia");
  await stato(d, /^Programma in esecuzione\.$/);
  assert.equal(await trascrizione(d, finisce(chiede(DOMANDA))), INIZIO);
  await pronta(d);
  await riga(d, "a b c");
  await riga(d, "a");
  await stato(d, FINITO);
  assert.equal(await d.valuta(TRASCRIZIONE), dialogo("a b c", "a"));
}

// Two lines typed the moment the page has loaded (`apri` loads it anew), a
// key every 0 to 30 ms, as a quick pupil types: in each of `volte` loads
// both reach the program whole, and the verdict is theirs. Typed before the
// program's first read, both are echoed before its next prompt.
async function subito(d, apri, volte = 20) {
  const righe = ["è città mia", "una due"];
  const forme = [dialogo(...righe), `${INIZIO}${righe.join("\n")}\n${chiede(DOMANDA)}${fine(...righe)}`];
  for (let i = 1; i <= volte; i += 1) {
    await apri();
    // Every pause from 0 to 30 ms, in another order at each load.
    await d.digita(`${righe.join("\n")}\n`, (k) => (k * 7 + i * 13) % 31);
    await stato(d, FINITO);
    const visto = await d.valuta(TRASCRIZIONE);
    assert.ok(forme.includes(visto), `load ${i} of ${volte}: the transcript is\n${visto}`);
  }
}

// Ricomincia pressed with Space, and a letter typed while Space is still
// down, as a pupil who types on at once does: the letter and the rest go to
// the new run, in each of `volte` tries.
async function spazioTenuto(d, volte = 10) {
  for (let i = 1; i <= volte; i += 1) {
    await riga(d, "uno");
    await riga(d, "uno due");
    await stato(d, FINITO);
    await d.premi("Tab");
    await attendi(d, "document.activeElement.id", /^ricomincia$/);
    await d.giu(" ");
    await d.scrivi("t");
    await d.su(" ");
    await d.scrivi("re parole qui\nuno\n");
    await stato(d, FINITO);
    assert.equal(await d.valuta(TRASCRIZIONE), dialogo("tre parole qui", "uno"), `try ${i} of ${volte}`);
  }
}

// The site served from a copy without its manifest, as a host that does not
// serve .webmanifest has it; `prova(server)` opens it; the server is
// stopped and the copy removed afterwards.
async function senzaManifesto(prova) {
  const sito = sitoServito(process.env.QUARVELO_SITO);
  fs.rmSync(path.join(sito.cartella, "manifest.webmanifest"));
  await sito.server.avvia();
  try {
    await prova(sito.server);
  } finally {
    await sito.server.ferma();
    sito.rimuovi();
  }
}

// On a page that has opened the site: once the worker controls it, the
// server stops, `ricarica` reloads the page, and a whole dialogue must run
// as before.
async function senzaRete(d, server, ricarica) {
  await controllata(d);
  await server.ferma();
  await ricarica();
  await trascrizione(d, solo(INIZIO));
  await dialoghi[0].prova(d);
}

module.exports = {
  prova,
  paginaSola,
  sorveglia,
  attendi,
  trascrizione,
  pronta,
  stato,
  riga,
  dialoghi,
  aperti,
  controllata,
  primaVisitaLeggera,
  senzaRete,
  subito,
  spazioTenuto,
  senzaManifesto,
  paginaServita,
  primaDegliScript,
  TRASCRIZIONE,
  STATO,
  CAMPO,
  FINITO,
};
