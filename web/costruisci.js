"use strict";
// node costruisci.js PROGRAM OUT VERSION
// Writes the page OUT: quarvelo.html.in with the page's own styles and
// scripts and the browser build PROGRAM (its .js and its .wasm) inlined, so
// that one file holds everything. The policy it carries allows exactly
// that script and those styles, by their hashes, and no request to anywhere.
const crypto = require("node:crypto");
const fs = require("node:fs");
const path = require("node:path");

const [programma, uscita, versione] = process.argv.slice(2);
if (versione === undefined) {
  console.error("usage: node costruisci.js PROGRAM OUT VERSION");
  process.exit(2);
}
const qui = (nome) => path.join(__dirname, nome);
const leggi = (file) => fs.readFileSync(file, "utf8");

const script = [leggi(qui("linea.js")), leggi(programma), leggi(qui("pagina.js"))].join("\n;\n");
if (/<\/script/i.test(script) || /<!--/.test(script)) {
  throw new Error("a script holds text that would end the inline <script> early");
}
const stili = leggi(qui("pagina.css"));
if (/<\/style/i.test(stili)) {
  throw new Error("the styles hold text that would end the inline <style> early");
}
// A hash covers exactly what stands between the opening and the closing tag.
const impronta = (testo) => `'sha256-${crypto.createHash("sha256").update(testo, "utf8").digest("base64")}'`;
// Compiling the WebAssembly needs 'wasm-unsafe-eval'.
const politica = [
  "default-src 'none'",
  `script-src ${impronta(script)} 'wasm-unsafe-eval'`,
  `style-src ${impronta(stili)}`,
  "base-uri 'none'",
  "form-action 'none'",
].join("; ");

const html = (testo) =>
  testo.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
// The WebAssembly beside the program's script, as base64 in a block that
// the browser does not run.
const wasm = fs.readFileSync(programma.replace(/\.js$/, ".wasm")).toString("base64");
const valori = {
  CSP: politica,
  WASM: wasm,
  STILI: stili,
  SCRIPT: script,
  VERSIONE: versione,
  LICENZA: html(leggi(qui("../LICENSE"))),
};
const pagina = leggi(qui("quarvelo.html.in")).replace(/\{\{([A-Z_]+)\}\}/g, (_, nome) => {
  if (!(nome in valori)) {
    throw new Error(`quarvelo.html.in names an unknown {{${nome}}}`);
  }
  return valori[nome];
});
fs.writeFileSync(uscita, pagina);
