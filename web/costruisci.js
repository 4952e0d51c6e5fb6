"use strict";
// node costruisci.js PROGRAM NODE-PROGRAM OUT VERSION MUSL [SITE]
// Writes the page OUT: quarvelo.html.in with the page's own styles and
// scripts and the browser build PROGRAM (its .js and its .wasm) inlined, so
// that one file holds everything. Every byte of it is downloaded, often on
// a slow network, so the styles and scripts go in minified, by esbuild
// (found on NODE_PATH). The policy it carries allows exactly
// that script and those styles, by their hashes, and no request to anywhere.
// The first screen (what the program writes before it first reads, run
// here as NODE-PROGRAM, the build for node) stands in the page as text,
// ahead of every script, so that a browser paints it from the first bytes.
// With SITE, also writes that folder: the same page as index.html, made a
// web app that works offline (its manifest, icons and service worker), for
// a host to serve as it is.
const { spawnSync } = require("node:child_process");
const crypto = require("node:crypto");
const fs = require("node:fs");
const path = require("node:path");
const zlib = require("node:zlib");
const esbuild = require("esbuild");

const [programma, programmaNode, uscita, versione, musl, sito] = process.argv.slice(2);
if (musl === undefined) {
  console.error("usage: node costruisci.js PROGRAM NODE-PROGRAM OUT VERSION MUSL [SITE]");
  process.exit(2);
}
const qui = (nome) => path.join(__dirname, nome);
const leggi = (file) => fs.readFileSync(file, "utf8");
// The scripts are plain scripts, not modules: their top-level names (the
// glue's creaQuarvelo, linea.js's classes) stay as they are. They are
// written as ECMAScript 2017, what the first engines to run WebAssembly
// parse (Chrome 57, Firefox 52, Safari 11), and any later syntax, such as
// the glue's, is lowered to it.
// Later emscriptens' glue names globalThis (Chrome 71, Firefox 65, Safari
// 12.1), which in a page, and in its worker, is self.
const minimo = (testo, loader) =>
  esbuild
    .transformSync(testo, {
      loader,
      minify: true,
      charset: "utf8",
      legalComments: "none",
      target: "es2017",
      define: { globalThis: "self" },
    })
    .code.trim();

const impronta = (testo) => `'sha256-${crypto.createHash("sha256").update(testo, "utf8").digest("base64")}'`;
const html = (testo) =>
  testo.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
// The stylesheet in its three parts, as its own marks divide it: the first
// screen's, the rule for a browser without scripts, and the rest.
const [stili, stiliSenzaScript, stiliDopo] = leggi(qui("pagina.css"))
  .split(/^\/\* == (?:without scripts|after the first screen) ==[^]*?\*\//m)
  .map((parte) => minimo(parte, "css"));
if (stiliDopo === undefined || [stili, stiliSenzaScript, stiliDopo].some((s) => /<\/style/i.test(s))) {
  throw new Error("pagina.css lacks its marks, or holds text that would end an inline <style> early");
}

// A directory as standard input fails the program's first read, so it ends
// right there, having written exactly what it shows before it waits for the
// user. That is the first screen.
const cartella = fs.openSync(__dirname, "r");
const prima = spawnSync(process.execPath, [programmaNode], { stdio: [cartella, "pipe", "pipe"], encoding: "utf8" });
fs.closeSync(cartella);
if (prima.status !== 1 || !/^quarvelo: errore di lettura dallo standard input: /.test(prima.stderr)) {
  throw new Error(`${programmaNode} did not stop at its first read: status ${prima.status}, ${prima.stderr}`);
}
const primoSchermo = prima.stdout;
// Its last words are the field's description.
const richiesta = primoSchermo.split("\n").filter((riga) => riga.trim() !== "").pop();
// The WebAssembly beside the program's script, in a block that the browser
// does not run, a character for each byte: base64 would cost a fifth more
// once compressed. A byte stands as the character of its value plus an
// offset (the block's first character, U+0100 plus it), the one of the 256
// that compresses best; the three values that HTML would not keep as they
// are (NUL, CR, and "<", which could end the block) stand as U+0100 to
// U+0102.
const wasm = (() => {
  const byte = fs.readFileSync(programma.replace(/\.js$/, ".wasm"));
  const testo = (k) =>
    String.fromCharCode(256 + k) +
    Array.from(byte, (b) => {
      const c = (b + k) % 256;
      const fuga = [0, 13, 60].indexOf(c);
      return String.fromCharCode(fuga < 0 ? c : 256 + fuga);
    }).join("");
  const prove = Array.from({ length: 256 }, (_, k) => testo(k));
  const compresso = prove.map((t) => zlib.gzipSync(t, { level: 9 }).length);
  return prove[compresso.indexOf(Math.min(...compresso))];
})();
const modello = leggi(qui("quarvelo.html.in"));
const licenza = html(leggi(qui("../LICENSE")));
// The licence of the C library compiled into the program, as MUSL (musl's
// COPYRIGHT) states it first, between its two rules; the rest of that
// file, its authors, is in the web package.
const licenzaMusl = html(leggi(musl).match(/^[^]*?\n-{10,}\n[^]*?\n-{10,}\n/)[0]);

// The page, from its scripts (inlined in this order), what else its head
// holds, and what else its policy allows.
function pagina(parti, testa, permessi) {
  const script = parti.map((parte) => minimo(leggi(parte), "js")).join(";");
  if (/<\/script/i.test(script) || /<!--/.test(script)) {
    throw new Error("a script holds text that would end the inline <script> early");
  }
  // A hash covers exactly what stands between the opening and the closing
  // tag. Compiling the WebAssembly needs 'wasm-unsafe-eval', which browsers
  // before Chrome 97, Firefox 102 and Safari 16 do not know: they compile it
  // under 'unsafe-eval'. That also lets the page's own scripts evaluate
  // strings, which they never do, and no other script can run here. An
  // engine that knows Trusted Types takes even that back: no string becomes
  // code, and a script's address comes only from a policy that `permessi`
  // names (the site's, for its worker), or from none.
  const politica = [
    "default-src 'none'",
    `script-src ${impronta(script)} 'wasm-unsafe-eval' 'unsafe-eval'`,
    "require-trusted-types-for 'script'",
    `style-src ${[stili, stiliSenzaScript, stiliDopo].map(impronta).join(" ")}`,
    ...permessi,
    "base-uri 'none'",
    "form-action 'none'",
  ].join("; ");
  const valori = {
    CSP: politica,
    TESTA: testa,
    WASM: wasm,
    STILI: stili,
    STILI_SENZA_SCRIPT: stiliSenzaScript,
    STILI_DOPO: stiliDopo,
    PRIMO_SCHERMO: html(primoSchermo),
    RICHIESTA: html(richiesta),
    SCRIPT: script,
    VERSIONE: versione,
    LICENZA: licenza,
    LICENZA_MUSL: licenzaMusl,
  };
  return modello.replace(/\{\{([A-Z_]+)\}\}/g, (_, nome) => {
    if (!(nome in valori)) {
      throw new Error(`quarvelo.html.in names an unknown {{${nome}}}`);
    }
    return valori[nome];
  });
}

const parti = [qui("linea.js"), qui("trascrizione.js"), programma, qui("pagina.js")];
fs.writeFileSync(uscita, pagina(parti, "", ["trusted-types 'none'"]));

if (sito !== undefined) {
  // The console's colours: the splash screen and the title bar match it.
  const colore = "#111111";
  const testa = [
    "",
    '<link rel="manifest" href="manifest.webmanifest">',
    '<link rel="icon" href="favicon.ico" sizes="16x16 32x32 48x48">',
    '<link rel="apple-touch-icon" href="apple-touch-icon.png">',
    `<meta name="theme-color" content="${colore}">`,
  ].join("\n");
  // Its manifest, icons and worker come from the site itself; nothing else.
  // The worker's address comes from sito.js's policy.
  const permessi = ["img-src 'self'", "manifest-src 'self'", "worker-src 'self'", "trusted-types quarvelo"];
  const icone = ["favicon.ico", "icona-192.png", "icona-512.png", "apple-touch-icon.png"];
  const manifesto = {
    lang: "it",
    name: "quarvelo",
    short_name: "quarvelo",
    description: "Confronta il numero di parole di due frasi",
    // Relative, so that the site works from any folder of any host.
    start_url: "./",
    scope: "./",
    display: "standalone",
    background_color: colore,
    theme_color: colore,
    icons: [
      { src: "icona-192.png", sizes: "192x192", type: "image/png" },
      { src: "icona-512.png", sizes: "512x512", type: "image/png" },
      // The mark keeps inside the middle 80%, so the same drawing may be cut
      // to any shape.
      { src: "icona-512.png", sizes: "512x512", type: "image/png", purpose: "maskable" },
    ],
  };
  const file = {
    "index.html": pagina([...parti, qui("sito.js")], testa, permessi),
    "manifest.webmanifest": `${JSON.stringify(manifesto)}\n`,
  };
  for (const icona of icone) {
    file[icona] = fs.readFileSync(qui(path.join("icone", icona)));
  }
  // Each file's SHA-256, the page under the folder's address, where the
  // worker stores it once and answers index.html from it.
  const sha256 = (contenuto) => crypto.createHash("sha256").update(contenuto).digest("hex");
  const impronte = {};
  for (const [nome, contenuto] of Object.entries(file)) {
    impronte[nome === "index.html" ? "./" : nome] = sha256(contenuto);
  }
  const elenco = JSON.stringify(impronte);
  // The worker's version is a digest of them all: a change to any file is
  // a new worker.
  file["sw.js"] = minimo(
    leggi(qui("sw.js"))
      .replace("{{VERSIONE}}", sha256(elenco).slice(0, 16))
      .replace("{{IMPRONTE}}", elenco),
    "js",
  );
  fs.rmSync(sito, { recursive: true, force: true });
  fs.mkdirSync(sito, { recursive: true });
  for (const [nome, contenuto] of Object.entries(file)) {
    fs.writeFileSync(path.join(sito, nome), contenuto);
  }
}
