"use strict";
// node bench/web.js PAGE [RUNS]: the page's size, and its time from opening
// (file://, headless Chromium, a new browser context each run) to the first
// prompt in its console, and to its program waiting for input, side by side
// with a page that holds only the prompt's text, in alternating runs: the
// time at which the browser presents the first frame, which shows the
// prompt. A third page in the same rounds, the page with its scripts taken
// out, tells how much of the difference is the page's content and how
// much its program.
// Prints what the page's bytes are made of, the medians and their ratios
// against the targets: at most 16 KiB compressed (gzip), and the prompt on
// screen at most 1.2 times the page with no script. The page of text alone
// is what a browser takes for any page at all: most of what the page adds
// to it is its content, not its program.
// Needs playwright-core on NODE_PATH and QUARVELO_CHROMIUM or /usr/bin/chromium.
const fs = require("node:fs");
const zlib = require("node:zlib");
const { pathToFileURL } = require("node:url");
const { lanciaChromium, paginaProvvisoria, mediana, esito } = require("./comune.js");
const { DOMANDA, INIZIO } = require("../web/test/modello.js");

const [pagina, quante = "10"] = process.argv.slice(2);
const giri = Number(quante);
if (!pagina || !(giri > 0)) {
  console.error("usage: node bench/web.js PAGE [RUNS]");
  process.exit(2);
}

const testo = paginaProvvisoria(
  "testo.html",
  '<!DOCTYPE html>\n<html lang="it">\n<head><meta charset="utf-8"><title>quarvelo</title></head>\n' +
    `<body><div id="trascrizione" style="white-space: pre-wrap">${INIZIO}</div></body>\n</html>\n`,
);

// The time from opening to the prompt on screen is the first contentful
// paint's, provided that the first frame already shows the prompt: the
// page's script writes it during parsing, before any frame. This watcher,
// run before any script of the page, counts the frames that come before
// the prompt: checked after each frame's own callbacks, as a task posted
// from the frame runs after it.
const osserva = (domanda) => {
  window.__prima = 0;
  const guarda = () => {
    const dopo = new MessageChannel();
    dopo.port1.onmessage = () => {
      if (document.getElementById("trascrizione")?.textContent.includes(domanda)) {
        window.__vista = true;
      } else {
        window.__prima += 1;
        requestAnimationFrame(guarda);
      }
    };
    dopo.port2.postMessage(0);
  };
  requestAnimationFrame(guarda);
};

// Nothing polls the page until it has loaded. Returns the time, the
// transcript's text, what the first paint shows, and when the program
// waited for input (null for a page without the program, `conProgramma`
// false).
async function primoPrompt(browser, file, conProgramma) {
  const contesto = await browser.newContext();
  await contesto.addInitScript(osserva, DOMANDA);
  const pag = await contesto.newPage();
  await pag.goto(pathToFileURL(file).href, { waitUntil: "load" });
  const risultato = await pag.waitForFunction(
    (programma) => {
      const dipinto = performance.getEntriesByName("first-contentful-paint")[0];
      const segno = performance.getEntriesByName("quarvelo-pronto")[0];
      return (
        window.__vista &&
        dipinto &&
        (!programma || segno) && {
          prima: window.__prima,
          tempo: dipinto.startTime,
          pronto: programma ? segno.startTime : null,
          scritto: document.getElementById("trascrizione").textContent,
        }
      );
    },
    conProgramma,
    { polling: 20 },
  );
  const { prima, tempo, pronto, scritto } = await risultato.jsonValue();
  await contesto.close();
  if (prima > 0) {
    throw new Error(`${file}: ${prima} frames came before the prompt, so the first paint is not the prompt's`);
  }
  return { tempo, pronto, scritto };
}

// The page with no script: its first screen is in its text already.
function senzaScript(html) {
  const copia = html.replace(/<script[^>]*>[^]*?<\/script>\s*/g, "");
  if (copia === html || /<script/i.test(copia)) {
    throw new Error(`${pagina}: its scripts could not be taken out`);
  }
  return copia;
}

(async () => {
  const html = fs.readFileSync(pagina, "utf8");
  const browser = await lanciaChromium();
  // One run of each first, not counted: the browser's own first start.
  const copia = paginaProvvisoria("senza-script.html", senzaScript(html));
  await primoPrompt(browser, pagina, true);
  await primoPrompt(browser, copia.file, false);
  await primoPrompt(browser, testo.file, false);
  const tempi = { pagina: [], pronta: [], copia: [], testo: [] };
  for (let i = 0; i < giri; i++) {
    const { tempo, pronto } = await primoPrompt(browser, pagina, true);
    tempi.pagina.push(tempo);
    tempi.pronta.push(pronto);
    tempi.copia.push((await primoPrompt(browser, copia.file, false)).tempo);
    tempi.testo.push((await primoPrompt(browser, testo.file, false)).tempo);
  }
  await browser.close();
  testo.rimuovi();
  copia.rimuovi();

  const byte = Buffer.byteLength(html);
  // The parts of the page, as costruisci.js inlines them.
  const parte = (modello) => Buffer.byteLength(html.match(modello)?.[1] ?? "");
  const wasm = parte(/<script type="application\/wasm" id="programma">([^<]*)<\/script>/);
  const script = parte(/<script>([^]*)<\/script>/);
  const stili = [...html.matchAll(/<style>([^<]*)<\/style>/g)].reduce((n, m) => n + Buffer.byteLength(m[1]), 0);
  const primaDegliScript = Buffer.byteLength(html.slice(0, html.indexOf("<script")));
  const giro = (t) => `median ${mediana(t).toFixed(0)} ms (${Math.min(...t).toFixed(0)} to ${Math.max(...t).toFixed(0)})`;
  const compresso = zlib.gzipSync(html).length;
  console.log(`page: ${byte} bytes, ${compresso} compressed (gzip); target <= 16384 compressed ${esito(compresso <= 16384)}`);
  console.log(
    `  WebAssembly, a character a byte, ${wasm}, script ${script}, styles ${stili}, the rest (HTML, licence, policy) ${byte - wasm - script - stili}`,
  );
  console.log(`  before the first script (all a browser needs for the first screen): ${primaDegliScript}`);
  const [mp, mr, mc, mt] = [tempi.pagina, tempi.pronta, tempi.copia, tempi.testo].map(mediana);
  console.log(`open to the first prompt on screen (first contentful paint), ${giri} alternating runs each:`);
  console.log(`  quarvelo.html                   ${giro(tempi.pagina)}`);
  console.log(`  the same with no script         ${giro(tempi.copia)}`);
  console.log(`  the prompt's text               ${giro(tempi.testo)}`);
  console.log(`open to the program waiting for input:`);
  console.log(`  quarvelo.html                   ${giro(tempi.pronta)}`);
  console.log(`ratio of medians, prompt on screen, to the page with no script: ${(mp / mc).toFixed(2)}; target <= 1.2 ${esito(mp / mc <= 1.2)}`);
  console.log(`  to the prompt's text: ${(mp / mt).toFixed(2)}, with no script ${(mc / mt).toFixed(2)}; program ready for input: ${(mr / mt).toFixed(2)}`);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
