"use strict";
// The built page and the site's page, read as files: the policy each
// carries is, whole, the one it must be (its scripts and styles by their
// own hashes, WebAssembly compiled, and nothing else); its script, and the
// site's worker, are ECMAScript 2017; and the English licence is marked as
// English in an Italian page.
//   QUARVELO_PAGINA, QUARVELO_SITO: as for the other page tests
//   NODE_PATH: where acorn is
const { test } = require("node:test");
const assert = require("node:assert/strict");
const crypto = require("node:crypto");
const fs = require("node:fs");
const path = require("node:path");
const { spawnSync } = require("node:child_process");
const acorn = require("acorn");
const { byteDelProgramma } = require("../linea.js");
const { cartellaProvvisoria } = require("./provvisoria.js");

const impronta = (testo) => `'sha256-${crypto.createHash("sha256").update(testo, "utf8").digest("base64")}'`;

// A policy as its directives, each with its sources in order.
const direttive = (politica) =>
  Object.fromEntries(
    politica.split(";").map((d) => {
      const [nome, ...fonti] = d.trim().split(/\s+/);
      return [nome, fonti];
    }),
  );

const pagine = {
  // No script may make a policy of Trusted Types.
  "the page": { file: process.env.QUARVELO_PAGINA, altro: { "trusted-types": ["'none'"] } },
  "the site's page": {
    file: path.join(process.env.QUARVELO_SITO, "index.html"),
    // Its manifest, icons and worker come from the site itself.
    // Its worker's address, through the one policy that sito.js makes.
    altro: { "img-src": ["'self'"], "manifest-src": ["'self'"], "worker-src": ["'self'"], "trusted-types": ["quarvelo"] },
  },
};

for (const [nome, { file, altro }] of Object.entries(pagine)) {
  const testo = fs.readFileSync(file, "utf8");

  test(`${nome}: its policy allows its own script and styles, WebAssembly, and nothing more`, () => {
    const politiche = [...testo.matchAll(/http-equiv="Content-Security-Policy" content="([^"]*)"/g)];
    assert.equal(politiche.length, 1);
    // The one script that runs, and the program's bytes, which do not.
    const script = [...testo.matchAll(/<script>([^]*?)<\/script>/g)].map((m) => m[1]);
    assert.equal(script.length, 1);
    assert.equal([...testo.matchAll(/<script\b/g)].length, 2);
    assert.match(testo, /<script type="application\/wasm" id="programma">/);
    const stili = [...testo.matchAll(/<style>([^]*?)<\/style>/g)].map((m) => m[1]);
    assert.equal(stili.length, 3);
    assert.deepEqual(direttive(politiche[0][1]), {
      "default-src": ["'none'"],
      // 'unsafe-eval' for the browsers that do not know 'wasm-unsafe-eval'.
      "script-src": [impronta(script[0]), "'wasm-unsafe-eval'", "'unsafe-eval'"],
      // Where Trusted Types are known, no string becomes code.
      "require-trusted-types-for": ["'script'"],
      "style-src": stili.map(impronta),
      ...altro,
      "base-uri": ["'none'"],
      "form-action": ["'none'"],
    });
    // No inline handler or style attribute, which the policy would refuse.
    assert.doesNotMatch(testo, /<[^>]+\s(on[a-z]+|style)=/);
  });

  // What the first engines to run WebAssembly parse: Chrome 57, Firefox 52
  // and Safari 11.
  // Nor does it name what those engines lack, and the browser tests cannot
  // take away: their drivers need it.
  test(`${nome}: its script is ECMAScript 2017, and names no globalThis or BigInt`, () => {
    const [script] = testo.match(/<script>([^]*?)<\/script>/).slice(1);
    assert.doesNotThrow(() => acorn.parse(script, { ecmaVersion: 2017, sourceType: "script" }));
    const nomi = [...acorn.tokenizer(script, { ecmaVersion: 2017 })]
      .filter((t) => t.type === acorn.tokTypes.name && ["globalThis", "BigInt"].includes(t.value))
      .map((t) => `${t.value} at ${t.start}`);
    assert.deepEqual(nomi, []);
  });

  // Decoded by the page's own decoder, then read by binaryen allowing only
  // the first version's features.
  test(`${nome}: its WebAssembly is of the first version, which every engine that runs WebAssembly compiles`, () => {
    const [blocco] = testo.match(/<script type="application\/wasm" id="programma">([^<]*)<\/script>/).slice(1);
    const byte = byteDelProgramma(blocco);
    assert.deepEqual([...byte.subarray(0, 4)], [0, 0x61, 0x73, 0x6d], "not WebAssembly");
    const cartella = cartellaProvvisoria("quarvelo-wasm-");
    try {
      const file = path.join(cartella, "programma.wasm");
      fs.writeFileSync(file, byte);
      const esito = spawnSync(process.env.QUARVELO_WASM_OPT, ["--mvp-features", file, "-o", path.join(cartella, "copia.wasm")], {
        encoding: "utf8",
      });
      assert.equal(esito.status, 0, esito.stderr);
    } finally {
      fs.rmSync(cartella, { recursive: true, force: true });
    }
  });

  test(`${nome}: Italian, with the licence marked as English`, () => {
    assert.match(testo, /<html lang="it">/);
    const licenza = testo.match(/<pre lang="en">([^<]*)<\/pre>/);
    assert.ok(licenza, "no <pre lang=\"en\">");
    assert.match(licenza[1], /^MIT License/);
    assert.match(licenza[1], /Permission is hereby granted/);
  });
}

test("the site's worker is ECMAScript 2017", () => {
  const lavoratore = fs.readFileSync(path.join(process.env.QUARVELO_SITO, "sw.js"), "utf8");
  assert.doesNotThrow(() => acorn.parse(lavoratore, { ecmaVersion: 2017, sourceType: "script" }));
});
