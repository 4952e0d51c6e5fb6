"use strict";
// node bench/incolla.js PAGE: what the page does with text pasted at once
// (as Ctrl-V, a drop or dictation deliver it: one input event), in headless
// Chromium, side by side with a bare page whose field echoes the same text
// into a <pre> once. Prints:
//   - N refused 301-byte lines and two sentences, pasted: the time to the
//     verdict, against the bare page's time to show the text; target 3x;
//   - the time of an Enter after a 2 MB line, against that of the same
//     Enter in a fresh run; target 3x;
//   - with QUARVELO_CENTOMILA=1, 100,000 lines "a b" pasted: the time to the
//     verdict, which must come.
// Each time is the page's own performance.now(), from the paste to the first
// animation frame that shows its result. QUARVELO_RIGHE lists the paste
// sizes (200,1000,2000); the bare page runs only up to QUARVELO_NUDA_FINO
// lines (2000), as its field alone takes minutes past that. Needs playwright-core on NODE_PATH
// and QUARVELO_CHROMIUM or /usr/bin/chromium.
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { pathToFileURL } = require("node:url");
const { chromium } = require("playwright-core");

const [pagina] = process.argv.slice(2);
if (!pagina) {
  console.error("usage: node bench/incolla.js PAGE");
  process.exit(2);
}
const cartella = fs.mkdtempSync(path.join(os.tmpdir(), "quarvelo-incolla-"));
const nuda = path.join(cartella, "nuda.html");
fs.writeFileSync(
  nuda,
  '<!DOCTYPE html>\n<html lang="it"><head><meta charset="utf-8"><title>eco</title></head>\n' +
    '<body><pre id="trascrizione"></pre><textarea id="riga"></textarea><script>\n' +
    'const t = document.getElementById("trascrizione"), r = document.getElementById("riga");\n' +
    'r.addEventListener("input", () => { t.append(r.value); r.value = ""; r.scrollIntoView({ block: "nearest" }); });\n' +
    "</script></body></html>\n",
);

const riga = "x".repeat(301);
const incollato = (n) => `${`${riga}\n`.repeat(n)}uno due\nuno\n`;
const alla = (testo) => `${testo.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}$`;
const VERDETTO = alla("la prima frase ha piu' parole:\t2\n");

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
  await pag.waitForFunction(() => document.activeElement?.id === "riga" || document.getElementById("riga"));
  await pag.focus("#riga");
  return { contesto, pag, cdp: await contesto.newCDPSession(pag) };
}

const ms = (t) => (t === null ? "no answer" : `${t.toFixed(0)} ms`);
const rapporto = (a, b, obiettivo) =>
  a === null || b === null ? "MISSED" : `${(a / b).toFixed(2)}x (target <= ${obiettivo}x) ${a / b <= obiettivo ? "met" : "MISSED"}`;
const limite = Number(process.env.QUARVELO_LIMITE_MS) || 180000;

(async () => {
  const browser = await chromium.launch({
    executablePath: process.env.QUARVELO_CHROMIUM || "/usr/bin/chromium",
    args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking", "--no-first-run"],
  });
  for (const n of (process.env.QUARVELO_RIGHE || "200,1000,2000").split(",").map(Number)) {
    const testo = incollato(n);
    let tb = null;
    if (n <= (Number(process.env.QUARVELO_NUDA_FINO) || 2000)) {
      const b = await apri(browser, nuda);
      tb = await incolla(b.pag, b.cdp, testo, alla("uno\n"), limite);
      await b.contesto.close();
    }
    const p = await apri(browser, pagina);
    const tp = await incolla(p.pag, p.cdp, testo, VERDETTO, limite);
    await p.contesto.close();
    console.log(
      tb === null
        ? `${n} refused lines and two sentences: page ${ms(tp)}, bare page not run`
        : `${n} refused lines and two sentences: page ${ms(tp)}, bare page ${ms(tb)}; ${rapporto(tp, tb, 3)}`,
    );
  }

  // An Enter in a fresh run, and the same Enter after a 2 MB line.
  const invio = async (p) =>
    incolla(p.pag, p.cdp, "uno\n", "inserisci la frase:\n[^]*inserisci la frase:\n$", limite);
  const fresca = await apri(browser, pagina);
  const tf = await invio(fresca);
  await fresca.contesto.close();
  const dopo = await apri(browser, pagina);
  const tl = await incolla(dopo.pag, dopo.cdp, `${"y".repeat(2 * 1024 * 1024)}\n`, alla("caratteri:\n"), limite);
  const td = await invio(dopo);
  await dopo.contesto.close();
  console.log(`Enter after a 2 MB line: ${ms(td)} (the line itself ${ms(tl)}), in a fresh run ${ms(tf)}; ${rapporto(td, tf, 3)}`);

  if (process.env.QUARVELO_CENTOMILA !== "1") {
    await browser.close();
    fs.rmSync(cartella, { recursive: true, force: true });
    return;
  }
  const grande = await apri(browser, pagina);
  const tg = await incolla(
    grande.pag,
    grande.cdp,
    "a b\n".repeat(100000),
    alla("le due frasi hanno lo stesso numero di parole:\t2\n"),
    limite,
  );
  await grande.contesto.close();
  console.log(`100000 lines "a b" pasted: the verdict after ${ms(tg)}; ${tg === null ? "MISSED" : "met"}`);
  await browser.close();
  fs.rmSync(cartella, { recursive: true, force: true });
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
