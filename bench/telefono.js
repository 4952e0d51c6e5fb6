"use strict";
// node bench/telefono.js SITE [RUNS]: the site (build/web/sito) as a student
// meets it on a cheap phone, served on the loopback with validators as a
// static host serves it, in headless Chromium with a phone's screen: the
// time from opening to the first prompt on screen, and to the program
// waiting for input, on a first visit at slow 3G (400 kbit/s, 400 ms) and
// fast 3G (1.6 Mbit/s, 150 ms) with the processor slowed 4 and 6 times,
// served plainly and compressed (gzip, as the docs advise hosts), and on a
// repeat visit with no network; each beside a page of the same text alone,
// in alternating runs (RUNS, 7 by default). Prints the medians and their
// ratios, then the requests and bytes of one first visit as the server
// counted them, the offline copy included, against the site's own bytes
// (target: at most 1.15 times).
// Needs playwright-core on NODE_PATH and QUARVELO_CHROMIUM or /usr/bin/chromium.
const fs = require("node:fs");
const path = require("node:path");
const { lanciaChromium, mediana } = require("./comune.js");
const { sitoServito } = require("../web/test/servitore.js");
const { DOMANDA } = require("../web/test/modello.js");

const [sito, quante = "7"] = process.argv.slice(2);
const giri = Number(quante);
if (!sito || !(giri > 0)) {
  console.error("usage: node bench/telefono.js SITE [RUNS]");
  process.exit(2);
}

const telefono = { viewport: { width: 360, height: 740 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const kbit = (n) => (n * 1000) / 8;
const reti = {
  "slow 3G": { latency: 400, downloadThroughput: kbit(400), uploadThroughput: kbit(400) },
  "fast 3G": { latency: 150, downloadThroughput: kbit(1600), uploadThroughput: kbit(750) },
};
const lentezze = [4, 6];
// The loopback as it is: the repeat visit, whose server is gone, and the
// page of text that it is set beside.
const senzaLimiti = { latency: 0, downloadThroughput: -1, uploadThroughput: -1 };

// Run before any script of a page: the time of the first frame that shows
// the prompt, checked after the frame's own callbacks, as a task posted
// from the frame runs after them.
const osserva = (domanda) => {
  const guarda = (quando) => {
    const dopo = new MessageChannel();
    dopo.port1.onmessage = () => {
      if (document.body?.textContent.includes(domanda)) {
        window.__vista = quando;
      } else {
        requestAnimationFrame(guarda);
      }
    };
    dopo.port2.postMessage(0);
  };
  requestAnimationFrame(guarda);
};

// Opens `indirizzo` in a new page of `contesto`, with the network `rete`
// and the processor slowed `cpu` times; the times in ms to the prompt on
// screen and to the program waiting for input (for a page of text alone,
// the same).
async function apri(contesto, indirizzo, rete, cpu, programma) {
  const pag = await contesto.newPage();
  const cdp = await contesto.newCDPSession(pag);
  await cdp.send("Network.enable");
  await cdp.send("Network.emulateNetworkConditions", { offline: false, ...rete });
  await cdp.send("Emulation.setCPUThrottlingRate", { rate: cpu });
  await pag.goto(indirizzo, { waitUntil: "commit" });
  const [tempo, pronto] = await (
    await pag.waitForFunction(
      (conProgramma) => {
        const segno = performance.getEntriesByName("quarvelo-pronto")[0];
        return window.__vista && (!conProgramma || segno) && [window.__vista, conProgramma ? segno.startTime : window.__vista];
      },
      programma,
      { polling: 50, timeout: 60000 },
    )
  ).jsonValue();
  await cdp.send("Emulation.setCPUThrottlingRate", { rate: 1 });
  return { pag, tempo, pronto };
}

async function nuovoContesto(browser) {
  const contesto = await browser.newContext(telefono);
  await contesto.addInitScript(osserva, DOMANDA);
  return contesto;
}

// Once the worker controls the page, the offline copy is whole.
const copiaFatta = (pag) => pag.waitForFunction(() => navigator.serviceWorker?.controller, null, { timeout: 60000 });

(async () => {
  // The site and, once known, the page of its text, in one folder of their own.
  const copia = sitoServito(sito);
  const { cartella, server } = copia;
  const byteSito = server.byteCartella();
  await server.avvia();
  const base = server.indirizzo;
  const browser = await lanciaChromium();

  // The text the page shows once it has asked: the other page holds it alone.
  {
    const contesto = await nuovoContesto(browser);
    const { pag } = await apri(contesto, base, senzaLimiti, 1, true);
    const testo = await pag.evaluate(() => document.body.innerText);
    await contesto.close();
    const sicuro = testo.replace(/&/g, "&amp;").replace(/</g, "&lt;");
    fs.writeFileSync(
      path.join(cartella, "testo.html"),
      '<!DOCTYPE html>\n<html lang="it">\n<head><meta charset="utf-8"><meta name="viewport" content="width=device-width">' +
        `<title>quarvelo</title></head>\n<body><pre style="white-space: pre-wrap">${sicuro}</pre></body>\n</html>\n`,
    );
  }
  const byteTesto = fs.statSync(path.join(cartella, "testo.html")).size;

  // Each scenario's times: the site's prompt on screen and its program
  // ready, and its text alone on screen.
  const tempi = {};
  const segna = (nome, sito, testo) => {
    tempi[nome] ??= { prompt: [], pronto: [], testo: [] };
    tempi[nome].prompt.push(sito.tempo);
    tempi[nome].pronto.push(sito.pronto);
    tempi[nome].testo.push(testo.tempo);
  };
  const primeVisite = {};
  for (let i = 0; i < giri; i++) {
    for (const compresso of [false, true]) {
      server.comprimi = compresso;
      for (const [nomeRete, rete] of Object.entries(reti)) {
        for (const cpu of lentezze) {
          const nome = `first visit, ${nomeRete}, CPU x${cpu}${compresso ? ", gzip" : ""}`;
          server.risposte = [];
          const contesto = await nuovoContesto(browser);
          const sito = await apri(contesto, base, rete, cpu, true);
          await copiaFatta(sito.pag);
          // Time for what the worker may still fetch behind the page.
          await new Promise((r) => setTimeout(r, 500));
          if (nomeRete === "slow 3G" && cpu === lentezze[0]) {
            primeVisite[compresso ? "gzip" : "plain"] ??= server.risposte.map((r) => ({ ...r }));
          }
          await sito.pag.close();
          const altro = await nuovoContesto(browser);
          segna(nome, sito, await apri(altro, `${base}testo.html`, rete, cpu, false));
          await altro.close();

          // The same phone again, with no network: the worker's copy alone.
          if (nomeRete === "slow 3G" && !compresso) {
            await server.ferma();
            const copiaSola = await apri(contesto, base, senzaLimiti, cpu, true);
            await server.avvia();
            const locale = await nuovoContesto(browser);
            segna(`repeat visit offline, CPU x${cpu}`, copiaSola, await apri(locale, `${base}testo.html`, senzaLimiti, cpu, false));
            await locale.close();
          }
          await contesto.close();
        }
      }
    }
  }
  await browser.close();
  await server.ferma();
  copia.rimuovi();

  console.log(`the site: ${byteSito} bytes; the page of its text alone: ${byteTesto} bytes`);
  console.log(`phone profile, ${giri} alternating runs each, medians in ms (fastest to slowest):`);
  console.log("  on screen: open to the first prompt on screen; ready: open to the program waiting for input");
  const giro = (t) => `${mediana(t).toFixed(0)} (${Math.min(...t).toFixed(0)}-${Math.max(...t).toFixed(0)})`;
  const colonna = 42;
  const largo = 18;
  console.log(
    `  ${"scenario".padEnd(colonna)} ${"site on screen".padEnd(largo)} ${"site ready".padEnd(largo)} ${"text alone".padEnd(largo)} ratios`,
  );
  const righe = Object.entries(tempi).sort(([a], [b]) => a.startsWith("repeat") - b.startsWith("repeat"));
  for (const [nome, { prompt, pronto, testo }] of righe) {
    const rapporti = [prompt, pronto].map((t) => (mediana(t) / mediana(testo)).toFixed(2)).join(", ");
    console.log(
      `  ${nome.padEnd(colonna)} ${giro(prompt).padEnd(largo)} ${giro(pronto).padEnd(largo)} ${giro(testo).padEnd(largo)} ${rapporti}`,
    );
  }
  for (const [modo, visita] of Object.entries(primeVisite)) {
    const inviati = visita.reduce((n, r) => n + r.byte, 0);
    console.log(`one first visit (slow 3G, CPU x${lentezze[0]}, ${modo}), as the server counted it: ${visita.length} requests, ${inviati} bytes`);
    console.log(`  ${visita.map((r) => `${r.percorso} ${r.stato} ${r.byte}`).join(", ")}`);
    if (modo === "plain") {
      const rapporto = inviati / byteSito;
      console.log(`  ${rapporto.toFixed(2)} times the site's bytes; target <= 1.15 ${rapporto <= 1.15 ? "met" : "MISSED"}`);
    }
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
