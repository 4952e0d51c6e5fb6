"use strict";
// node bench/telefono.js SITE [RUNS [BEFORE]]: the site (build/web/sito) as
// a student meets it on a cheap phone, served on the loopback with
// validators as a static host serves it, in headless Chromium with a phone's
// screen: the time from opening to the first frame on screen that shows the
// prompt, and to the program waiting for input, on a first visit at slow 3G
// (400 kbit/s, 400 ms) and fast 3G (1.6 Mbit/s, 150 ms) with the processor
// slowed 4 and 6 times, served plainly and compressed (gzip, as the docs
// advise hosts), and on a repeat visit with no network; each beside a page
// of the same text alone, in alternating runs (RUNS, 7 by default). Prints
// the medians and their ratios, every run, and the targets for a first visit
// at slow 3G with the processor slowed 4 times: the prompt on screen at most
// 1.15 times the text alone, and, served plainly, before the page and its
// scripts had all arrived in every run. Then the requests and bytes of one
// first visit as the server counted them, the offline copy included, against
// the site's own bytes (target: at most 1.15 times).
// With BEFORE, another build of the site (the one a change starts from),
// served beside it and opened in the same runs on each first visit, the
// order of the two alternating: the site's prompt on screen and readiness
// for input against BEFORE's (target: ready at most 1.05 times BEFORE at
// slow 3G with the processor slowed 4 times, plainly and compressed).
// Needs playwright-core on NODE_PATH and QUARVELO_CHROMIUM or /usr/bin/chromium.
const fs = require("node:fs");
const path = require("node:path");
const { lanciaChromium, mediana, esito } = require("./comune.js");
const { sitoServito } = require("../web/test/servitore.js");

const [sito, quante = "7", sitoPrima] = process.argv.slice(2);
const giri = Number(quante);
if (!sito || !(giri > 0)) {
  console.error("usage: node bench/telefono.js SITE [RUNS [BEFORE]]");
  process.exit(2);
}

const telefono = { viewport: { width: 360, height: 740 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const kbit = (n) => (n * 1000) / 8;
const reti = {
  "slow 3G": { latency: 400, downloadThroughput: kbit(400), uploadThroughput: kbit(400) },
  "fast 3G": { latency: 150, downloadThroughput: kbit(1600), uploadThroughput: kbit(750) },
};
const lentezze = [4, 6];
const primaVisita = (nomeRete, cpu, compresso) => `first visit, ${nomeRete}, CPU x${cpu}${compresso ? ", gzip" : ""}`;
// The loopback as it is: the repeat visit, whose server is gone, and the
// page of text that it is set beside.
const senzaLimiti = { latency: 0, downloadThroughput: -1, uploadThroughput: -1 };

// The prompt's element carries this mark for Element Timing, whose entry
// gives the time at which the first frame that painted its text was
// presented: what the user sees, not when the text was in the document. The
// mark is the one change made to the copy of the site that is served.
const MARCA = "primo-schermo";
const marcata = (html, tag) => {
  const con = html.replace(tag, `${tag} elementtiming="${MARCA}"`);
  if (con === html) {
    throw new Error(`no ${tag} to mark for Element Timing`);
  }
  return con;
};

// What the page recorded, read once it has loaded: when the prompt was on
// screen, when the program waited for input, and when the last byte of the
// page and its scripts had arrived.
const MISURA = `(() => {
  const osservatore = new PerformanceObserver(() => {});
  osservatore.observe({ type: "element", buffered: true });
  const dipinto = osservatore.takeRecords().find((e) => e.identifier === "${MARCA}");
  osservatore.disconnect();
  const script = performance.getEntriesByType("resource").filter((r) => r.initiatorType === "script");
  return {
    tempo: dipinto ? dipinto.renderTime : null,
    pronto: performance.getEntriesByName("quarvelo-pronto")[0]?.startTime ?? null,
    arrivata: Math.max(...[...performance.getEntriesByType("navigation"), ...script].map((r) => r.responseEnd)),
  };
})()`;

// Opens `indirizzo` in a new page of `contesto`, with the network `rete`
// and the processor slowed `cpu` times; the times in ms to the prompt on
// screen, to the program waiting for input (for a page of text alone, the
// prompt's again) and to the last byte of the page and its scripts. Nothing
// is run in the page until it has loaded: a driver's script evaluated
// during the load (Playwright's own, for waitForFunction, took 230 ms of a
// processor slowed 4 times) can hold the first paint back.
async function apri(contesto, indirizzo, rete, cpu, programma) {
  const pag = await contesto.newPage();
  const cdp = await contesto.newCDPSession(pag);
  await cdp.send("Network.enable");
  await cdp.send("Network.emulateNetworkConditions", { offline: false, ...rete });
  await cdp.send("Emulation.setCPUThrottlingRate", { rate: cpu });
  await pag.goto(indirizzo, { waitUntil: "load", timeout: 60000 });
  const scadenza = Date.now() + 60000;
  for (;;) {
    const { result } = await cdp.send("Runtime.evaluate", { expression: MISURA, returnByValue: true });
    const { tempo, pronto, arrivata } = result.value;
    if (tempo !== null && (!programma || pronto !== null)) {
      await cdp.send("Emulation.setCPUThrottlingRate", { rate: 1 });
      return { pag, tempo, pronto: programma ? pronto : tempo, arrivata };
    }
    if (Date.now() > scadenza) {
      throw new Error(`${indirizzo}: no prompt on screen${programma ? " or no program waiting" : ""} after 60 s`);
    }
    await new Promise((r) => setTimeout(r, 100));
  }
}

const nuovoContesto = (browser) => browser.newContext(telefono);

// Once the worker controls the page, the offline copy is whole; then time
// for what the worker may still fetch behind the page.
const copiaFatta = async (pag) => {
  await pag.waitForFunction(() => navigator.serviceWorker?.controller, null, { timeout: 60000 });
  await new Promise((r) => setTimeout(r, 500));
};

(async () => {
  // The site and, once known, the page of its text, in one folder of their own.
  const servito = async (origine) => {
    const copia = sitoServito(origine);
    copia.cambiaPagina((testo) => marcata(testo, '<div id="trascrizione"'));
    await copia.server.avvia();
    return copia;
  };
  const copia = await servito(sito);
  const { cartella, server } = copia;
  const byteSito = server.byteCartella();
  const base = server.indirizzo;
  const prima = sitoPrima && (await servito(sitoPrima));
  const browser = await lanciaChromium();

  // The text the page shows once it has asked: the other page holds it alone.
  {
    const contesto = await nuovoContesto(browser);
    const { pag } = await apri(contesto, base, senzaLimiti, 1, true);
    const testo = await pag.evaluate(() => document.body.innerText);
    // Its worker's copy is made before the context goes: the requests it
    // makes would otherwise be counted in the first visit below.
    await copiaFatta(pag);
    await contesto.close();
    const sicuro = testo.replace(/&/g, "&amp;").replace(/</g, "&lt;");
    fs.writeFileSync(
      path.join(cartella, "testo.html"),
      marcata(
        '<!DOCTYPE html>\n<html lang="it">\n<head><meta charset="utf-8"><meta name="viewport" content="width=device-width">' +
          `<title>quarvelo</title></head>\n<body><pre style="white-space: pre-wrap">${sicuro}</pre></body>\n</html>\n`,
        "<pre",
      ),
    );
  }
  const byteTesto = fs.statSync(path.join(cartella, "testo.html")).size;

  // Each scenario's times: the site's prompt on screen, its program ready
  // and its page's last byte, and its text alone on screen.
  const tempi = {};
  const segna = (nome, sito, testo) => {
    tempi[nome] ??= { prompt: [], pronto: [], arrivata: [], testo: [] };
    tempi[nome].prompt.push(sito.tempo);
    tempi[nome].pronto.push(sito.pronto);
    tempi[nome].arrivata.push(sito.arrivata);
    tempi[nome].testo.push(testo.tempo);
  };
  const primeVisite = {};
  // BEFORE's first visits, by scenario: its prompt on screen and ready.
  const tempiPrima = {};
  const visitaPrima = async (nome, rete, cpu) => {
    const contesto = await nuovoContesto(browser);
    const { tempo, pronto } = await apri(contesto, prima.server.indirizzo, rete, cpu, true);
    await contesto.close();
    tempiPrima[nome] ??= { prompt: [], pronto: [] };
    tempiPrima[nome].prompt.push(tempo);
    tempiPrima[nome].pronto.push(pronto);
  };
  for (let i = 0; i < giri; i++) {
    for (const compresso of [false, true]) {
      server.comprimi = compresso;
      if (prima) {
        prima.server.comprimi = compresso;
      }
      for (const [nomeRete, rete] of Object.entries(reti)) {
        for (const cpu of lentezze) {
          const nome = primaVisita(nomeRete, cpu, compresso);
          if (prima && i % 2) {
            await visitaPrima(nome, rete, cpu);
          }
          server.risposte = [];
          const contesto = await nuovoContesto(browser);
          const sito = await apri(contesto, base, rete, cpu, true);
          await copiaFatta(sito.pag);
          if (nomeRete === "slow 3G" && cpu === lentezze[0]) {
            primeVisite[compresso ? "gzip" : "plain"] ??= server.risposte.map((r) => ({ ...r }));
          }
          await sito.pag.close();
          const altro = await nuovoContesto(browser);
          segna(nome, sito, await apri(altro, `${base}testo.html`, rete, cpu, false));
          await altro.close();
          if (prima && !(i % 2)) {
            await visitaPrima(nome, rete, cpu);
          }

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
  for (const c of [copia, prima].filter(Boolean)) {
    await c.server.ferma();
    c.rimuovi();
  }

  const ms = (t) => t.toFixed(0);
  console.log(`the site: ${byteSito} bytes; the page of its text alone: ${byteTesto} bytes`);
  console.log(`phone profile, ${giri} alternating runs each, medians in ms (fastest to slowest):`);
  console.log("  on screen: open to the first frame on screen that shows the prompt; ready: open to the program");
  console.log("  waiting for input; early: the runs whose prompt was on screen before the page and its scripts");
  console.log("  had all arrived");
  const giro = (t) => `${ms(mediana(t))} (${ms(Math.min(...t))}-${ms(Math.max(...t))})`;
  const colonna = 42;
  const largo = 18;
  console.log(
    `  ${"scenario".padEnd(colonna)} ${"site on screen".padEnd(largo)} ${"site ready".padEnd(largo)} ${"text alone".padEnd(largo)} ${"ratios".padEnd(11)} early`,
  );
  const righe = Object.entries(tempi).sort(([a], [b]) => a.startsWith("repeat") - b.startsWith("repeat"));
  const presto = ({ prompt, arrivata }) => prompt.filter((t, i) => t < arrivata[i]).length;
  for (const [nome, serie] of righe) {
    const { prompt, pronto, testo } = serie;
    const rapporti = [prompt, pronto].map((t) => (mediana(t) / mediana(testo)).toFixed(2)).join(", ");
    const primi = nome.startsWith("first") ? `${presto(serie)} of ${prompt.length}` : "";
    console.log(
      `  ${nome.padEnd(colonna)} ${giro(prompt).padEnd(largo)} ${giro(pronto).padEnd(largo)} ${giro(testo).padEnd(largo)} ${rapporti.padEnd(11)} ${primi}`,
    );
  }
  console.log("each run in order, in ms: site on screen / text alone on screen");
  for (const [nome, { prompt, testo }] of righe) {
    console.log(`  ${nome}: ${prompt.map((t, i) => `${ms(t)}/${ms(testo[i])}`).join(" ")}`);
  }
  // The targets, on the slowest network with the processor slowed 4 times.
  const profilo = primaVisita("slow 3G", lentezze[0], false);
  const [peggiore, rapporto] = [profilo, primaVisita("slow 3G", lentezze[0], true)]
    .map((nome) => [nome, mediana(tempi[nome].prompt) / mediana(tempi[nome].testo)])
    .reduce((a, b) => (b[1] > a[1] ? b : a));
  console.log(
    `${profilo}, plainly and compressed: the prompt on screen at most 1.15 times the text alone: ${esito(rapporto <= 1.15)} (at most ${rapporto.toFixed(2)}, ${peggiore})`,
  );
  const presti = presto(tempi[profilo]);
  console.log(`${profilo}, plainly: the prompt on screen early in every run: ${esito(presti === giri)} (${presti} of ${giri})`);
  if (prima) {
    console.log(`against BEFORE (${sitoPrima}), first visits, medians in ms:`);
    console.log(
      `  ${"scenario".padEnd(colonna)} ${"site on screen".padEnd(largo)} ${"BEFORE on screen".padEnd(largo)} ${"site ready".padEnd(largo)} ${"BEFORE ready".padEnd(largo)} ratios`,
    );
    for (const [nome, { prompt, pronto }] of Object.entries(tempiPrima)) {
      const rapporti = [
        [tempi[nome].prompt, prompt],
        [tempi[nome].pronto, pronto],
      ].map(([a, b]) => (mediana(a) / mediana(b)).toFixed(3));
      console.log(
        `  ${nome.padEnd(colonna)} ${giro(tempi[nome].prompt).padEnd(largo)} ${giro(prompt).padEnd(largo)} ${giro(tempi[nome].pronto).padEnd(largo)} ${giro(pronto).padEnd(largo)} ${rapporti.join(", ")}`,
      );
    }
    const [peggiorePronto, voltePronto] = [profilo, primaVisita("slow 3G", lentezze[0], true)]
      .map((nome) => [nome, mediana(tempi[nome].pronto) / mediana(tempiPrima[nome].pronto)])
      .reduce((a, b) => (b[1] > a[1] ? b : a));
    console.log(
      `${profilo}, plainly and compressed: ready for input at most 1.05 times BEFORE: ${esito(voltePronto <= 1.05)} (at most ${voltePronto.toFixed(3)}, ${peggiorePronto})`,
    );
  }
  for (const [modo, visita] of Object.entries(primeVisite)) {
    const inviati = visita.reduce((n, r) => n + r.byte, 0);
    console.log(`one first visit (slow 3G, CPU x${lentezze[0]}, ${modo}), as the server counted it: ${visita.length} requests, ${inviati} bytes`);
    console.log(`  ${visita.map((r) => `${r.percorso} ${r.stato} ${r.byte}`).join(", ")}`);
    if (modo === "plain") {
      const volte = inviati / byteSito;
      console.log(`  ${volte.toFixed(2)} times the site's bytes; target <= 1.15 ${esito(volte <= 1.15)}`);
    }
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
