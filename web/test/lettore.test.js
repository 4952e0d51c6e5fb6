"use strict";
// What a blind user hears: the page opened from disk in a real Firefox ESR
// window and a real Chromium window, read by Orca, typed at with real key
// events (xdotool). Run by lettore.sh, which starts Orca and the desktop
// around it; QUARVELO_ORCA_LOG is Orca's debug log, whose SPEECH OUTPUT
// entries are what it says. On one dialogue (a refused 301-character line,
// two sentences, the verdict, then Ricomincia; then Ctrl-C's and Ctrl-D's
// endings) it must say:
//   1. when the field takes the focus, at the start and after Ricomincia:
//      the field's name and the program's prompt, and not the key help;
//   2. after each line sent: only the program's new words, once; never the
//      title, an earlier prompt, the line just sent or the transcript's name;
//   3. at the end: the verdict and the exit status, each once; after Ctrl-C
//      the exit status alone; back at the field, how to start again.
const { test, after } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const { spawn, execFileSync } = require("node:child_process");
const { pathToFileURL } = require("node:url");
const { allUscita, cartellaProvvisoria } = require("./provvisoria.js");
const modello = require("./modello.js");

const registro = process.env.QUARVELO_ORCA_LOG;
const NOME = "Riga da inviare a quarvelo";
const { DOMANDA, RIFIUTO, RIPRENDI } = modello;
// Orca says the tab before the number as a blank.
const VERDETTO = modello.verdetto("uno due tre", "uno").replace("\t", " ");
const FINITO = "Programma terminato (stato di uscita 0).";
const INTERROTTO = "Programma interrotto con Ctrl-C (stato di uscita 130).";
const PARI = modello.verdetto("", "").replace("\t", " ");

// Everything Orca has said so far, in order, each utterance with its white
// space folded to single blanks. The echo of each typed key (a character or
// a key's name) is told apart, as `eco`: Orca 43 (Debian 12) ends it with a
// blank in the log, Orca 47 (Debian 13) logs "Presenting keyboard event"
// right before it (a key it does not echo leaves that line alone), Orca 51
// (Debian testing) says "Echoing ... keyboard event: True" since what it
// last said.
function voce() {
  const testo = fs.readFileSync(registro, "utf8").replace(/\r/g, "");
  let dopo = 0;
  return [...testo.matchAll(/SPEECH OUTPUT: '([^]*?)(?<eco> ?)'\s?\{'established'/g)].map((m) => {
    const prima = testo.slice(dopo, m.index);
    dopo = m.index + m[0].length;
    const tasto = prima.lastIndexOf("Presenting keyboard event");
    return {
      testo: m[1].replace(/\s+/g, " ").trim(),
      eco:
        m.groups.eco === " " ||
        (tasto >= 0 && prima.slice(tasto).split("\n").length <= 4) ||
        /TYPING ECHO PRESENTER: Echoing [a-z ]*keyboard event: True/.test(prima),
    };
  });
}

const pausa = (ms) => new Promise((r) => setTimeout(r, ms));

// Waits until Orca, from utterance `da` on, has said something that
// `prova` accepts; then until it has been silent for a while, so that all it
// had to say is in. Returns what it said from `da` on, key echo left out.
async function ascolta(da, prova, cosa) {
  const limite = Date.now() + 60000;
  while (!voce().slice(da).some((u) => !u.eco && prova(u.testo))) {
    if (Date.now() > limite) {
      assert.fail(`Orca never said ${cosa}; it said: ${JSON.stringify(detto(da))}`);
    }
    await pausa(100);
  }
  await silenzio();
  return detto(da);
}

// Waits until Orca has said nothing for a while.
async function silenzio() {
  for (let quanti = voce().length; ; ) {
    await pausa(1500);
    const ora = voce().length;
    if (ora === quanti) {
      return;
    }
    quanti = ora;
  }
}
const detto = (da) =>
  voce()
    .slice(da)
    .filter((u) => !u.eco)
    .map((u) => u.testo);

// Real key events, to whatever window has the focus.
const xdotool = (...argomenti) => execFileSync("xdotool", argomenti);
const scrivi = (testo) => xdotool("type", "--delay", "8", testo);
const premi = (tasto) => xdotool("key", tasto);

// Presses a key and returns what Orca said after it.
async function tasto(nome, prova, cosa) {
  const da = voce().length;
  premi(nome);
  return ascolta(da, prova, cosa);
}

// Sends a line and returns what Orca said after its Enter.
async function riga(testo, prova, cosa) {
  scrivi(testo);
  // The echo of the typed keys may lag behind them.
  await silenzio();
  return tasto("Return", prova, cosa);
}

// Tab to Ricomincia, and Enter: returns what Orca said after the Enter.
async function daCapoConTab() {
  await tasto("Tab", (t) => /Ricomincia/.test(t), "the button");
  return tasto("Return", (t) => t === DOMANDA, "the first prompt after Ricomincia");
}

// What must never be heard again once the dialogue is under way.
function maiPiu(detto) {
  for (const frase of detto) {
    assert.doesNotMatch(frase, /QUARVELO|Uscita di quarvelo/, `said: ${JSON.stringify(detto)}`);
    assert.doesNotMatch(frase, /^Invio invia la riga/, `the key help again: ${JSON.stringify(detto)}`);
  }
}

const cartella = cartellaProvvisoria("quarvelo-lettore-");
const pagina = path.join(cartella, "quarvelo.html");
fs.copyFileSync(process.env.QUARVELO_PAGINA, pagina);
const indirizzo = pathToFileURL(pagina).href;
after(() => fs.rmSync(cartella, { recursive: true, force: true }));

// Each browser's command for a profile, and whether the page is then typed
// into its address bar. Firefox ESR is started on a blank page and given the
// page there, as at a desktop where it is already running: started with the
// page itself, Firefox ESR 153 at times reports the field's focus before the
// field's states (editable, focusable), and Orca 48 then moves to the field
// without a word (doc/lettori-di-schermo.md).
const browser = {
  "Firefox ESR": (profilo) => {
    // No first-run pages, updates or reports in the way of the page.
    fs.writeFileSync(
      path.join(profilo, "user.js"),
      [
        'user_pref("browser.shell.checkDefaultBrowser", false);',
        'user_pref("browser.startup.homepage_override.mstone", "ignore");',
        'user_pref("browser.aboutwelcome.enabled", false);',
        'user_pref("datareporting.policy.dataSubmissionEnabled", false);',
        'user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);',
        'user_pref("app.update.enabled", false);',
        // An Italian page in an English browser: Firefox ESR 140 offers
        // to translate it in a panel that takes Orca out of focus mode, and
        // the typed line then moves Orca about the page.
        'user_pref("browser.translations.enable", false);',
        "",
      ].join("\n"),
    );
    return [process.env.QUARVELO_FIREFOX || "firefox-esr", ["--profile", profilo, "--no-remote", "about:blank"], true];
  },
  Chromium: (profilo) => [
    process.env.QUARVELO_CHROMIUM || "chromium",
    [
      "--no-sandbox",
      "--force-renderer-accessibility",
      `--user-data-dir=${profilo}`,
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--disable-gpu",
      // An Italian page would bring up the offer to translate it.
      "--disable-features=Translate",
      indirizzo,
    ],
  ],
};

// Once one browser's test has failed the other's is skipped: a fault of the
// page (a program that never answers) would cost each a minute's wait, and
// the first failure is the one to read.
let fallito = null;
for (const [nome, comando] of Object.entries(browser)) {
  test(`${nome}: each prompt and the verdict are heard once, at the right time`, async (t) => {
    if (fallito !== null) {
      t.skip(`${fallito} failed before it`);
      return;
    }
    fallito = nome;
    const profilo = cartellaProvvisoria("quarvelo-lettore-profilo-");
    const [eseguibile, argomenti, dallaBarra] = comando(profilo);
    let inizio = voce().length;
    // A process group of its own, so that the browser's helpers end with it.
    const finestra = spawn(eseguibile, argomenti, { stdio: "ignore", detached: true });
    const uccidi = allUscita(() => process.kill(-finestra.pid, "SIGKILL"));
    try {
      if (dallaBarra) {
        await ascolta(inizio, (t) => /Firefox/.test(t), "the browser's window");
        premi("ctrl+l");
        await silenzio();
        scrivi(indirizzo);
        await silenzio();
        inizio = voce().length;
        premi("Return");
      }
      // 1. At the start: the field's name and the prompt, before any key.
      const allInizio = await ascolta(inizio, (t) => t === DOMANDA, "the first prompt");
      const campo = allInizio.findIndex((t) => t.includes(NOME));
      assert.ok(campo >= 0 && allInizio.indexOf(DOMANDA, campo) > campo, `at the start: ${JSON.stringify(allInizio)}`);
      assert.ok(allInizio.includes("Focus mode"), `not in focus mode: ${JSON.stringify(allInizio)}`);
      assert.ok(!allInizio.some((t) => t.startsWith("Invio invia la riga")), `the key help: ${JSON.stringify(allInizio)}`);

      // 2. After each line: only what the program answers.
      assert.deepEqual(await riga("x".repeat(301), (t) => t === RIFIUTO, "the refusal"), [RIFIUTO]);
      assert.deepEqual(await riga("uno due tre", (t) => t === DOMANDA, "the second prompt"), [DOMANDA]);
      // 3. The verdict and the exit status, each once, in either order.
      const allaFine = await riga("uno", (t) => t === FINITO, "the exit status");
      assert.deepEqual([...allaFine].sort(), [VERDETTO, FINITO].sort());

      // 1 again: Ricomincia gives the field back, with the first prompt.
      const daCapo = await daCapoConTab();
      assert.ok(daCapo.some((t) => t.includes(NOME)), `after Ricomincia: ${JSON.stringify(daCapo)}`);
      assert.equal(daCapo.filter((t) => t === DOMANDA).length, 1, `after Ricomincia: ${JSON.stringify(daCapo)}`);
      // 3 again, for the other two endings: Ctrl-C, then Ctrl-D at the
      // start of a line, each after Ricomincia.
      const ctrlC = await tasto("ctrl+c", (t) => /stato di uscita 130/.test(t), "Ctrl-C's exit status");
      assert.deepEqual(ctrlC, [INTERROTTO]);
      await daCapoConTab();
      // The second prompt and the verdict come at once, and may be heard
      // as one.
      const ctrlD = await tasto("ctrl+d", (t) => t === FINITO, "the exit status after Ctrl-D");
      assert.equal(ctrlD.filter((t) => t === FINITO).length, 1, JSON.stringify(ctrlD));
      assert.equal(ctrlD.filter((t) => t !== FINITO).join(" "), `${DOMANDA} ${PARI}`, JSON.stringify(ctrlD));
      // Back at the finished field: the verdict, then how to start again.
      await tasto("Tab", (t) => /Ricomincia/.test(t), "the button");
      const diNuovo = await tasto("shift+Tab", (t) => t.includes(RIPRENDI), "how to start again");
      assert.ok(diNuovo.some((t) => t.includes(`${PARI} ${RIPRENDI}`)), `back at the field: ${JSON.stringify(diNuovo)}`);
      for (const detto of [allaFine, daCapo, ctrlC, ctrlD, diNuovo]) {
        maiPiu(detto);
      }
      fallito = null;
    } finally {
      const finita = new Promise((r) => (finestra.exitCode !== null ? r() : finestra.once("exit", r)));
      process.kill(-finestra.pid, "SIGKILL");
      uccidi.annulla();
      await finita;
      fs.rmSync(profilo, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    }
  });
}
