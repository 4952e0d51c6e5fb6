"use strict";
// The page in a real browser: quarvelo.html copied alone into an empty
// folder and opened through file://, in headless Chromium driven by
// playwright-core. Every test fails on a request to anywhere but the page
// itself and on any error in the page's console.
//   QUARVELO_PAGINA    the built page
//   QUARVELO_CHROMIUM  the browser (Debian's chromium)
//   QUARVELO_SCHERMATA where to keep a screenshot of a finished dialogue
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { pathToFileURL } = require("node:url");
const { chromium } = require("playwright-core");

const pagina = process.env.QUARVELO_PAGINA;
let browser;
let cartella;
let indirizzo;

before(async () => {
  cartella = fs.mkdtempSync(path.join(os.tmpdir(), "quarvelo-pagina-"));
  fs.copyFileSync(pagina, path.join(cartella, "quarvelo.html"));
  indirizzo = pathToFileURL(path.join(cartella, "quarvelo.html")).href;
  browser = await chromium.launch({
    executablePath: process.env.QUARVELO_CHROMIUM || "/usr/bin/chromium",
    // No sandbox as root; none of Chromium's own background traffic.
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
});

after(async () => {
  await browser?.close();
  fs.rmSync(cartella, { recursive: true, force: true });
});

// Opens the page in a fresh context; `problemi` collects every request off
// the page and every console error, and must stay empty.
async function apri() {
  const contesto = await browser.newContext({ viewport: { width: 1000, height: 900 } });
  const pag = await contesto.newPage();
  const problemi = [];
  pag.on("console", (m) => {
    if (m.type() === "error" || m.type() === "warning") {
      problemi.push(`console ${m.type()}: ${m.text()}`);
    }
  });
  pag.on("pageerror", (e) => problemi.push(`page error: ${e}`));
  pag.on("request", (r) => {
    if (r.url() !== indirizzo && !r.url().startsWith("data:")) {
      problemi.push(`request: ${r.url()}`);
    }
  });
  await pag.goto(indirizzo);
  await attendi(pag, /^inserisci la frase:$/m);
  return { pag, problemi, chiudi: () => contesto.close() };
}

// Runs `prova` on a freshly opened page; afterwards nothing may have gone
// off the page or into its console.
async function sullaPagina(prova) {
  const { pag, problemi, chiudi } = await apri();
  try {
    await prova(pag);
    assert.deepEqual(problemi, []);
  } finally {
    await chiudi();
  }
}

// The terminal's rows as text, trailing blank rows dropped.
async function schermo(pag) {
  const righe = await pag.$$eval(".xterm-rows > div", (div) =>
    div.map((d) => d.textContent.replace(/\u00a0/g, " ").trimEnd()),
  );
  return righe.join("\n").replace(/\n+$/, "");
}

async function attendi(pag, modello) {
  const limite = Date.now() + 15000;
  for (;;) {
    const testo = await schermo(pag);
    if (modello.test(testo)) {
      return testo;
    }
    if (Date.now() > limite) {
      assert.fail(`the terminal never showed ${modello}; it shows:\n${testo}`);
    }
    await new Promise((r) => setTimeout(r, 50));
  }
}

async function stato(pag, modello) {
  await pag.waitForFunction(
    (m) => new RegExp(m).test(document.getElementById("stato").textContent),
    modello.source,
  );
}

// Pastes `testo` as the clipboard would hand it to the terminal.
async function incolla(pag, testo) {
  await pag.evaluate((t) => {
    const dati = new DataTransfer();
    dati.setData("text/plain", t);
    document
      .querySelector(".xterm-helper-textarea")
      .dispatchEvent(new ClipboardEvent("paste", { clipboardData: dati, bubbles: true, cancelable: true }));
  }, testo);
}

test("the page is one file of at most 1 MiB that allows no request off it", () => {
  const testo = fs.readFileSync(pagina, "utf8");
  assert.ok(fs.statSync(pagina).size <= 1024 * 1024, `${fs.statSync(pagina).size} bytes`);
  assert.match(testo, /<html lang="it">/);
  assert.match(testo, /http-equiv="Content-Security-Policy" content="default-src 'none'; /);
  assert.doesNotMatch(testo, /<script[^>]+src=|<link[^>]+href=/);
});

test("a whole dialogue, typed, with the keyboard in the terminal from the start", () =>
  sullaPagina(async (pag) => {
    assert.equal(await pag.evaluate(() => document.activeElement.className), "xterm-helper-textarea");
    await pag.keyboard.type("il gatto dorme sul divano");
    await pag.keyboard.press("Enter");
    await attendi(pag, /divano\n\ninserisci la frase:$/);
    await pag.keyboard.type("ciao mondo");
    await pag.keyboard.press("Enter");
    const testo = await attendi(pag, /la prima frase ha piu' parole:\s+5$/);
    assert.equal(
      testo.replace(/:\s+5$/, ": 5"),
      "QUARVELO\n\ninserisci la frase:\nil gatto dorme sul divano\n\ninserisci la frase:\nciao mondo\n\n\n" +
        "la prima frase ha piu' parole: 5",
    );
    await stato(pag, /^Programma terminato \(stato di uscita 0\)\.$/);
    // What a screen reader reads: xterm.js's accessibility tree, which
    // follows the screen a moment later.
    await pag.waitForFunction(() => {
      const albero = document.querySelector(".xterm-accessibility-tree").textContent.replace(/\u00a0/g, " ");
      return /inserisci la frase:/.test(albero) && /la prima frase ha piu' parole:\s+5/.test(albero);
    });
    if (process.env.QUARVELO_SCHERMATA) {
      await pag.screenshot({ path: process.env.QUARVELO_SCHERMATA });
    }
  }));

test("a pasted line of 302 UTF-8 bytes is refused; pasted CR LF lines arrive as lines", () =>
  sullaPagina(async (pag) => {
    await incolla(pag, "è".repeat(151) + "\n");
    await attendi(pag, /\n\ninserisci massimo 300 caratteri:$/);
    await incolla(pag, "uno due\r\nuno\r\n");
    await attendi(pag, /la prima frase ha piu' parole:\s+2$/);
    await stato(pag, /stato di uscita 0/);
  }));

test("Backspace takes back a blank that would have counted", () =>
  sullaPagina(async (pag) => {
    await pag.keyboard.type("uno due ");
    await pag.keyboard.press("Backspace");
    await pag.keyboard.press("Enter");
    await pag.keyboard.type("a b");
    await pag.keyboard.press("Enter");
    await attendi(pag, /le due frasi hanno lo stesso numero di parole:\s+2$/);
  }));

test("Ctrl-D hands over a line without LF, and at a line's start ends the input", () =>
  sullaPagina(async (pag) => {
    await pag.keyboard.type("uno due");
    await pag.keyboard.press("Control+d");
    await pag.keyboard.press("Control+d");
    // As at a Unix terminal, no line feed was typed, so the program's next
    // empty line only ends the echoed one. The second sentence finds the
    // input ended: it is empty, one word.
    await attendi(pag, /\nuno due\ninserisci la frase:\n\n\nla prima frase ha piu' parole:\s+2$/);
    await stato(pag, /^Programma terminato \(stato di uscita 0\)\.$/);
  }));

test("Ctrl-C ends the run; then keys do nothing until Ricomincia is clicked", () =>
  sullaPagina(async (pag) => {
    await pag.keyboard.type("uno");
    await pag.keyboard.press("Control+c");
    await stato(pag, /^Programma interrotto con Ctrl-C \(stato di uscita 130\)\.$/);
    const prima = await attendi(pag, /uno\^C$/);
    await pag.keyboard.type("due");
    await pag.keyboard.press("Enter");
    await new Promise((r) => setTimeout(r, 200));
    assert.equal(await schermo(pag), prima);
    // The mouse's way back.
    await pag.getByRole("button", { name: "Ricomincia" }).click();
    await attendi(pag, /^QUARVELO\n\ninserisci la frase:$/);
    await stato(pag, /^Programma in esecuzione\.$/);
  }));

test("Ricomincia, from the keyboard alone, starts again from the title with the keyboard in the terminal", () =>
  sullaPagina(async (pag) => {
    await incolla(pag, "uno\nuno due\n");
    await attendi(pag, /la seconda frase ha piu' parole:\s+2$/);
    await stato(pag, /stato di uscita 0/);
    // Tab is text in the terminal; Escape leads to the button.
    await pag.keyboard.press("Escape");
    assert.equal(await pag.evaluate(() => document.activeElement.id), "ricomincia");
    await pag.keyboard.press("Enter");
    assert.equal(await attendi(pag, /^QUARVELO\n\ninserisci la frase:$/), "QUARVELO\n\ninserisci la frase:");
    await stato(pag, /^Programma in esecuzione\.$/);
    await pag.keyboard.type("a b c");
    await pag.keyboard.press("Enter");
    await pag.keyboard.type("a");
    await pag.keyboard.press("Enter");
    await attendi(pag, /la prima frase ha piu' parole:\s+3$/);
  }));
