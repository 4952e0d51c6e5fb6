"use strict";
// What the page's benchmarks share: headless Chromium, started as the
// page's tests start it, a scratch folder for the page each compares
// against, the median, and how a target fared.
const fs = require("node:fs");
const path = require("node:path");
const { chromium } = require("playwright-core");
const { opzioniChromium } = require("../web/test/motori.js");
const { cartellaProvvisoria } = require("../web/test/provvisoria.js");

// Chromium as the page's tests start it.
const lanciaChromium = () => chromium.launch(opzioniChromium);

// `html` as the file `nome` in a folder of its own, which `rimuovi` deletes.
function paginaProvvisoria(nome, html) {
  const cartella = cartellaProvvisoria("quarvelo-bench-");
  const file = path.join(cartella, nome);
  fs.writeFileSync(file, html);
  return { file, rimuovi: () => fs.rmSync(cartella, { recursive: true, force: true }) };
}

// The median of some times, or null when a run had none.
const mediana = (tempi) => {
  if (tempi.includes(null)) {
    return null;
  }
  const ordinati = [...tempi].sort((a, b) => a - b);
  const m = Math.floor(ordinati.length / 2);
  return ordinati.length % 2 ? ordinati[m] : (ordinati[m - 1] + ordinati[m]) / 2;
};

const esito = (ok) => (ok ? "met" : "MISSED");

module.exports = { lanciaChromium, paginaProvvisoria, mediana, esito };
