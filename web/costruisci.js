"use strict";
// node costruisci.js MODULES PROGRAM OUT VERSION
// Writes the page OUT: quarvelo.html.in with xterm.js (from the node_modules
// folder MODULES), the page's own styles and scripts and the browser build
// PROGRAM (its .js and its .wasm) inlined, so that one file holds
// everything. The policy it carries allows exactly those scripts, by their
// hashes, and no request to anywhere.
const crypto = require("node:crypto");
const fs = require("node:fs");
const path = require("node:path");

const [moduli, programma, uscita, versione] = process.argv.slice(2);
if (versione === undefined) {
  console.error("usage: node costruisci.js MODULES PROGRAM OUT VERSION");
  process.exit(2);
}
const qui = (nome) => path.join(__dirname, nome);
const leggi = (file) => fs.readFileSync(file, "utf8");
// A source map would be fetched by developer tools: the page has none.
const senzaMappa = (testo) => testo.replace(/^\/\/# sourceMappingURL=.*$/gm, "");

// xterm.js's ES module build is a third smaller than its UMD build, so the
// page parses less before the terminal shows. A classic script cannot hold a
// module, so its one export becomes a constant of the same name.
function daModulo(file) {
  const testo = senzaMappa(leggi(file));
  const esporta = /export\{(\w+) as (\w+)\};?\s*$/;
  const trovato = testo.match(esporta);
  if (trovato === null || /^\s*(import|export)\b/m.test(testo.replace(esporta, ""))) {
    throw new Error(`${file} is no longer a module with a single export at its end`);
  }
  return `const ${trovato[2]} = (() => {\n${testo.replace(esporta, "")}\nreturn ${trovato[1]};\n})();`;
}

// The program's compilation starts in a script of its own, so that it runs
// while the browser still parses the larger one.
const avvio = leggi(qui("avvio.js"));
const script = [
  daModulo(path.join(moduli, "@xterm/xterm/lib/xterm.mjs")),
  daModulo(path.join(moduli, "@xterm/addon-fit/lib/addon-fit.mjs")),
  leggi(qui("linea.js")),
  senzaMappa(leggi(programma)),
  leggi(qui("pagina.js")),
].join("\n;\n");
if (/<\/script/i.test(avvio + script) || /<!--/.test(avvio + script)) {
  throw new Error("a script holds text that would end the inline <script> early");
}
const stili = [path.join(moduli, "@xterm/xterm/css/xterm.css"), qui("pagina.css")]
  .map(leggi)
  .join("\n");
// A hash covers exactly what stands between <script> and </script>.
const impronta = (testo) => `'sha256-${crypto.createHash("sha256").update(testo, "utf8").digest("base64")}'`;
// Compiling the WebAssembly needs 'wasm-unsafe-eval'; xterm.js sets styles
// from script.
const politica = [
  "default-src 'none'",
  `script-src ${impronta(avvio)} ${impronta(script)} 'wasm-unsafe-eval'`,
  "style-src 'unsafe-inline'",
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
  AVVIO: avvio,
  STILI: stili,
  SCRIPT: script,
  VERSIONE: versione,
  LICENZA: html(leggi(qui("../LICENSE"))),
  LICENZA_XTERM: html(leggi(path.join(moduli, "@xterm/xterm/LICENSE"))),
};
const pagina = leggi(qui("quarvelo.html.in")).replace(/\{\{([A-Z_]+)\}\}/g, (_, nome) => {
  if (!(nome in valori)) {
    throw new Error(`quarvelo.html.in names an unknown {{${nome}}}`);
  }
  return valori[nome];
});
fs.writeFileSync(uscita, pagina);
