"use strict";
// node bench/web.js PAGE [RUNS]: the page's size, and the time from opening
// it (file://, headless Chromium) to the first prompt on the terminal, as
// the page itself measures it from its navigation's start. The first run is
// the browser's first sight of the page; the median is over all runs.
// Needs playwright-core on NODE_PATH and QUARVELO_CHROMIUM or /usr/bin/chromium.
const fs = require("node:fs");
const { pathToFileURL } = require("node:url");
const { chromium } = require("playwright-core");

const [pagina, quante = "10"] = process.argv.slice(2);
const giri = Number(quante);

(async () => {
  const browser = await chromium.launch({
    executablePath: process.env.QUARVELO_CHROMIUM || "/usr/bin/chromium",
    args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking", "--no-first-run"],
  });
  const tempi = [];
  for (let i = 0; i < giri; i++) {
    const contesto = await browser.newContext();
    const pag = await contesto.newPage();
    await pag.goto(pathToFileURL(pagina).href);
    const ms = await pag.waitForFunction(
      () => {
        const righe = document.querySelectorAll(".xterm-rows > div");
        return [...righe].some((r) => r.textContent.includes("inserisci la frase:")) && performance.now();
      },
      null,
      { polling: "raf" },
    );
    tempi.push(await ms.jsonValue());
    await contesto.close();
  }
  await browser.close();

  const byte = fs.statSync(pagina).size;
  const ordinati = [...tempi].sort((a, b) => a - b);
  const mediana = ordinati[Math.floor(ordinati.length / 2)];
  console.log(`page: ${byte} bytes (${(byte / 1024).toFixed(1)} KiB); target <= 1048576 ${byte <= 1048576 ? "met" : "MISSED"}`);
  console.log(`open to first prompt, ${giri} runs: first ${tempi[0].toFixed(0)} ms, median ${mediana.toFixed(0)} ms, ` +
    `slowest ${ordinati[ordinati.length - 1].toFixed(0)} ms; target (median) <= 500 ms ${mediana <= 500 ? "met" : "MISSED"}`);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
