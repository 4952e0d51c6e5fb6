"use strict";
// Scratch folders, and what must end with this process, even when Ctrl-C
// or kill ends it before the tests' own clean-up: node runs no "exit"
// listener on a signal unless the signal is handled.
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");

const allaFine = new Set();
process.on("exit", () => {
  for (const fai of allaFine) {
    fai();
  }
});
for (const [segnale, numero] of [["SIGHUP", 1], ["SIGINT", 2], ["SIGTERM", 15]]) {
  process.once(segnale, () => process.exit(128 + numero));
}

// `fai` when this process ends, unless `annulla` has been called.
function allUscita(fai) {
  const una = () => {
    try {
      fai();
    } catch {
      // Already gone.
    }
  };
  allaFine.add(una);
  return { annulla: () => allaFine.delete(una) };
}

// A new folder under the system's temporary one, named PREFISSO and six
// characters; removed when this process ends, if not before.
function cartellaProvvisoria(prefisso) {
  const cartella = fs.mkdtempSync(path.join(os.tmpdir(), prefisso));
  allUscita(() => fs.rmSync(cartella, { recursive: true, force: true }));
  return cartella;
}

module.exports = { allUscita, cartellaProvvisoria };
