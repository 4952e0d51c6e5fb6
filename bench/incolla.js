"use strict";
// node bench/incolla.js PAGE: what the page does with text pasted at once
// (as Ctrl-V or dictation deliver it: one input event), in headless
// Chromium, side by side with a bare page that echoes the same text into a
// <pre> once, straight from the event. Prints:
//   - N refused 301-byte lines and two sentences, pasted: the time to the
//     verdict, against the bare page's time to show the text, medians of
//     RUNS (5) runs, one past 10,000 lines; target 3x;
//   - the time of an Enter after a 2 MB line, against that of the same
//     Enter in a fresh run, medians of RUNS runs, target 3x, and the page's
//     JavaScript heap after a garbage collection in both;
//   - the time from a click on Ricomincia, 100 ms into the paste of the
//     largest N, to the new run's first prompt.
// Each time is the page's own performance.now(), from the paste to the first
// animation frame that shows its result. QUARVELO_RIGHE lists the paste
// sizes (200,1000,10000,100000). Needs playwright-core on NODE_PATH and
// QUARVELO_CHROMIUM or /usr/bin/chromium.
const { pathToFileURL } = require("node:url");
const { lanciaChromium, paginaProvvisoria, mediana } = require("./comune.js");
const { DOMANDA, INIZIO, RIFIUTO, chiede, fine, letterale } = require("../web/test/modello.js");

const [pagina] = process.argv.slice(2);
if (!pagina) {
  console.error("usage: node bench/incolla.js PAGE");
  process.exit(2);
}
const nuda = paginaProvvisoria(
  "nuda.html",
  '<!DOCTYPE html>\n<html lang="it"><head><meta charset="utf-8"><title>eco</title></head>\n' +
    '<body><pre id="trascrizione"></pre><textarea id="riga"></textarea><script>\n' +
    'const t = document.getElementById("trascrizione"), r = document.getElementById("riga");\n' +
    'r.addEventListener("beforeinput", (e) => { e.preventDefault(); t.append(e.data); r.scrollIntoView({ block: "nearest" }); });\n' +
    "</script></body></html>\n",
);

const riga = "x".repeat(301);
const incollato = (n) => `${`${riga}\n`.repeat(n)}uno due\nuno\n`;
const alla = (testo) => `${letterale(testo)}$`;
const VERDETTO = alla(fine("uno due", "uno"));

// From the paste of `testo` to the first frame at which the transcript
// matches `fatto`, a RegExp's source (the page's policy allows no eval); ms,
// or null after `limite` ms.
async function incolla(pag, cdp, testo, fatto, limite) {
  await pag.evaluate(() => {
    window.inizio = performance.now();
  });
  await cdp.send("Input.insertText", { text: testo });
  try {
    const fine = await pag.waitForFunction(
      (f) => new RegExp(f).test(document.getElementById("trascrizione").textContent) && performance.now(),
      fatto,
      { polling: "raf", timeout: limite },
    );
    return (await fine.jsonValue()) - (await pag.evaluate(() => window.inizio));
  } catch {
    return null;
  }
}

async function apri(browser, file) {
  const contesto = await browser.newContext({ viewport: { width: 1000, height: 800 } });
  const pag = await contesto.newPage();
  await pag.goto(pathToFileURL(file).href);
  await pag.focus("#riga");
  return { contesto, pag, cdp: await contesto.newCDPSession(pag) };
}

const ms = (t) => (t === null ? "no answer" : `${t.toFixed(0)} ms`);
const rapporto = (a, b, obiettivo) =>
  a === null || b === null ? "MISSED" : `${(a / b).toFixed(2)}x (target <= ${obiettivo}x) ${a / b <= obiettivo ? "met" : "MISSED"}`;
const limite = Number(process.env.QUARVELO_LIMITE_MS) || 180000;

(async () => {
  const browser = await lanciaChromium();
  const dimensioni = (process.env.QUARVELO_RIGHE || "200,1000,10000,100000").split(",").map(Number);
  // The median of RUNS alternating runs, each in a fresh context.
  const volte = Number(process.env.RUNS) || 5;
  for (const n of dimensioni) {
    const testo = incollato(n);
    const tempi = { pagina: [], nuda: [] };
    for (let i = 0; i < (n > 10000 ? 1 : volte); i++) {
      const b = await apri(browser, nuda.file);
      tempi.nuda.push(await incolla(b.pag, b.cdp, testo, alla("uno\n"), limite));
      await b.contesto.close();
      const p = await apri(browser, pagina);
      tempi.pagina.push(await incolla(p.pag, p.cdp, testo, VERDETTO, limite));
      await p.contesto.close();
    }
    const [tp, tb] = [mediana(tempi.pagina), mediana(tempi.nuda)];
    console.log(
      `${n} refused lines and two sentences, median of ${tempi.nuda.length}: page ${ms(tp)}, bare page ${ms(tb)}; ${rapporto(tp, tb, 3)}`,
    );
  }

  // An Enter in a fresh run, and the same Enter after a 2 MB line.
  const invio = async (p) =>
    incolla(p.pag, p.cdp, "uno\n", alla(`uno\n${chiede(DOMANDA)}`), limite);
  const heap = async (p) => {
    await p.cdp.send("HeapProfiler.collectGarbage");
    return `${((await p.cdp.send("Runtime.getHeapUsage")).usedSize / 1048576).toFixed(1)} MiB`;
  };
  const tempi = { fresca: [], dopo: [], riga: [] };
  let heapFresca;
  let heapDopo;
  for (let i = 0; i < volte; i++) {
    const fresca = await apri(browser, pagina);
    tempi.fresca.push(await invio(fresca));
    heapFresca = await heap(fresca);
    await fresca.contesto.close();
    const dopo = await apri(browser, pagina);
    tempi.riga.push(await incolla(dopo.pag, dopo.cdp, `${"y".repeat(2 * 1024 * 1024)}\n`, alla(chiede(RIFIUTO)), limite));
    tempi.dopo.push(await invio(dopo));
    heapDopo = await heap(dopo);
    await dopo.contesto.close();
  }
  const [tf, td, tl] = [mediana(tempi.fresca), mediana(tempi.dopo), mediana(tempi.riga)];
  console.log(
    `Enter after a 2 MB line, median of ${volte}: ${ms(td)} (the line itself ${ms(tl)}), in a fresh run ${ms(tf)}; ${rapporto(td, tf, 3)}`,
  );
  console.log(`JavaScript heap after that Enter: ${heapDopo}; in the fresh run: ${heapFresca}`);

  // Ricomincia while the largest paste is being answered.
  const n = Math.max(...dimensioni);
  const r = await apri(browser, pagina);
  await r.cdp.send("Input.insertText", { text: incollato(n) });
  await new Promise((fatto) => setTimeout(fatto, 100));
  const prima = await r.pag.evaluate(() => document.getElementById("stato").textContent);
  await r.pag.evaluate(() => {
    window.inizio = performance.now();
  });
  await r.pag.click("#ricomincia");
  const nuova = await r.pag.waitForFunction(
    (inizio) => document.getElementById("trascrizione").textContent === inizio && performance.now(),
    INIZIO,
    { polling: "raf", timeout: limite },
  );
  const tr = (await nuova.jsonValue()) - (await r.pag.evaluate(() => window.inizio));
  await r.contesto.close();
  console.log(`Ricomincia 100 ms into the paste of ${n} lines ("${prima}" then): the new run's prompt after ${ms(tr)}`);
  await browser.close();
  nuda.rimuovi();
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
